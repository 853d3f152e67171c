/*
 * Gathers the folder's three class registrations into one call on the same registry; an exception
 * from one keeps the later ones from running.
 */
#include "Indicators/ZelcorIndicators.h"

#include "Indicators/ZCParamValList_Form.h"
#include "Indicators/ZCSrcDataClasses.h"
#include "Indicators/ZCSrcParamValImport1_Form.h"

namespace ZelcorIndicators {

void RegisterIndicatorsClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCSrcDataClasses::RegisterSrcDataClasses(Registry);
    ZCSrcParamValImport1_Form::RegisterImportClasses(Registry);
    ZCParamValList_Form::RegisterParamValClasses(Registry);
}

} // namespace ZelcorIndicators
