#pragma once
// The registration of the financing documents' classes: the subvention and
// subsidy list modules, their documents and the financing line document.

#include "Planning/ZelcorClasses.h"

namespace ZCSubFinDocClasses {

// Hands the creators of the classes to Registry, by class name. Throws what
// the registry throws for a class registered twice.
void RegisterSubFinDocClasses(ZelcorClasses::TClassRegistry& Registry);

} // namespace ZCSubFinDocClasses
