// The source-data record document: its objects, controls, the record XML
// and the value lines. The monitoring attributes and the checks before
// saving are in ZCSrcParamValDocument_Form_Monitoring.cpp.

#include "Indicators/ZCSrcParamValDocument_Form.h"

#include "Indicators/ZCSrcParamValList_Form.h"
#include "Planning/PlanningUtils.h"
#include "Planning/PlanningUtils_Precision.h"
#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Utils.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace ZCSrcParamValDocument_Form {

// The server's BUDG_ID_LIST is handed on as it comes. NotifyEvent passes it to AddBudgetLines,
// which splits it as comma text and drops blanks, -1 and budgets that already have a line.
std::string GetBudgetListFromGroups(const std::string& GroupIDs) {
    const XmlElement Request = RequestXML::Reference("ZC_BUDGGROUP", "get_budgetlist_from_budgetgrouplist",
                                                     {{"BUDGGROUP_ID_LIST", GroupIDs}});
    return Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement().GetAttribute("BUDG_ID_LIST");
}

// Rewrites a number as plain text with a decimal point and no grouping, the form the record XML
// carries. "1.5E2" becomes "150". XMLToForm uses it on the values read, FormToXML on the value
// typed for all budgets.
std::string RecordNumberText(const std::string& Text) {
    // Built on the first call and kept. The two separators are set here, so the result does not
    // depend on the user's regional settings.
    static const TFormatSettings Point = [] {
        TFormatSettings S = RussianFormatSettings();
        S.DecimalSeparator = '.';
        S.ThousandSeparator.clear();
        return S;
    }();
    // The exponent is read here too: the user's separator may not be the record's.
    const std::string Number = Trim(Text);
    TBcd Value;
    // The point is tried first, because that is how the record writes numbers. The default
    // settings get their turn only if that fails: "12,5" is refused with a point and, where the
    // user's separator is a comma, comes out as "12.5".
    if (TryStrToBcd(Number, Value, Point) || TryStrToBcd(Number, Value))
        return BcdToStr(Value, Point);
    // Text that is no number under either format goes back unchanged, with its spaces, so the
    // caller still has what was entered.
    return Text;
}

// Finds a row of a reference store by its numeric ID and returns one column as text. A null data
// set, an empty or non-numeric ID and an ID with no row all give an empty string, so callers can
// compare the result without checks of their own.
std::string StoreValue(TDataSet* DataSet, const std::string& ID, const std::string& Column) {
    int64_t Key = 0;
    if (DataSet == nullptr || !TryStrToInt64(Trim(ID), Key))
        return std::string();
    return VarToStr(DataSet->Lookup("ID", Variant(Key), Column));
}

} // namespace ZCSrcParamValDocument_Form

using namespace ZCSrcParamValDocument_Form;

namespace {

// The identity of a line: one value per budget, organisation and territory. The store's key, its
// sort order and its index are built from this list, and FindLine compares the same three fields
// one by one, so a change here has to be made there too.
constexpr const char* LinesKey = "ZC_BUDGET_ID;ORG_ID;TERRITORY_ID";
// Names both the container element and the rows in it. XMLToForm looks up the container first and
// then takes its children of the same name.
constexpr const char* LineName = "ZC_SRCPARAMVAL_LINE";
// The picker names link a request to its answer: the actions create the pickers under them, and
// NotifyEvent compares the sender's name to tell budgets from budget groups.
constexpr const char* BudgetPickerName = "ZC_BUDGET_REF";
constexpr const char* GroupPickerName = "ZC_BUDGGROUP_REF";

// No organisation or territory is written as nothing or as 0.
std::string KeyPart(const std::string& Value) {
    // Makes the spellings of "none" equal before keys are compared: "", "  " and "0" all give "0",
    // while " 12 " gives "12".
    const std::string S = Trim(Value);
    return S.empty() ? "0" : S;
}

} // namespace

// ---- Objects ----

void TZCSrcParamValDocument::InternalInit() {
    TStdDocument::InternalInit();
    // The form gets this document as its client object. Init later takes the name of the line
    // document from that object's class name.
    CreateForm<TfrmZCSrcParamValDocument>()->Init("ZC_SRCPARAMVAL", ClientObject());
}

// ---- The form ----

TfrmZCSrcParamValDocument::TfrmZCSrcParamValDocument(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCSrcParamValDocument");
    SetCaption("Показатель исходных данных");
    SetBounds(Left(), Top(), 640, 620);
    // Set before the store exists, since ndsLinesIndexViolation and LinesBeforeAddRow throw this
    // text when a line's key is already taken.
    FLinesIndexViolationError = BudgetLineExists;
    BuildRecord();
    BuildLines();
    BuildMonitoring();
}

TfrmZCSrcParamValDocument::~TfrmZCSrcParamValDocument() {
    // Runs first, while the controls and their handlers are still in place; the handlers are
    // detached only after it.
    DoDestroy();
    // The components go one by one from here; none may reach the form then.
    for (TCustomReferenceEdit* Edit : {static_cast<TCustomReferenceEdit*>(edtPlanInRefKind),
                                       static_cast<TCustomReferenceEdit*>(edtMonitoringParam),
                                       static_cast<TCustomReferenceEdit*>(edtMnValueType),
                                       static_cast<TCustomReferenceEdit*>(edtMnGroupLevel)})
        Edit->OnChange = nullptr;
    frDateKind1->edtDate->OnChange = nullptr;
    // The handlers of the data set, the store and the lines frame are lambdas that hold this form,
    // so they are cleared before the base classes free those components.
    cdsLines->OnCalcFields = nullptr;
    cdsLines->AfterPost = nullptr;
    ndsLines->OnIndexViolation = nullptr;
    fr_Line->OnBeforeAddRow = nullptr;
}

// The fields are declared before the controls because the control rows refer to them by name in
// .Field.
void TfrmZCSrcParamValDocument::BuildRecord() {
    cds_Doc_ZC_SRCREFKIND_ID = AddDocField(ftLargeint, "ZC_SRCREFKIND_ID", 0, true, "Группа показателей");
    cds_Doc_SRC_DATE = AddDocField(ftDateTime, "SRC_DATE");
    // No control is bound to this field. The period kind lives in the radio group of frDateKind1,
    // and XMLToForm and FormToXML carry it to and from the DATE_KIND attribute by item index.
    cds_Doc_DATE_KIND = AddDocField(ftLargeint, "DATE_KIND");
    cds_Doc_PLANINREFSRC_ID = AddDocField(ftLargeint, "PLANINREFSRC_ID", 0, false, "Источник");
    cds_Doc_UNIT_ID = AddDocField(ftLargeint, "UNIT_ID", 0, true, "Единица измерения");
    cds_Doc_PURPOSEFULGRANT_ID = AddDocField(ftLargeint, "PURPOSEFULGRANT_ID", 0, false, "Целевое назначение");
    cds_Doc_PLANINREFKIND_ID = AddDocField(ftLargeint, "PLANINREFKIND_ID", 0, true, "Тип справочных данных");
    cds_Doc_ID = AddDocField(ftLargeint, "ID");
    // The version read travels with the save, so another user's change is not overwritten.
    cds_Doc_VERSION = AddDocField(ftLargeint, "VERSION");
    cds_Doc_IS_MONITORING = AddDocField(ftLargeint, "IS_MONITORING");
    cds_Doc_MN_VALUETYPE_ID = AddDocField(ftLargeint, "MN_VALUETYPE_ID", 0, false, "Тип значения");
    cds_Doc_INPUT_DATE = AddDocField(ftDateTime, "INPUT_DATE");
    cds_Doc_REP_YEAR = AddDocField(ftLargeint, "REP_YEAR", 0, false, "Отчетный год");
    cds_Doc_MONITORING_PARAM_ID = AddDocField(ftLargeint, "MONITORING_PARAM_ID", 0, false, "Параметр сбора");

    TFormBuilder B(this, this, ds_Doc);
    B.LabelsAbove(300).Rows({
        {.Control = edtZCSrcRefKind, .Name = "edtZCSrcRefKind", .Field = "ZC_SRCREFKIND_ID",
         .At = {8, 24, 300}, .Label = lblZCSrcRefKind, .Picker = {"ZC_SRCREFKIND", "ID", "CAPTION"}},
        {.Control = edtPlanInRefKind, .Name = "edtPlanInRefKind", .Field = "PLANINREFKIND_ID",
         .At = {316, 24, 316}, .Label = lblPlanInRefKind, .Anchors = AnchorsLTR,
         .Picker = {"PLANINREFKIND", "ID", "CAPTION"}, .OnChange = [this](TObject* Sender) { edtPlanInRefKindChange(Sender); }},
        {.Control = edtMonitoringParam, .Name = "edtMonitoringParam", .Field = "MONITORING_PARAM_ID",
         .At = {8, 68, 300}, .Label = lblMonitoringParam, .Picker = {"MONITORING_PARAM", "ID", "CAPTION"},
         .OnChange = [this](TObject* Sender) { edtMonitoringParamChange(Sender); }},
        {.Control = edtMnValueType, .Name = "edtMnValueType", .Field = "MN_VALUETYPE_ID",
         .At = {316, 68, 316}, .Label = lblMnValueType, .Anchors = AnchorsLTR,
         .Picker = {"MN_VALUETYPE", "ID", "CAPTION"}, .OnChange = [this](TObject* Sender) { edtMnValueTypeChange(Sender); }},
        {.Control = gbParams, .Name = "gbParams", .Caption = "Параметры показателя", .At = {8, 96, 624, 150},
         .Anchors = AnchorsLTR},
    });
    // Positions from here on are relative to gbParams, not to the form.
    B.On(gbParams).LabelsAbove(150).Rows({
        {.Control = frDateKind1, .Name = "frDateKind1", .At = {8, 16, 273, 57}},
        {.Control = edtUnit, .Name = "edtUnit", .Field = "UNIT_ID", .At = {292, 36, 150}, .Label = lblUnit,
         .Picker = {"UNIT", "ID", "NAME"}},
        {.Control = edtRepYear, .Name = "edtRepYear", .Field = "REP_YEAR", .At = {452, 36, 160},
         .Label = lblRepYear},
        {.Control = edtPlanInRefSrc, .Name = "edtPlanInRefSrc", .Field = "PLANINREFSRC_ID",
         .At = {8, 112, 296}, .Label = lblPlanInRefSrc, .Picker = {"PLANINREFSRC", "ID", "CAPTION"}},
        {.Control = edtPurposefulGrant, .Name = "edtPurposefulGrant", .Field = "PURPOSEFULGRANT_ID",
         .At = {312, 112, 300}, .Label = lblPurposefulGrant,
         .Picker = {"PURPOSEFULGRANT", "ID", "DESCRIPTION"}},
    });
    // The period frame has no .Field in its row above, so its date edit is tied to the record by
    // hand. Its change and exit events pass through the form's methods, which hand them back to
    // the frame.
    frDateKind1->edtDate->SetDataSource(ds_Doc);
    frDateKind1->edtDate->OnChange = [this](TObject* Sender) { frDateKind1edtDateChange(Sender); };
    frDateKind1->edtYear->OnExit = [this](TObject* Sender) { frDateKind1edtYearExit(Sender); };
}

// Three layers are built here: ndsLines holds the rows, cdsLines is the data set over it, and
// fr_Line shows cdsLines in its grid. Much of the form's code reads or writes the store directly
// and so does not see an edit still pending in cdsLines; that is why such code calls
// CheckBrowseMode first.
void TfrmZCSrcParamValDocument::BuildLines() {
    ndsLines = NewComponent<TNDataStore>(this);
    ndsLines->SetName("ndsLines");
    Dbutils::AddFieldDef(ndsLines, "ZC_BUDGET_ID", ftLargeint);
    Dbutils::AddFieldDef(ndsLines, "PARAM_VALUE", ftFMTBcd, 6);
    Dbutils::AddFieldDef(ndsLines, "ORG_ID", ftLargeint);
    Dbutils::AddFieldDef(ndsLines, "TERRITORY_ID", ftLargeint);
    Dbutils::AddFieldDef(ndsLines, "RATIO_ERROR_VALUE", ftCurrency);
    Dbutils::AddFieldDef(ndsLines, "ABSOLUTE_ERROR_VALUE", ftCurrency);
    // A line carries its value either here or in PARAM_VALUE. UpdateValueControls shows the column
    // that fits the collection parameter.
    Dbutils::AddFieldDef(ndsLines, "TEXT_VALUE", ftString, 2000);
    ndsLines->SetKeyFields(LinesKey);
    ndsLines->SetIndexFields(LinesKey);
    // Backs up the checks made with FindLine: when a change breaks this index, the handler below
    // throws and the change does not go through quietly.
    ndsLines->IndexDefs().Add("ndsLinesKey", LinesKey, true);
    ndsLines->OnIndexViolation = [this](TNDataStore* Sender, TNIndexDef* IndexDef) {
        ndsLinesIndexViolation(Sender, IndexDef);
    };
    ndsLines->SetActive(true);

    cdsLines = NewComponent<TNDataSet>(this);
    cdsLines->SetName("cdsLines");
    cdsLines->SetDataStore(ndsLines);
    // Org_LU and TerritoryCode are calculated and filled by cdsLinesCalcFields; ZCBudget_LU and
    // Territory_LU are lookups wired in the loop below. None of the four is a field of the store,
    // so their values do not come from the line XML.
    Dbutils::AddFields(cdsLines, {
        {.FieldName = "ZC_BUDGET_ID", .DataType = ftLargeint, .DisplayLabel = "Взаимодействующий бюджет"},
        {.Handle = &cdsLinesPARAM_VALUE, .FieldName = "PARAM_VALUE", .DataType = ftFMTBcd, .Size = 6,
         .DisplayLabel = "Значение"},
        {.FieldName = "ORG_ID", .DataType = ftLargeint, .DisplayLabel = "Получатель"},
        {.FieldName = "TERRITORY_ID", .DataType = ftLargeint},
        {.FieldName = "RATIO_ERROR_VALUE", .DataType = ftCurrency, .DisplayLabel = "Относительная погрешность"},
        {.FieldName = "ABSOLUTE_ERROR_VALUE", .DataType = ftCurrency, .DisplayLabel = "Абсолютная погрешность"},
        {.FieldName = "TEXT_VALUE", .Size = 2000, .DisplayLabel = "Значение"},
        {.Handle = &cdsLinesZCBudget_LU, .FieldName = "ZCBudget_LU", .Size = 512,
         .DisplayLabel = "Взаимодействующий бюджет", .Kind = fkLookup},
        {.Handle = &cdsLinesOrg_LU, .FieldName = "Org_LU", .Size = 255, .DisplayLabel = "Получатель",
         .Kind = fkCalculated},
        {.Handle = &cdsLinesTerritoryCode, .FieldName = "TerritoryCode", .Size = 50,
         .DisplayLabel = "Код территории", .Visible = false, .Kind = fkCalculated},
        {.Handle = &cdsLinesTerritory_LU, .FieldName = "Territory_LU", .Size = 100, .DisplayLabel = "Территория",
         .Kind = fkLookup},
    });
    // The lookups need the handles that AddFields has just filled, and must be set before cdsLines
    // opens. A line with ZC_BUDGET_ID 5 then shows the BUDGET_NAME of the row whose ID is 5 in the
    // planning module's store.
    for (const auto& [Field, KeyField, LookupDataSet, ResultField] :
         {std::tuple{cdsLinesZCBudget_LU, "ZC_BUDGET_ID", static_cast<TDataSet*>(PlanningDM().cdsZCBudget),
                     "BUDGET_NAME"},
          std::tuple{cdsLinesTerritory_LU, "TERRITORY_ID", static_cast<TDataSet*>(ClientDM().cds_Territory_),
                     "CAPTION"}}) {
        Field->SetLookupDataSet(LookupDataSet);
        Field->SetKeyFields(KeyField);
        Field->SetLookupKeyFields("ID");
        Field->SetLookupResultField(ResultField);
    }
    cdsLines->OnCalcFields = [this](TDataSet* DataSet) { cdsLinesCalcFields(DataSet); };
    cdsLines->AfterPost = [this](TDataSet* DataSet) { cdsLinesAfterPost(DataSet); };
    cdsLinesPARAM_VALUE->OnGetText = [this](TField* Sender, std::string& Text, bool DisplayText) {
        cdsLinesPARAM_VALUEGetText(Sender, Text, DisplayText);
    };
    cdsLines->Open();

    const TNotifyEvent ForAllBudgetsClick = [this](TObject* Sender) { chkForAllBudgetsClick(Sender); };
    TFormBuilder B(this, this, ds_Doc);
    // The number edit and the text list for all budgets share one place at 96, 288. This works
    // because UpdateValueControls never shows both at once.
    B.Rows({
        {.Control = chkForAllBudgets, .Name = "chkForAllBudgets", .Caption = "для всех", .At = {8, 290, 80},
         .OnClick = ForAllBudgetsClick},
        {.Control = edtForAllBudgets, .Name = "edtForAllBudgets", .At = {96, 288, 150}},
        {.Control = cmbForAllBudgetsTextValue, .Name = "cmbForAllBudgetsTextValue", .At = {96, 288, 300}},
        {.Control = fr_Line, .Name = "fr_Line", .At = {8, 316, 624, 240}, .Anchors = AnchorsAll},
        {.Control = chkViewSum, .Name = "chkViewSum", .Caption = "Подводить итог", .At = {8, 562, 150},
         .OnClick = [this](TObject* Sender) { chkViewSumClick(Sender); }},
    });
    // Six decimals match the scale of PARAM_VALUE in the store. Init replaces this with the
    // configured precision.
    edtForAllBudgets->SetDecimals(6);
    edtForAllBudgets->SetAccuracy(6);

    AddLinesFromBudgetsAction = B.AddAction(ActionList, {.Name = "AddLinesFromBudgetsAction",
                                                         .Caption = "Добавить бюджеты",
                                                         .OnExecute = [this](TObject* Sender) {
                                                             AddLinesFromBudgetsActionExecute(Sender);
                                                         }});
    AddLinesFromGroupBudgetsAction = B.AddAction(ActionList, {.Name = "AddLinesFromGroupBudgetsAction",
                                                              .Caption = "Добавить группы бюджетов",
                                                              .OnExecute = [this](TObject* Sender) {
                                                                  AddLinesFromGroupBudgetsActionExecute(Sender);
                                                              }});
    pmNewLine = B.AddMenu("pmNewLine", {{.Name = "miAddBudgets", .Action = AddLinesFromBudgetsAction},
                                        {.Name = "miAddGroupBudgets", .Action = AddLinesFromGroupBudgetsAction}});
    // Both ways of adding lines in bulk hang under the frame's New button; they go through
    // pickers, not through the line document.
    fr_Line->NewButton->SetDropdownMenu(pmNewLine);

    fr_Line->SetDataSet(cdsLines);
    TNDBGrid* Grid = fr_Line->Grid;
    Dbutils::AddColumns(Grid, {{.FieldName = "PARAM_VALUE"},
                               {.FieldName = "TEXT_VALUE"},
                               {.FieldName = "ZCBudget_LU", .ReadOnly = true},
                               {.FieldName = "Org_LU", .ReadOnly = true},
                               {.FieldName = "TerritoryCode", .Visible = false, .ReadOnly = true},
                               {.FieldName = "Territory_LU"},
                               {.FieldName = "ABSOLUTE_ERROR_VALUE"},
                               {.FieldName = "RATIO_ERROR_VALUE"}});
    Grid->SetFooterRowCount(1);
    TColumnFooterEh* Sum = Grid->Columns().FindColumnByFieldName("PARAM_VALUE")->Footer();
    // The total is plain text written by UpdateSumFooter, because the user can switch it off with
    // chkViewSum. The row count beside it is left to the grid.
    Sum->SetValueType(fvtStaticText);
    Sum->SetValue("0");
    TColumnFooterEh* Count = Grid->Columns().FindColumnByFieldName("ZCBudget_LU")->Footer();
    Count->SetValueType(fvtCount);
    Count->SetValue("Строк: ");
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing, dgConfirmDelete, dgCancelOnExit});
    Grid->OnMouseDown = [this](TObject* Sender, TMouseButton, TShiftState, int, int) {
        fr_LineGridMouseDown(Sender);
    };
    Grid->OnDblClick = [this](TObject* Sender) { fr_LineGridDblClick(Sender); };
    Grid->OnExit = [this](TObject* Sender) { fr_LineGridExit(Sender); };
}

void TfrmZCSrcParamValDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                                     const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    // The host's stores the form reads; one the host has not filled yet is read now.
    TRefDataModule::RefetchEmptyStores({PlanningDM().ndsZCBudget, PlanningDM().ndsPlanInRefKind,
                                        PlanningDM().ndsMonitoringParam, PlanningDM().ndsMnGroupLevel,
                                        PlanningDM().ndsMnValueType, ClientDM().ndsTerritory_,
                                        ExpenseDM().ndsBudget_});
    Referenceedit::SetObjOfEdits(this, GetObj());
    PlanningUtils::InitYearsReferenceEdit(edtRepYear, false);

    const int Decimals = PlanningUtils::GetPrecisionParam(3, 4);
    // The grid column and the edit for all budgets get the same precision, so a value looks alike
    // whichever way it was entered.
    PlanningUtils::SetFieldPrecision(cdsLinesPARAM_VALUE, Decimals);
    PlanningUtils::SetFieldPrecision(edtForAllBudgets, Decimals);
    edtForAllBudgets->SetAccuracy(Decimals);
    PlanningUtils::SetNumEditDigits(edtForAllBudgets, Decimals);

    // The host opens the line document by this name.
    const std::string EditorName = (GetObj() != nullptr ? GetObj()->ClassName() : std::string()) + "_Line";
    // The editor's name is the class name of the client object plus "_Line"; a class "X" opens
    // "X_Line". That line document must be registered with the host under exactly this name.
    fr_Line->Init(EditorName, GetObj(), "", false, lskChildDocument, "ID", "", "VERSION", false, nullptr, true);
    // Lets LinesBeforeAddRow see a line from the editor before the frame stores it, which is where
    // a list of budgets is split into separate lines.
    fr_Line->OnBeforeAddRow = [this](TObject* Sender, const XmlElement& Row, int64_t RowID, bool& Allow) {
        LinesBeforeAddRow(Sender, Row, RowID, Allow);
    };
    // Values are typed in the grid as well.
    fr_Line->Grid->SetReadOnly(false);
    FLinesIndexViolationError = BudgetLineExists;

    // For a record read from XML, XMLToForm sets the total box and the controls. A new record gets
    // them here, with the total switched on.
    if (GetIsNew()) {
        chkViewSum->SetChecked(true);
        UpdateValueControls();
        UpdateMonitoringControls();
    }
}

void TfrmZCSrcParamValDocument::SetDefaultValues() {
    // A copy keeps what it was loaded with, its period above all.
    if (!FInsertCopy) {
        TStdSimpleDocDBForm::SetDefaultValues();
        frDateKind1->SetDefaultValues();
    }
    // The flag set by XMLToForm serves for one call only, so defaults asked for later on the same
    // form are applied again.
    FInsertCopy = false;
}

// ---- Record XML ----

void TfrmZCSrcParamValDocument::XMLToForm(const XmlElement& Element) {
    // FLoading stays set to the end of the method, FReadingRecord only while the base class reads
    // the fields. Both get their former value back on leaving their scope, also after the early
    // return or an exception.
    TRestoreValue Loading(FLoading, true);
    {
        TRestoreValue Reading(FReadingRecord, true);
        TStdSimpleDocDBForm::XMLToForm(Element);
    }
    // Cleared before the test for an empty element, so that opening with no record leaves no lines
    // of the previous one behind.
    ndsLines->Clear();
    if (!Element)
        return;
    FInsertCopy = Element.GetAttribute("DocAction") == "InsertCopy";
    // The collection parameters offered are those of the type read.
    const std::string Kind = PlanInRefKindID();
    // A type of 7 gives the filter "PLANINREFKIND_ID=7"; with no type chosen the filter is empty.
    edtMonitoringParam->SetReferenceParams(Kind.empty() ? std::string() : "PLANINREFKIND_ID=" + Kind);

    // A missing or unreadable DATE_KIND selects the first kind. The frame's handlers are then
    // called directly, so that its controls follow the kind and the date just read.
    frDateKind1->grpDateKind->SetItemIndex(StrToIntDef(Element.GetAttribute("DATE_KIND"), 0));
    frDateKind1->edtDateChange(frDateKind1);

    const XmlElement Container = Element.FirstElementByTagName(LineName);
    chkForAllBudgets->SetChecked(Element.GetAttribute("FORALLBUDGETS") == "1");
    chkViewSum->SetChecked(Element.GetAttribute("VIEW_SUM") == "1");
    // Has to follow both the base class's read, which brings the collection parameter, and the
    // setting of the box above, since the choice of controls depends on the two.
    UpdateValueControls();
    frDateKind1->grpDateKindClick(frDateKind1);

    if (GetCurMode() != cmView)
        LoadMonitoring(Element);

    // Reset first, so a record without lines, or one that is not for all budgets, does not show
    // the value of the record read before.
    edtForAllBudgets->SetValue(Currency());
    cmbForAllBudgetsTextValue->SetItemIndex(-1);
    if (Container) {
        // Values written with an exponent are read as fixed text.
        for (const XmlElement& Line : Xmlutils::GetChildElements(Container, LineName))
            if (Line.HasAttribute("PARAM_VALUE"))
                Line.SetAttribute("PARAM_VALUE", RecordNumberText(Line.GetAttribute("PARAM_VALUE")));
        // With the box ticked the store stays empty and the first line's value goes into the
        // single edit or list instead. A text that is not among the list's items gives index -1,
        // so nothing is selected.
        if (!chkForAllBudgets->Checked()) {
            ndsLines->PutXMLData(Container);
        } else if (const XmlElement First = Container.FirstChildElement()) {
            edtForAllBudgets->SetAsString(First.GetAttribute("PARAM_VALUE"));
            cmbForAllBudgetsTextValue->SetItemIndex(
                cmbForAllBudgetsTextValue->Items()->IndexOf(First.GetAttribute("TEXT_VALUE")));
        }
    }

    // When viewing, the monitoring controls are only shown or hidden. In the other modes they are
    // also updated, after LoadMonitoring above has read their values.
    if (GetCurMode() == cmView) {
        ShowMonitoringControls(IsMonitoringKind());
    } else {
        UpdateMonitoringControls();
        edtMnValueTypeChange(edtMnValueType);
    }
    // Comes last, when the lines are in the store and the box for the total is set.
    UpdateSumFooter();
}

void TfrmZCSrcParamValDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    Element.SetAttribute("DATE_KIND", IntToStr(frDateKind1->grpDateKind->ItemIndex()));
    Element.SetAttribute("FORALLBUDGETS", Utils::BoolTo01Str(chkForAllBudgets->Checked()));
    Element.SetAttribute("VIEW_SUM", Utils::BoolTo01Str(chkViewSum->Checked()));
    // The lines are taken from the store below, so a value still being typed in the grid has to be
    // posted first or it would be missing from the XML.
    if (cdsLines->Active())
        cdsLines->CheckBrowseMode();
    if (chkForAllBudgets->Checked()) {
        // The one value stands for every budget; lines typed before the box was ticked go.
        ndsLines->Clear();
        const XmlElement Row = Xmlutils::CreateDocumentWithRoot(LineName);
        // A record for all budgets is saved as one line with budget 0 and no organisation or
        // territory. XMLToForm recognises it by FORALLBUDGETS, not by the zero.
        Row.SetAttribute("ZC_BUDGET_ID", "0");
        // The list is visible only when the box is ticked and the parameter takes texts, so its
        // visibility tells which of the two value attributes to write.
        if (cmbForAllBudgetsTextValue->Visible())
            Row.SetAttribute("TEXT_VALUE", cmbForAllBudgetsTextValue->Text());
        else
            Row.SetAttribute("PARAM_VALUE", RecordNumberText(edtForAllBudgets->GetAsString()));
        ndsLines->AddXMLRow(Row);
    }
    // The container is written even when there are no lines, and has the shape XMLToForm reads:
    // LineName rows inside a LineName element.
    ndsLines->GetXMLData(Element.AppendElement(LineName), LineName);
    WriteMonitoring(Element);
}

// ---- Value lines ----

void TfrmZCSrcParamValDocument::UpdateValueControls() {
    const std::string Param = MonitoringParamID();
    // A parameter whose VALUE_TYPE is "1" takes texts. With no parameter chosen, or one not found
    // in the store, the value counts as a number.
    const bool TextValued =
        !Param.empty() && StoreValue(PlanningDM().cdsMonitoringParam, Param, "VALUE_TYPE") == "1";
    const bool ForAllBudgets = chkForAllBudgets->Checked();
    fr_Line->Grid->Columns().FindColumnByFieldName("TEXT_VALUE")->SetVisible(TextValued);
    fr_Line->Grid->Columns().FindColumnByFieldName("PARAM_VALUE")->SetVisible(!TextValued);
    // For all budgets, exactly one of the list and the edit is shown, and the grid and its total
    // box are hidden. Otherwise both are hidden and the grid shows either the text or the number
    // column.
    cmbForAllBudgetsTextValue->SetVisible(ForAllBudgets && TextValued);
    edtForAllBudgets->SetVisible(ForAllBudgets && !TextValued);
    fr_Line->SetVisible(!ForAllBudgets);
    chkViewSum->SetVisible(!ForAllBudgets);
}

void TfrmZCSrcParamValDocument::chkForAllBudgetsClick(TObject*) {
    UpdateValueControls();
}

// Returns the store row with this key, or -1. Parts are compared through KeyPart, so FindLine("5",
// "", "") also finds a line of budget 5 whose organisation is stored as 0. It scans the rows one
// by one and sees only what has reached the store, so callers post pending edits where that
// matters.
int TfrmZCSrcParamValDocument::FindLine(const std::string& Budget, const std::string& Org,
                                        const std::string& Territory) const {
    const int BudgetField = ndsLines->GetFieldIndex("ZC_BUDGET_ID");
    const int OrgField = ndsLines->GetFieldIndex("ORG_ID");
    const int TerritoryField = ndsLines->GetFieldIndex("TERRITORY_ID");
    const std::string B = KeyPart(Budget), O = KeyPart(Org), T = KeyPart(Territory);
    for (int Row = 0; Row < ndsLines->GetRecordCount(); ++Row)
        if (KeyPart(ndsLines->GetAsString(Row, BudgetField)) == B &&
            KeyPart(ndsLines->GetAsString(Row, OrgField)) == O &&
            KeyPart(ndsLines->GetAsString(Row, TerritoryField)) == T)
            return Row;
    return -1;
}

// Adds a line with value 0 for each budget in the comma text that has none yet. With a line for 5
// in place, "5,7,-1" adds only 7. Budgets already present are passed over without a message,
// unlike in LinesBeforeAddRow, because a group or a multiple choice often overlaps the lines
// there.
void TfrmZCSrcParamValDocument::AddBudgetLines(const std::string& IDs) {
    TStringList Budgets;
    Budgets.SetCommaText(IDs);
    if (cdsLines->Active())
        cdsLines->CheckBrowseMode();
    // One element serves for all the rows; only ZC_BUDGET_ID changes between them. Organisation
    // and territory are left out, which matches the empty parts given to FindLine.
    const XmlElement Line = Xmlutils::CreateDocumentWithRoot(LineName);
    Line.SetAttribute("PARAM_VALUE", "0");
    // Holds the store in an update for the whole batch and ends it on leaving the method, also by
    // an exception.
    TUpdateBracket Update(*ndsLines);
    for (int I = 0; I < Budgets.Count(); ++I) {
        const std::string Budget = Trim(Budgets[I]);
        if (Budget.empty() || Budget == "-1" || FindLine(Budget, "", "") >= 0)
            continue;
        Line.SetAttribute("ZC_BUDGET_ID", Budget);
        ndsLines->AddXMLRow(Line);
    }
}

// The line editor may return several budgets in one row as comma text. All but the last are stored
// here as copies, and the last is left in Row for the frame to add. With "3,5,5,9" and a line for
// 3 present, New is 5 and 9: a copy is stored for 5 and Row goes on with 9.
void TfrmZCSrcParamValDocument::LinesBeforeAddRow(TObject*, const XmlElement& Row, int64_t, bool&) {
    TStringList Budgets;
    Budgets.SetCommaText(Row.GetAttribute("ZC_BUDGET_ID"));
    const std::string Org = Row.GetAttribute("ORG_ID");
    const std::string Territory = Row.GetAttribute("TERRITORY_ID");
    std::vector<std::string> New;
    // A line for an organisation or a territory has no budget, so the list is empty. The lower
    // bound of 1 still gives one pass with an empty budget, and the key is checked all the same.
    for (int I = 0; I < std::max(Budgets.Count(), 1); ++I) {
        const std::string Budget = I < Budgets.Count() ? Trim(Budgets[I]) : std::string();
        // Leaves out budgets that have a line with this organisation and territory, and repeats
        // within the list. The refusal below comes only when nothing is left.
        if (FindLine(Budget, Org, Territory) < 0 && std::find(New.begin(), New.end(), Budget) == New.end())
            New.push_back(Budget);
    }
    // A line for a key that has one already is refused, never put in its place.
    if (New.empty())
        throw Exception(FLinesIndexViolationError);
    // If storing one of the copies fails, the copies stored before it are removed again, so a
    // refused row does not leave half its budgets behind. The removal works from the end down to
    // the old count and relies on new rows being appended.
    const int RowsBefore = ndsLines->GetRecordCount();
    TScopeFailure TakeBack([&] {
        while (ndsLines->GetRecordCount() > RowsBefore)
            ndsLines->DeleteRow(ndsLines->GetRecordCount() - 1);
    });
    const XmlElement Copy = Xmlutils::CreateDocumentWithRoot(LineName);
    Xmlutils::CopyAttributes(Row, Copy);
    // Stops before the last budget, which belongs to Row; with a single budget the loop does
    // nothing. Writing I + 1 on the left avoids subtracting from an unsigned size.
    for (size_t I = 0; I + 1 < New.size(); ++I) {
        Copy.SetAttribute("ZC_BUDGET_ID", New[I]);
        ndsLines->AddXMLRow(Copy);
    }
    Row.SetAttribute("ZC_BUDGET_ID", New.back());
}

void TfrmZCSrcParamValDocument::ndsLinesIndexViolation(TNDataStore*, TNIndexDef*) {
    // Reached also from the grid: the territory column can be edited there, and a new territory
    // changes the line's key, which may then equal that of another line.
    throw Exception(FLinesIndexViolationError);
}

void TfrmZCSrcParamValDocument::AddLinesFromBudgetsActionExecute(TObject*) {
    // Only opens the picker. The choice comes back later as a hecResult event, and NotifyEvent
    // adds the lines.
    if (GetObj() == nullptr)
        return;
    // A new picker each time: the choice is made afresh.
    if (ComPtr<IReference> Picker =
            GetObj()->Kernel().CreateChildObject("ZC_BUDGET", GetObj(), BudgetPickerName, "MULTISELECT=1"))
        Picker->Show();
}

void TfrmZCSrcParamValDocument::AddLinesFromGroupBudgetsActionExecute(TObject*) {
    // Works as for budgets, but the IDs that come back are those of groups, which NotifyEvent has
    // expanded by the server before adding lines.
    if (GetObj() == nullptr)
        return;
    if (ComPtr<IReference> Picker =
            GetObj()->Kernel().CreateChildObject("ZC_BUDGGROUP", GetObj(), GroupPickerName, "MULTISELECT=1"))
        Picker->Show();
}

void TfrmZCSrcParamValDocument::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                            bool& Handled) {
    TStdSimpleDocDBForm::NotifyEvent(Sender, EventCode, Data, Handled);
    // Only results matter from here on; other events have been dealt with by the base class above.
    if (EventCode != hecResult || Sender == nullptr)
        return;
    const std::string Name = Sender->Name();
    const bool Budgets = SameText(Name, BudgetPickerName);
    if (Budgets || SameText(Name, GroupPickerName)) {
        Handled = true;
        std::string IDs;
        if (ComPtr<IReference> Picker = ComPtr<IClientObject>(Sender).As<IReference>())
            IDs = VarToStr(Picker->Get_FieldValues("ID"));
        // An empty choice or -1 means there is no group to expand, so no request is sent;
        // AddBudgetLines skips both values anyway.
        if (!Budgets && !Trim(IDs).empty() && Trim(IDs) != "-1")
            IDs = GetBudgetListFromGroups(IDs);
        AddBudgetLines(IDs);
    }
    // Rows added straight to the store do not raise cdsLines' AfterPost, so the total is brought
    // up to date here, after results of other senders too.
    UpdateSumFooter();
}

void TfrmZCSrcParamValDocument::UpdateSumFooter() {
    TColumnFooterEh* Sum = fr_Line->Grid->Columns().FindColumnByFieldName("PARAM_VALUE")->Footer();
    // With the total switched off the footer is emptied, so no outdated sum stays on show.
    if (!chkViewSum->Checked() || !cdsLines->Active()) {
        Sum->SetValue(std::string());
        return;
    }
    // Posts a pending edit so that it counts. The post raises AfterPost, which calls this method
    // again; that inner call finds nothing pending and simply computes the total.
    cdsLines->CheckBrowseMode();
    TBcd Total = IntegerToBcd(0);
    {
        // The walk moves the data set's cursor, so the controls are held still and the user's row
        // is restored afterwards. Being declared second, the keeper is released first: the cursor
        // is back in place before the grid redraws.
        TControlsDisabled Quiet(*cdsLines);
        TCursorKeeper Keep(*cdsLines);
        // Lines without a value are skipped. Adding in BCD keeps decimal fractions exact: 0.1 and
        // 0.2 make 0.3.
        for (cdsLines->First(); !cdsLines->Eof(); cdsLines->Next())
            if (!cdsLinesPARAM_VALUE->IsNull())
                Total = BcdAdd(Total, cdsLinesPARAM_VALUE->AsBCD());
    }
    // The total takes the display format of the column, and with it the precision set in Init.
    const auto* Number = dynamic_cast<const TNumericField*>(cdsLinesPARAM_VALUE);
    Sum->SetValue(FormatBcd(Number != nullptr ? Number->DisplayFormat() : std::string(), Total));
}

void TfrmZCSrcParamValDocument::chkViewSumClick(TObject*) {
    UpdateSumFooter();
    // The box governs the sum alone; the count of lines stays in the footer whether it is ticked
    // or not.
    fr_Line->Grid->Columns().FindColumnByFieldName("ZCBudget_LU")->Footer()->SetValueType(fvtCount);
    fr_Line->Grid->InvalidateFooters();
}

void TfrmZCSrcParamValDocument::cdsLinesAfterPost(TDataSet*) {
    UpdateSumFooter();
}

void TfrmZCSrcParamValDocument::cdsLinesCalcFields(TDataSet* DataSet) {
    // The list form's function fills the organisation name and the territory code, so both forms
    // show them alike.
    ZCSrcParamValList_Form::CalcLineFields(DataSet, cdsLinesOrg_LU, cdsLinesTerritoryCode);
}

void TfrmZCSrcParamValDocument::cdsLinesPARAM_VALUEGetText(TField* Sender, std::string& Text, bool) {
    // DisplayText is ignored, so the same text is given for showing and for editing.
    Text = ZCSrcParamValList_Form::GetParamValueText(Sender);
}

void TfrmZCSrcParamValDocument::fr_LineGridMouseDown(TObject*) {
    // Editing is allowed only while there is a line to edit. In an empty grid, typing would
    // otherwise start a new line without a key, past the pickers and the line document. Options is
    // a copy, so it has to be set back on the grid.
    TNDBGrid* Grid = fr_Line->Grid;
    TDBGridOptions Options = Grid->Options();
    if (cdsLines->Active() && !cdsLines->IsEmpty())
        Options.Include(dgEditing);
    else
        Options.Exclude(dgEditing);
    Grid->SetOptions(Options);
}

void TfrmZCSrcParamValDocument::fr_LineGridDblClick(TObject*) {
    if (cdsLines->Active() && !cdsLines->IsEmpty() && !fr_Line->ReadOnly())
        cdsLines->Edit();
}

void TfrmZCSrcParamValDocument::fr_LineGridExit(TObject*) {
    // Leaving the grid posts the value being typed, which also refreshes the total through
    // AfterPost. Only an edit of an existing line is posted here.
    if (cdsLines->Active() && cdsLines->State() == dsEdit)
        cdsLines->Post();
}

void TfrmZCSrcParamValDocument::frDateKind1edtDateChange(TObject* Sender) {
    frDateKind1->edtDateChange(Sender);
}

void TfrmZCSrcParamValDocument::frDateKind1edtYearExit(TObject* Sender) {
    frDateKind1->edtYearExit(Sender);
}

// Sets a field of the record from code, starting an edit if none is under way and leaving the post
// to others. Without an open record it does nothing. An empty value is stored as null, not as 0 or
// an empty text.
void TfrmZCSrcParamValDocument::SetRecordField(TField* Field, const std::string& Value) {
    if (!cds_Doc->Active() || cds_Doc->IsEmpty())
        return;
    if (!cds_Doc->Editing())
        cds_Doc->Edit();
    if (Value.empty())
        Field->Clear();
    else
        Field->SetAsString(Value);
}
