#pragma once
// The registration of the budget reference books: interacting budgets,
// budget groups and versions of inter-budget relations (module, list
// picker and document of each).

#include "Planning/ZelcorClasses.h"

// Hands the creators of the nine classes to Registry, by class name.
void RegisterBudgetClasses(ZelcorClasses::TClassRegistry& Registry);
