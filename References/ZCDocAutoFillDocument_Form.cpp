/*
 * Edits one auto-fill setting: the fund, two sets of classification coordinates and a list of
 * budget levels. The constructor builds the controls and a separate store for the levels;
 * FormCreate adds the profile fields to the record and only then lets the coordinate panels bind
 * to them. XMLToForm and FormToXML carry the levels as a child element of the record. New levels
 * come by a round trip: the list's New action opens a picker, whose choice reaches NotifyEvent and
 * ends in AddBudgLevels.
 */
#include "References/ZCDocAutoFillDocument_Form.h"

#include "References/ZCRefBookUtils.h"
#include "platform/host/FormBuilder.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Budget_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Sys_dm.h"

using ZCDocAutoFillDocument_Form::BudgLevelName;

namespace {

// Hides every control of Parent, at any depth, whose name contains Part.
void HideNamed(TWinControl* Parent, const std::string& Part) {
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        TControl* Control = Parent->Controls(I);
        if (Pos(Part, Control->Name()) > 0)
            Control->SetVisible(false);
        // The search goes into windowed children too, even one that was just hidden itself.
        if (auto* Nested = dynamic_cast<TWinControl*>(Control))
            HideNamed(Nested, Part);
    }
}

} // namespace

TfrmZCDocAutoFillDocument::TfrmZCDocAutoFillDocument(TComponent* AOwner)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCDocAutoFillDocument");
    SetCaption("Настройка автозаполнения документов");
    SetBounds(Left(), Top(), 560, 600);
    // ID and VERSION travel with the record so that a saved setting is the one that was read.
    cds_Doc_ID = AddDocField(ftLargeint, "ID");
    cds_Doc_VERSION = AddDocField(ftLargeint, "VERSION");
    cds_Doc_ZC_FUND_ID = AddDocField(ftLargeint, "ZC_FUND_ID", 0, true, "Фонд");
    cds_Doc_BUDGET_ID = AddDocField(ftLargeint, "BUDGET_ID");
    cds_Doc_ZC_BUDGET_ID = AddDocField(ftLargeint, "ZC_BUDGET_ID", 0, false, "Взаимодействующий бюджет");
    str_Doc->SetIndexFields("BUDGET_ID");
    str_Doc->SetKeyFields("BUDGET_ID");

    TFormBuilder B(this, this, ds_Doc);
    B.Rows({{.Control = edtZCFund, .Name = "edtZCFund", .Field = "ZC_FUND_ID", .At = {8, 24, 544},
             .Label = lblZCFund, .Anchors = AnchorsLTR, .Picker = {"ZC_FUND"}}});

    ndsBudgLevel = NewComponent<TNDataStore>(this);
    ndsBudgLevel->SetName("ndsBudgLevel");
    ndsBudgLevel->AddFieldDef("BUDGLEVEL_ID", ftLargeint);
    ndsBudgLevel->AddHeadFieldDef("RECORD_COUNT", ftLargeint);
    ndsBudgLevel->SetIndexFields("BUDGLEVEL_ID");
    ndsBudgLevel->SetKeyFields("BUDGLEVEL_ID");
    ndsBudgLevel->SetPacketSize(0);
    ndsBudgLevel->SetActive(true);
    cdsBudgLevel = NewComponent<TNDataSet>(this);
    cdsBudgLevel->SetName("cdsBudgLevel");
    cdsBudgLevel->SetDataStore(ndsBudgLevel);
    Dbutils::AddLargeintField(cdsBudgLevel, "BUDGLEVEL_ID")->SetVisible(false);
    // The user reads this caption, looked up from the hidden identifier in the shared budget-level
    // data set; only the identifier is stored.
    ZCRefBookUtils::AddLookupField(cdsBudgLevel, "Caption", 255, "Уровень взаимодействующего бюджета",
                                   "BUDGLEVEL_ID", ExpenseDM().cds_BudgLevel_, "CAPTION");

    B.Rows({
        {.Control = TControlSlot::Of<TPickedLinesFrame>(frBudgLevel), .Name = "frBudgLevel",
         .At = {8, 68, 544, 140}, .Label = lblBudgLevel,
         .LabelCaption = "Уровни взаимодействующих бюджетов:", .LabelAt = {8, 52, 300},
         .Anchors = AnchorsLTR},
        {.Control = pnlExpense, .Name = "pnlExpense", .At = {8, 232, 544, 150}, .Label = lblExpense,
         .LabelCaption = "Расходные параметры:", .Anchors = AnchorsLTR},
        {.Control = pnlIncome, .Name = "pnlIncome", .At = {8, 406, 544, 130}, .Label = lblIncome,
         .LabelCaption = "Доходные параметры:", .Anchors = AnchorsLTR},
    });
    for (TLabel* Heading : {lblExpense, lblIncome})
        Heading->Font()->SetStyle(Heading->Font()->Style() + fsBold);
    frBudgLevel->SetDataSet(cdsBudgLevel);
    Dbutils::AddColumn(frBudgLevel->Grid, "Caption")->SetWidth(400);
    frBudgLevel->NewAction->OnExecute = [this](TObject* Sender) { frBudgLevelNewActionExecute(Sender); };
    frBudgLevel->CheckActionsEnable();
    pnlExpense->SetClientObjectName("PROFILES.EXPENSELINE");
    pnlIncome->SetClientObjectName("PROFILES.INCOMELINE");
}

void TfrmZCDocAutoFillDocument::FormCreate(TObject* Sender) {
    // For each profile the store gets the fields before the data set that lies over it, and both
    // come before the panels below bind their edits by field name.
    for (const char* Profile : {"INCOME_LINE", "EXPENSE_LINE"}) {
        Budget_dm::ApplyProfileToDataStoreFields(str_Doc, Profile);
        Budget_dm::ApplyProfileToDataSet(cds_Doc, Profile);
    }
    pnlExpense->SetProfile("EXPENSE_LINE", ds_Doc);
    pnlIncome->SetProfile("INCOME_LINE", ds_Doc);
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetNewCaption("Новая настройка автозаполнения документов");
    SetEditCaption("Редактирование настройки автозаполненеия документов");
    SetViewCaption("Просмотр настройки автозаполнения документов");
}

void TfrmZCDocAutoFillDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                                     const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    edtZCFund->SetObj(AObj);
    frBudgLevel->Init(BudgLevelName, GetObj(), "", false, lskChildDocument, "ID", "", "VERSION",
                      false, nullptr, true);
}

void TfrmZCDocAutoFillDocument::FormShow(TObject* Sender) {
    // These fields come from the profiles, so either may be absent; the null test lets the form
    // open without them.
    for (const char* Name : {"ESTIMATE_ID", "KDT_CODE"})
        if (TField* Field = cds_Doc->FindField(Name))
            Field->SetRequired(true);
    // The match is on a part of the control's name, so a label and an edit that both contain it
    // vanish together. The record's fields stay as they are.
    HideNamed(pnlExpense, "Recipient");
    HideNamed(pnlIncome, "Territory");
    TStdSimpleDocDBForm::FormShow(Sender);
}

void TfrmZCDocAutoFillDocument::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    // A record read after another must not keep the other's levels.
    if (const XmlElement Levels = Element.FirstElementByTagName(BudgLevelName))
        ndsBudgLevel->PutXMLData(Levels);
    else
        ndsBudgLevel->Clear();
    // Needed for the first record only; a later one refills the store beneath a data set that is
    // already open.
    if (!cdsBudgLevel->Active())
        cdsBudgLevel->Open();
}

void TfrmZCDocAutoFillDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    // Set after the base class has written its attributes, so the setting goes to the user's
    // current budget whatever the record held before.
    Element.SetAttribute("BUDGET_ID", IntToStr(SysDM().BudgetID()));
    // Ends an edit still open in the level list, so that the store holds the row before it is
    // turned into XML.
    if (cdsBudgLevel->Active())
        cdsBudgLevel->CheckBrowseMode();
    const XmlElement Levels = Element.AppendElement(BudgLevelName);
    ndsBudgLevel->GetXMLData(Levels, BudgLevelName);
}

void TfrmZCDocAutoFillDocument::frBudgLevelNewActionExecute(TObject*) {
    // Only opens the picker; the rows are added later, when its choice comes back through
    // NotifyEvent.
    ZCRefBookUtils::ShowChildPicker(GetObj(), "BUDGLEVEL", BudgLevelName, "MULTISELECT=1");
}

void TfrmZCDocAutoFillDocument::NotifyEvent(IClientObject* Sender, int EventCode,
                                            const Variant& Data, bool& Handled) {
    TStdSimpleDocDBForm::NotifyEvent(Sender, EventCode, Data, Handled);
    std::string IDs;
    // Tells the answer of the budget-level picker from other events by the child's name and yields
    // the chosen identifiers as comma text.
    if (ZCRefBookUtils::PickerChoice(Sender, EventCode, BudgLevelName, Handled, IDs))
        AddBudgLevels(IDs);
}

void TfrmZCDocAutoFillDocument::AddBudgLevels(const std::string& IDs) {
    TStringList List;
    List.SetCommaText(IDs);
    if (List.Count() == 0)
        return;
    if (!cdsBudgLevel->Active())
        cdsBudgLevel->Open();
    for (int I = 0; I < List.Count(); ++I) {
        int64_t Level = 0;
        // Entries that are not numbers are passed over. With an empty list "5,x,5" adds one row: x
        // does not parse, and the second 5 is found by the lookup below because the first has
        // already been posted.
        if (!TryStrToInt64(Trim(List[I]), Level))
            continue;
        if (!VarIsNull(cdsBudgLevel->Lookup("BUDGLEVEL_ID", Variant(Level), "BUDGLEVEL_ID")))
            continue;
        cdsBudgLevel->Append();
        cdsBudgLevel->FieldByName("BUDGLEVEL_ID")->SetAsLargeInt(Level);
        cdsBudgLevel->Post();
    }
    cdsBudgLevel->SoftRefresh();
}
