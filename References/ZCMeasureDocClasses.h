#pragma once
// The registration of the measure-document classes: the schedule editor,
// the execution history and the director workstation's module.

#include "Planning/ZelcorClasses.h"

// Hands the creators of the three classes to Registry, by class name.
void RegisterMeasureDocClasses(ZelcorClasses::TClassRegistry& Registry);
