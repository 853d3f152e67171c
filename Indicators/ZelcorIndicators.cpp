#include "Indicators/ZelcorIndicators.h"

#include "Indicators/ZCParamValList_Form.h"

namespace ZelcorIndicators {

void RegisterIndicatorsClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCParamValList_Form::RegisterParamValClasses(Registry);
}

} // namespace ZelcorIndicators
