/*
 * Edits one block of parameters: four reference pickers, a date with its kind, and a choice about
 * budgets. The date lives in a one-record in-memory dataset to which the date edit is bound, while
 * the other values stay in their controls. OpenDataSet guarantees that record and runs before each
 * use of it. SetDefaultValues or SetParamsXML fills the block, and GetParamsXML checks it and
 * writes it out as attributes, raising an exception at the first empty field.
 */
#include "Transfers/ZCMethod1_Frame.h"

#include "Planning/PlanningUtils.h"
#include "Planning/PlanningUtils_CalcForm.h"
#include "platform/db/Dbutils.h"
#include "platform/db/Nstringutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"

TfrZCMethod1::TfrZCMethod1(TComponent* AOwner) : TStdFrame(AOwner) {
    SetBounds(0, 0, 560, 180);

    // The store gets its field definitions before it is activated, and the dataset is attached to
    // it afterwards; the dataset is opened only in AfterConstruction.
    ndsDataStore = NewComponent<TNDataStore>(this);
    ndsDataStore->SetName("ndsDataStore");
    Dbutils::AddFieldDef(ndsDataStore, "SRC_DATE", ftDateTime);
    Dbutils::AddFieldDef(ndsDataStore, "PLANINREFSRC_ID", ftInteger);
    ndsDataStore->IndexDefs().Add("SRC_DATE", "SRC_DATE", false, false);
    ndsDataStore->SetActive(true);
    cdsDataSet = NewComponent<TNDataSet>(this);
    cdsDataSet->SetName("cdsDataSet");
    cdsDataSet->SetDataStore(ndsDataStore);
    cdsDataSetSRC_DATE = Dbutils::AddField(cdsDataSet, "SRC_DATE", ftDateTime, 0, "Дата");
    Dbutils::AddField(cdsDataSet, "PLANINREFSRC_ID", ftInteger);
    dsDataSet = NewComponent<TDataSource>(this);
    dsDataSet->SetName("dsDataSet");
    dsDataSet->SetDataSet(cdsDataSet);

    TFormBuilder(this, this, dsDataSet)
        .LabelsBeside(4, 140)
        .Rows({
            {.Control = edtZCSrcRefKind,
             .Name = "edtZCSrcRefKind",
             .At = {148, 4, 404},
             .Label = lblZCSrcRefKind,
             .LabelCaption = "Группа показателей:",
             .Anchors = AnchorsLTR,
             .Picker = {.RefName = "ZC_SRCREFKIND"}},
            {.Control = edtUnit,
             .Name = "edtUnit",
             .At = {148, 28, 404},
             .Label = lblUnit,
             .LabelCaption = "Единица измерения:",
             .Anchors = AnchorsLTR,
             .Picker = {.RefName = "UNIT", .ResultField = "NAME"}},
            {.Control = edtPlanInRefSrc,
             .Name = "edtPlanInRefSrc",
             .At = {148, 52, 404},
             .Label = lblPlanInRefSrc,
             .LabelCaption = "Источник:",
             .Anchors = AnchorsLTR,
             .Picker = {.RefName = "PLANINREFSRC"}},
            {.Control = edtPlanInRefKind,
             .Name = "edtPlanInRefKind",
             .At = {148, 76, 404},
             .Label = lblPlanInRefKind,
             .LabelCaption = "Тип справочных данных:",
             .Anchors = AnchorsLTR,
             .Picker = {.RefName = "PLANINREFKIND"}},
            {.Control = frDateKind, .Name = "frDateKind", .At = {4, 100, 280, 76}},
            {.Control = rgBudgets,
             .Name = "rgBudgets",
             .Caption = " Бюджеты ",
             .At = {288, 100, 264, 76},
             .Anchors = AnchorsLTR,
             .Items = {"В разрезе бюджетов c учетом получателей", "Значение для всех бюджетов",
                       "В разрезе бюджетов без учета получателей"}},
        });
    // Pickers of a dialog run modally: the choice lands in the edit that asked.
    for (TReferenceEdit* Edit : {edtZCSrcRefKind, edtUnit, edtPlanInRefSrc, edtPlanInRefKind})
        Edit->SetModalPicker(true);
    // Bound only now because the builder above creates frDateKind; from here on the date edit and
    // cdsDataSetSRC_DATE show the same value.
    frDateKind->edtDate->SetDataSource(dsDataSet);
    frDateKind->edtDate->SetDataField("SRC_DATE");
    // Items count from 0, so 1 is "Значение для всех бюджетов", the same choice SetParamsXML falls
    // back on.
    rgBudgets->SetItemIndex(1);
}

void TfrZCMethod1::AfterConstruction() {
    TStdFrame::AfterConstruction();
    OpenDataSet();
}

// Can be called repeatedly: it opens only a closed dataset and adds a blank record only to an
// empty one. The Edit calls elsewhere rely on there being that record.
void TfrZCMethod1::OpenDataSet() {
    if (!cdsDataSet->Active())
        cdsDataSet->Open();
    if (cdsDataSet->IsEmpty()) {
        cdsDataSet->Append();
        cdsDataSet->Post();
    }
}

void TfrZCMethod1::SetDefaultValues() {
    OpenDataSet();
    edtZCSrcRefKind->Clear();
    edtPlanInRefSrc->Clear();
    edtUnit->Clear();
    // The record is left in edit state, without a Post; GetParamsXML allows for this and reads the
    // field as it stands.
    cdsDataSet->Edit();
    frDateKind->SetDefaultValues();
    // Set after the date frame's own defaults, so the working date is the one that remains.
    cdsDataSetSRC_DATE->SetAsDateTime(SysDM().WorkDate());
    edtPlanInRefKind->Clear();
}

// Does not return: it moves the focus to the control if it can take it, then raises. For block
// "Норматив" and an empty unit the message is Множитель: "Норматив", then on a new line Заполните
// поле: "Единица измерения". A blank block name leaves out the first part.
void TfrZCMethod1::Missing(TWinControl* Control, const std::string& Caption) {
    if (Control->CanFocus())
        Control->SetFocus();
    std::string Message = "Заполните поле: \"" + PlanningUtils::RemoveTrailingColon(Caption) + "\"";
    if (!Trim(FBlockName).empty())
        Message = "Множитель: \"" + FBlockName + "\"\r" + Message;
    throw Exception(Message);
}

void TfrZCMethod1::GetParamsXML(const XmlElement& Element) {
    if (!Element)
        return;
    OpenDataSet();
    // A date just typed may still be only in the edit; UpdateRecord moves it into the field, which
    // is what gets checked and written below.
    if (cdsDataSet->Editing())
        cdsDataSet->UpdateRecord();
    if (edtZCSrcRefKind->IsEmpty())
        Missing(edtZCSrcRefKind, lblZCSrcRefKind->Caption());
    if (edtPlanInRefSrc->IsEmpty())
        Missing(edtPlanInRefSrc, lblPlanInRefSrc->Caption());
    if (edtUnit->IsEmpty())
        Missing(edtUnit, lblUnit->Caption());
    // The date has no label of its own among the pickers, so the message takes the field's display
    // label, "Дата".
    if (cdsDataSetSRC_DATE->IsNull())
        Missing(frDateKind, cdsDataSetSRC_DATE->DisplayLabel());
    if (edtPlanInRefKind->IsEmpty())
        Missing(edtPlanInRefKind, lblPlanInRefKind->Caption());

    // Reached only when all checks have passed, so the attributes are written together or not at
    // all. The date kind and the budget choice go out as zero-based item indexes, so reordering
    // the items would change the meaning of stored parameters.
    Element.SetAttributes({
        {"ZC_SRCREFKIND_ID", edtZCSrcRefKind->ValueText()},
        {"PLANINREFSRC_ID", edtPlanInRefSrc->ValueText()},
        {"UNIT_ID", edtUnit->ValueText()},
        {"SRC_DATE", Nstringutils::DateTimeToNString(cdsDataSetSRC_DATE->AsDateTime())},
        {"DATE_KIND", IntToStr(frDateKind->grpDateKind->ItemIndex())},
        {"BLOCK_NAME", FBlockName},
        {"FORM_TERRITORY", IntToStr(rgBudgets->ItemIndex())},
        {"PLANINREFKIND_ID", edtPlanInRefKind->ValueText()},
    });
}

// A date missing from stored parameters, empty or unreadable leaves the
// block without a date (not the zero date).
void TfrZCMethod1::SetParamsXML(const XmlElement& Element) {
    if (!Element)
        return;
    OpenDataSet();
    edtZCSrcRefKind->SetValue(Variant(Element.GetAttribute("ZC_SRCREFKIND_ID")));
    edtPlanInRefSrc->SetValue(Variant(Element.GetAttribute("PLANINREFSRC_ID")));
    edtUnit->SetValue(Variant(Element.GetAttribute("UNIT_ID")));

    cdsDataSet->Edit();
    TDateTime Date;
    // The zero test also turns away a date that was read successfully but is the zero date.
    if (Nstringutils::TryNStringToDateTime(Element.GetAttribute("SRC_DATE"), Date) &&
        Date.Value != 0) {
        frDateKind->SetDate(Date);
        cdsDataSetSRC_DATE->SetAsDateTime(Date);
    } else {
        cdsDataSetSRC_DATE->Clear();
    }
    // An absent or non-numeric index becomes 0 for the date kind and 1 for the budgets, while "2"
    // selects the third item. BLOCK_NAME is not read back: the name comes from SetBlockName.
    frDateKind->grpDateKind->SetItemIndex(StrToIntDef(Element.GetAttribute("DATE_KIND"), 0));
    rgBudgets->SetItemIndex(StrToIntDef(Element.GetAttribute("FORM_TERRITORY"), 1));
    edtPlanInRefKind->SetValue(Variant(Element.GetAttribute("PLANINREFKIND_ID")));
}

void TfrZCMethod1::SetLockControls(bool Value) {
    // Nothing is done when the state already matches, so repeated calls from the dialog cost
    // nothing. The flag kept here is what decides whether the dialog writes this block to XML.
    if (Value == FLockControls)
        return;
    PlanningUtils::SetChildControlsReadOnly(!Value, {}, this);
    PlanningUtils::SetChildControlsReadOnly(!Value, {}, frDateKind);
    SetEnabled(!Value);
    FLockControls = Value;
}

// Takes in the same four pickers that the constructor makes modal; a picker added to the frame
// belongs in both lists.
void TfrZCMethod1::SetReferencesObj(IClientObject* AObj) {
    for (TReferenceEdit* Edit : {edtZCSrcRefKind, edtUnit, edtPlanInRefSrc, edtPlanInRefKind})
        Edit->SetObj(AObj);
}
