#pragma once
// The registration of the indicator types, the indicator groups and the
// source-data list: their modules, pickers and documents.

#include "Planning/ZelcorClasses.h"

namespace ZCSrcDataClasses {

// Hands the creators of the eight classes to Registry, by class name.
// Throws what the registry throws for a class registered twice.
void RegisterSrcDataClasses(ZelcorClasses::TClassRegistry& Registry);

} // namespace ZCSrcDataClasses
