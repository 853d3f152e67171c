#pragma once
// The classes of the indicators folder, handed to the class registry while
// the library loads.

#include "Planning/ZelcorClasses.h"

namespace ZelcorIndicators {

// Throws what the registry throws for a class registered twice.
void RegisterIndicatorsClasses(
    ZelcorClasses::TClassRegistry& Registry = ZelcorClasses::ClassRegistry());

} // namespace ZelcorIndicators
