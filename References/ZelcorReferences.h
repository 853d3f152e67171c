#pragma once
// The classes of the reference books folder, handed to the class registry
// while the library loads.

#include "Planning/ZelcorClasses.h"

namespace ZelcorReferences {

// Funds, the fund documents, interacting budgets, budget groups and versions.
// Throws what the registry throws for a class registered twice.
void RegisterReferencesClasses(
    ZelcorClasses::TClassRegistry& Registry = ZelcorClasses::ClassRegistry());

} // namespace ZelcorReferences
