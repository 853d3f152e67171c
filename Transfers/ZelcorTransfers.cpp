#include "Transfers/ZelcorTransfers.h"

#include "Transfers/ZCFFPGrant_Object.h"
#include "Transfers/ZCSubFinDocClasses.h"

namespace ZelcorTransfers {

void RegisterTransfersClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCFFPGrant_Object::RegisterFFPGrantClasses(Registry);
    ZCSubFinDocClasses::RegisterSubFinDocClasses(Registry);
}

} // namespace ZelcorTransfers
