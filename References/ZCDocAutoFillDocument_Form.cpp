#include "References/ZCDocAutoFillDocument_Form.h"

#include "References/ZCRefBookUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Budget_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Sys_dm.h"

using ZCDocAutoFillDocument_Form::BudgLevelName;

namespace {

// The levels' frame: levels come only from the picker; they are removed,
// never edited or copied.
class TBudgLevelFrame : public Tfr_List {
public:
    explicit TBudgLevelFrame(TComponent* AOwner) : Tfr_List(AOwner) {}
    std::string ClassName() const override { return "TBudgLevelFrame"; }

    void CheckActionsEnable() override {
        Tfr_List::CheckActionsEnable();
        EditAction->SetEnabled(false);
        NewCopyAction->SetEnabled(false);
    }
};

// Hides every control of Parent, at any depth, whose name contains Part.
void HideNamed(TWinControl* Parent, const std::string& Part) {
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        TControl* Control = Parent->Controls(I);
        if (Pos(Part, Control->Name()) > 0)
            Control->SetVisible(false);
        if (auto* Nested = dynamic_cast<TWinControl*>(Control))
            HideNamed(Nested, Part);
    }
}

TLabel* NewBoldLabel(TfrmZCDocAutoFillDocument* Form, const std::string& Name,
                     const std::string& Caption, int Top) {
    auto* Label = NewControl<TLabel>(Form);
    Label->SetName(Name);
    Label->SetParent(Form);
    Label->SetCaption(Caption);
    Label->SetBounds(8, Top, 200, 13);
    Label->Font()->SetStyle(Label->Font()->Style() + fsBold);
    return Label;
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

    lblZCFund = NewControl<TTzFieldLabel>(this);
    lblZCFund->SetName("lblZCFund");
    lblZCFund->SetParent(this);
    lblZCFund->SetBounds(8, 8, 200, 13);
    lblZCFund->SetDataSource(ds_Doc);
    lblZCFund->SetDataField("ZC_FUND_ID");
    edtZCFund = NewControl<TDBReferenceEdit>(this);
    edtZCFund->SetName("edtZCFund");
    edtZCFund->SetParent(this);
    edtZCFund->SetBounds(8, 24, 544, 21);
    edtZCFund->SetAnchors({akLeft, akTop, akRight});
    edtZCFund->SetRefParams(nullptr, "ZC_FUND", "ID", "CAPTION");
    edtZCFund->SetDataSource(ds_Doc);
    edtZCFund->SetDataField("ZC_FUND_ID");
    lblZCFund->SetFocusControl(edtZCFund);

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
    ZCRefBookUtils::AddLookupField(cdsBudgLevel, "Caption", 255, "Уровень взаимодействующего бюджета",
                                   "BUDGLEVEL_ID", ExpenseDM().cds_BudgLevel_, "CAPTION");

    lblBudgLevel = NewControl<TLabel>(this);
    lblBudgLevel->SetName("lblBudgLevel");
    lblBudgLevel->SetParent(this);
    lblBudgLevel->SetCaption("Уровни взаимодействующих бюджетов:");
    lblBudgLevel->SetBounds(8, 52, 300, 13);
    frBudgLevel = NewControl<TBudgLevelFrame>(this);
    frBudgLevel->SetName("frBudgLevel");
    frBudgLevel->SetParent(this);
    frBudgLevel->SetBounds(8, 68, 544, 140);
    frBudgLevel->SetAnchors({akLeft, akTop, akRight});
    frBudgLevel->SetDataSet(cdsBudgLevel);
    Dbutils::AddColumn(frBudgLevel->Grid, "Caption")->SetWidth(400);
    frBudgLevel->NewAction->OnExecute = [this](TObject* Sender) { frBudgLevelNewActionExecute(Sender); };
    frBudgLevel->EditAction->SetVisible(false);
    frBudgLevel->NewCopyAction->SetVisible(false);
    frBudgLevel->CheckActionsEnable();

    lblExpense = NewBoldLabel(this, "lblExpense", "Расходные параметры:", 216);
    pnlExpense = NewControl<TCoordinateForm>(this);
    pnlExpense->SetName("pnlExpense");
    pnlExpense->SetParent(this);
    pnlExpense->SetBounds(8, 232, 544, 150);
    pnlExpense->SetAnchors({akLeft, akTop, akRight});
    pnlExpense->SetClientObjectName("PROFILES.EXPENSELINE");
    lblIncome = NewBoldLabel(this, "lblIncome", "Доходные параметры:", 390);
    pnlIncome = NewControl<TCoordinateForm>(this);
    pnlIncome->SetName("pnlIncome");
    pnlIncome->SetParent(this);
    pnlIncome->SetBounds(8, 406, 544, 130);
    pnlIncome->SetAnchors({akLeft, akTop, akRight});
    pnlIncome->SetClientObjectName("PROFILES.INCOMELINE");
}

void TfrmZCDocAutoFillDocument::FormCreate(TObject* Sender) {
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
    for (const char* Name : {"ESTIMATE_ID", "KDT_CODE"})
        if (TField* Field = cds_Doc->FindField(Name))
            Field->SetRequired(true);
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
    if (!cdsBudgLevel->Active())
        cdsBudgLevel->Open();
}

void TfrmZCDocAutoFillDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    Element.SetAttribute("BUDGET_ID", IntToStr(SysDM().BudgetID()));
    if (cdsBudgLevel->Active())
        cdsBudgLevel->CheckBrowseMode();
    const XmlElement Levels = Element.AppendElement(BudgLevelName);
    ndsBudgLevel->GetXMLData(Levels, BudgLevelName);
}

void TfrmZCDocAutoFillDocument::frBudgLevelNewActionExecute(TObject*) {
    ZCRefBookUtils::ShowChildPicker(GetObj(), "BUDGLEVEL", BudgLevelName, "MULTISELECT=1");
}

void TfrmZCDocAutoFillDocument::NotifyEvent(IClientObject* Sender, int EventCode,
                                            const Variant& Data, bool& Handled) {
    TStdSimpleDocDBForm::NotifyEvent(Sender, EventCode, Data, Handled);
    if (Sender == nullptr || EventCode != hecResult || !SameText(Sender->Name(), BudgLevelName))
        return;
    Handled = true;
    ComPtr<IReference> Picker = ComPtr<IClientObject>(Sender).As<IReference>();
    if (!Picker)
        return;
    const Variant IDs = Picker->Get_FieldValues("ID");
    if (!VarIsNull(IDs))
        AddBudgLevels(VarToStr(IDs));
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
