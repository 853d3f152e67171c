// The source-data list, continued: the value lines of the record under the
// cursor, the reference filter that binds the filter panel to named function
// parameters, and the selection of rows as parameter texts.

#include "Indicators/ZCSrcParamValList_Form.h"

#include "Planning/PlanningUtils_Precision.h"
#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"
#include "platform/xml/Xmlutils.h"

namespace ZCSrcParamValList_Form {

// Follows three links, from the value line's budget to its host budget, then to the territory and
// its code. Each answer is tested for null before it becomes the next key. The last needs no test,
// since VarToStr turns a null into an empty string.
std::string GetTerritoryCode(const Variant& ZCBudgetID) {
    if (VarIsNull(ZCBudgetID))
        return std::string();
    const Variant Budget = PlanningDM().cdsZCBudget->Lookup("ID", ZCBudgetID, "BUDGET_ID");
    if (VarIsNull(Budget))
        return std::string();
    const Variant Territory = ExpenseDM().cds_Budget_->Lookup("ID", Budget, "TERRITORY_ID");
    if (VarIsNull(Territory))
        return std::string();
    return VarToStr(ClientDM().cds_Territory_->Lookup("ID", Territory, "CODE"));
}

std::string GetOrgCaption(const TField* OrgID) {
    if (OrgID->IsNull() || OrgID->AsLargeInt() <= 0)
        return std::string();
    return VarToStr(StdDM().cds_Org_->Lookup("ID", OrgID->Value(), "CAPTION"));
}

// DataSet must carry both ORG_ID and ZC_BUDGET_ID, since FieldByName raises an exception for an
// unknown name. Both targets are written on every call, so a line without a recipient or budget
// gets empty text instead of a neighbour's.
void CalcLineFields(TDataSet* DataSet, TField* OrgLU, TField* TerritoryCode) {
    OrgLU->SetAsString(GetOrgCaption(DataSet->FieldByName("ORG_ID")));
    TerritoryCode->SetAsString(GetTerritoryCode(DataSet->FieldByName("ZC_BUDGET_ID")->Value()));
}

std::string GetParamValueText(const TField* Value) {
    if (Value->IsNull())
        return std::string();
    // A field that is not numeric has no display format to offer; the cast then yields null and
    // FormatBcd gets an empty format.
    const auto* Number = dynamic_cast<const TNumericField*>(Value);
    // With a point as separator, "12.500000" shows as "12.5". "12,500000" and a whole "1200"
    // contain no point and are returned as formatted, so the zeros of 1200 are never at risk.
    const std::string Text =
        FormatBcd(Number != nullptr ? Number->DisplayFormat() : std::string(), Value->AsBCD());
    // Trimmed only where the point is the decimal separator.
    return Text.find('.') != std::string::npos ? PlanningUtils::TrimTrailingZeros(Text) : Text;
}

} // namespace ZCSrcParamValList_Form

namespace {

// The reference filter's function parameters.
constexpr const char* NAME_STRING_DATETYPE = "NAME_STRING_DATETYPE";
// Named constants are kept for the three parameters that the set and get handlers compare by name;
// a binding and its handler branch must use the same text.
constexpr const char* NAME_DATE = "NAME_DATE";
constexpr const char* NAME_STRING_TERRITORY_TYPE = "NAME_STRING_TERRITORY_TYPE";

constexpr int LinesDelay = 500;

} // namespace

// Builds from the bottom up: store, data set over it, fields, data source, grid, timer. The grid
// columns name fields of cdsLines, and ds must already have its OnDataChange handler, because it
// is copied here.
void TfrmZCSrcParamValList::BuildLines() {
    ndsLines = NewComponent<TNDataStore>(this);
    ndsLines->SetName("ndsLines");
    Dbutils::AddFieldDef(ndsLines, "ZC_BUDGET_ID", ftLargeint);
    // Exact decimals: the precision parameter may ask for more than money's four.
    Dbutils::AddFieldDef(ndsLines, "PARAM_VALUE", ftFMTBcd, 6);
    Dbutils::AddFieldDef(ndsLines, "ORG_ID", ftLargeint);
    Dbutils::AddFieldDef(ndsLines, "TERRITORY_ID", ftLargeint);
    // A line is identified by all three fields together, so one budget may appear on several lines
    // with different recipients or territories.
    ndsLines->SetKeyFields("ZC_BUDGET_ID;ORG_ID;TERRITORY_ID");
    ndsLines->SetIndexFields("ZC_BUDGET_ID;ORG_ID;TERRITORY_ID");
    ndsLines->SetPacketSize(0);
    // The store is active from the start, so LoadLines can clear, fill and count it while cdsLines
    // is still closed. The data set itself opens with the first load that brings rows.
    ndsLines->SetActive(true);

    cdsLines = NewComponent<TNDataSet>(this);
    cdsLines->SetName("cdsLines");
    cdsLines->SetDataStore(ndsLines);
    cdsLines->SetIndexFields("ZC_BUDGET_ID;ORG_ID;TERRITORY_ID");
    TField* Budget = nullptr;
    Dbutils::AddFields(cdsLines, {
        {.Handle = &Budget, .FieldName = "ZC_BUDGET_ID", .DataType = ftLargeint,
         .DisplayLabel = "Взаимодействующий бюджет"},
        {.Handle = &cdsLinesPARAM_VALUE, .FieldName = "PARAM_VALUE", .DataType = ftFMTBcd, .Size = 6,
         .DisplayLabel = "Значение"},
        {.FieldName = "ORG_ID", .DataType = ftLargeint},
        {.FieldName = "TERRITORY_ID", .DataType = ftLargeint},
        {.Handle = &cdsLinesZCBudget_LU, .FieldName = "ZCBudget_LU", .Size = 512,
         .DisplayLabel = "Взаимодействующий бюджет", .Kind = fkLookup},
        {.Handle = &cdsLinesOrg_LU, .FieldName = "Org_LU", .Size = 255, .DisplayLabel = "Получатель",
         .Kind = fkCalculated},
        {.Handle = &cdsLinesTerritoryCode, .FieldName = "TerritoryCode", .Size = 50,
         .DisplayLabel = "Код территории", .Visible = false, .Kind = fkCalculated},
        {.Handle = &cdsLinesTerritoryCaption, .FieldName = "TerritoryCaption", .Size = 100,
         .DisplayLabel = "Территоия", .Kind = fkLookup},
    });
    // Sets up the two lookup fields alike: the key on the line is matched with ID in the
    // directory, and the result field is shown. The casts to TDataSet* give both tuples one type,
    // which the braced list requires.
    for (const auto& [Field, KeyField, LookupDataSet, ResultField] :
         {std::tuple{cdsLinesZCBudget_LU, "ZC_BUDGET_ID", static_cast<TDataSet*>(PlanningDM().cdsZCBudget),
                     "BUDGET_NAME"},
          std::tuple{cdsLinesTerritoryCaption, "TERRITORY_ID",
                     static_cast<TDataSet*>(ClientDM().cds_Territory_), "CAPTION"}}) {
        Field->SetLookupDataSet(LookupDataSet);
        Field->SetKeyFields(KeyField);
        Field->SetLookupKeyFields("ID");
        Field->SetLookupResultField(ResultField);
    }
    cdsLines->OnCalcFields = [this](TDataSet* DataSet) { cdsLinesCalcFields(DataSet); };
    cdsLinesPARAM_VALUE->OnGetText = [this](TField* Sender, std::string& Text, bool DisplayText) {
        cdsLinesPARAM_VALUEGetText(Sender, Text, DisplayText);
    };
    DataSourceLines = NewComponent<TDataSource>(this);
    DataSourceLines->SetName("DataSourceLines");
    DataSourceLines->SetDataSet(cdsLines);
    // Takes over the handler the list's data source has at this moment; one assigned to ds later
    // would not reach the lines.
    DataSourceLines->OnDataChange = ds->OnDataChange;

    TFormBuilder B(this, this, DataSourceLines);
    B.Rows({{.Control = gbLines, .Name = "gbLines", .Caption = "Значения", .At = {0, 0, 360},
             .Align = alRight}});
    B.On(gbLines).Rows({{.Control = gridLines, .Name = "gridLines", .Align = alClient, .ReadOnly = true}});
    Dbutils::AddColumns(gridLines, {{.FieldName = "ZCBudget_LU"},
                                    {.FieldName = "Org_LU"},
                                    {.FieldName = "PARAM_VALUE"},
                                    {.FieldName = "TerritoryCode", .Visible = false},
                                    {.FieldName = "TerritoryCaption"}});
    gridLines->SetFooterRowCount(1);
    for (TColumnEh* Column : gridLines->VisibleColumns())
        Column->Title()->SetAlignment(taCenter);
    // Only the caption and alignment are set here. Whether the footer counts at all is decided by
    // LoadLines for each record.
    TColumnFooterEh* Count = gridLines->Columns().FindColumnByFieldName("ZCBudget_LU")->Footer();
    Count->SetValue("Строк: ");
    Count->SetAlignment(taRightJustify);

    linesTimer = NewComponent<TTimer>(this);
    linesTimer->SetName("linesTimer");
    // Idle until the first cursor move; cdsAfterScroll is what starts it.
    linesTimer->SetEnabled(false);
    linesTimer->SetInterval(LinesDelay);
    linesTimer->OnTimer = [this](TObject* Sender) { linesTimerTimer(Sender); };
}

// Each binding ties a parameter name to its filter controls and, where given, to the list field
// holding the value for a row. A trailing function rewrites the value in place. The controls, grid
// and panels must exist before this runs.
void TfrmZCSrcParamValList::BuildReferenceFilter() {
    refFilter = NewComponent<TCCReferenceFilter>(this);
    refFilter->SetName("refFilter");
    refFilter->SetGrid(Grid);
    refFilter->SetFilterPanel(pnl_StdListFilter);
    refFilter->SetReferencePanel(pnlReference);
    refFilter->AddBinding("NAME_ZC_SRCREFKIND", {edtZCSrcRefKind}, "ZC_SRCREFKIND_ID");
    refFilter->AddBinding("NAME_PLANINREFKIND", {cmbPlanInRefKind}, "PLANINREFKIND_ID");
    refFilter->AddBinding("NAME_PLANINREFSRC", {cmbSrc}, "PLANINREFSRC_ID");
    refFilter->AddBinding("NAME_BUDGET", {cmbBudget});
    refFilter->AddBinding("NAME_UNIT", {edtUnit}, "UNIT_ID");
    refFilter->AddBinding(NAME_STRING_DATETYPE, {cmbDateKind}, "DATE_KIND");
    refFilter->AddBinding(NAME_DATE, {edtYear}, "SRC_DATE");
    // The flag is reduced to two values: "1" stays, and anything else, an empty text included,
    // becomes "0".
    refFilter->AddBinding(NAME_STRING_TERRITORY_TYPE, {chkForAllBudgets}, "FORALLBUDGETS",
                          [](std::string& Value) {
                              if (Value != "1")
                                  Value = "0";
                          });
    refFilter->AddBinding("NAME_MN_VALUETYPE", {edtMnValueType}, "MN_VALUETYPE_ID");
    // Bound to a list field but to no control, so the filter panel has nothing to show for it.
    // "ДА" becomes "1", any other text "0".
    refFilter->AddBinding("NAME_CHECKBOX_INCREASE", {}, "progressiveTotal",
                          [](std::string& Value) { Value = Value == "ДА" ? "1" : "0"; });
    refFilter->AddBinding("NAME_DATE_INPUT", {edtInputDateFrom, edtInputDateTo}, "INPUT_DATE");
    refFilter->OnSetControlValues = [this](TObject* Sender, const std::string& ParamName,
                                           std::string& Value, bool& Handled) {
        refFilterSetControlValues(Sender, ParamName, Value, Handled);
    };
    refFilter->OnGetControlValues = [this](TObject* Sender, const std::string& ParamName,
                                           std::string& Value, bool& Handled) {
        refFilterGetControlValues(Sender, ParamName, Value, Handled);
    };
    refFilter->OnAfterSetFilter = [this](TObject* Sender) { refFilterAfterSetFilter(Sender); };
}

// ---- Delayed loading ----

void TfrmZCSrcParamValList::cdsAfterScroll(TDataSet*) {
    // Started again on every move: the lines load once the cursor rests.
    linesTimer->SetEnabled(false);
    linesTimer->SetEnabled(true);
}

// Switched off here as well as in LoadLines, because LoadLines returns before its own switch-off
// while the panel is locked, and the timer would go on firing.
void TfrmZCSrcParamValList::linesTimerTimer(TObject*) {
    linesTimer->SetEnabled(false);
    LoadLines();
}

void TfrmZCSrcParamValList::RefreshList(bool AFromFirst) {
    {
        // While the flag is up, cdsAfterRefresh skips its load, so one list reload does not
        // request the lines twice. The guard lowers it again even if the base reload throws.
        TRestoreValue Quiet(FInRefreshList, true);
        TPlStdListForm::RefreshList(AFromFirst);
    }
    LoadLines();
}

// Serves refreshes that do not come through RefreshList; those that do are answered by the load at
// its end.
void TfrmZCSrcParamValList::cdsAfterRefresh(TDataSet*) {
    if (!FInRefreshList)
        LoadLines();
}

void TfrmZCSrcParamValList::RefreshActionExecute(TObject* Sender) {
    // The inherited action may or may not reload the list by a path that loads the lines. If the
    // counter went from 4 to 5 meanwhile, they are fresh; if it is still 4, they are loaded here.
    const uint64_t Loads = FLinesLoads;
    TPlStdListForm::RefreshActionExecute(Sender);
    if (FLinesLoads == Loads)
        LoadLines();
}

// Uses the same counter test as RefreshActionExecute: after a deletion the cursor may stand on
// another record, and its lines must be loaded exactly when the inherited action has not done so.
void TfrmZCSrcParamValList::DeleteActionExecute(TObject* Sender) {
    const uint64_t Loads = FLinesLoads;
    TPlStdListForm::DeleteActionExecute(Sender);
    if (FLinesLoads == Loads)
        LoadLines();
}

bool TfrmZCSrcParamValList::CurrentForAllBudgets() const {
    // Tested before the field is touched, because a closed or empty list has no current record to
    // read the flag from.
    if (!cds->Active() || cds->IsEmpty())
        return false;
    const TField* Flag = cds->FieldByName("FORALLBUDGETS");
    return !Flag->IsNull() && Flag->AsLargeInt() == 1;
}

// Empties the store, reads the current record from the server, fills the store, then adjusts the
// grid and its footers. The call is synchronous, so callers can read ndsLines as soon as it
// returns.
void TfrmZCSrcParamValList::LoadLines() {
    // While a filter is being applied nothing changes: the old lines, their record ID, the counter
    // and a pending timer all stay as they are.
    if (FisLockPanelUpdate)
        return;
    // Whatever was pending is answered now.
    linesTimer->SetEnabled(false);
    ++FLinesLoads;
    ndsLines->Clear();
    // Zeroed before the request and set only after the store is filled. If the request throws, the
    // panel claims no record, and EnsureCurrentLines will load again for a current one.
    FLinesRecordID = 0;
    bool ViewSum = false;
    // Without a positive ID no request is sent; the store stays empty and the footers are still
    // reset below.
    const int64_t ID = CurrentID();
    const bool ForAllBudgets = CurrentForAllBudgets();
    XmlElement Root;
    if (ID > 0) {
        const std::string Text =
            "<REFERENCE ref_name=\"ZC_SRCPARAMVAL\" action=\"read\" ID=\"" + IntToStr(ID) + "\" />";
        const XmlElement Request = Servintf::ParseResult(Text).DocumentElement();
        Root = Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    }
    if (Root) {
        // An absent or unreadable VIEW_SUM counts as false, so no total is shown.
        ViewSum = StrToBoolDef(Root.GetAttribute("VIEW_SUM"), false);
        const std::vector<XmlElement> Lines = Root.GetElementsByTagName("ZC_SRCPARAMVAL_LINE");
        // Values are rewritten inside the parsed answer, before PutXMLData hands them to the
        // store. Lines without the attribute are left alone, so none gains an empty value.
        for (const XmlElement& Line : Lines)
            if (Line.HasAttribute("PARAM_VALUE"))
                Line.SetAttribute("PARAM_VALUE", PlanningUtils::ExpToFixedText(Line.GetAttribute("PARAM_VALUE")));
        if (!Lines.empty()) {
            // Matches come in document order, so the first is the outermost; it is taken as the
            // container, and its child elements are the rows. No other match is loaded separately.
            const XmlElement& Container = Lines.front();
            // The one line of a record for all budgets names no budget.
            if (const XmlElement First = Container.FirstChildElement(); First && ForAllBudgets) {
                First.RemoveAttribute("ZC_BUDGET_ID");
                First.RemoveAttribute("ORG_ID");
            }
            ndsLines->PutXMLData(Container);
        }
    }
    FLinesRecordID = ID;
    // Opened once, when there is first something to show, and not closed here afterwards; a later
    // record without lines leaves it open over an empty store.
    if (!cdsLines->Active() && ndsLines->GetRecordCount() > 0)
        cdsLines->Open();
    if (GetFilterAutoRefresh() && cdsLines->Active())
        cdsLines->Refresh();
    // The row count is dropped for a record for all budgets, which has just one line. The total
    // below also needs VIEW_SUM: a record by budgets without it shows a count but no sum.
    gridLines->Columns().FindColumnByFieldName("ZCBudget_LU")->Footer()->SetValueType(ForAllBudgets ? fvtNon : fvtCount);
    gridLines->Columns().FindColumnByFieldName("PARAM_VALUE")->Footer()->SetValueType(
        ViewSum && !ForAllBudgets ? fvtSum : fvtNon);
}

// Covers the gap between a cursor move and the timer. If the panel holds record 12 and the cursor
// is on 15, the lines of 15 are loaded now, and that load also cancels the pending timer.
void TfrmZCSrcParamValList::EnsureCurrentLines() {
    if (CurrentID() != FLinesRecordID)
        LoadLines();
}

std::string TfrmZCSrcParamValList::GetBudgetIdList() {
    EnsureCurrentLines();
    if (CurrentForAllBudgets())
        return std::string();
    TStringList IDs;
    // Read from the store, not from cdsLines, so the answer does not depend on the data set being
    // open or on its cursor.
    const int Field = ndsLines->GetFieldIndex("ZC_BUDGET_ID");
    // Adds one entry per line, without merging: a budget with two recipients is listed twice, as
    // in 7,7,9.
    for (int Row = 0; Row < ndsLines->GetRecordCount(); ++Row)
        IDs.Add(ndsLines->GetAsString(Row, Field));
    return IDs.CommaText();
}

void TfrmZCSrcParamValList::cdsLinesCalcFields(TDataSet* DataSet) {
    ZCSrcParamValList_Form::CalcLineFields(DataSet, cdsLinesOrg_LU, cdsLinesTerritoryCode);
}

void TfrmZCSrcParamValList::cdsLinesPARAM_VALUEGetText(TField* Sender, std::string& Text, bool) {
    Text = ZCSrcParamValList_Form::GetParamValueText(Sender);
}

// ---- Reference filter ----

void TfrmZCSrcParamValList::refFilterSetControlValues(TObject*, const std::string& ParamName,
                                                      std::string& Value, bool& Handled) {
    if (ParamName == NAME_STRING_DATETYPE) {
        TStringList Items;
        Items.SetCommaText(Value);
        // Only the first item of a comma list counts: "2,3" selects kind 2. An empty or unreadable
        // text gives kind 0.
        const int Kind = Items.Count() > 0 ? StrToIntDef(Trim(Items[0]), 0) : 0;
        // The box has "<все>" ahead of the kinds, so the index is the kind plus one: -1 selects
        // "<все>", 0 "Год", 3 "Квартал". A kind outside the list leaves the box as it was, yet
        // still counts as handled.
        if (Kind + 1 >= 0 && Kind + 1 < cmbDateKind->Items()->Count())
            cmbDateKind->SetItemIndex(Kind + 1);
        Handled = true;
    } else if (ParamName == NAME_DATE) {
        TDateTime Date;
        // One date fills three controls: 15 March 2024 sets both day frames and the year 2024.
        // Text that is no date changes none of them.
        if (TryStrToDate(Value, Date)) {
            frDayFrom->SetDate(Date);
            frDayTill->SetDate(Date);
            edtYear->SetValue(Variant(IntToStr(YearOf(Date))));
        }
        // The caller gets back the year edit's text in place of the date, whether or not the date
        // could be read.
        Value = edtYear->ValueText();
        Handled = true;
    } else if (ParamName == NAME_STRING_TERRITORY_TYPE) {
        chkForAllBudgets->SetChecked(Value == "1");
        Value = Ssutils::SSBoolToStr(chkForAllBudgets->Checked());
        Handled = true;
    }
}

void TfrmZCSrcParamValList::refFilterGetControlValues(TObject*, const std::string& ParamName,
                                                      std::string& Value, bool&) {
    if (ParamName == NAME_STRING_DATETYPE) {
        // The reverse of the set handler: "<все>" at index 0 answers "-1", "Год" answers "0".
        Value = IntToStr(cmbDateKind->ItemIndex() - 1);
    } else if (ParamName == NAME_DATE) {
        TStringList Years;
        Years.SetCommaText(edtYear->ValueText());
        int Year = 0;
        // The date joins the first listed year with the day and month of frDayFrom: "2023,2024"
        // with 15 March gives 15 March 2023. The frame is checked before GetDate is called. If any
        // test fails, Value keeps what the caller passed in.
        if (Years.Count() > 0 && TryStrToInt(Trim(Years[0]), Year) && frDayFrom->CheckDateCorrect())
            Value = DateToStr(frDayFrom->GetDate(Year));
    } else if (ParamName == NAME_STRING_TERRITORY_TYPE) {
        Value = chkForAllBudgets->Checked() ? "1" : "0";
    }
}

void TfrmZCSrcParamValList::refFilterAfterSetFilter(TObject*) {
    // Called by hand because setting ItemIndex from code does not raise the box's change event,
    // and the panel must still follow the new date kind.
    cmbDateKindChange(cmbDateKind);
    TPanel* Panel = refFilter->FilterPanel();
    TButton* Button = refFilter->FilterParamsButton();
    if (Panel == nullptr || Button == nullptr)
        return;
    if (IsSelectAllData()) {
        // When all selected rows are to be handed over, the filter's button performs the selection
        // itself.
        Button->OnClick = [this](TObject* Sender) { SelectActionExecute(Sender); };
    } else if (!RefMultiSelect()) {
        // The panel shrinks only while the button is still visible. This runs after every filter
        // set, and without the test each run would take another strip off the panel: 35 for a
        // button 25 high.
        if (Button->Visible())
            Panel->SetHeight(Panel->Height() - (Button->Height() + 10));
        Button->SetVisible(false);
    }
    // The list's own select button runs SelectActionExecute through its action already.
}

// The old filter is reset first, so parameters absent from Params do not keep earlier values. Both
// guards cover the reset and the setting, which change many controls, and end before
// FilterControlClick, so the finished filter is applied with loading allowed again.
void TfrmZCSrcParamValList::ApplyFilterParams(const std::string& Params, bool EditMode) {
    {
        TRestoreValue Stop(FStopAutoRefresh, true);
        TRestoreValue Lock(FisLockPanelUpdate, true);
        act_RestoreFilterExecute(act_RestoreFilter);
        refFilter->SetFilter(Params, EditMode);
    }
    FilterControlClick(nullptr);
    LoadParams();
}

// ---- Selection ----

bool TfrmZCSrcParamValList::IsSelectAllData() const {
    return GetFormParamValue("SELECT_ALL_DATA") == "1";
}

// Describes the row cds stands on, so a caller wanting another row must move the cursor first.
std::string TfrmZCSrcParamValList::GetRowFilterParams() {
    return refFilter->GetRowParams(cds);
}

std::string TfrmZCSrcParamValList::GetSelectedRowsFilterParams() {
    TStringList Rows;
    if (!cds->Active())
        return std::string();
    {
        // The loop moves the list's own cursor through the marked rows, so the position is kept
        // and the bound controls are held still meanwhile. The inner block ends both before the
        // text is returned.
        TCursorKeeper Keep(*cds);
        TControlsDisabled Quiet(*cds);
        TBMListEh& Selected = Grid->SelectedRows();
        // With nothing marked, the current row stands for the selection; an empty list gives an
        // empty text.
        if (Selected.Count() == 0 && !cds->IsEmpty())
            Rows.Add(GetRowFilterParams());
        for (int I = 0; I < Selected.Count(); ++I) {
            cds->GotoBookmark(Selected[I]);
            Rows.Add(GetRowFilterParams());
        }
    }
    // CommaText quotes an entry that itself contains commas or spaces, so the receiver must split
    // it by the same rules, not at every comma.
    return Rows.CommaText();
}

void TfrmZCSrcParamValList::SelectActionExecute(TObject* Sender) {
    if (!IsSelectAllData()) {
        TPlStdListForm::SelectActionExecute(Sender);
        return;
    }
    // In this mode the inherited selection is not run; the opener receives the rows only through
    // this event.
    DispatchEvent(SelectAllDataEvent, Variant(GetSelectedRowsFilterParams()));
}
