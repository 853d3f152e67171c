#pragma once
// The registration of the indicator types, the indicator groups and the
// source-data indicators: their modules, pickers and documents (the record
// document and its value-line document among them).

#include "Planning/ZelcorClasses.h"

namespace ZCSrcDataClasses {

// Hands the creators of the ten classes to Registry, by class name.
// Throws what the registry throws for a class registered twice.
void RegisterSrcDataClasses(ZelcorClasses::TClassRegistry& Registry);

} // namespace ZCSrcDataClasses
