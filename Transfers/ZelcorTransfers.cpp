#include "Transfers/ZelcorTransfers.h"

#include "Transfers/ZCSubFinDocClasses.h"

namespace ZelcorTransfers {

void RegisterTransfersClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCSubFinDocClasses::RegisterSubFinDocClasses(Registry);
}

} // namespace ZelcorTransfers
