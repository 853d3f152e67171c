/*
 * Gives the sheet helper's tests a small world to run in: a kernel that creates owners and editors
 * by class name, an owner that answers the sheet and reacts to its editor's events, and a data set
 * to edit. Events reach the owner, which logs them and then drives its Helper; a test must set
 * Helper first, or the events are only logged. The doubles record each call before acting on it,
 * so tests can read the record even after a failure.
 */
#include "HelperFixture.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/spreadsheet/SpreadsheetHost.h"

// ---- TSheetOwner ----

void* TSheetOwner::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<ISpreadSheetCallback>(this, Iid))
        return P;
    return TClientObject::GetInterface(Iid);
}

// Keeps each name and replaces its value: "A=ED_NAME,B=X" becomes A with the fixed caption and B
// with an empty value.
std::string TSheetOwner::GetCustomParams(const std::string& Params) {
    TStringList In, Out;
    In.SetCommaText(Params);
    for (int I = 0; I < In.Count(); ++I)
        Out.Add(In.Names(I) + "=" + (In.ValueFromIndex(I) == "ED_NAME" ? "Показатели" : ""));
    return Out.CommaText();
}

std::string TSheetOwner::getCustomValues(int32_t, const std::string& FieldName) {
    const auto It = Values.find(FieldName);
    return It == Values.end() ? std::string() : It->second;
}

void TSheetOwner::setCustomValues(const std::string& FieldName, const std::string& Value) {
    Written.push_back(FieldName + "=" + Value);
}

void TSheetOwner::NotifyEvent(IClientObject* Sender, int EventCode, const Variant&, bool& Handled) {
    Events.push_back(std::to_string(EventCode) + " " + Sender->Name());
    Handled = true;
    // Events of other senders are logged and marked as handled, but do not touch the helper.
    if (Helper == nullptr || Sender->Name() != Helper->ObjName())
        return;
    if (EventCode == hecResult)
        Helper->XLEditClosed(XmlElement());
    else
        Helper->CloseCancel();
}

// ---- TRecordingEditor ----

void* TRecordingEditor::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<IDocument>(this, Iid))
        return P;
    return TClientObject::GetInterface(Iid);
}

void TRecordingEditor::SetXMLData(const std::string& Value) {
    // Stored before the refusal is raised, so a refused payload is in Given too.
    Given.push_back(Value);
    if (!Refusal.empty())
        throw Exception(Refusal);
}

// ---- THelperLines ----

THelperLines::THelperLines()
    : Store(std::make_unique<TNDataStore>(nullptr)), Lines(std::make_unique<TNDataSet>(nullptr)) {
    Store->AddFieldDef("ZC_BUDGET_ID", ftLargeint);
    Store->AddFieldDef("BUDGET_LEVEL", ftLargeint);
    Store->AddFieldDef("ZCBudget_LU", ftString, 100);
    Store->AddFieldDef("AMOUNT", ftCurrency);
    Store->AddFieldDef("RESULT", ftCurrency);
    Store->SetActive(true);
    Store->AddRow({"101", "4", "Березовский район", "100", ""});
    Store->AddRow({"102", "5", "Каменский район", "200", ""});
    Store->AddRow({"103", "6", "Озерное поселение", "40", ""});
    Lines->SetDataStore(Store.get());
    Lines->Open();
}

std::vector<std::string> THelperLines::Column(const std::string& Field) const {
    std::vector<std::string> Out;
    // Moves the cursor although the method is const, and leaves the data set at its end.
    for (Lines->First(); !Lines->Eof(); Lines->Next())
        Out.push_back(Lines->FieldByName(Field)->AsString());
    return Out;
}

// ---- THelperHost ----

THelperHost::THelperHost() {
    SpreadsheetHost::RegisterHostClasses(Kernel);
    Kernel.RegisterClass("OWNER", [] { return ComPtr<IClientObject>(MakeComObject<TSheetOwner>()); });
    Owner = ComPtr<TSheetOwner>(dynamic_cast<TSheetOwner*>(Kernel.CreateTopLevelObject("OWNER", "").Get()));
}

// Lets go of the fixture's own references before the kernel is cleared, and processes the released
// objects last.
THelperHost::~THelperHost() {
    Owner = nullptr;
    FEditors.clear();
    Kernel.Clear();
    Clientobject::ProcessReleased();
}

std::vector<ComPtr<TRecordingEditor>>& THelperHost::UseRecordingEditor() {
    // The factory captures this, and the returned list grows as editors are created.
    Kernel.RegisterClass("SPREADSHEETDOC", [this] {
        ComPtr<TRecordingEditor> Editor(MakeComObject<TRecordingEditor>());
        FEditors.push_back(Editor);
        return ComPtr<IClientObject>(Editor.Get());
    }, kkDocument);
    return FEditors;
}
