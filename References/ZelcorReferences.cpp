/*
 * Passes one registry through five registration functions in a fixed order; an exception from one
 * of them leaves the groups after it unregistered.
 */
#include "References/ZelcorReferences.h"

#include "References/ZCBudgetClasses.h"
#include "References/ZCFundDocument_Object.h"
#include "References/ZCFund_Object.h"
#include "References/ZCMeasureDocClasses.h"
#include "References/ZCRefBookClasses.h"

namespace ZelcorReferences {

void RegisterReferencesClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCFund_Object::RegisterFundClasses(Registry);
    ZCFundDocument_Object::RegisterFundDocumentClasses(Registry);
    RegisterBudgetClasses(Registry);
    RegisterRefBookClasses(Registry);
    RegisterMeasureDocClasses(Registry);
}

} // namespace ZelcorReferences
