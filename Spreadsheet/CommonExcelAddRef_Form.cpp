/*
 * Turns the parameter text of one reference-data column into an editable record and back. Init
 * settles the parameter text and defaults before it enters the base Init; LoadParams then fills
 * the record either from the saved choices or from REFPARAMS. The opener collects the result
 * through GetFieldValues, which writes the form to an XML element and folds its attributes into
 * comma text. FAutoCaption, the last caption the dialog made itself, is shared by most of the
 * caption code: comparing CAPTION with it tells a generated caption, which may be replaced, from
 * the user's own wording, which is kept.
 */
#include "Spreadsheet/CommonExcelAddRef_Form.h"

#include "platform/host/FormBuilder.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

namespace {

// Used for both writing and reading the saved choices; under another prefix, choices already
// stored would no longer be found.
const std::string FilterPrefix = "Filter.";

// Walks the ownership tree depth first, so an edit owned by a nested component is reached too.
// Components created after the call keep their own setting.
void MakePickersModal(TComponent* Root) {
    for (int I = 0; I < Root->ComponentCount(); ++I) {
        if (auto* Edit = dynamic_cast<TCustomReferenceEdit*>(Root->Components(I)))
            Edit->SetModalPicker(true);
        MakePickersModal(Root->Components(I));
    }
}

} // namespace

// ---- Shared pieces ----

namespace CommonExcelAddRef_Form {

std::string ColumnParamsText(const XmlElement& Record, const std::string& RefName) {
    TStringList Pairs;
    Record.ForEachAttribute([&Pairs](std::string_view Name, std::string_view Value) {
        Pairs.SetValues(std::string(Name), std::string(Value));
    });
    // Set last, so an attribute of the record that is itself called REFNAME cannot win over the
    // argument.
    Pairs.SetValues("REFNAME", RefName);
    return Pairs.CommaText();
}

// Quoting the finished text once more shields its inner commas: A=1,REFNAME=X becomes
// "A=1,REFNAME=X", a list of one entry. A reader unpacks twice, first to the column text, then to
// its pairs.
std::string RefSIDValue(const std::string& ColumnParams) {
    TStringList Outer;
    Outer.Add(ColumnParams);
    return Outer.CommaText();
}

XmlElement ParamsToElement(const std::string& ColumnParams) {
    XmlElement Temp = Xmlutils::CreateDocumentWithRoot("TEMP");
    TStringList Pairs;
    Pairs.SetCommaText(ColumnParams);
    for (int I = 0; I < Pairs.Count(); ++I) {
        const std::string Name = Pairs.Names(I);
        // An entry without "=" has an empty name, which cannot be an attribute, so it is passed
        // over.
        if (!Name.empty())
            Temp.SetAttribute(Name, Pairs.ValueFromIndex(I));
    }
    return Temp;
}

// A TDateTime of 0 is formally 30 December 1899. Here it means no date, in line with SetDateField,
// and DateFieldText relies on this test to avoid printing that day.
bool HasDate(const TField* Field) {
    return !Field->IsNull() && Field->AsDateTime().Value != 0;
}

std::string DateFieldText(const TField* Field) {
    return HasDate(Field) ? DateToStr(Field->AsDateTime()) : std::string();
}

bool ReadFlag(const std::string& Text) {
    return StrToBoolDef(Trim(Text), false);
}

IClientObject* SourceListHolder(IClientObject* DialogObj) {
    IClientObject* Book = DialogObj != nullptr ? DialogObj->Owner() : nullptr;
    IClientObject* Opener = Book != nullptr ? Book->Owner() : nullptr;
    if (Opener == nullptr)
        return nullptr;
    const std::string Kind = Opener->ClassName();
    // Under these openers the holder is one step nearer, so the climb ends at the opener's owner.
    // For any other class it goes one owner further.
    if (Kind == "ZC_PARAMVAL" || Kind == "ZC_FFPGRANT" || Kind == "SP_DOC_TEMPLATE")
        return Opener->Owner();
    IClientObject* Owner = Opener->Owner();
    return Owner != nullptr ? Owner->Owner() : nullptr;
}

void TNumberedItems::Clear() {
    FList->Items()->Clear();
    FList->SetItemIndex(-1);
    FNumbers.clear();
}

void TNumberedItems::Add(const std::string& Text, int Number) {
    FList->Items()->Add(Text);
    FNumbers.push_back(Number);
}

bool TNumberedItems::HasChoice() const {
    const int Index = FList->ItemIndex();
    return Index >= 0 && Index < Count();
}

int TNumberedItems::Chosen(int Default) const {
    return HasChoice() ? FNumbers[FList->ItemIndex()] : Default;
}

void TNumberedItems::ChooseNumber(int Number) {
    for (int I = 0; I < Count(); ++I)
        if (FNumbers[I] == Number) {
            FList->SetItemIndex(I);
            return;
        }
    // Dropping the former choice makes Chosen return its default for an unknown number instead of
    // the number selected before.
    FList->SetItemIndex(-1);
}

} // namespace CommonExcelAddRef_Form

using namespace CommonExcelAddRef_Form;

// ---- TfrmCommonExcelAddRef ----

TfrmCommonExcelAddRef::TfrmCommonExcelAddRef(TComponent* AOwner, int CaptionSize)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("frmCommonExcelAddRef");
    SetCaption("Новая справочная колонка");
    SetBounds(Left(), Top(), 520, 200);
    cds_Doc_CAPTION = AddDocField(ftString, "CAPTION", CaptionSize, true, "Заголовок");
    TFormBuilder(this, this, ds_Doc).Rows({
        {.Control = edtCaption, .Name = "edtCaption", .Field = "CAPTION", .At = {8, 24, 500},
         .Label = Label1, .LabelName = "Label1", .LabelCaption = "Заголовок:",
         .Anchors = AnchorsLTR},
    });
    edtCaption->OnEnter = [this](TObject* Sender) { edtCaptionEnter(Sender); };
}

std::string TfrmCommonExcelAddRef::GetFormRegistryKey() const {
    std::string Key = TStdSimpleDocDBForm::GetFormRegistryKey();
    // Dialogs opened for different document classes keep separate choices: with DOCUMENTCLASS_ID
    // 121 the key ends in "_121". Init therefore reads the class before the base Init runs.
    if (!FDocumentClassId.empty())
        Key += "_" + FDocumentClassId;
    return Key;
}

void TfrmCommonExcelAddRef::Init(const std::string& AProcessorName, IClientObject* AObj,
                                 const std::string& AParams) {
    TakeParamText(AObj, AParams);
    FDocumentClassId = GetFormParamValue("DOCUMENTCLASS_ID");
    FRefParams = GetFormParamValue("REFPARAMS");
    SetObj(AObj);
    Referenceedit::SetObjOfEdits(this, AObj);
    // The dialog runs modally: its pickers hand their choice over within its turn.
    MakePickersModal(this);
    SetDefaultValues();
    // The settled text is passed on rather than AParams, which is empty when the dialog reference
    // opens the form.
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, ParamText());
}

void TfrmCommonExcelAddRef::LoadParams() {
    if (FRefParams.empty()) {
        TStdSimpleDocDBForm::LoadParams();
        return;
    }
    const XmlElement Refs = Servintf::ParseResult(FRefParams).DocumentElement();
    cds_Doc->Close();
    str_Doc->PutXMLData(Refs);
    // A REFPARAMS without records still gets one blank row, so that there is a record to edit.
    if (str_Doc->GetRecordCount() == 0)
        str_Doc->AddRow({});
    OpenRecord();
    // The record took its fields; the dialog's own attributes come from a copy of its own.
    const XmlElement Again = Servintf::ParseResult(FRefParams).DocumentElement();
    // One dialog edits one column, so only the first child is applied. It is a null element when
    // REFPARAMS has no children, which an override has to allow for.
    ApplyRefParams(Again.FirstChildElement());
}

void TfrmCommonExcelAddRef::GetFormParams(TStrings& Params) {
    TStdSimpleDocDBForm::GetFormParams(Params);
    TStdListForm::GetFilterFromParams(this, Params, FilterPrefix,
                                      [this](TControl* C) { return NeedSaveFilterControl(C); });
    // Written after the general pass, so the caption's text replaces whatever that pass stored
    // under the same name.
    Params.SetValues(FilterPrefix + edtCaption->Name(), edtCaption->Text());
}

void TfrmCommonExcelAddRef::SetFormParams(const TStrings& Params) {
    TStdSimpleDocDBForm::SetFormParams(Params);
    TStdListForm::SetFilterFromParams(this, Params, FilterPrefix,
                                      [this](TControl* C) { return NeedSaveFilterControl(C); });
    // The controls must be restored by now, because a derived GetAutoCaption may depend on them. A
    // saved caption equal to the automatic one is marked as automatic and keeps following the
    // choices; a different one waits in FEditCaptionText until the user enters the caption field.
    FEditCaptionText = Params.Values(FilterPrefix + edtCaption->Name());
    if (FEditCaptionText == GetAutoCaption())
        FAutoCaption = FEditCaptionText;
}

void TfrmCommonExcelAddRef::Validate() {
    TStdSimpleDocDBForm::Validate();
    // This can put the data set into edit state, so the post follows it; in the opposite order a
    // renewed caption would remain unposted.
    UpdateAutoCaption();
    if (cds_Doc->Editing())
        cds_Doc->Post();
}

void TfrmCommonExcelAddRef::Save() {
    Validate();
}

void TfrmCommonExcelAddRef::OkActionExecute(TObject*) {
    if (GetCurMode() == cmView || InputDisabled()) {
        CloseWith(mrCancel);
        return;
    }
    // An exception from the checks skips both lines below, so the dialog stays open and unsaved.
    Save();
    SetSaved(true);
    CloseWith(mrOk);
}

std::string TfrmCommonExcelAddRef::GetAutoCaption() {
    return "Справочные данные";
}

void TfrmCommonExcelAddRef::ApplyRefParams(const XmlElement&) {
    // Remembering the same text that goes into the field keeps the caption recognisable as
    // automatic; with the field alone set, UpdateAutoCaption would treat a changed caption as the
    // user's.
    FAutoCaption = GetAutoCaption();
    SetCaptionField(FAutoCaption);
}

bool TfrmCommonExcelAddRef::NeedSaveFilterControl(TControl*) {
    return true;
}

void TfrmCommonExcelAddRef::SetRefReadOnly(bool Value) {
    SetCurMode(Value ? cmView : cmEdit);
}

bool TfrmCommonExcelAddRef::Select(const std::string& KeyFields, const Variant& KeyValues) {
    if (KeyFields != "REFSID")
        return false;
    XMLToForm(ParamsToElement(VarToStr(KeyValues)));
    return true;
}

Variant TfrmCommonExcelAddRef::GetFieldValues(const std::string& FieldName) {
    if (FieldName != "REFSID")
        return Variant();
    XmlElement Temp = Xmlutils::CreateDocumentWithRoot("TEMP");
    FormToXML(Temp);
    return Variant(RefSIDValue(ColumnParamsText(Temp, GetRefName())));
}

void TfrmCommonExcelAddRef::OnFieldChanged(TObject*) {
    UpdateAutoCaption();
}

// Offers the saved caption once. Clearing the memory keeps a second visit to the field from
// overwriting what the user has typed since.
void TfrmCommonExcelAddRef::edtCaptionEnter(TObject*) {
    if (FEditCaptionText.empty() || edtCaption->ReadOnly())
        return;
    edtCaption->SetText(FEditCaptionText);
    FEditCaptionText.clear();
}

void TfrmCommonExcelAddRef::UpdateAutoCaption() {
    if (!cds_Doc->Active())
        return;
    const std::string Current = cds_Doc_CAPTION->AsString();
    // With FAutoCaption "Справочные данные", a CAPTION of "Справочные данные " (equal once
    // trimmed) or an empty one is renewed, while "Бюджет" is kept.
    if (Trim(Current) != Trim(FAutoCaption) && !Current.empty())
        return;
    FAutoCaption = GetAutoCaption();
    SetCaptionField(FAutoCaption);
}

// A field can be assigned only in edit or insert state. A closed set is opened first, an empty one
// gets a new record, and a record already being edited is left alone so that pending changes
// survive.
void TfrmCommonExcelAddRef::EditRecord() {
    if (!cds_Doc->Active())
        OpenRecord();
    if (cds_Doc->IsEmpty())
        cds_Doc->Append();
    else if (!cds_Doc->Editing())
        cds_Doc->Edit();
}

void TfrmCommonExcelAddRef::TakeParamText(IClientObject* AObj, const std::string& AParams) {
    if (!AParams.empty())
        SetParamText(AParams);
    else if (ParamText().empty() && AObj != nullptr)
        SetParamText(AObj->Params());
}

void TfrmCommonExcelAddRef::TakeSavedAutoCaption() {
    // Repeats the comparison made in SetFormParams at a later moment, for choices that are
    // complete only then, and writes the record as well.
    if (FEditCaptionText.empty() || FEditCaptionText != GetAutoCaption())
        return;
    FAutoCaption = FEditCaptionText;
    SetCaptionField(FEditCaptionText);
}

void TfrmCommonExcelAddRef::SetDateField(TField* Field, TDateTime Value) {
    EditRecord();
    if (Value.Value == 0)
        Field->Clear();
    else
        Field->SetAsDateTime(Value);
}

void TfrmCommonExcelAddRef::SetCaptionField(const std::string& Value) {
    EditRecord();
    cds_Doc_CAPTION->SetAsString(Value);
}

void TfrmCommonExcelAddRef::OpenSourceList(const std::string& ListClassName,
                                           const std::string& Params) {
    IClientObject* Obj = GetObj();
    if (Obj == nullptr)
        throw Exception("Объект не загружен");
    // Must be spelled exactly as the holder names its children: class L with parameters A=1 gives
    // "L:A=1". With any other spelling the stale list would stay in place.
    const std::string StaleName = ListClassName + ":" + Params;
    if (IClientObject* Holder = SourceListHolder(Obj); Holder != nullptr && Holder->Get_Children(StaleName))
        Holder->Set_Children(StaleName, nullptr);
    ComPtr<IClientObject> List = Obj->Kernel().CreateTopLevelObject(ListClassName, Params);
    if (!List)
        throw Exception("Объект не загружен");
    List->Show();
}
