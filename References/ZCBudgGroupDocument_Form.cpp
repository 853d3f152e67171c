#include "References/ZCBudgGroupDocument_Form.h"

#include "References/ZCBudgetList_Form.h"
#include "References/ZCRefBookUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Nerror.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

namespace {

// The members' frame: budgets are only added through the picker and
// removed, never edited or copied.
class TBudgGroupLinesFrame : public Tfr_List {
public:
    explicit TBudgGroupLinesFrame(TComponent* AOwner) : Tfr_List(AOwner) {}
    std::string ClassName() const override { return "TBudgGroupLinesFrame"; }

    void CheckActionsEnable() override {
        Tfr_List::CheckActionsEnable();
        EditAction->SetEnabled(false);
        NewCopyAction->SetEnabled(false);
    }
};

} // namespace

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

    lblCaption = NewControl<TTzFieldLabel>(this);
    lblCaption->SetName("lblCaption");
    lblCaption->SetParent(this);
    lblCaption->SetBounds(8, 8, 100, 13);
    lblCaption->SetDataSource(ds_Doc);
    lblCaption->SetDataField("CODE");
    edt_Code = NewControl<TTzDBEdit>(this);
    edt_Code->SetName("edt_Code");
    edt_Code->SetParent(this);
    edt_Code->SetBounds(8, 24, 133, 21);
    edt_Code->SetDataSource(ds_Doc);
    edt_Code->SetDataField("CODE");
    lblCaption->SetFocusControl(edt_Code);

    lblDescription = NewControl<TTzFieldLabel>(this);
    lblDescription->SetName("lblDescription");
    lblDescription->SetParent(this);
    lblDescription->SetBounds(8, 52, 100, 13);
    lblDescription->SetDataSource(ds_Doc);
    lblDescription->SetDataField("CAPTION");
    edt_Caption = NewControl<TTzDBEdit>(this);
    edt_Caption->SetName("edt_Caption");
    edt_Caption->SetParent(this);
    edt_Caption->SetBounds(8, 68, 511, 21);
    edt_Caption->SetAnchors({akLeft, akTop, akRight});
    edt_Caption->SetDataSource(ds_Doc);
    edt_Caption->SetDataField("CAPTION");
    lblDescription->SetFocusControl(edt_Caption);

    lblBudgets = NewControl<TLabel>(this);
    lblBudgets->SetName("lblBudgets");
    lblBudgets->SetParent(this);
    lblBudgets->SetCaption("Участвующие бюджеты:");
    lblBudgets->SetBounds(8, 100, 200, 13);

    nds = NewComponent<TNDataStore>(this);
    nds->SetName("nds");
    nds->AddFieldDef("BUDGET_ID", ftLargeint);
    nds->AddFieldDef("ID", ftLargeint);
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
    TField* BudgetName = Dbutils::AddStringField(cds, "BUDGETNAME", 512, "Бюджет");
    BudgetName->SetFieldKind(fkLookup);
    BudgetName->SetLookupDataSet(PlanningDM().cdsZCBudget);
    BudgetName->SetKeyFields("ID");
    BudgetName->SetLookupKeyFields("ID");
    BudgetName->SetLookupResultField("BUDGET_NAME");
    cds->Open();

    fr_Line = NewControl<TBudgGroupLinesFrame>(this);
    fr_Line->SetName("fr_Line");
    fr_Line->SetParent(this);
    fr_Line->SetBounds(8, 116, 511, 280);
    fr_Line->SetAnchors({akLeft, akTop, akRight, akBottom});
    fr_Line->SetDataSet(cds);
    Dbutils::AddColumn(fr_Line->Grid, "BUDGETNAME")->SetWidth(288);
    fr_Line->EditAction->SetVisible(false);
    fr_Line->NewCopyAction->SetVisible(false);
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
    if (cds->Active())
        cds->CheckBrowseMode();
    nds->GetXMLData(Element.AppendElement("ZC_BUDGET"), "ZC_BUDGET");
    Element.SetAttribute("UPDATE_GROUP_FORCE", Utils::BoolTo01Str(FIgnorUserException));
    Element.SetAttribute("BUDGET_ID", IntToStr(SysDM().BudgetID()));
}

void TfrmZCBudgGroupDocument::ndsIndexViolation(TNDataStore*, TNIndexDef*) {
    throw Exception("Введенный бюджет уже присутствует в данной группе");
}

void TfrmZCBudgGroupDocument::fr_LineNewActionExecute(TObject*) {
    ZCRefBookUtils::ShowChildPicker(GetObj(), "ZC_BUDGET", "zc_budget_ref", "MULTISELECT=1");
}

void TfrmZCBudgGroupDocument::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                          bool& Handled) {
    TStdSimpleDocDBForm::NotifyEvent(Sender, EventCode, Data, Handled);
    if (Sender == nullptr || EventCode != hecResult || !SameText(Sender->Name(), "zc_budget_ref"))
        return;
    Handled = true;
    ComPtr<IReference> Picker = ComPtr<IClientObject>(Sender).As<IReference>();
    const std::string Chosen = Picker ? VarToStr(Picker->Get_FieldValues("ID")) : std::string();
    if (Chosen.empty())
        return;
    TStringList IDs;
    IDs.SetCommaText(Chosen);
    if (cds->Active())
        cds->CheckBrowseMode();
    // A refused selection takes back the rows it added, so the group stays as it was.
    const int RowsBefore = nds->GetRecordCount();
    nds->BeginUpdate();
    try {
        for (int I = 0; I < IDs.Count(); ++I) {
            const std::string ID = Trim(IDs[I]);
            if (ID.empty())
                continue;
            XmlElement Row = Xmlutils::CreateDocumentWithRoot("ZC_BUDGET");
            Row.SetAttribute("ID", ID);
            Row.SetAttribute("BUDGET_ID",
                             VarToStr(PlanningDM().cdsZCBudget->Lookup("ID", Variant(ID), "BUDGET_ID")));
            nds->AddXMLRow(Row);
        }
    } catch (...) {
        while (nds->GetRecordCount() > RowsBefore)
            nds->DeleteRow(nds->GetRecordCount() - 1);
        nds->EndUpdate();
        throw;
    }
    nds->EndUpdate();
}

void TfrmZCBudgGroupDocument::OkActionExecute(TObject* Sender) {
    std::string Refusal;
    try {
        TStdSimpleDocDBForm::OkActionExecute(Sender);
        return;
    } catch (const ENError& E) {
        if (!ZCBudgGroupDocument_Form::IsOverridableRefusal(E.Code()))
            throw ENError(-1, E.Msg());
        Refusal = E.Msg();
    }
    if (Utils::ShowMessage(Refusal + ". Продолжить?", MB_YESNO | MB_ICONWARNING) != IDYES) {
        FIgnorUserException = false;
        return;
    }
    // The consent covers this save only.
    FIgnorUserException = true;
    try {
        TStdSimpleDocDBForm::OkActionExecute(Sender);
    } catch (const ENError& E) {
        FIgnorUserException = false;
        throw ENError(-1, E.Msg());
    } catch (...) {
        FIgnorUserException = false;
        throw;
    }
    FIgnorUserException = false;
}
