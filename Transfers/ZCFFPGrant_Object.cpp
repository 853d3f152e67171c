/*
 * Implements the template behind two COM objects that put the grant form before the host.
 * InternalInit of either class goes through InitGrantForm, which creates the form and hands it the
 * client object, the parameters and whether it serves as a picker. After that the host's interface
 * calls reach the form through GrantForm, which is the only link between them. The picker also
 * answers some field values straight from the form's filter controls.
 */
#include "Transfers/ZCFFPGrant_Object.h"

#include "Transfers/ZCFFPGrant_Form.h"
#include "platform/com/ComObject.h"

// Null when there is no form yet or it is of another class. The forwarding methods use the result
// untested, so they may be called only after InternalInit; Get_FieldValues alone tests it.
template <class Base> TfrmZCFFPGrantList* TZCFFPGrantObject<Base>::GrantForm() const {
    return dynamic_cast<TfrmZCFFPGrantList*>(this->Form());
}

template <class Base> void TZCFFPGrantObject<Base>::InitGrantForm(bool AIsReference) {
    // The qualified call reaches the base's version directly; a virtual call would come back to
    // the derived InternalInit and recurse.
    Base::InternalInit();
    this->template CreateForm<TfrmZCFFPGrantList>()->Init(this->ClientObject(), this->Params(),
                                                          AIsReference);
}

// Each interface is a separate base subobject with its own address, so the cast has to come before
// the conversion to void*. An interface added to the class needs its own branch here; unmatched
// ones go to the base.
template <class Base> void* TZCFFPGrantObject<Base>::GetInterface(const TGUID& Iid) {
    if (Iid == ILoadFilterParams::IID)
        return static_cast<ILoadFilterParams*>(this);
    if (Iid == ICustomCalcConversionResult::IID)
        return static_cast<ICustomCalcConversionResult*>(this);
    if (Iid == ISpreadSheetCallback::IID)
        return static_cast<ISpreadSheetCallback*>(this);
    if (Iid == IExcelCalculable::IID)
        return static_cast<IExcelCalculable*>(this);
    return Base::GetInterface(Iid);
}

template <class Base>
void TZCFFPGrantObject<Base>::loadFilterParams(const std::string& Params, bool EditMode) {
    GrantForm()->loadFilterParams(Params, EditMode);
}

template <class Base>
std::string TZCFFPGrantObject<Base>::getCalcBook(const std::string& Template,
                                                 const std::string& Params) {
    return GrantForm()->getCalcBook(Template, Params);
}

template <class Base>
void TZCFFPGrantObject<Base>::setCalcBook(const std::string& CalcBook, const std::string& Params) {
    GrantForm()->setCalcBook(CalcBook, Params);
}

template <class Base> std::string TZCFFPGrantObject<Base>::getTemplate(const std::string& Params) {
    return GrantForm()->getTemplate(Params);
}

template <class Base> std::string TZCFFPGrantObject<Base>::getDocumentHead() {
    return GrantForm()->getDocumentHead();
}

template <class Base>
std::string TZCFFPGrantObject<Base>::GetCustomParams(const std::string& Params) {
    return GrantForm()->GetCustomParams(Params);
}

template <class Base>
std::string TZCFFPGrantObject<Base>::getCustomValues(int32_t RowID, const std::string& FieldName) {
    return GrantForm()->getCustomValues(RowID, FieldName);
}

template <class Base>
void TZCFFPGrantObject<Base>::setCustomValues(const std::string& FieldName,
                                              const std::string& Value) {
    GrantForm()->setCustomValues(FieldName, Value);
}

template <class Base> void TZCFFPGrantObject<Base>::GetHeadXML(const XmlElement& XML) {
    GrantForm()->GetHeadXML(XML);
}

template <class Base> void TZCFFPGrantObject<Base>::GetDataXML(const XmlElement& XML) {
    GrantForm()->GetDataXML(XML);
}

template <class Base> void TZCFFPGrantObject<Base>::SetDataXML(const XmlElement& XML) {
    GrantForm()->SetDataXML(XML);
}

// The member bodies are in this source file, so both instantiations have to be made here for other
// units to link; another Base would need its own line.
template class TZCFFPGrantObject<TClientObject>;
template class TZCFFPGrantObject<TStdReferenceObject>;

void TZCFFPGrantModule::InternalInit() {
    InitGrantForm(false);
}

void TZCFFPGrantReference::InternalInit() {
    InitGrantForm(true);
}

Variant TZCFFPGrantReference::Get_FieldValues(const std::string& FieldNames) {
    TfrmZCFFPGrantList* Form = GrantForm();
    if (Form == nullptr)
        return TStdReferenceObject::Get_FieldValues(FieldNames);
    // The names are compared as a whole, so a list such as "ZC_VER_ID,PERIOD" matches none of the
    // three and goes to the base.
    if (FieldNames == "ZC_VER_ID")
        return Form->edtZCVer->Value();
    if (FieldNames == "ZC_FUND_ID")
        return Form->edtZCFund->Value();
    if (FieldNames == "PERIOD")
        return Variant(static_cast<int32_t>(Form->edtPeriod->ItemIndex()));
    return TStdReferenceObject::Get_FieldValues(FieldNames);
}

namespace ZCFFPGrant_Object {

// Each factory call makes a new object; the strings are the names by which the registry finds the
// two classes.
void RegisterFFPGrantClasses(ZelcorClasses::TClassRegistry& Registry) {
    Registry.RegisterClassFactory(
        "TZCFFPGrantModule", [] { return ComPtr<IUnknown>(MakeComObject<TZCFFPGrantModule>()); });
    Registry.RegisterClassFactory("TZCFFPGrantReference", [] {
        return ComPtr<IUnknown>(MakeComObject<TZCFFPGrantReference>());
    });
}

} // namespace ZCFFPGrant_Object
