/*
 * Connects the host's document objects with their editor forms. InternalInit of each kind passes
 * its server object and class number to InitEditor, which creates and initialises the form. After
 * that, the interface methods fetch the form through DocumentEditor and leave the work to it. They
 * use the result unchecked, so InternalInit must have run before the first of them is called.
 */
#include "Transfers/ZCSubFinDocDocument_Object.h"

#include "Transfers/ZCSubsidyFSSRDocument_Form.h"
#include "Transfers/ZCSubventionFKDocument_Form.h"

template <class Editor>
TfrmZCSubFinDocDocument* TZCSubFinDocDocumentObject<Editor>::DocumentEditor() const {
    // The cast yields null when there is no form or the form is of another type.
    return dynamic_cast<TfrmZCSubFinDocDocument*>(Form());
}

template <class Editor>
void TZCSubFinDocDocumentObject<Editor>::InitEditor(const std::string& ServerObject, int ClassNum) {
    // The host's set-up comes before the form is created.
    TStdDocument::InternalInit();
    this->template CreateForm<Editor>()->Init(ServerObject, ClientObject(), ClassNum);
}

template <class Editor> void* TZCSubFinDocDocumentObject<Editor>::GetInterface(const TGUID& Iid) {
    // The cast matters: each interface is a separate base with its own address, which a void
    // pointer to the whole object would lose.
    if (Iid == ICustomCalcConversionResult::IID)
        return static_cast<ICustomCalcConversionResult*>(this);
    if (Iid == ISpreadSheetCallback::IID)
        return static_cast<ISpreadSheetCallback*>(this);
    return TStdDocument::GetInterface(Iid);
}

template <class Editor>
std::string TZCSubFinDocDocumentObject<Editor>::getCalcBook(const std::string& Template,
                                                            const std::string& Params) {
    return DocumentEditor()->GetConversionBook(Template, Params);
}

template <class Editor>
void TZCSubFinDocDocumentObject<Editor>::setCalcBook(const std::string& CalcBook,
                                                     const std::string& Params) {
    DocumentEditor()->SetConversionBook(CalcBook, Params);
}

template <class Editor>
std::string TZCSubFinDocDocumentObject<Editor>::getTemplate(const std::string&) {
    return DocumentEditor()->GetCalcTemplate();
}

template <class Editor> std::string TZCSubFinDocDocumentObject<Editor>::getDocumentHead() {
    return DocumentEditor()->GetDocumentObjectName();
}

template <class Editor>
std::string TZCSubFinDocDocumentObject<Editor>::GetCustomParams(const std::string& Params) {
    std::string Result;
    DocumentEditor()->FillDocumentHead(Params, Result);
    return Result;
}

template <class Editor>
std::string TZCSubFinDocDocumentObject<Editor>::getCustomValues(int32_t, const std::string&) {
    return std::string();
}

template <class Editor>
void TZCSubFinDocDocumentObject<Editor>::setCustomValues(const std::string&, const std::string&) {}

// The template's bodies are in this source file, so each editor type needs its own instantiation
// here; a new kind without one would not link.
template class TZCSubFinDocDocumentObject<TfrmZCSubsidyFSSRDocument>;
template class TZCSubFinDocDocumentObject<TfrmZCSubventionFKDocument>;

void TZCSubsidyFSSRDocument::InternalInit() {
    InitEditor("ZC_SUBSIDYFSSR", 122);
}

void TZCSubventionFKDocument::InternalInit() {
    InitEditor("ZC_SUBVENTIONFK", 121);
}
