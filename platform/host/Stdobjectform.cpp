/*
 * Carries one record through its form: Init takes the mode from the opening's parameters, Load or
 * SetXMLData turns a reply or a text into an element, XMLToForm spreads it over the form, and
 * FormToXML builds what Save sends. The overrides of these steps call their base first; the
 * data-set forms add one store row behind a data set, whose pending edits must be flushed before
 * its fields are read. The mode and the disabled-input flag together decide the read-only state,
 * and ApplyReadOnly remembers which controls it changed. The reply's ID and VERSION go into the
 * form and then into the row, so the next save carries them.
 */
#include "platform/host/Stdobjectform.h"

#include "platform/db/DBCtrls.h"
#include "platform/db/Dbutils.h"
#include "platform/host/HostDetail.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>

namespace {

// The comparison is exact, case included; an empty action is not an insert.
bool IsInsertAction(const std::string& Action) {
    return Action == "Insert" || Action == "InsertCopy";
}

// An edit's own read-only flag: the data-aware kinds keep one apart from
// what their field allows.
bool OwnReadOnly(TCustomEdit* Edit) {
    if (auto* E = dynamic_cast<TDBEditControl<TCustomEdit>*>(Edit))
        return E->OwnReadOnly();
    if (auto* M = dynamic_cast<TDBEditControl<TCustomMemo>*>(Edit))
        return M->OwnReadOnly();
    if (auto* N = dynamic_cast<TDBEditControl<TTzNumEdit>*>(Edit))
        return N->OwnReadOnly();
    return Edit->ReadOnly();
}

void SetOwnReadOnly(TCustomEdit* Edit, bool Value) {
    // Must tell apart the same kinds as OwnReadOnly, because ApplyReadOnly reads the flag through
    // one and writes it through the other.
    if (auto* E = dynamic_cast<TDBEditControl<TCustomEdit>*>(Edit))
        E->SetReadOnly(Value);
    else if (auto* M = dynamic_cast<TDBEditControl<TCustomMemo>*>(Edit))
        M->SetReadOnly(Value);
    else if (auto* N = dynamic_cast<TDBEditControl<TTzNumEdit>*>(Edit))
        N->SetReadOnly(Value);
    else
        Edit->SetReadOnly(Value);
}

// Every input control Root owns, at any depth, except those below Skip.
void CollectInputs(TComponent* Root, const TWinControl* Skip, std::vector<TControl*>& Inputs) {
    for (int I = 0; I < Root->ComponentCount(); ++I) {
        TComponent* C = Root->Components(I);
        auto* Control = dynamic_cast<TControl*>(C);
        // Leaves out the whole branch: what a skipped control owns is not searched either.
        if (Control != nullptr && Skip != nullptr && Skip->ContainsControl(Control))
            continue;
        // TButtonControl brings in check boxes and radio buttons, but push buttons as well;
        // ApplyReadOnly sorts those out later.
        if (Control != nullptr &&
            (dynamic_cast<TCustomEdit*>(C) != nullptr || dynamic_cast<TButtonControl*>(C) != nullptr ||
             dynamic_cast<TCustomComboBox*>(C) != nullptr || dynamic_cast<TCustomListBox*>(C) != nullptr ||
             dynamic_cast<TRadioGroup*>(C) != nullptr || dynamic_cast<TDateTimePicker*>(C) != nullptr))
            Inputs.push_back(Control);
        CollectInputs(C, Skip, Inputs);
    }
}

} // namespace

// ---- TStdObjectForm ----

TStdObjectForm::TStdObjectForm(TComponent* AOwner) : TStdCustomForm(AOwner) {
    ActionList = NewComponent<TActionList>(this);
    ActionList->SetName("ActionList");
    OKAction = NewComponent<TAction>(this);
    OKAction->SetName("OKAction");
    OKAction->SetCaption("ОК");
    OKAction->SetActionList(ActionList);
    // The handlers call virtual methods, so a derived form changes OK or Cancel by overriding
    // them, without assigning the events again.
    OKAction->OnExecute = [this](TObject* Sender) { OkActionExecute(Sender); };
    OKAction->OnUpdate = [this](TObject* Sender) { OkActionUpdate(Sender); };
    CancelAction = NewComponent<TAction>(this);
    CancelAction->SetName("CancelAction");
    CancelAction->SetCaption("Отмена");
    CancelAction->SetActionList(ActionList);
    CancelAction->OnExecute = [this](TObject* Sender) { CancelActionExecute(Sender); };

    pnlButtons = NewControl<TPanel>(this);
    pnlButtons->SetName("pnlButtons");
    pnlButtons->SetCaption("");
    pnlButtons->SetParent(this);
    pnlButtons->SetHeight(41);
    pnlButtons->SetAlign(alBottom);
    btnOK = NewControl<TButton>(this);
    btnOK->SetName("btnOK");
    btnOK->SetParent(pnlButtons);
    // The button follows its action, so enabling or disabling OKAction is enough to switch it.
    btnOK->SetAction(OKAction);
    btnOK->SetDefault(true);
    btnCancel = NewControl<TButton>(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetParent(pnlButtons);
    btnCancel->SetAction(CancelAction);
    btnCancel->SetCancel(true);
}

void TStdObjectForm::Init(const std::string& AProcessorName, IClientObject* AObj,
                          const std::string& AParams) {
    FProcessorName = AProcessorName;
    SetObj(AObj);
    // Has to come before DocAction, which reads the parameters set here. Text passed by the caller
    // wins over the object's own.
    SetParamText(AParams.empty() && AObj != nullptr ? AObj->Params() : AParams);
    RestoreParams();
    const std::string Action = DocAction();
    // Only sets the flag and never clears it. A fresh form opened with an empty "DocAction" is
    // therefore in cmInsert until Load clears the flag and moves it to cmEdit.
    if (IsInsertAction(Action))
        FIsNew = true;
    if (Action == "View")
        SetCurMode(cmView);
    else
        SetCurMode(FIsNew ? cmInsert : cmEdit);
}

void TStdObjectForm::ApplyDocAction(const XmlElement& Element) {
    const std::string Action = DocAction();
    // An action the record already carries wins over the opening's. The element is a handle, so
    // the attribute lands in the record's own document.
    if (!Action.empty() && !Element.HasAttribute("DocAction"))
        Element.SetAttribute("DocAction", Action);
}

void TStdObjectForm::Load(int64_t AID, int64_t, int64_t& LoadedVersion) {
    XmlElement Request = RequestXML::Reference(FProcessorName, "read");
    Request.SetAttribute("ID", IntToStr(AID));
    XmlElement Record = Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    // Raised before any member is changed, so a failed read leaves the previous record in place.
    if (!Record)
        throw Exception("Запись \"" + FProcessorName + "\" с ID=" + IntToStr(AID) + " не получена");
    FID = AID;
    // XMLToForm sets the version only when the attribute is there; without this reset a record
    // lacking it would keep the version of the one before.
    FVersion = 0;
    // With "InsertCopy" record 17 is read with all its values, yet the form counts as new: ID()
    // gives 0 and the mode is cmInsert.
    FIsNew = IsInsertAction(DocAction());
    ApplyDocAction(Record);
    FRecordElement = Record;
    XMLToForm(Record);
    LoadedVersion = FVersion;
    // The mode follows the data so that code reacting to it finds the record loaded, and the
    // caption follows the mode it depends on.
    SetCurMode(DocAction() == "View" ? cmView : (FIsNew ? cmInsert : cmEdit));
    UpdateFormCaption();
    // Comes last, to drop any modified mark made while the form was being filled.
    FModified = false;
}

void TStdObjectForm::XMLToForm(const XmlElement& Element) {
    if (!Element)
        return;
    // A missing attribute leaves the member as it was; one that is not a number gives 0.
    if (Element.HasAttribute("ID"))
        FID = StrToInt64Def(Element.GetAttribute("ID"), 0);
    if (Element.HasAttribute("VERSION"))
        FVersion = StrToInt64Def(Element.GetAttribute("VERSION"), 0);
}

void TStdObjectForm::FormToXML(const XmlElement&) {}

XmlElement TStdObjectForm::GetXMLElement() {
    // Nothing is validated on this path, so the element may lack required values.
    XmlElement Record = Xmlutils::CreateDocumentWithRoot(FProcessorName);
    FormToXML(Record);
    return Record;
}

std::string TStdObjectForm::GetXMLData() {
    return GetXMLElement().Xml();
}

void TStdObjectForm::SetXMLData(const std::string& Text) {
    // Text of blanks alone counts as empty. The new flag is set before the defaults and the mode,
    // which can then rely on it.
    if (Trim(Text).empty()) {
        FIsNew = true;
        FRecordElement = XmlElement();
        SetDefaultValues();
        SetCurMode(DocAction() == "View" ? cmView : cmInsert);
        UpdateFormCaption();
        return;
    }
    XmlElement Record = Xmlutils::LoadFromXML(Text);
    if (!Record)
        throw Exception("Документ \"" + FProcessorName + "\": текст не является XML");
    ApplyDocAction(Record);
    // Here the record's own action decides, not the opening's as in Load. If the opening says
    // "Insert" and the text carries "View", the form is not new and goes to cmView.
    FIsNew = IsInsertAction(Record.GetAttribute("DocAction"));
    FRecordElement = Record;
    XMLToForm(Record);
    SetCurMode(Record.GetAttribute("DocAction") == "View" ? cmView : (FIsNew ? cmInsert : cmEdit));
    UpdateFormCaption();
    FModified = false;
}

void TStdObjectForm::Save() {
    // Raises before a request exists, so an invalid record never reaches the server.
    Validate();
    XmlElement Request = RequestXML::Reference(FProcessorName, "perform");
    // The record is written straight into the request, as a child named by the processor.
    XmlElement Record = Request.AppendElement(FProcessorName);
    FormToXML(Record);
    XmlElement Reply = Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    if (Reply) {
        // An attribute that is missing or not a number keeps the present value.
        if (Reply.HasAttribute("ID"))
            FID = StrToInt64Def(Reply.GetAttribute("ID"), FID);
        if (Reply.HasAttribute("VERSION"))
            FVersion = StrToInt64Def(Reply.GetAttribute("VERSION"), FVersion);
    }
    // Reached only when the server call and the parsing raised nothing; after an error the form
    // keeps its new and modified flags, and the save can be repeated.
    FIsNew = false;
    FModified = false;
    // Set directly, not through SetCurMode: both modes allow input, so the controls need no change
    // and the hooks on a mode change do not run.
    if (FCurMode == cmInsert)
        FCurMode = cmEdit;
}

void TStdObjectForm::SetCurMode(int Mode) {
    FCurMode = Mode;
    // DisableInput outlasts a change of mode: moving to cmEdit afterwards still leaves the
    // controls read-only.
    ApplyReadOnly(Mode == cmView || FInputDisabled);
}

std::string TStdObjectForm::GetFormCaption(const XmlElement&, int Mode) {
    // Tested before the view mode, so a new record opened for viewing has the new caption.
    if (GetIsNew() || Mode == cmInsert)
        return FNewCaption;
    if (Mode == cmView)
        return FViewCaption.empty() ? FEditCaption : FViewCaption;
    return FEditCaption;
}

void TStdObjectForm::UpdateFormCaption() {
    const std::string Text = GetFormCaption(FRecordElement, FCurMode);
    if (!Text.empty())
        SetCaption(Text);
}

void TStdObjectForm::DisableInput() {
    FInputDisabled = true;
    ApplyReadOnly(true);
}

void TStdObjectForm::AddIgnoreEditor(TControl* Control) {
    // The list is consulted when input becomes read-only, so a control has to be added before
    // that. The free notification lets Notification drop the pointer if the control goes first.
    if (std::find(FIgnoredEditors.begin(), FIgnoredEditors.end(), Control) != FIgnoredEditors.end())
        return;
    FIgnoredEditors.push_back(Control);
    Control->FreeNotification(this);
}

void TStdObjectForm::ApplyReadOnly(bool ReadOnly) {
    OKAction->SetEnabled(!ReadOnly);
    // Nothing was made read-only, so there is nothing to give back. A repeated call with true does
    // go on, to catch controls created since.
    if (!ReadOnly && !FReadOnlyApplied)
        return;
    FReadOnlyApplied = ReadOnly;
    if (!ReadOnly) {
        // Only what was made read-only here becomes editable again.
        for (TControl* Control : FMadeReadOnly) {
            if (auto* Edit = dynamic_cast<TCustomEdit*>(Control))
                SetOwnReadOnly(Edit, false);
            else
                Control->SetEnabled(true);
            Control->RemoveFreeNotification(this);
        }
        FMadeReadOnly.clear();
        return;
    }
    std::vector<TControl*> Inputs;
    CollectInputs(this, pnlButtons, Inputs);
    // Controls made since the last time join; those made read-only here stay listed once.
    for (TControl* Control : Inputs) {
        if (std::find(FMadeReadOnly.begin(), FMadeReadOnly.end(), Control) != FMadeReadOnly.end() ||
            std::find(FIgnoredEditors.begin(), FIgnoredEditors.end(), Control) != FIgnoredEditors.end())
            continue;
        if (auto* Edit = dynamic_cast<TCustomEdit*>(Control)) {
            // An edit that was already read-only is not listed. With A read-only by design and B
            // not, the view mode lists only B, and leaving it frees only B.
            if (OwnReadOnly(Edit))
                continue;
            SetOwnReadOnly(Edit, true);
        } else if (dynamic_cast<TButton*>(Control) != nullptr || !Control->Enabled()) {
            continue;
        } else {
            Control->SetEnabled(false);
        }
        FMadeReadOnly.push_back(Control);
        Control->FreeNotification(this);
    }
}

void TStdObjectForm::Notification(TComponent* AComponent, TOperation Operation) {
    TStdCustomForm::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove) {
        // Without this a control freed earlier than the form would leave a dangling pointer for
        // the next ApplyReadOnly to follow.
        std::erase(FMadeReadOnly, AComponent);
        std::erase(FIgnoredEditors, AComponent);
    }
}

void TStdObjectForm::CloseWith(TModalResult Result) {
    if (IsModal())
        SetModalResult(Result);
    else
        Close();
}

void TStdObjectForm::OkActionExecute(TObject*) {
    // In these states OK only closes the form, with the cancel result and no event.
    if (FCurMode == cmView || FInputDisabled) {
        CloseWith(mrCancel);
        return;
    }
    // The order matters: an error in Save leaves the form open with no event sent, and the saved
    // flag is set before the event so that its handlers see it.
    Save();
    SetSaved(true);
    DispatchEvent(hecResult);
    CloseWith(mrOk);
}

void TStdObjectForm::OkActionUpdate(TObject*) {
    // The same condition SetCurMode passes to ApplyReadOnly, turned round, so a later update of
    // the action agrees with the mode.
    OKAction->SetEnabled(FCurMode != cmView && !FInputDisabled);
}

void TStdObjectForm::CancelActionExecute(TObject*) {
    CloseWith(mrCancel);
}

// ---- TStdDocumentForm ----

TStdDocumentForm::TStdDocumentForm(TComponent* AOwner) : TStdObjectForm(AOwner) {
    ApplyAction = NewComponent<TAction>(this);
    ApplyAction->SetName("ApplyAction");
    ApplyAction->SetCaption("Применить");
    ApplyAction->SetActionList(ActionList);
    // Hidden at first; a form that offers apply has to show it.
    ApplyAction->SetVisible(false);
    ApplyAction->OnExecute = [this](TObject* Sender) { ApplyActionExecute(Sender); };
}

void TStdDocumentForm::ApplyActionExecute(TObject*) {
    if (GetCurMode() == cmView || InputDisabled())
        return;
    Save();
    SetSaved(true);
    DispatchEvent(hecResult);
    // The first apply ends the new state, so the caption moves from the new pattern to the edit
    // one while the form stays open.
    UpdateFormCaption();
}

// ---- TStdSimpleDocDBForm ----

TStdSimpleDocDBForm::TStdSimpleDocDBForm(TComponent* AOwner) : TStdDocumentForm(AOwner) {
    std::tie(str_Doc, cds_Doc, ds_Doc) =
        HostDetail::NewDataChain(this, "str_Doc", "cds_Doc_", "ds_Doc");
}

TStdSimpleDocDBForm::~TStdSimpleDocDBForm() {
    // Called here, before the base destructors begin, so what it runs still finds this class's
    // part of the form whole.
    DoDestroy();
}

TField* TStdSimpleDocDBForm::AddDocField(TFieldType DataType, const std::string& FieldName, int Size,
                                         bool Required, const std::string& DisplayLabel) {
    // Fields are defined on a closed data set, and it stays closed until a record is opened. The
    // order of the calls is the order of the attributes FormToXML writes.
    if (cds_Doc->Active())
        cds_Doc->Close();
    return Dbutils::AddField(cds_Doc, {nullptr, FieldName, DataType, Size, DisplayLabel, Required}, str_Doc);
}

void TStdSimpleDocDBForm::OpenRecord() {
    str_Doc->SetActive(true);
    cds_Doc->Open();
    cds_Doc->First();
}

void TStdSimpleDocDBForm::XMLToForm(const XmlElement& Element) {
    TStdDocumentForm::XMLToForm(Element);
    // The data set is closed before its store is emptied, and OpenRecord opens it again on the new
    // row.
    cds_Doc->Close();
    str_Doc->Clear();
    // A form that declared no fields takes them from the first record, all as strings. From ID,
    // NAME and DocAction it defines ID and NAME; DocAction is an instruction to the form, not
    // data.
    if (Element && str_Doc->FieldDefs().Count() == 0 && cds_Doc->FieldCount() == 0)
        Element.ForEachAttribute([this](std::string_view Name, std::string_view) {
            if (Name != "DocAction")
                str_Doc->AddFieldDef(std::string(Name), ftString);
        });
    if (Element)
        str_Doc->AddXMLRow(Element);
    else
        str_Doc->AddRow({});
    OpenRecord();
}

void TStdSimpleDocDBForm::FormToXML(const XmlElement& Element) {
    TStdDocumentForm::FormToXML(Element);
    // Brings what is still being typed in the controls into the fields; without it the last edit
    // would be missing from the element.
    if (cds_Doc->Active() && cds_Doc->Editing())
        cds_Doc->UpdateRecord();
    const bool HasRecord = cds_Doc->Active() && !cds_Doc->IsEmpty();
    const TNFieldDefs& Defs = str_Doc->FieldDefs();
    // The store's definitions lead, not the data set's fields, so a field that exists only in the
    // data set is not sent.
    for (int I = 0; I < Defs.Count(); ++I) {
        const std::string& Name = Defs[I]->Name();
        std::string Value;
        // Comes before the field lookup because a copy still holds the source's identifier: a copy
        // of 17 is sent with an empty ID.
        if (SameText(Name, "ID") && GetIsNew()) {
            Value.clear();
        } else if (TField* Field = HasRecord ? cds_Doc->FindField(Name) : nullptr) {
            // A null field ends the choice with an empty value; the store row is read only when
            // the data set offers no such field.
            if (!Field->Data().Null)
                Value = Field->Data().Text;
        } else if (str_Doc->GetRecordCount() > 0) {
            Value = str_Doc->GetAsString(0, I);
        }
        Element.SetAttribute(Name, Value);
    }
}

void TStdSimpleDocDBForm::Validate() {
    TStdDocumentForm::Validate();
    if (!cds_Doc->Active())
        return;
    // Flushes the controls first, or a value just typed would be reported as missing.
    if (cds_Doc->Editing())
        cds_Doc->UpdateRecord();
    // Only fields of kind fkData are checked. The focus moves to the first empty one before the
    // error is raised, so the user lands on it.
    for (TField* Field : cds_Doc->Fields())
        if (Field->FieldKind() == fkData && Field->Required() && Field->IsNull()) {
            Field->FocusControl();
            throw EDatabaseError("Поле \"" + Field->DisplayLabel() + "\" должно быть заполнено");
        }
}

void TStdSimpleDocDBForm::SetDefaultValues() {
    TStdDocumentForm::SetDefaultValues();
    cds_Doc->Close();
    str_Doc->Clear();
    // The row is needed even without values, for the data set to have a record to edit.
    str_Doc->AddRow({});
    OpenRecord();
}

void TStdSimpleDocDBForm::Save() {
    // Runs first: it validates and sends, and it clears the new flag, without which ID() would
    // give 0 below. A reply with ID 812 thus puts 812 into the row.
    TStdDocumentForm::Save();
    // Finishes the pending edit before the row is written directly.
    if (cds_Doc->Active())
        cds_Doc->CheckBrowseMode();
    if (str_Doc->GetRecordCount() == 0)
        return;
    const int IDField = str_Doc->GetFieldIndex("ID");
    // Row 0 is the record; a store without the field gives a negative index and is left alone.
    if (IDField >= 0)
        str_Doc->SetAsString(0, IDField, IntToStr(ID()));
    const int VersionField = str_Doc->GetFieldIndex("VERSION");
    if (VersionField >= 0)
        str_Doc->SetAsString(0, VersionField, IntToStr(Version()));
}

// ---- TStdDocDBForm ----

TStdDocDBForm::TStdDocDBForm(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
    StatusAction = NewComponent<TAction>(this);
    StatusAction->SetName("StatusAction");
    StatusAction->SetCaption("Состояние");
    StatusAction->SetActionList(ActionList);
    // Does nothing by default; the action serves to show the status in its caption.
    StatusAction->OnExecute = [](TObject*) {};
}

void TStdDocDBForm::Init(const std::string& AProcessorName, IClientObject* AObj, int ClassNum) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj);
    // Set after the base Init, which already sets the mode: AfterEnabledChange running then sees
    // the earlier class number, 0 on a fresh form.
    FDocumentClass = ClassNum;
}

int64_t TStdDocDBForm::DispStatus() const {
    // A closed data set, a missing field and a null value all count as status 0.
    const TField* Status = cds_Doc->Active() ? cds_Doc->FindField("DISPSTATUS_ID") : nullptr;
    return Status == nullptr || Status->IsNull() ? 0 : Status->AsLargeInt();
}

bool TStdDocDBForm::CopyFlag() const {
    // Both places are asked because SetXMLData may bring a record marked as a copy into a form
    // opened without that action.
    return DocAction() == "InsertCopy" || RecordElement().GetAttribute("DocAction") == "InsertCopy";
}

void TStdDocDBForm::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    std::string Caption;
    // Read after the base call, which fills the row DispStatus looks at. If the statuses are not
    // open or the lookup yields no text, the general caption is put back, so the previous record's
    // status does not linger.
    if (cds_Doc->FindField("DISPSTATUS_ID") != nullptr && PlanningDM().cdsDispStatus->Active())
        Caption = VarToStr(PlanningDM().cdsDispStatus->Lookup("ID", Variant(DispStatus()), "CAPTION"));
    StatusAction->SetCaption(Caption.empty() ? "Состояние" : Caption);
    StatusAction->SetHint("");
}

void TStdDocDBForm::SetCurMode(int Mode) {
    TStdSimpleDocDBForm::SetCurMode(Mode);
    AfterEnabledChange();
}
