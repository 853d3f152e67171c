/*
 * Starts method 1's parameter dialog once the base reference is initialised, passing on its class
 * name, client object and parameters; a registered factory makes the reference by class name.
 */
#include "Transfers/ZCMethod1_Object.h"

#include "Transfers/ZCMethod1_Form.h"
#include "platform/com/ComObject.h"

void TZCMethod1Reference::InternalInit() {
    TStdReference::InternalInit();
    CreateForm<TfrmZCMethod1>()->Init(ClassName(), ClientObject(), Params());
}

namespace ZCMethod1_Object {

void RegisterMethod1Classes(ZelcorClasses::TClassRegistry& Registry) {
    Registry.RegisterClassFactory("TZCMethod1Reference", [] {
        return ComPtr<IUnknown>(MakeComObject<TZCMethod1Reference>());
    });
}

} // namespace ZCMethod1_Object
