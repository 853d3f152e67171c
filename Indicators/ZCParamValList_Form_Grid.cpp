// The workstation's smaller behaviours: per-user settings per type, the
// printed register, the grid's look (changed values in bold, the budget tree
// and its "Всего: " rows, read-only columns of Excel books), the territory
// filter of the rows and the window's close, refresh and save actions.

#include "Indicators/ZCParamValList_Form.h"

#include "Planning/ZC_Utils.h"
#include "platform/db/Nobtreeutils.h"
#include "platform/host/Printlistsetup_form.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <utility>
#include <vector>

namespace {

// Compared as text with BUDGET_LEVEL. When FCalcTotalByFund is on, rows of this level get the
// "Всего: " prefix and bold type; level "4" gets the bold type only.
constexpr const char* TotalLineLevel = "5";
constexpr const char* RegisterTemplate = "ARMDocsReestr.xlt";

} // namespace

// ---- Form settings ----

std::string TfrmZCParamValList::GetFormRegistryKey() const {
    // Type 2 turns the inherited key into "..._type2", so the types do not overwrite each other's
    // settings. The print setup and the register use this key too, so changing the suffix cuts
    // them off from what was stored under the old one.
    return TStdCustomForm::GetFormRegistryKey() + "_type" + IntToStr(FParamValTypeID);
}

void TfrmZCParamValList::GetFormParams(TStrings& Params) {
    TStdCustomForm::GetFormParams(Params);
    // The key names here must match those SetFormParams reads, or a value is written and never
    // restored.
    Params.SetValues("edtZCFund.Value", edtZCFund->ValueText());
    Params.SetValues("edtZCVer.Value", edtZCVer->ValueText());
    Params.SetValues("edtDeptAffiliation.Value", edtDeptAffiliation->ValueText());
    Params.SetValues("edtExpenseType.Value", edtExpenseType->ValueText());
    // The period is kept as a position in the list, so reordering the items changes what a stored
    // setting selects.
    Params.SetValues("edtPeriod.ItemIndex", IntToStr(edtPeriod->ItemIndex()));
}

void TfrmZCParamValList::SetFormParams(const TStrings& Params) {
    TStdCustomForm::SetFormParams(Params);
    if (FRestoreAll) {
        FRestoreAll = false;
    } else {
        // Each tuple ties an editor to its stored key and to the address of the ID member that
        // follows it, so one loop body can restore both.
        for (auto [Edit, Key, ID] : {std::tuple{edtZCVer, "edtZCVer.Value", &FVerID},
                                     std::tuple{edtZCFund, "edtZCFund.Value", &FFundID},
                                     std::tuple{edtDeptAffiliation, "edtDeptAffiliation.Value", &FDeptAffiliationID},
                                     std::tuple{edtExpenseType, "edtExpenseType.Value", &FExpenseTypeID}}) {
            const std::string Value = Params.Values(Key);
            if (Value.empty())
                Edit->Clear();
            else
                Edit->SetValue(Variant(Value));
            // The ID is replaced only when the editor holds a value that parses as an integer;
            // otherwise it keeps what it had, because the current ID is also the default.
            if (!Edit->IsEmpty())
                *ID = StrToInt64Def(Edit->ValueText(), *ID);
        }
        // A missing or non-numeric setting gives -1, which means that no period is selected.
        edtPeriod->SetItemIndex(StrToIntDef(Params.Values("edtPeriod.ItemIndex"), -1));
    }
    // Runs in both branches, so the column menu is rebuilt even when the stored filter was
    // skipped.
    BuildXLEditMenu(mnuSelectXLEditColumn);
}

// The settings the host restores leave the filter as opened; only a later
// SetFormParams restores it (also when the host restored nothing this time).
void TfrmZCParamValList::RestoreParams() {
    FRestoreAll = true;
    TStdCustomForm::RestoreParams();
    FRestoreAll = false;
}

void TfrmZCParamValList::CallPrintSetup() {
    Printlistsetup_form::ShowPrintListSetup(
        this, frEditor->Grid, Utils::RegRootKeyPath() + "listFormsPrintSetup" + "\\" + GetFormRegistryKey());
}

// ---- The window's actions ----

void TfrmZCParamValList::FormCloseQuery(TObject*, bool& CanClose) {
    // CanClose keeps the caller's value unless there are changes and the user declines to lose
    // them. Agreeing discards the edits through Cancel before the window goes.
    if (!IsLinesModified())
        return;
    if (Utils::ShowMessage("Несохраненные изменения будут потеряны! Продолжить ?", MB_OKCANCEL) == IDOK)
        frEditor->Cancel();
    else
        CanClose = false;
}

void TfrmZCParamValList::frEditorRefreshActionExecute(TObject*) {
    // The budgets come first because the territory filter looks up each row's BUDGET_ID in this
    // store. The rows come last, when the columns and the menu are already set up.
    PlanningDM().ndsZCBudget->Refetch();
    SetupParamValColumns();
    BuildXLEditMenu(mnuSelectXLEditColumn);
    RefreshParamValList();
}

void TfrmZCParamValList::frEditorSaveActionExecute(TObject* Sender) {
    // If the save throws, control leaves before the ClearChanges calls, so the sheets still count
    // as changed and can be saved again.
    frEditor->SaveActionExecute(Sender);
    if (!IsCustomCalcEnabled())
        return;
    // Helpers are numbered from 1, like the columns, and a slot may be null. The IBR and INP
    // helpers live outside this array, hence the second loop.
    for (int N = 1; N <= ParamValNPColumn; ++N)
        if (IParamValSheetHelper* Helper = SSHelper[static_cast<size_t>(N)].get())
            Helper->ClearChanges();
    for (IParamValSheetHelper* Helper : {SSHelperIBR.get(), SSHelperINP.get()})
        if (Helper != nullptr)
            Helper->ClearChanges();
}

void TfrmZCParamValList::frEditorSetupGridActionExecute(TObject*) {
    throw Exception("Настройка списка в этом окне запрещена");
}

// ---- Territory filter ----

void TfrmZCParamValList::frEditorcdsLinesFilterRecord(TDataSet* DataSet, bool& Accept) {
    // With no territories chosen, Accept stays as the caller set it.
    if (FFilterTerritories.empty())
        return;
    // A row carries no territory of its own. It is reached in two steps: the row's ZC_BUDGET_ID
    // gives the host BUDGET_ID, and that budget gives TERRITORY_ID.
    const std::string HostBudget = ZCParamValEditor_Frame::StoreValue(
        PlanningDM().ndsZCBudget, "BUDGET_ID", DataSet->FieldByName("ZC_BUDGET_ID")->AsString());
    const std::string Territory =
        ZCParamValEditor_Frame::StoreValue(ExpenseDM().ndsBudget_, "TERRITORY_ID", HostBudget);
    // The added commas make whole entries match: with the filter "12,345", territory 2 is sought
    // as ",2," and not found, while a bare "2" would match inside 12. The list must have no spaces
    // around its commas. An empty territory is sought as ",,", so its row is hidden unless the
    // list has an empty entry.
    Accept = ("," + FFilterTerritories + ",").find("," + Territory + ",") != std::string::npos;
}

// ---- The printed register ----

void TfrmZCParamValList::actPrintDocsUpdate(TObject*) {
    actPrintDocs->SetEnabled(frEditor->Grid->SelectedRows().Count() > 0);
}

void TfrmZCParamValList::actPrintDocsExecute(TObject*) {
    // 1.
    XmlDocument Document = Xmlutils::LoadFromXML(R"(<REP_ARMDOCSREESTR action="run"/>)").OwnerDocument();
    // Filter, totals and rows are all appended to this element before its text is sent. Document
    // is then replaced by the answer, so the report takes the root from Document again and not
    // from R.
    const XmlElement R = Document.DocumentElement();
    // 2.
    Printlistsetup_form::AppendRefEditFilter(
        {{"Фонд", edtZCFund}, {"Версия зелькора", edtZCVer}, {"Отрасль", edtDeptAffiliation}}, R);
    // 3. The sums of type 2: the tax potential and its columns 11..20 shown.
    std::vector<std::string> Totals;
    if (FParamValTypeID == 2) {
        Totals.emplace_back("NPAMOUNT");
        const TDBGridColumnsEh& Columns = frEditor->Grid->Columns();
        // The first four grid columns are never considered for totals.
        for (int I = 4; I < Columns.Count(); ++I) {
            const TColumnEh* Column = Columns[I];
            const std::string& Name = Column->FieldName();
            // The length test also protects substr, which throws when its start lies beyond the
            // end of the name.
            if (!Column->Visible() || Name.size() < 10)
                continue;
            // The two characters after "PARAMVAL" are the column number. PARAMVAL12_TOTAL gives 12
            // and is added under its full name; PARAMVAL5_TOTAL gives "5_", which is no number, so
            // it becomes 0 and is left out.
            const int N = StrToIntDef(Name.substr(8, 2), 0);
            if (N >= 11 && N <= 20)
                Totals.push_back(Name);
        }
    }
    Printlistsetup_form::AppendTotals(Totals, R);
    // 4.
    Printlistsetup_form::DataSetToElement(R, frEditor->cdsLines, frEditor->Grid, GetFormRegistryKey(), Caption());
    // 5.
    Document = Xmlutils::LoadFromXML(Servintf::ExecXML(R.Xml())).OwnerDocument();
    // 6.
    TzExcelRep->SetTemplateName(RegisterTemplate);
    TzExcelRep->RunReport(0, Document.DocumentElement().Xml());
}

// ---- The grid's look ----

// A cell is changed when its value differs from the one loaded for the same
// row (found by its key; a row added since was loaded as 0). Painting only
// looks: it never marks the lines modified.
void TfrmZCParamValList::frEditorGridGetCellParams(TObject*, TColumnEh* Column, TFont* AFont, TColor&,
                                                   TGridDrawState) {
    TNDataSet* Lines = frEditor->cdsLines;
    if (AFont == nullptr || Column == nullptr || !Lines->Active() || Lines->IsEmpty())
        return;
    const TField* Field = Column->Field();
    TNDataStore* Server = frEditor->ServerDataDataStore;
    if (Field != nullptr && dynamic_cast<const TNumericField*>(Field) != nullptr) {
        // A total compares with its base as loaded.
        std::string Loaded = UpperCase(Field->FieldName());
        if (const TfrDeltaBudgetLineEdit::TDeltaColumn* Delta = frEditor->FindDeltaColumn(Loaded))
            Loaded = UpperCase(Delta->Base);
        // A field the server's store does not have has no loaded value to compare with, so its
        // font is left alone.
        if (Server->GetFieldIndex(Loaded) >= 0) {
            TBcd Old;
            const std::string ID = Lines->FieldByName("ID")->AsString();
            if (!ID.empty()) {
                const Variant Stored = Server->LookupValues(Loaded, Variant(ID));
                // The store keeps decimals with a point, so the text is parsed with point settings
                // and not with the user's regional ones.
                TryStrToBcd(VarToStr(Stored), Old, Ssutils::FormatSettingsWithPoint());
            }
            // An empty cell counts as 0, so a new row whose value is empty or 0 is not shown as
            // changed.
            const TBcd Now = Field->IsNull() ? TBcd() : Field->AsBCD();
            // Bold is taken away as well as added, so a cell edited back to its loaded value looks
            // unchanged again.
            AFont->SetStyle(BcdCompare(Old, Now) != 0 ? AFont->Style() + fsBold : AFont->Style() - fsBold);
        }
    }
    // Must follow the comparison above, which removes bold from unchanged cells; in the other
    // order the level rows would lose theirs.
    if (FCalcTotalByFund) {
        const std::string Level = Lines->FieldByName("BUDGET_LEVEL")->AsString();
        if (Level == "4" || Level == TotalLineLevel)
            AFont->SetStyle(AFont->Style() + fsBold);
    }
}

void TfrmZCParamValList::frEditorcdsLinesZCBudget_LUGetText(TField* Sender, std::string& Text, bool) {
    // Only the displayed text gets the prefix; the field's value stays as it is.
    Text = Sender->AsString();
    if (FCalcTotalByFund && frEditor->cdsLines->FieldByName("BUDGET_LEVEL")->AsString() == TotalLineLevel)
        Text = "Всего: " + Text;
}

void TfrmZCParamValList::frEditorcdsLinesAfterOpen(TDataSet*) {
    if (!FCalcTotalByFund)
        return;
    // The callback makes the tree create TDSTreeNode nodes instead of its default class.
    ZC_Utils::BuildBudgetTree(frEditor->cdsLines, this, "ROW_NUM;ID",
                              [](TCustomTreeView*, TTreeNodeClass& NodeClass) {
                                  NodeClass = NodeClassOf<Nobtreeutils::TDSTreeNode>;
                              });
}

void TfrmZCParamValList::frEditorcdsLinesAfterRefresh(TDataSet* DataSet) {
    // A refresh can bring different rows, so the tree is built again under the same
    // FCalcTotalByFund condition.
    frEditorcdsLinesAfterOpen(DataSet);
}

void TfrmZCParamValList::UpdateCalcBookColumns() {
    TNDataSet* Lines = frEditor->cdsLines;
    // Holds until the end of the method, also when something in the loop throws.
    TControlsDisabled<TNDataSet> Disabled(*Lines);
    for (int N = 1; N <= ParamValColumnCount; ++N) {
        IParamValBookHelper* Helper = XLHelper[static_cast<size_t>(N)].get();
        const std::string Name = "PARAMVAL" + IntToStr(N) + "_TOTAL";
        const TField* Field = Lines->FindField(Name);
        // Columns without a helper, or whose total field is missing or hidden, keep the read-only
        // state they had.
        if (Helper == nullptr || Field == nullptr || !Field->Visible())
            continue;
        // Set both ways: a column with a calculation book is closed to typing, and one that no
        // longer has a book becomes editable again.
        if (TColumnEh* Column = frEditor->Grid->ColumnByNameWithoutException(Name))
            Column->SetReadOnly(Helper->HasCalcBook());
    }
}
