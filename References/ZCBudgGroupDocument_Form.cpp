/*
 * Edits one budget group: its code, its name and a local table of member budgets that travels in
 * the same XML as the document. Members come from a multiple-choice picker whose answer arrives in
 * NotifyEvent; each becomes a row of nds, whose unique index refuses a host budget already
 * present. OkActionExecute may run the base save twice: once plainly and, after certain refusals
 * and the user's Yes, once more with the force flag that FormToXML writes.
 */
#include "References/ZCBudgGroupDocument_Form.h"

#include "References/ZCBudgetList_Form.h"
#include "References/ZCRefBookUtils.h"
#include "platform/host/FormBuilder.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Nerror.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

namespace ZCBudgGroupDocument_Form {

bool IsOverridableRefusal(int Code) {
    return Code == 3059 || Code == 3022 || Code == 3033;
}

} // namespace ZCBudgGroupDocument_Form

TfrmZCBudgGroupDocument::TfrmZCBudgGroupDocument(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCBudgGroupDocument");
    SetCaption("Группа бюджетов");
    Constraints()->SetMinWidth(527);
    Constraints()->SetMinHeight(450);
    SetBounds(Left(), Top(), 527, 450);
    cds_Doc_ID = AddDocField(ftLargeint, "ID");
    cds_Doc_VERSION = AddDocField(ftLargeint, "VERSION");
    cds_Doc_CODE = AddDocField(ftString, "CODE", 50, true, "Код");
    cds_Doc_CAPTION = AddDocField(ftString, "CAPTION", 100, true, "Наименование");
    cds_Doc_BUDGET_ID = AddDocField(ftLargeint, "BUDGET_ID");

    TFormBuilder B(this, this, ds_Doc);
    B.LabelsAbove(100).Rows({
        {.Control = edt_Code, .Name = "edt_Code", .Field = "CODE", .At = {8, 24, 133},
         .Label = lblCaption, .LabelName = "lblCaption"},
        {.Control = edt_Caption, .Name = "edt_Caption", .Field = "CAPTION", .At = {8, 68, 511},
         .Label = lblDescription, .LabelName = "lblDescription", .Anchors = AnchorsLTR},
    });

    nds = NewComponent<TNDataStore>(this);
    nds->SetName("nds");
    nds->AddFieldDef("BUDGET_ID", ftLargeint);
    nds->AddFieldDef("ID", ftLargeint);
    // The uniqueness is on the host budget, not on ID: two interacting budgets that stand for the
    // same host budget cannot both be members. A repeat ends in ndsIndexViolation.
    nds->IndexDefs().Add("BUDGET_ID", "BUDGET_ID", true);
    nds->OnIndexViolation = [this](TNDataStore* Sender, TNIndexDef* IndexDef) {
        ndsIndexViolation(Sender, IndexDef);
    };
    nds->SetActive(true);
    cds = NewComponent<TNDataSet>(this);
    cds->SetName("cds");
    cds->SetDataStore(nds);
    cds->SetIndexFields("ID");
    Dbutils::AddLargeintField(cds, "BUDGET_ID");
    Dbutils::AddLargeintField(cds, "ID");
    // Only the identifiers are stored in a member row; the name is looked up by ID among the
    // interacting budgets of the planning module.
    ZCRefBookUtils::AddLookupField(cds, "BUDGETNAME", 512, "Бюджет", "ID", PlanningDM().cdsZCBudget,
                                   "BUDGET_NAME");
    cds->Open();

    B.LabelsAbove().Rows({
        {.Control = TControlSlot::Of<TPickedLinesFrame>(fr_Line), .Name = "fr_Line",
         .At = {8, 116, 511, 280}, .Label = lblBudgets, .LabelName = "lblBudgets",
         .LabelCaption = "Участвующие бюджеты:", .Anchors = AnchorsAll},
    });
    fr_Line->SetDataSet(cds);
    Dbutils::AddColumn(fr_Line->Grid, "BUDGETNAME")->SetWidth(288);
    fr_Line->CheckActionsEnable();
    fr_Line->NewAction->OnExecute = [this](TObject* Sender) { fr_LineNewActionExecute(Sender); };
}

void TfrmZCBudgGroupDocument::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetNewCaption("Новая группа бюджетов");
}

void TfrmZCBudgGroupDocument::FormShow(TObject* Sender) {
    TStdSimpleDocDBForm::FormShow(Sender);
    fr_Line->Init("ZC_BUDGET", GetObj(), "", false, lskChildDocument, "ID", "", "VERSION", false,
                  nullptr, true);
    fr_Line->SetParamText("1");
    FIgnorUserException = false;
}

void TfrmZCBudgGroupDocument::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    nds->PutXMLData(Element ? Element.FirstElementByTagName("ZC_BUDGET") : XmlElement());
    if (edt_Code->Text().empty())
        SetCaption("Новая группа бюджетов");
    else
        SetCaption("Редактирование группы \"" + edt_Code->Text() + "\"");
    FIgnorUserException = false;
}

void TfrmZCBudgGroupDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    // Posts a row still being edited, so that its values are in nds when the rows are written out.
    if (cds->Active())
        cds->CheckBrowseMode();
    nds->GetXMLData(Element.AppendElement("ZC_BUDGET"), "ZC_BUDGET");
    // Written as "1" only during the repeated save in OkActionExecute.
    Element.SetAttribute("UPDATE_GROUP_FORCE", Utils::BoolTo01Str(FIgnorUserException));
    Element.SetAttribute("BUDGET_ID", IntToStr(SysDM().BudgetID()));
}

void TfrmZCBudgGroupDocument::ndsIndexViolation(TNDataStore*, TNIndexDef*) {
    // The exception breaks off the adding of the row and, during a selection, leaves the loop in
    // NotifyEvent, where the rows added before it are removed.
    throw Exception("Введенный бюджет уже присутствует в данной группе");
}

void TfrmZCBudgGroupDocument::fr_LineNewActionExecute(TObject*) {
    ZCRefBookUtils::ShowChildPicker(GetObj(), "ZC_BUDGET", "zc_budget_ref", "MULTISELECT=1");
}

void TfrmZCBudgGroupDocument::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                          bool& Handled) {
    TStdSimpleDocDBForm::NotifyEvent(Sender, EventCode, Data, Handled);
    std::string Chosen;
    if (!ZCRefBookUtils::PickerChoice(Sender, EventCode, "zc_budget_ref", Handled, Chosen) ||
        Chosen.empty())
        return;
    TStringList IDs;
    IDs.SetCommaText(Chosen);
    // A pending edit is posted before the rows are counted, so that it belongs to the state a
    // refused selection returns to.
    if (cds->Active())
        cds->CheckBrowseMode();
    // A refused selection takes back the rows it added, so the group stays as it was.
    const int RowsBefore = nds->GetRecordCount();
    // Declared before TakeBack and so destroyed after it: the rows are taken back while the update
    // bracket is still open.
    TUpdateBracket Update(*nds);
    // Runs only when an exception leaves the method. With 3 rows and a choice of three budgets
    // whose last is a repeat, two rows are added first; the loop then deletes from the end until 3
    // remain. This relies on new rows being appended.
    TScopeFailure TakeBack([&] {
        while (nds->GetRecordCount() > RowsBefore)
            nds->DeleteRow(nds->GetRecordCount() - 1);
    });
    for (int I = 0; I < IDs.Count(); ++I) {
        const std::string ID = Trim(IDs[I]);
        if (ID.empty())
            continue;
        XmlElement Row = Xmlutils::CreateDocumentWithRoot("ZC_BUDGET");
        Row.SetAttribute("ID", ID);
        // The picker returns identifiers of interacting budgets, so the host budget that the
        // unique index checks has to be looked up for each one.
        Row.SetAttribute("BUDGET_ID",
                         VarToStr(PlanningDM().cdsZCBudget->Lookup("ID", Variant(ID), "BUDGET_ID")));
        nds->AddXMLRow(Row);
    }
}

void TfrmZCBudgGroupDocument::OkActionExecute(TObject* Sender) {
    std::string Refusal;
    try {
        TStdSimpleDocDBForm::OkActionExecute(Sender);
        return;
    } catch (const ENError& E) {
        // Other refusals go on at once with their text kept and their code replaced by -1.
        if (!ZCBudgGroupDocument_Form::IsOverridableRefusal(E.Code()))
            throw ENError(-1, E.Msg());
        Refusal = E.Msg();
    }
    // The question is asked after the catch block has ended, which is why the refusal's text was
    // copied out. Any answer but Yes leaves the form without a second save.
    if (Utils::ShowMessage(Refusal + ". Продолжить?", MB_YESNO | MB_ICONWARNING) != IDYES) {
        FIgnorUserException = false;
        return;
    }
    // The consent covers this save only.
    FIgnorUserException = true;
    // Clears the consent whether the second save succeeds or throws.
    TScopeExit ConsentUsed([this] { FIgnorUserException = false; });
    try {
        TStdSimpleDocDBForm::OkActionExecute(Sender);
    } catch (const ENError& E) {
        // A refusal of the second save is not put to the user again, even if its code is one of
        // the overridable ones.
        throw ENError(-1, E.Msg());
    }
}
