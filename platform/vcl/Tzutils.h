#pragma once
// The component library's small control helpers.

#include "platform/vcl/Controls.h"

namespace Tzutils {

// Brings Control into view through every tab page above it and gives it the
// focus when it can take it; a form not shown yet keeps its focus where it was.
void SetFocusAlways(TWinControl* Control);

} // namespace Tzutils
