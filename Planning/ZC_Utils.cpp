/*
 * Helpers for the budget and fund grids: they format numeric fields, fetch captions and XML from
 * the server, mark and find grid rows, set up columns and number budget rows in tree order. They
 * keep no state of their own but read the shared stores of the planning and expense data modules.
 * SetupFundLineColumns can hook NumericFieldOnGetText to its fields; that handler then renders
 * each value with the display format set on the field. Routines that walk a data set switch its
 * controls off or put the cursor back, while LocateLines moves the cursor on purpose.
 */
#include "Planning/ZC_Utils.h"

#include "platform/db/Nobtreeutils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/xml/Xmlutils.h"

#include <unordered_map>
#include <vector>

// The display flag is ignored, so an OnGetText call for editing gets the display format as well.
// Null gives empty text, which keeps it apart from a stored zero.
void TFieldHelper::NumericFieldOnGetText(TField* Sender, std::string& Text, bool /*DisplayText*/) {
    if (Sender->IsNull()) {
        Text.clear();
        return;
    }
    const auto* Numeric = dynamic_cast<const TNumericField*>(Sender);
    switch (Sender->DataType()) {
    case ftBCD:
    case ftFMTBcd: {
        // The stored text has '.' whatever the user's locale; formatting its
        // digits keeps the amount exact.
        TFloatRec Value;
        // Text that does not parse is formatted from an empty record instead of raising, because
        // this runs while the grid paints.
        if (!TextToDecimal(Sender->Data().Text, '.', Value))
            Value = TFloatRec{};
        Text = FormatDecimal(Numeric ? Numeric->DisplayFormat() : std::string(), Value);
        return;
    }
    case ftFloat:
    case ftCurrency:
        // Binary floats are rounded to Currency units before formatting: with four decimals
        // 1.23456 becomes raw 12346 and is shown from 1.2346.
        Text = FormatCurr(Numeric ? Numeric->DisplayFormat() : std::string(),
                          Currency::FromRaw(Round(Sender->AsFloat() * double(Currency::Scale))));
        return;
    default:
        Text = Sender->AsString();
    }
}

namespace ZC_Utils {

namespace {

// The first element of that name in the whole document of Node, its root included.
XmlElement FirstInDocument(const XmlNode& Node, std::string_view Name) {
    if (!Node)
        return {};
    return Node.OwnerDocument().FirstElementByTagName(Name);
}

// Types 4 and 5 share a column. An unknown type gives an empty name, on which GetFundLineCaption
// skips the lookup.
std::string CaptionColumn(int64_t IndicatorType) {
    switch (IndicatorType) {
    case 1: return "IBR_CAPTION";
    case 2: return "INP_CAPTION";
    case 3: return "RATE_CAPTION";
    case 4:
    case 5: return "VAL_CAPTION";
    default: return {};
    }
}

// Setting the delimited text replaces the former contents, so callers can reuse one list for
// several name strings.
void SplitNames(const std::string& Names, TStringList& List) {
    List.SetDelimiter(';');
    List.SetDelimitedText(Names);
}

// Names the data set does not have are skipped, so one list of names can serve data sets with
// different fields. The field itself is hidden even without a grid.
void HideField(TDataSet* DataSet, TNDBGrid* Grid, const std::string& Name) {
    TField* Field = DataSet->FindField(Name);
    if (Field == nullptr)
        return;
    Field->SetVisible(false);
    if (Grid == nullptr)
        return;
    if (TColumnEh* Column = Grid->ColumnByNameWithoutException(Field->FieldName())) {
        Column->SetKernelVisible(false);
        Column->SetVisible(false);
    }
}

} // namespace

// One column holds the captions of all parts as a delimited list, and ColIndex counts from 1: with
// "Plan;Fact", 2 gives "Fact" and 0 or 3 gives empty text.
std::string GetFundLineCaption(int ColIndex, int64_t IndicatorType, int64_t FundID) {
    if (IndicatorType <= 0)
        return {};
    TStringList Captions;
    const std::string Column = CaptionColumn(IndicatorType);
    if (!Column.empty() && PlanningDM().ndsZCFund != nullptr) {
        const Variant Value = PlanningDM().ndsZCFund->LookupValues(Column, IntToStr(FundID));
        Captions.SetDelimiter(';');
        Captions.SetQuoteChar('"');
        // Without strict delimiting blanks separate too, so a caption of several words stays whole
        // only inside double quotes.
        Captions.SetStrictDelimiter(false);
        Captions.SetDelimitedText(VarToStr(Value));
    }
    if (ColIndex < 1 || ColIndex > Captions.Count())
        return {};
    return Captions[ColIndex - 1];
}

// Sends one read request per group and joins the identifiers in group order. "-1", which the
// selection dialog returns for no choice, passes through without a request. The list is unsorted,
// so a budget found in two groups appears twice.
std::string ExpandBudgetGroups(const std::string& BudgGroupIDs) {
    if (BudgGroupIDs == "-1")
        return BudgGroupIDs;
    TStringList Groups;
    Groups.SetCommaText(BudgGroupIDs);
    TStringList Budgets;
    for (int I = 0; I < Groups.Count(); ++I) {
        const XmlElement Request =
            RequestXML::Reference("ZC_BUDGGROUP", "read", {{"ID", Groups[I]}});
        const XmlElement Answer = Xmlutils::LoadFromXML(Servintf::ExecXML(Request.Xml()));
        const XmlElement Container = FirstInDocument(Answer, "ZC_BUDGET");
        for (XmlElement Budget = Container.FirstChildElement(); Budget;
             Budget = Budget.NextSiblingElement())
            Budgets.Add(Budget.GetAttribute("ID"));
    }
    return Budgets.CommaText();
}

// Returns the number of rows marked, not of identifiers given: an identifier without a row adds
// nothing. The early exit comes before the clearing, so "-1" keeps the old selection even with
// ClearSelection.
int SelectGridRowsByIDs(const std::string& IDs, TNDBGrid* Grid, TField* KeyField,
                        bool ClearSelection) {
    if (Grid == nullptr || Grid->DataSet() == nullptr || KeyField == nullptr || IDs == "-1")
        return 0;
    TDataSet* DataSet = Grid->DataSet();
    if (ClearSelection)
        Grid->SelectedRows().Clear();
    TStringList List;
    // Find searches by halving and needs a sorted list. Repeated identifiers do no harm, since
    // each row is tested once.
    List.SetSorted(true);
    List.SetDuplicates(dupAccept);
    List.SetCommaText(IDs);

    // Settles a pending edit before the cursor starts to move.
    DataSet->CheckBrowseMode();
    const TBookmark Saved = DataSet->GetBookmark();
    int Count = 0;
    int Found = 0;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        if (List.Find(KeyField->AsString(), Found)) {
            Grid->SelectedRows().SetCurrentRowSelected(true);
            ++Count;
        }
    }
    if (!Saved.IsNull() && DataSet->BookmarkValid(Saved))
        DataSet->GotoBookmark(Saved);
    return Count;
}

// Searches the loaded rows first and refreshes the store only when that finds nothing. In a grid
// with alternate selection KeyValues is a comma list and each row found is marked; one hit is
// enough for true.
bool LocateLines(TNDataSet* Lines, TNDBGrid* Grid, const std::string& KeyFields,
                 const Variant& KeyValues) {
    const auto Find = [&] {
        if (!Lines->Active())
            return false;
        if (!Grid->AlternateSelection())
            return Lines->Locate(KeyFields, KeyValues);
        // Cleared on each attempt, so the marks come from the last search alone.
        Grid->SelectedRows().Clear();
        TStringList Keys;
        Keys.SetCommaText(VarToStr(KeyValues));
        bool Found = false;
        for (int I = 0; I < Keys.Count(); ++I)
            if (Lines->Locate(KeyFields, Variant(Keys[I]))) {
                Grid->SelectedRows().SetCurrentRowSelected(true);
                Found = true;
            }
        return Found;
    };
    if (Find())
        return true;
    return Lines->DataStore()->Refresh() && Find();
}

// Gives the current row's value in the field's own type, or, with marked rows, a comma text such
// as "3,8". Callers must accept both kinds, and Null when the data set is closed.
Variant MarkedLinesValues(TNDataSet* Lines, TNDBGrid* Grid, const std::string& FieldName) {
    if (!Lines->Active())
        return Variant::MakeNull();
    TField* Field = Lines->FieldByName(FieldName);
    TBMListEh& Marked = Grid->SelectedRows();
    if (!Grid->AlternateSelection() || Marked.Count() == 0)
        return Field->Value();
    TStringList Values;
    {
        // Destroyed in reverse order: Keeper finishes while the controls are still disabled.
        TControlsDisabled Disabled(*Lines);
        TCursorKeeper Keeper(*Lines);
        for (int I = 0; I < Marked.Count(); ++I) {
            Lines->GotoBookmark(Marked[I]);
            Values.Add(Field->AsString());
        }
    }
    const std::string Text = Values.CommaText();
    return Text.empty() ? Variant::MakeNull() : Variant(Text);
}

void SetupFundLineColumns(const std::string& HideFields1, const std::string& HideFields2,
                          const std::string& ShowFields, TDataSet* DataSet, TNDBGrid* Grid,
                          const std::string& DisplayFormat, const std::string& EditFormat,
                          bool KeepTogether, bool NumericText) {
    if (DataSet == nullptr)
        return;
    if (Grid != nullptr)
        Grid->Columns().BeginUpdate();
    DataSet->DisableControls();
    // Runs on an exception too, since a missed EndUpdate or EnableControls would leave the grid
    // frozen.
    TScopeExit Restore([&] {
        DataSet->EnableControls();
        if (Grid != nullptr)
            Grid->Columns().EndUpdate();
    });
    // Hiding comes before showing, so a name given in both kinds of list ends up visible.
    TStringList Names;
    for (const std::string* List : {&HideFields1, &HideFields2}) {
        SplitNames(*List, Names);
        for (int I = 0; I < Names.Count(); ++I)
            HideField(DataSet, Grid, Names[I]);
    }

    SplitNames(ShowFields, Names);
    // Two passes. The first sets every title to a blank, so that the second really changes it to
    // the label. The second also closes gaps left by moves: with columns A at 4 and C at 2, moving
    // C to 5 shifts A to 3, and the next pass puts C at 4.
    for (const char* Title : {" ", ""}) {
        int First = -1;
        int Following = 0;
        for (int I = 0; I < Names.Count(); ++I) {
            TField* Field = DataSet->FindField(Names[I]);
            if (Field == nullptr)
                continue;
            Field->SetVisible(true);
            if (auto* Numeric = dynamic_cast<TNumericField*>(Field)) {
                Numeric->SetDisplayFormat(DisplayFormat);
                Numeric->SetEditFormat(EditFormat);
                if (NumericText)
                    AssignNumericGetText(Field, true);
            }
            TColumnEh* Column =
                Grid ? Grid->ColumnByNameWithoutException(Field->FieldName()) : nullptr;
            if (Column == nullptr)
                continue;
            if (KeepTogether) {
                // The first column found is the anchor and the others line up behind it: columns
                // at 4, 9 and 12 end at 4, 5 and 6.
                if (First < 0)
                    First = Column->Index();
                else
                    Column->SetIndex(First + ++Following);
            }
            // Shown again, the column is offered by the column set-up again too.
            Column->SetKernelVisible(true);
            Column->SetVisible(true);
            Column->Title()->SetCaption(*Title ? std::string(Title) : Field->DisplayLabel());
        }
    }
}

// For 2 decimals the simple form is ",0.00", the full one ",0.00;-0.00; ". Its third section is a
// blank, so a zero amount shows as empty.
std::string MakeDisplayFormat(uint8_t Decimals, bool Simple) {
    const std::string Zeros(Decimals, '0');
    if (Simple)
        return ",0." + Zeros;
    return ",0." + Zeros + ";-0." + Zeros + "; ";
}

// "#" leaves out trailing zeros: with 3 decimals the format is "#.###" and 12.5 is edited without
// padding.
std::string MakeEditFormat(uint8_t Decimals) {
    return "#." + std::string(Decimals, '#');
}

void AssignNumericGetText(TField* Field, bool Force) {
    if (Field == nullptr)
        return;
    // Without Force a handler already set on the field wins.
    if (Force || !Field->OnGetText)
        Field->OnGetText = &TFieldHelper::NumericFieldOnGetText;
}

// Returns the first match among the direct children. Positions are compared as text, so "01" does
// not match 1; only the class name ignores case. No match and an empty value look the same to the
// caller.
std::string GetPartControlValue(int Tab, int Row, int Col, const std::string& ClassName,
                                const XmlNode& Parent) {
    if (!Parent)
        return {};
    const std::string RowText = IntToStr(Row);
    const std::string ColText = IntToStr(Col);
    const std::string TabText = IntToStr(Tab);
    for (XmlNode Child = Parent.FirstChild(); Child; Child = Child.NextSibling()) {
        if (!Child.IsElement())
            continue;
        const XmlElement Control = Child.AsElement();
        if (Control.GetAttribute("CONTROL_ROW") == RowText &&
            Control.GetAttribute("CONTROL_COL") == ColText &&
            Control.GetAttribute("TAB") == TabText &&
            SameText(Control.GetAttribute("CONTROL_CLASSNAME"), ClassName))
            return Control.GetAttribute("CONTROL_VALUE");
    }
    return {};
}

XmlElement GetFundPartsXML(const std::string& FundID) {
    const XmlElement Request =
        RequestXML::Processor("ZC_FFPGRANT", "get_fund_parts_xml", {{"ZC_FUND", FundID}});
    const XmlElement Answer = Xmlutils::LoadFromXML(Servintf::ExecXML(Request));
    const XmlElement Parts = FirstInDocument(Answer, "ZC_FUND_LINE2");
    if (!Parts)
        return {};
    // The caller gets a clone rather than a node inside the server's answer.
    return Xmlutils::CloneXMLNodeToXMLDoc(Parts);
}

// Builds a hidden tree only to learn the order of the budgets, writes that order to ROW_NUM and
// frees the tree. Rows whose budget is not in the tree keep their own row number.
void BuildBudgetTree(TNDataSet* DataSet, TWinControl* Owner, const std::string& IndexFields,
                     const TTVCreateNodeClassEvent& NodeClassEvent) {
    if (DataSet == nullptr || DataSet->IsEmpty())
        return;
    TTreeView* Tree = NewControl<TTreeView>(Owner);
    Tree->SetVisible(false);
    Tree->SetParent(Owner);
    DataSet->DisableControls();
    TScopeExit Finish([&] {
        DataSet->EnableControls();
        Tree->Free();
    });
    const std::string CurrentID = DataSet->FieldByName("ID")->AsString();
    TNDataStore* Store = DataSet->DataStore();

    // Row r starts with r; a budget moves its first row to the place its node takes.
    std::vector<int> RowNums;
    std::unordered_map<std::string, int> FirstRowOfBudget;
    const int BudgetColumn = Store->GetFieldIndex("BUDGET_ID");
    if (BudgetColumn >= 0) {
        RowNums.reserve(static_cast<std::size_t>(Store->GetRecordCount()));
        for (int R = 0; R < Store->GetRecordCount(); ++R) {
            RowNums.push_back(R);
            // try_emplace keeps the first row of a budget; later rows of the same budget are not
            // moved.
            FirstRowOfBudget.try_emplace(Store->GetAsString(R, BudgetColumn), R);
        }
    }
    auto Listed = [&](const std::string& Key) { return FirstRowOfBudget.count(Key) > 0; };
    // Call only after Listed(Key): for an unknown key the map's [] would insert row 0 and
    // overwrite that row's number.
    auto Place = [&](const std::string& Key, int Value) {
        RowNums[static_cast<std::size_t>(FirstRowOfBudget[Key])] = Value;
    };
    auto KeyOf = [](TTreeNode* Node, std::string& Key) {
        const auto* DSNode = dynamic_cast<const Nobtreeutils::TDSTreeNode*>(Node);
        if (DSNode == nullptr)
            return false;
        Key = VarToStr(DSNode->Key());
        return true;
    };

    // Must be set before BuildTree creates the nodes; KeyOf can read keys only from TDSTreeNode
    // objects.
    Tree->OnCreateNodeClass = NodeClassEvent;
    Nobtreeutils::BuildTree(Tree, ExpenseDM().ndsBudget_, "ID", "PARENT_ID", "CAPTION",
                            std::string(), true);

    TTreeNodes* Nodes = Tree->Items();
    TDataSet* Levels = ExpenseDM().cds_Budget_;
    std::string Key;
    std::string ChildKey;
    std::string ParentKey;
    int I = 0;
    while (I < Nodes->Count()) {
        TTreeNode* Node = Nodes->Item(I);
        if (!KeyOf(Node, Key) || !Listed(Key)) {
            ++I;
            continue;
        }
        const std::string Level =
            Levels ? VarToStr(Levels->Lookup("ID", Key, "BUDGLEVEL_ID")) : std::string();
        if (Level != "5") {
            Place(Key, I);
            ++I;
            continue;
        }
        // A level-5 budget goes after its direct subordinates.
        const int Own = I;
        // Example: a level-5 budget at node 4 with children at 5 and 6. The children take 4 and 5,
        // the budget takes 6 and the walk goes on at 7. A grandchild ends the run, because its
        // parent has another key.
        int Children = 0;
        int J = I + 1;
        for (; J < Nodes->Count(); ++J) {
            TTreeNode* Child = Nodes->Item(J);
            if (Child->Parent() == nullptr || !KeyOf(Child->Parent(), ParentKey) ||
                ParentKey != Key)
                break;
            if (KeyOf(Child, ChildKey) && Listed(ChildKey))
                Place(ChildKey, J - 1);
            ++Children;
        }
        Place(Key, Own + Children);
        I = J;
    }

    const int RowNumColumn = Store->GetFieldIndex("ROW_NUM");
    // RowNums has an entry per record only when BUDGET_ID exists, hence the test of both columns.
    if (RowNumColumn >= 0 && BudgetColumn >= 0) {
        TUpdateBracket Update(*Store);
        for (int R = 0; R < Store->GetRecordCount(); ++R)
            Store->SetAsString(R, RowNumColumn, IntToStr(RowNums[static_cast<std::size_t>(R)]));
    }

    // Indexing follows the writing, so an index over ROW_NUM sorts by the new numbers; then the
    // row that was current is found again by its ID.
    DataSet->SetIndexFields(IndexFields);
    DataSet->SoftRefresh();
    DataSet->Locate("ID", CurrentID);
}

} // namespace ZC_Utils
