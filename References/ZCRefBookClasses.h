#pragma once
// The registration of the reference books of document auto-fill settings,
// target programs, financing objects and investment projects, and of the
// filtered system users picker.

#include "Planning/ZelcorClasses.h"

// Hands the creators of the ten classes to Registry, by class name. Throws
// what the registry throws for a class registered twice.
void RegisterRefBookClasses(ZelcorClasses::TClassRegistry& Registry);
