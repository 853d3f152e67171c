/*
 * Ties the registry's class names to fund documents. Each factory call makes a fresh COM object;
 * its InternalInit runs the base setup, then creates the editor form and initialises it with a
 * processor name and the object's own client interface.
 */
#include "References/ZCFundDocument_Object.h"

#include "References/ZCFundDocument_Form.h"
#include "References/ZCFundLine1Document_Form.h"
#include "platform/com/ComObject.h"

void TZCFundDocument::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmZCFundDocument>()->Init("ZC_FUND", ClientObject());
}

void TZCFundLine1Document::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmZCFundLine1Document>()->Init(Name(), ClientObject());
}

namespace ZCFundDocument_Object {

void RegisterFundDocumentClasses(ZelcorClasses::TClassRegistry& Registry) {
    Registry.RegisterClassFactory("TZCFundDocument", [] {
        return ComPtr<IUnknown>(MakeComObject<TZCFundDocument>());
    });
    Registry.RegisterClassFactory("TZCFundLine1Document", [] {
        return ComPtr<IUnknown>(MakeComObject<TZCFundLine1Document>());
    });
}

} // namespace ZCFundDocument_Object
