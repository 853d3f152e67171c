/*
 * Loads one document from XML, lets the user edit it and writes it back. XMLToForm fills the
 * document fields and ndsLines; the grid edits ndsLines through cdsLines, whose filter compares a
 * line's year with the text of cbYear. New lines come from the property picker through
 * NotifyEvent, or from the chosen year's lines through CopyToYears, and both ways end in AddLines.
 * Validate and FormToXML read ndsLines directly, so each first posts the edit pending in cdsLines.
 * Group and program type travel as combo box positions, set and written by hand.
 */
#include "References/ZCInvestmentProjectDocument_Form.h"

#include "Planning/PlanningUtils.h"
#include "References/ZCRefBookUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>
#include <initializer_list>

using ZCInvestmentProjectDocument_Form::LineName;

namespace ZCInvestmentProjectDocument_Form {

// The order of the years is the caller's. The single year 2021 adds " за 2021 год", while 2019 and
// 2021 add " за 2019, 2021 годы"; an empty list leaves the sentence without a year.
std::string EmptyValueMessage(const std::vector<std::string>& Years) {
    std::string Text = "Не заполнено поле \"Значение\" одной или нескольких строк документа";
    if (Years.empty())
        return Text;
    std::string List;
    for (const std::string& Year : Years)
        List += (List.empty() ? "" : ", ") + Year;
    return Text + " за " + List + (Years.size() == 1 ? " год" : " годы");
}

} // namespace ZCInvestmentProjectDocument_Form

namespace {

// The criteria frame: lines are typed in the grid and added by the form's
// own actions; nothing is edited in a line document.
class TCriteriaFrame : public Tfr_List {
public:
    explicit TCriteriaFrame(TComponent* AOwner) : Tfr_List(AOwner) {}
    std::string ClassName() const override { return "TCriteriaFrame"; }

    // The inherited call comes first because it may switch these actions on again; disabling them
    // afterwards makes this the last word at each refresh of the actions.
    void CheckActionsEnable() override {
        Tfr_List::CheckActionsEnable();
        for (TAction* Action : {EditAction, SetupAction, DefaultAction, UserAction1})
            Action->SetEnabled(false);
    }
};

// Turns a stored code into a combo box position. Text that is empty or no number gives 0, the
// first item, and not -1: " 1 " gives 1 and "" gives 0.
int CodeOf(const std::string& Value) {
    return StrToIntDef(Trim(Value), 0);
}

} // namespace

TZCInvestmentProjectDocumentForm::TZCInvestmentProjectDocumentForm(TComponent* AOwner)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("ZCInvestmentProjectDocumentForm");
    SetCaption("Объект финансирования");
    SetBounds(Left(), Top(), 640, 620);

    cds_Doc_ID = AddDocField(ftLargeint, "ID");
    cds_Doc_VERSION = AddDocField(ftLargeint, "VERSION");
    cds_Doc_BUDGET_ID = AddDocField(ftLargeint, "BUDGET_ID");
    cds_Doc_CAPTION = AddDocField(ftString, "CAPTION", 512, true, "Наименование объекта финансирования");
    cds_Doc_RELIZ_DATE = AddDocField(ftString, "RELIZ_DATE", 256, false, "Срок реализации");
    cds_Doc_PROJECT_GROUP = AddDocField(ftLargeint, "PROJECT_GROUP", 0, false, "Группа");
    cds_Doc_PL_DEPTAFFILIATION_ID = AddDocField(ftLargeint, "PL_DEPTAFFILIATION_ID", 0, true, "Отрасль");
    cds_Doc_ORG_ID = AddDocField(ftLargeint, "ORG_ID", 0, true, "ГРБС");
    cds_Doc_PROGRAM_TYPE =
        AddDocField(ftLargeint, "PROGRAM_TYPE", 0, false, "Принадлежность объекта финансирования");
    cds_Doc_ZC_TARGET_PROGRAM_ID = AddDocField(ftLargeint, "ZC_TARGET_PROGRAM_ID", 0, false, "Название программы");
    cds_Doc_ZC_BUDGET_ID = AddDocField(ftLargeint, "ZC_BUDGET_ID", 0, true, "Взаимодействующий бюджет");
    cds_Doc_PROJECT_POWER = AddDocField(ftBCD, "PROJECT_POWER", 4, false, "Мощность проекта");
    cds_Doc_UNIT_ID = AddDocField(ftLargeint, "UNIT_ID", 0, false, "Единица измерения");
    cds_Doc_AMOUNT_ORDER = AddDocField(ftBCD, "AMOUNT_ORDER", 4, false, "Согласно заявке");
    cds_Doc_AMOUNT_DEP =
        AddDocField(ftBCD, "AMOUNT_DEP", 4, false, "По предложению отраслевого министерства (ведомства)");
    cds_Doc_AMOUNT_ORG = AddDocField(ftBCD, "AMOUNT_ORG", 4, false, "По предложению ГРБС");
    cds_Doc_AMOUNT_DRVS =
        AddDocField(ftBCD, "AMOUNT_DRVS", 4, false, "По предложению министерства (ведомства) экономики");
    cds_Doc_DESCRIPTION = AddDocField(ftString, "DESCRIPTION", 512, false, "Комментарий");
    cds_Doc_OBJTYPE_ID = AddDocField(ftLargeint, "OBJTYPE_ID", 0, false, "Категория");
    cds_Doc_CODE = AddDocField(ftString, "CODE", 25, false, "Код");
    for (TField* Amount : {cds_Doc_PROJECT_POWER, cds_Doc_AMOUNT_ORDER, cds_Doc_AMOUNT_DEP,
                           cds_Doc_AMOUNT_ORG, cds_Doc_AMOUNT_DRVS})
        ZCRefBookUtils::SetAmountFormats(Amount);
    // The layout binds its controls by name to the fields added above, so it follows them.
    // BuildCriteria comes last because it places its frame on the tsCriteria page made by
    // BuildLayout.
    BuildLayout();
    BuildCriteria();
}

void TZCInvestmentProjectDocumentForm::BuildLayout() {
    // The position in each list is the code saved in the document: choosing "Вновь начинаемые"
    // saves 1. Reordering or inserting items would change the meaning of documents already saved.
    // Position 0 of Kinds is also what edtProgramTypeChange tests.
    const std::vector<std::string> Groups = {"Ранее финансируемые", "Вновь начинаемые"};
    const std::vector<std::string> Kinds = {"Целевая программа", "Непрограммная деятельность"};
    TFormBuilder B(this, this, ds_Doc);
    B.Rows({
        {.Control = edtCode, .Name = "edtCode", .Field = "CODE", .At = {8, 24, 100}, .Label = lblCode},
        {.Control = edtCaption, .Name = "edtCaption", .Field = "CAPTION", .At = {116, 24, 516},
         .Label = lblCaption, .Anchors = AnchorsLTR},
        {.Control = edtProjectGroup, .Name = "edtProjectGroup", .Field = "PROJECT_GROUP",
         .At = {8, 68, 200}, .Label = lblProjectGroup, .Items = Groups},
        {.Control = edtObjType, .Name = "edtObjType", .Field = "OBJTYPE_ID", .At = {216, 68, 200},
         .Label = lblObjType, .Picker = {"PL_OBJTYPE"}},
        {.Control = edtRelizDate, .Name = "edtRelizDate", .Field = "RELIZ_DATE",
         .At = {424, 68, 208}, .Label = lblRelizDate},
        {.Control = edtProgramType, .Name = "edtProgramType", .Field = "PROGRAM_TYPE",
         .At = {8, 112, 200}, .Label = lblProgramType, .Items = Kinds,
         .OnChange = [this](TObject* Sender) { edtProgramTypeChange(Sender); }},
        {.Control = edtTargetProgram, .Name = "edtTargetProgram", .Field = "ZC_TARGET_PROGRAM_ID",
         .At = {216, 112, 416}, .Label = lblTargetProgram, .Picker = {"ZC_TARGET_PROGRAM"}},
        {.Control = edtZCBudget, .Name = "edtZCBudget", .Field = "ZC_BUDGET_ID", .At = {8, 156, 200},
         .Label = lblZCBudget, .Picker = {"ZC_BUDGET", "ID", "BUDGET_NAME"}},
        {.Control = edtPlDeptAffiliation, .Name = "edtPlDeptAffiliation",
         .Field = "PL_DEPTAFFILIATION_ID", .At = {216, 156, 200}, .Label = lblPlDeptAffiliation,
         .Picker = {"PL_DEPTAFFILIATION"}},
        {.Control = edtOrg, .Name = "edtOrg", .Field = "ORG_ID", .At = {424, 156, 208},
         .Label = lblOrg, .Picker = {"ORG"}},
        {.Control = edtProjectPower, .Name = "edtProjectPower", .Field = "PROJECT_POWER",
         .At = {8, 200, 200}, .Label = lblProjectPower},
        {.Control = edtUnit, .Name = "edtUnit", .Field = "UNIT_ID", .At = {216, 200, 200},
         .Label = lblUnit, .Picker = {"UNIT", "ID", "NAME"}},
        {.Control = edtDescription, .Name = "edtDescription", .Field = "DESCRIPTION",
         .At = {8, 244, 624, 50}, .Label = lblDescription, .Anchors = AnchorsLTR},
        {.Control = cbYear, .Name = "cbYear", .At = {8, 318, 100}, .Label = lblYear,
         .LabelCaption = "Год", .LabelAt = {8, 302, 100},
         .OnChange = [this](TObject* Sender) { cbYearChange(Sender); }},
        {.Control = pcMain, .Name = "pcMain", .At = {8, 346, 624, 220}, .Anchors = AnchorsAll},
    });
    edtPlDeptAffiliation->OnEditButtonClick = [this](TObject* Sender) {
        edtPlDeptAffiliationEditButtonClick(Sender);
    };
    edtOrg->OnEditButtonClick = [this](TObject* Sender) { edtOrgEditButtonClick(Sender); };
    B.On(pcMain).Rows({
        {.Control = tsAmounts, .Name = "tsAmounts", .Caption = "Объем финансирования"},
        {.Control = tsCriteria, .Name = "tsCriteria", .Caption = "Критерии (показатели)"},
    });
    pcMain->SetActivePage(tsAmounts);
    B.On(tsAmounts).Rows({
        {.Control = edtAmountOrder, .Name = "edtAmountOrder", .Field = "AMOUNT_ORDER",
         .At = {8, 24, 300}, .Label = lblAmountOrder},
        {.Control = edtAmountDep, .Name = "edtAmountDep", .Field = "AMOUNT_DEP", .At = {8, 68, 300},
         .Label = lblAmountDep},
        {.Control = edtAmountOrg, .Name = "edtAmountOrg", .Field = "AMOUNT_ORG", .At = {8, 112, 300},
         .Label = lblAmountOrg},
        {.Control = edtAmountDrvs, .Name = "edtAmountDrvs", .Field = "AMOUNT_DRVS",
         .At = {8, 156, 300}, .Label = lblAmountDrvs},
    });
}

// The criteria of every year in one store; the grid shows the chosen year's.
void TZCInvestmentProjectDocumentForm::BuildCriteria() {
    ndsLines = NewComponent<TNDataStore>(this);
    ndsLines->SetName("ndsLines");
    ndsLines->AddFieldDef("PL_OBJPROP_ID", ftLargeint);
    ndsLines->AddFieldDef("EFFECT_VALUE", ftBCD, 2);
    ndsLines->AddFieldDef("FINYEAR", ftLargeint);
    ndsLines->AddHeadFieldDef("RECORD_COUNT", ftLargeint);
    ndsLines->SetPacketSize(100);
    // Property and year together identify a line: property 5 may stand in 2020 and in 2021, but a
    // second 5 in 2020 breaks the index and ends in ndsLinesIndexViolation. AddLines tests the
    // same pair beforehand, so a repeated choice is skipped without that error.
    ndsLines->SetIndexFields("PL_OBJPROP_ID;FINYEAR");
    ndsLines->SetKeyFields("PL_OBJPROP_ID;FINYEAR");
    ndsLines->IndexDefs().Add("PL_OBJPROP_ID;FINYEAR", "PL_OBJPROP_ID;FINYEAR", true, true);
    ndsLines->OnIndexViolation = [this](TNDataStore* Sender, TNIndexDef* IndexDef) {
        ndsLinesIndexViolation(Sender, IndexDef);
    };
    // The store is activated once its fields and index are declared. The data set over it is
    // opened later, by XMLToForm, which is why other methods ask cdsLines->Active() before using
    // it.
    ndsLines->SetActive(true);
    cdsLines = NewComponent<TNDataSet>(this);
    cdsLines->SetName("cdsLines");
    cdsLines->SetDataStore(ndsLines);
    TField* Value = nullptr;
    Dbutils::AddFields(cdsLines, {{nullptr, "PL_OBJPROP_ID", ftLargeint, 0, "Наименование", true, false},
                                  {&Value, "EFFECT_VALUE", ftBCD, 2, "Значение"},
                                  {nullptr, "FINYEAR", ftLargeint, 0, "Год"}});
    if (auto* Bcd = dynamic_cast<TBCDField*>(Value))
        Bcd->SetCurrency(true);
    ZCRefBookUtils::AddLookupField(cdsLines, "PL_OBJPROP_LU", 100, "Наименование", "PL_OBJPROP_ID",
                                   PlanningDM().cdsPlObjProp, "PROPNAME");
    Dbutils::AddStringField(cdsLines, "UNIL_CALC", 100, "Единица измерения")->SetFieldKind(fkCalculated);
    cdsLines->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) {
        cdsLinesFilterRecord(DataSet, Accept);
    };
    cdsLines->OnCalcFields = [this](TDataSet* DataSet) { cdsLinesCalcFields(DataSet); };
    cdsLines->SetFiltered(true);

    TFormBuilder B(this, tsCriteria);
    B.Rows({{.Control = TControlSlot::Of<TCriteriaFrame>(fr_List), .Name = "fr_List",
             .Align = alClient}});
    fr_List->SetDataSet(cdsLines);
    fr_List->Grid->SetAlternateSelection(true);
    // Property and year are read-only because they form the key of the line; the value is what the
    // user types here.
    Dbutils::AddColumns(fr_List->Grid, {{.FieldName = "PL_OBJPROP_LU", .ReadOnly = true},
                                        {"EFFECT_VALUE"},
                                        {"UNIL_CALC"},
                                        {.FieldName = "FINYEAR", .ReadOnly = true}});
    for (TAction* Hidden : {fr_List->EditAction, fr_List->SetupAction, fr_List->DefaultAction,
                            fr_List->UserAction1})
        Hidden->SetVisible(false);
    fr_List->NewAction->OnExecute = [this](TObject* Sender) { fr_ListNewActionExecute(Sender); };
    fr_List->NewCopyAction->OnExecute = [this](TObject* Sender) { fr_ListNewCopyActionExecute(Sender); };

    pmCopy = B.AddMenu("pmCopy",
                       {{.Handle = &nPrevYear, .Name = "nPrevYear", .Caption = "на предыдущие года",
                         .OnClick = [this](TObject* Sender) { nPrevYearClick(Sender); },
                         .Default = true},
                        {.Handle = &nNextYear, .Name = "nNextYear", .Caption = "на последующие года",
                         .OnClick = [this](TObject* Sender) { nNextYearClick(Sender); }}});
    fr_List->NewCopyButton->SetStyle(tbsDropDown);
    fr_List->NewCopyButton->SetDropdownMenu(pmCopy);
    fr_List->CheckActionsEnable();
}

void TZCInvestmentProjectDocumentForm::ApplyOwner() {
    if (FOwner == "FIN_OBJECT") {
        SetEditCaption("Редактирование объекта финансирования");
        SetViewCaption("Просмотр объекта финансирования");
        SetNewCaption("Новый объект финансирования");
        // Hiding does not take these edits out of the document: XMLToForm still sets the two combo
        // boxes, Validate still requires a choice and FormToXML still writes it. The 0 that CodeOf
        // gives for a missing code keeps a hidden box from blocking the save.
        for (TControl* Control : std::initializer_list<TControl*>{
                 lblProjectGroup, edtProjectGroup, lblRelizDate, edtRelizDate, lblProgramType,
                 edtProgramType, lblTargetProgram, edtTargetProgram, lblProjectPower, edtProjectPower,
                 lblUnit, edtUnit})
            Control->SetVisible(false);
        // Taking the page out of pcMain removes its tab. It was the active page until now, so the
        // criteria page is made active next.
        tsAmounts->SetPageControl(nullptr);
        tsAmounts->SetVisible(false);
        pcMain->SetActivePage(tsCriteria);
        // The category edit fills the row left by the hidden ones: it moves from 216 to 8 and
        // grows from 200 to 624, the width of the description memo. It takes the memo's anchors
        // too, so both stretch alike.
        lblObjType->SetLeft(lblProjectGroup->Left());
        edtObjType->SetBounds(edtProjectGroup->Left(), edtObjType->Top(), edtDescription->Width(),
                              edtObjType->Height());
        edtObjType->SetAnchors(edtDescription->Anchors());
    } else if (FOwner == "INVESTMENT_PROJECT") {
        SetEditCaption("Редактирование инвестиционного проекта");
        SetViewCaption("Просмотр инвестиционного проекта");
        SetNewCaption("Новый инвестиционный проект");
        lblObjType->SetVisible(false);
        edtObjType->SetVisible(false);
        // The date edit moves into the hidden category's place but keeps its right edge: 424 + 208
        // = 632, so its width from 216 on becomes 632 - 216 = 416.
        const int Right = edtRelizDate->Left() + edtRelizDate->Width();
        lblRelizDate->SetBounds(lblObjType->Left(), lblObjType->Top(), lblRelizDate->Width(),
                                lblRelizDate->Height());
        edtRelizDate->SetBounds(edtObjType->Left(), edtObjType->Top(), Right - edtObjType->Left(),
                                edtRelizDate->Height());
    }
}

void TZCInvestmentProjectDocumentForm::Init(const std::string& AProcessorName, IClientObject* AObj,
                                            const std::string& AParams) {
    // FOwner is read only here, so a value assigned after Init changes nothing in the layout.
    ApplyOwner();
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    for (TDBReferenceEdit* Edit :
         {edtObjType, edtTargetProgram, edtZCBudget, edtPlDeptAffiliation, edtOrg, edtUnit})
        Edit->SetObj(AObj);
    fr_List->Init("", GetObj(), "", true, lskInGrid, "", "", "", false, nullptr, true);
}

void TZCInvestmentProjectDocumentForm::XMLToForm(const XmlElement& Element) {
    if (Element && Element.GetAttribute("DocAction") == "InsertCopy") {
        // A copy starts without amounts and without criteria.
        for (const char* Amount : {"AMOUNT_ORDER", "AMOUNT_DEP", "AMOUNT_ORG", "AMOUNT_DRVS"})
            Element.RemoveAttribute(Amount);
        // The first element of this name is the container written by FormToXML, and its lines bear
        // the same name inside it. Removing the container therefore removes all criteria, and it
        // is done before the code below loads the lines.
        if (const XmlElement Lines = Element.FirstElementByTagName(LineName))
            Lines.ParentNode().RemoveChild(Lines);
    }
    TStdSimpleDocDBForm::XMLToForm(Element);
    edtProjectGroup->SetItemIndex(CodeOf(cds_Doc_PROJECT_GROUP->AsString()));
    edtProgramType->SetItemIndex(CodeOf(cds_Doc_PROGRAM_TYPE->AsString()));
    // A document without lines has to clear the store, or lines loaded earlier would stay and be
    // saved with this document.
    if (const XmlElement Lines = Element.FirstElementByTagName(LineName))
        ndsLines->PutXMLData(Lines);
    else
        ndsLines->Clear();
    if (!cdsLines->Active())
        cdsLines->Open();
}

void TZCInvestmentProjectDocumentForm::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    // Set after the inherited call, these replace any values it wrote under the same names. The
    // document is thus saved under the current budget, and the combo box positions win over the
    // codes that were loaded into the fields.
    Element.SetAttribute("BUDGET_ID", IntToStr(SysDM().BudgetID()));
    Element.SetAttribute("PROJECT_GROUP", IntToStr(edtProjectGroup->ItemIndex()));
    Element.SetAttribute("PROGRAM_TYPE", IntToStr(edtProgramType->ItemIndex()));
    // A value still being typed is not yet in ndsLines, which GetXMLData reads. Posting it first
    // keeps the last edited cell from being left out of the save.
    if (cdsLines->Active())
        cdsLines->CheckBrowseMode();
    ndsLines->GetXMLData(Element.AppendElement(LineName), LineName);
}

void TZCInvestmentProjectDocumentForm::Validate() {
    TStdSimpleDocDBForm::Validate();
    if (edtProjectGroup->ItemIndex() < 0)
        throw Exception("Заполните поле \"Группа\"");
    if (edtProgramType->ItemIndex() < 0)
        throw Exception("Заполните поле \"Принадлежность инвестиционного пректа\"");
    if (cdsLines->Active())
        cdsLines->CheckBrowseMode();
    // Every year's lines are saved, so every year's lines are checked, not only those on display.
    const int ValueField = ndsLines->GetFieldIndex("EFFECT_VALUE");
    const int YearField = ndsLines->GetFieldIndex("FINYEAR");
    // Holds a year once however many of its lines lack a value: incomplete lines of 2021, 2019 and
    // 2021 give 2021 and 2019, which the sort turns into 2019 and 2021.
    std::vector<std::string> Years;
    for (int Row = 0; Row < ndsLines->GetRecordCount(); ++Row) {
        if (!ndsLines->GetData(Row, ValueField).IsNullOrEmpty())
            continue;
        const std::string Year = ndsLines->GetAsString(Row, YearField);
        if (std::find(Years.begin(), Years.end(), Year) == Years.end())
            Years.push_back(Year);
    }
    if (Years.empty())
        return;
    // The years are text but are compared as numbers, and one that is no number counts as 0. The
    // order serves both the message and front(), which must be the earliest year.
    std::sort(Years.begin(), Years.end(), [](const std::string& A, const std::string& B) {
        return StrToInt64Def(A, 0) < StrToInt64Def(B, 0);
    });
    // Shows the first year concerned, so the user finds the line.
    const int Position = cbYear->Items()->IndexOf(Years.front());
    // IndexOf gives -1 for a year outside the list built by FormShow; the choice then stays and
    // the message alone names the year. Otherwise cbYearChange is called directly, so the grid
    // shows the incomplete lines before the exception refuses the save.
    if (Position >= 0 && Position != cbYear->ItemIndex()) {
        cbYear->SetItemIndex(Position);
        cbYearChange(cbYear);
    }
    throw Exception(ZCInvestmentProjectDocument_Form::EmptyValueMessage(Years));
}

void TZCInvestmentProjectDocumentForm::FormShow(TObject* Sender) {
    TStdSimpleDocDBForm::FormShow(Sender);
    const int WorkYear = SysDM().WorkYear();
    TStrings* Years = cbYear->Items();
    Years->BeginUpdate();
    Years->Clear();
    // With a working year of 2024 the list runs from 2018 to 2026, and position 6 is 2024.
    // FCurBudgetYear below must therefore equal the number subtracted here. Clearing the list
    // drops the old choice, so cbYearChange falls back to that position.
    for (int Year = WorkYear - 6; Year <= WorkYear + 2; ++Year)
        Years->Add(IntToStr(Year));
    Years->EndUpdate();
    FCurBudgetYear = 6;
    cbYearChange(cbYear);
}

void TZCInvestmentProjectDocumentForm::cbYearChange(TObject*) {
    if (cbYear->ItemIndex() < 0)
        cbYear->SetItemIndex(FCurBudgetYear);
    // The marks point at lines of the year shown before. If they stayed, ChosenProperties would
    // work from lines the user no longer sees.
    fr_List->Grid->SelectedRows().Clear();
    if (cdsLines->Active())
        cdsLines->SoftRefresh();
}

void TZCInvestmentProjectDocumentForm::cdsLinesFilterRecord(TDataSet* DataSet, bool& Accept) {
    // Compares text with text and overrules what Accept held. While cbYear is empty, as before
    // FormShow fills it, lines that have a year are hidden although ndsLines holds them.
    Accept = DataSet->FieldByName("FINYEAR")->AsString() == cbYear->Text();
}

void TZCInvestmentProjectDocumentForm::cdsLinesCalcFields(TDataSet* DataSet) {
    TField* Unit = DataSet->FieldByName("UNIL_CALC");
    const TField* Property = DataSet->FieldByName("PL_OBJPROP_ID");
    std::string Name;
    if (!Property->IsNull()) {
        // The unit's name takes two lookups: from the property to its UNIT_ID, then from UNIT_ID
        // to NAME. A line without a property, or a property without a unit, ends with an empty
        // name.
        const Variant UnitID =
            PlanningDM().cdsPlObjProp->Lookup("ID", Variant(Property->AsLargeInt()), "UNIT_ID");
        if (!VarIsNull(UnitID) && !VarToStr(UnitID).empty())
            Name = VarToStr(ClientDM().cds_Unit_->Lookup("ID", UnitID, "NAME"));
    }
    Unit->SetAsString(Name);
}

void TZCInvestmentProjectDocumentForm::ndsLinesIndexViolation(TNDataStore*, TNIndexDef*) {
    throw Exception("Строка с таким наименование(характеристикой объекта) уже существует");
}

void TZCInvestmentProjectDocumentForm::edtProgramTypeChange(TObject*) {
    // The edit shows the field: clearing the program clears the record's value.
    if (cds_Doc->Active() && !cds_Doc_ZC_TARGET_PROGRAM_ID->IsNull()) {
        if (!cds_Doc->Editing())
            cds_Doc->Edit();
        cds_Doc_ZC_TARGET_PROGRAM_ID->Clear();
    }
    edtTargetProgram->Clear();
    // Only position 0, the target program, opens the program picker. Position 1 or no choice
    // disables it, and the program chosen earlier is already cleared by then.
    const bool Program = edtProgramType->ItemIndex() == 0;
    edtTargetProgram->SetEnabled(Program);
    edtTargetProgram->SetColor(Program ? clWindow : clBtnFace);
}

void TZCInvestmentProjectDocumentForm::RestrictPicker(TCustomReferenceEdit* Edit,
                                                      const std::string& Params) {
    // The comparison needs the old parameters, so it comes before SetReferenceParams. Equal
    // parameters keep the picker already made; without a client object only the parameter text is
    // set.
    if (Params != Edit->ReferenceParams() && GetObj() != nullptr &&
        GetObj()->Get_Children(Edit->ChildName()))
        GetObj()->Set_Children(Edit->ChildName(), nullptr);
    Edit->SetReferenceParams(Params);
}

void TZCInvestmentProjectDocumentForm::edtOrgEditButtonClick(TObject*) {
    std::string Params;
    // With the other edit empty, Params stays empty and lifts a restriction set earlier. CommaText
    // puts quotes around an item that contains commas, so a list such as 3,7 stays one parameter,
    // "LIST_VIEW_ID=3,7", and is not split at the comma.
    if (!edtPlDeptAffiliation->IsEmpty()) {
        TStringList List;
        List.Add("LIST_VIEW_ID=" + PlanningUtils::GetDeptAffiliationOrgIDs(edtPlDeptAffiliation->ValueText()));
        Params = List.CommaText();
    }
    RestrictPicker(edtOrg, Params);
}

void TZCInvestmentProjectDocumentForm::edtPlDeptAffiliationEditButtonClick(TObject*) {
    std::string Params;
    // The same rule in the other direction. Each click reads the other edit's present value, so
    // clearing one edit frees the other's list at its next click.
    if (!edtOrg->IsEmpty()) {
        TStringList List;
        List.Add("LIST_VIEW_ID=" + PlanningUtils::GetOrgDeptAffiliationIDs(edtOrg->ValueText()));
        Params = List.CommaText();
    }
    RestrictPicker(edtPlDeptAffiliation, Params);
}

std::string TZCInvestmentProjectDocumentForm::PropertyPickerName() const {
    // The picker is opened under this name and NotifyEvent recognises its answer by it, so both
    // must call this method. Document 15 gives "PL_OBJPROP_15"; with cds_Doc closed only the
    // prefix remains.
    return "PL_OBJPROP_" + (cds_Doc->Active() ? cds_Doc_ID->AsString() : std::string());
}

void TZCInvestmentProjectDocumentForm::fr_ListNewActionExecute(TObject*) {
    ZCRefBookUtils::ShowChildPicker(GetObj(), "PL_OBJPROP", PropertyPickerName(), "MULTISELECT=1");
}

void TZCInvestmentProjectDocumentForm::NotifyEvent(IClientObject* Sender, int EventCode,
                                                   const Variant& Data, bool& Handled) {
    TStdSimpleDocDBForm::NotifyEvent(Sender, EventCode, Data, Handled);
    std::string IDs;
    // The lines go to the year chosen when the answer arrives, which need not be the year shown
    // when the picker was opened.
    if (ZCRefBookUtils::PickerChoice(Sender, EventCode, PropertyPickerName(), Handled, IDs))
        AddLines(IDs, cbYear->Text());
}

void TZCInvestmentProjectDocumentForm::AddLines(const std::string& PropertyIDs, const std::string& Year) {
    if (Year.empty())
        return;
    TStringList IDs;
    IDs.SetCommaText(PropertyIDs);
    const int PropertyField = ndsLines->GetFieldIndex("PL_OBJPROP_ID");
    const int YearField = ndsLines->GetFieldIndex("FINYEAR");
    // Searches ndsLines and not cdsLines, because the filter hides the other years, and those are
    // the ones CopyToYears asks about.
    const auto Present = [&](const std::string& ID) {
        for (int Row = 0; Row < ndsLines->GetRecordCount(); ++Row)
            if (ndsLines->GetAsString(Row, PropertyField) == ID && ndsLines->GetAsString(Row, YearField) == Year)
                return true;
        return false;
    };
    // New lines are gathered here and enter the store in one call at the end. Until then Present
    // cannot see them, so Added remembers them: "5,7,7" with 5 already in Year gives one row, for
    // 7.
    const XmlElement Container = Xmlutils::CreateDocumentWithRoot(LineName);
    std::vector<std::string> Added;
    for (int I = 0; I < IDs.Count(); ++I) {
        const std::string ID = Trim(IDs[I]);
        // One choice may name a property twice; the pair is still added once.
        if (ID.empty() || Present(ID) || std::find(Added.begin(), Added.end(), ID) != Added.end())
            continue;
        const XmlElement Row = Container.AppendElement(LineName);
        Row.SetAttribute("PL_OBJPROP_ID", ID);
        Row.SetAttribute("EFFECT_VALUE", "0");
        Row.SetAttribute("FINYEAR", Year);
        Added.push_back(ID);
    }
    if (Added.empty())
        return;
    if (cdsLines->Active())
        cdsLines->CheckBrowseMode();
    ndsLines->AddXMLRows(Container, LineName);
}

std::string TZCInvestmentProjectDocumentForm::ChosenProperties() {
    TStringList Properties;
    if (!cdsLines->Active() || cdsLines->IsEmpty())
        return std::string();
    cdsLines->CheckBrowseMode();
    TBMListEh& Marked = fr_List->Grid->SelectedRows();
    // Without marks the current line is the choice; with marks, the current line counts only if it
    // is marked too.
    if (Marked.Count() == 0) {
        Properties.Add(cdsLines->FieldByName("PL_OBJPROP_ID")->AsString());
        return Properties.CommaText();
    }
    // Walking the marks moves the cursor, so the place is remembered and the controls are kept
    // from following. The bookmark is tested before the return because it can only be visited
    // while its row is there.
    const TBookmark Current = cdsLines->GetBookmark();
    cdsLines->DisableControls();
    for (int I = 0; I < Marked.Count(); ++I) {
        cdsLines->GotoBookmark(Marked[I]);
        Properties.Add(cdsLines->FieldByName("PL_OBJPROP_ID")->AsString());
    }
    if (cdsLines->BookmarkValid(Current))
        cdsLines->GotoBookmark(Current);
    cdsLines->EnableControls();
    return Properties.CommaText();
}

void TZCInvestmentProjectDocumentForm::CopyToYears(int FirstYear, int LastYear) {
    // The properties are read once, before AddLines changes the store they come from. Only they
    // are carried over: a new line starts at 0, and a year that already has the property keeps its
    // line and value.
    const std::string Properties = ChosenProperties();
    if (Properties.empty())
        return;
    for (int Year = FirstYear; Year <= LastYear; ++Year)
        AddLines(Properties, IntToStr(Year));
}

void TZCInvestmentProjectDocumentForm::nPrevYearClick(TObject*) {
    if (cbYear->ItemIndex() < 0)
        return;
    const int Chosen = StrToIntDef(cbYear->Text(), 0);
    // With a list from 2018 to 2026 and 2021 chosen, the copies go to 2018, 2019 and 2020.
    // Choosing 2018 gives the range 2018 to 2017, for which the loop does nothing.
    CopyToYears(StrToIntDef(cbYear->Items()->Strings(0), Chosen), Chosen - 1);
}

void TZCInvestmentProjectDocumentForm::nNextYearClick(TObject*) {
    if (cbYear->ItemIndex() < 0)
        return;
    const int Chosen = StrToIntDef(cbYear->Text(), 0);
    TStrings* Years = cbYear->Items();
    // In the same list, 2024 is copied to 2025 and 2026, while 2026 gives the range 2027 to 2026
    // and adds nothing.
    CopyToYears(Chosen + 1, StrToIntDef(Years->Strings(Years->Count() - 1), Chosen));
}

void TZCInvestmentProjectDocumentForm::fr_ListNewCopyActionExecute(TObject* Sender) {
    nPrevYearClick(Sender);
}
