#include "Indicators/ZCParamValHelpers.h"

namespace ZCParamValHelpers {

TParamValHelperFactory& ParamValHelperFactory() {
    static TParamValHelperFactory Factory;
    return Factory;
}

} // namespace ZCParamValHelpers
