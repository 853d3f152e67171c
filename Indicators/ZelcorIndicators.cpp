#include "Indicators/ZelcorIndicators.h"

#include "Indicators/ZCSrcDataClasses.h"

namespace ZelcorIndicators {

void RegisterIndicatorsClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCSrcDataClasses::RegisterSrcDataClasses(Registry);
}

} // namespace ZelcorIndicators
