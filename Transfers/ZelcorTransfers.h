#pragma once
// The classes of the transfers folder (the grant workstation, the subsidy
// and subvention financing documents), handed to the class registry while
// the library loads.

#include "Planning/ZelcorClasses.h"

namespace ZelcorTransfers {

// Throws what the registry throws for a class registered twice.
void RegisterTransfersClasses(
    ZelcorClasses::TClassRegistry& Registry = ZelcorClasses::ClassRegistry());

} // namespace ZelcorTransfers
