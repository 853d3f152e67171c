#include "Indicators/ZelcorIndicators.h"

#include "Indicators/ZCParamValList_Form.h"
#include "Indicators/ZCSrcDataClasses.h"

namespace ZelcorIndicators {

void RegisterIndicatorsClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCSrcDataClasses::RegisterSrcDataClasses(Registry);
    ZCParamValList_Form::RegisterParamValClasses(Registry);
}

} // namespace ZelcorIndicators
