#pragma once
// The classes of the calculation-book folder, handed to the class registry
// while the library loads.

#include "Planning/ZelcorClasses.h"

namespace ZelcorSpreadsheet {

// Throws what the registry throws for a class registered twice.
void RegisterSpreadsheetClasses(
    ZelcorClasses::TClassRegistry& Registry = ZelcorClasses::ClassRegistry());

} // namespace ZelcorSpreadsheet
