#include "Transfers/ZelcorTransfers.h"

#include "Transfers/ZCFFPGrant_Object.h"

namespace ZelcorTransfers {

void RegisterTransfersClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCFFPGrant_Object::RegisterFFPGrantClasses(Registry);
}

} // namespace ZelcorTransfers
