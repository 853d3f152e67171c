/*
 * Makes the classes of the calculation-book columns creatable by name and builds the forms of the
 * template record and the column list. A registered factory creates a fresh COM object, and that
 * object's InternalInit then creates its form and passes it the class name and client object. The
 * dialog references get the same step from their shared template.
 */
#include "Spreadsheet/ExcelAddRef_Object.h"

#include "Spreadsheet/ZCExcelRefReferenceList_Form.h"
#include "Spreadsheet/ZCExcelTemplateDocument_Form.h"
#include "platform/com/ComObject.h"

#include <string_view>

void TZCExcelTemplateDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCExcelTemplateDocument>()->Init(ClassName(), ClientObject());
}

void TZCExcelRefReference::InternalInit() {
    TStdReferenceObject::InternalInit();
    auto* List = CreateForm<TfrmZCExcelRefReferenceList>();
    List->Init(ClassName(), ClientObject(), Params(), true);
    // The rows come from the parameter text, which Init hands to the form, so loading has to
    // follow it.
    List->LoadRows();
}

namespace {

// The name is the lookup key of the registry; changing it breaks every request that uses the old
// text.
template <class T> void Register(ZelcorClasses::TClassRegistry& Registry, std::string_view Name) {
    Registry.RegisterClassFactory(Name, [] { return ComPtr<IUnknown>(MakeComObject<T>()); });
}

} // namespace

namespace ExcelAddRef_Object {

void RegisterExcelAddRefClasses(ZelcorClasses::TClassRegistry& Registry) {
    Register<TParamValRefExcelReference>(Registry, "TParamValRefExcelReference");
    Register<TSrcParamValRefExcelReference>(Registry, "TSrcParamValRefExcelReference");
    Register<TARMFFPRefExcelReference>(Registry, "TARMFFPRefExcelReference");
    Register<TPlanInRefExcelReference>(Registry, "TPlanInRefExcelReference");
    Register<TPlanInDocRefExcelReference>(Registry, "TPlanInDocRefExcelReference");
    Register<TPlanInProgDocRefExcelReference>(Registry, "TPlanInProgDocRefExcelReference");
    // This class and the next three share two dialogs, differing within each pair only in the
    // document class number of their template argument.
    Register<TZCSubventionExcelAddRefReference>(Registry, "TZCSubventionExcelAddRefReference");
    Register<TZCSubsidyExcelAddRefReference>(Registry, "TZCSubsidyExcelAddRefReference");
    Register<TAssReqExcelAddRefReference>(Registry, "TAssReqExcelAddRefReference");
    Register<TAssRefExcelAddRefReference>(Registry, "TAssRefExcelAddRefReference");
    Register<TZCInvProjRefExcelReference>(Registry, "TZCInvProjRefExcelReference");
    Register<TZCExcelTemplateDocument>(Registry, "TZCExcelTemplateDocument");
    Register<TZCExcelRefReference>(Registry, "TZCExcelRefReference");
}

} // namespace ExcelAddRef_Object
