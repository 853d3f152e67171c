/*
 * Ties a data set to a grid's columns, titles, footers and row selection, without drawing anything
 * here. Notices from the data link reach the grid, which marks default columns, the title tree and
 * footer results out of date; the next read of one of these rebuilds it. Columns find their field
 * by name at the time of asking, and titles and footers go through their column to the grid and
 * its data set. Footers share one walk over the records and carry a generation number that is
 * compared with the grid's to tell whether their result still holds. The methods ending in ByUser
 * check user input first, then act through the same setters that code uses.
 */
#include "platform/db/DBGridEh.h"

#include "platform/db/DbDetail.h"
#include "platform/db/NDataSet.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// Stands in while a column's own width is negative, which means not set.
constexpr int kDefaultColumnWidth = 64;

// Cuts a caption at its bars: "Sale|Qty" gives "Sale" and "Qty". The result has at least one part,
// an empty one for an empty caption, and BuildTitleTree relies on that when it takes the last part
// as the leaf.
std::vector<std::string> SplitTitle(const std::string& Caption) {
    std::vector<std::string> Parts;
    size_t Start = 0;
    for (;;) {
        const size_t Bar = Caption.find('|', Start);
        if (Bar == std::string::npos) {
            Parts.push_back(Caption.substr(Start));
            return Parts;
        }
        Parts.push_back(Caption.substr(Start, Bar - Start));
        Start = Bar + 1;
    }
}


std::string FormatNumber(const TBcd& Value, const std::string& Format) {
    return Format.empty() ? BcdToStr(Value) : FormatBcd(Format, Value);
}

} // namespace

// ---- TColumnTitleEh ----

TColumnTitleEh::TColumnTitleEh(TColumnEh* Column)
    : FColumn(Column), FFont(std::make_unique<TFont>()) {}

// A caption set in code wins even when it is empty; the flag decides, not the text. Without one
// the field's display label is used, and the bare field name while the field cannot be found.
std::string TColumnTitleEh::Caption() const {
    if (FHasCaption)
        return FCaption;
    if (TField* Field = FColumn->Field())
        return Field->DisplayLabel();
    return FColumn->FieldName();
}

void TColumnTitleEh::SetCaption(const std::string& Value) {
    FCaption = Value;
    FHasCaption = true;
    if (TDBGridEh* Grid = FColumn->Grid())
        Grid->TitlesChanged();
}

// Clearing the flag is what brings the field's label back; setting an empty caption would show an
// empty title instead.
void TColumnTitleEh::RestoreDefaultCaption() {
    FCaption.clear();
    FHasCaption = false;
    if (TDBGridEh* Grid = FColumn->Grid())
        Grid->TitlesChanged();
}

// ---- TColumnFooterEh ----

TColumnFooterEh::TColumnFooterEh(TColumnEh* Column)
    : FColumn(Column), FFont(std::make_unique<TFont>()) {}

// Finish stores a zero sum for footers that do not add up a field, so a footer turned into a sum
// must be computed again. Generation 0 marks it as out of date.
void TColumnFooterEh::SetValueType(TFooterValueType Value) {
    FValueType = Value;
    FGeneration = 0;
}

// The value is joined to the result when the text is asked for, so the computed sum stays valid.
void TColumnFooterEh::SetValue(const std::string& Value) {
    FValue = Value;
}

void TColumnFooterEh::SetFieldName(const std::string& Value) {
    FFieldName = Value;
    FGeneration = 0;
}

// The footer's own field name comes first, then the column's field. A non-null result implies that
// the grid and its data set exist, which DisplayText depends on.
TField* TColumnFooterEh::ValueField() const {
    TDBGridEh* Grid = FColumn->Grid();
    TDataSet* DataSet = Grid != nullptr ? Grid->DataSet() : nullptr;
    if (DataSet == nullptr)
        return nullptr;
    return FFieldName.empty() ? FColumn->Field() : DataSet->FindField(FFieldName);
}

// Gives zero for kinds that do not compute and while the sum list is inactive. The average divides
// by the record count, records with a null value included: 10, null and 20 give 30 / 3 = 10.
TBcd TColumnFooterEh::SumValue() const {
    TDBGridEh* Grid = FColumn->Grid();
    if (Grid == nullptr || !Grid->SumList().Active())
        return TBcd();
    switch (FValueType) {
    case fvtSum:
    case fvtAvg:
    case fvtCount:
        break;
    default:
        return TBcd();
    }
    Grid->ComputeFooter(this);
    if (FValueType == fvtCount)
        return TBcd(FCount);
    // No records means no divisor, so the average is zero then.
    if (FValueType == fvtAvg)
        return FCount == 0 ? TBcd() : BcdDivide(FSum, TBcd(FCount));
    return FSum;
}

// FValue serves as a prefix for the computed kinds: "Total: " with a sum of 12 shows "Total: 12"
// when no format is set. When there is nothing to compute, the prefix stands alone.
std::string TColumnFooterEh::DisplayText() const {
    TDBGridEh* Grid = FColumn->Grid();
    switch (FValueType) {
    case fvtNon:
        return std::string();
    case fvtStaticText:
        return FValue;
    case fvtFieldValue: {
        TDataSet* DataSet = Grid != nullptr ? Grid->DataSet() : nullptr;
        TField* Field = ValueField();
        // The null test on the field has to come first: it also covers a missing data set, which
        // the next two tests dereference.
        if (Field == nullptr || !DataSet->Active() || DataSet->IsEmpty())
            return FValue;
        return FValue + Field->DisplayText();
    }
    case fvtCount:
        if (Grid == nullptr || !Grid->SumList().Active())
            return FValue;
        Grid->ComputeFooter(this);
        return FValue + IntToStr(FCount);
    case fvtSum:
    case fvtAvg: {
        if (Grid == nullptr || !Grid->SumList().Active())
            return FValue;
        auto* Numeric = dynamic_cast<TNumericField*>(ValueField());
        if (Numeric == nullptr)
            return FValue;
        // The footer's own format takes precedence over the field's; if both are empty, the number
        // is shown unformatted.
        const std::string& Format =
            !FDisplayFormat.empty() ? FDisplayFormat : Numeric->DisplayFormat();
        return FValue + FormatNumber(SumValue(), Format);
    }
    }
    return std::string();
}

// ---- TColumnEh ----

TColumnEh::TColumnEh(TDBGridColumnsEh* Collection)
    : FCollection(Collection), FTitle(std::make_unique<TColumnTitleEh>(this)),
      FFont(std::make_unique<TFont>()) {}

TColumnEh::~TColumnEh() = default;

TDBGridEh* TColumnEh::Grid() const {
    return FCollection != nullptr ? FCollection->Grid() : nullptr;
}

// Footers without a field name of their own follow the column's field, so their results belong to
// the old field and are dropped.
void TColumnEh::SetFieldName(const std::string& Value) {
    if (Value == FFieldName)
        return;
    FFieldName = Value;
    for (auto& F : FFooters)
        F->FGeneration = 0;
    FCollection->Changed();
}

// Looked up by name at each call and not kept, so a column holds no pointer to a field that the
// data set may have freed meanwhile.
TField* TColumnEh::Field() const {
    if (FFieldName.empty())
        return nullptr;
    TDBGridEh* G = Grid();
    TDataSet* DataSet = G != nullptr ? G->DataSet() : nullptr;
    return DataSet != nullptr ? DataSet->FindField(FFieldName) : nullptr;
}

int TColumnEh::Index() const {
    return FCollection->IndexOf(this);
}

void TColumnEh::SetIndex(int Value) {
    FCollection->Move(this, Value);
}

int TColumnEh::Width() const {
    return FWidth < 0 ? kDefaultColumnWidth : FWidth;
}

// A negative width of any size goes back to the default width, while 0 is kept as a real width.
void TColumnEh::SetWidth(int Value) {
    FWidth = Value < 0 ? -1 : Value;
}

void TColumnEh::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    FCollection->Changed();
}

void TColumnEh::SetKeyList(const std::string& Checked, const std::string& Unchecked) {
    FCheckedValue = Checked;
    FUncheckedValue = Unchecked;
}

// Creates missing rows on demand: asking for row 2 of a column without footers makes rows 0, 1 and
// 2. Code that merely reads should compare with FooterCount first, as GetFooterValue does. The
// column owns the footers.
TColumnFooterEh* TColumnEh::Footers(int Row) {
    if (Row < 0)
        DbDetail::ListIndexError(Row);
    while (FooterCount() <= Row)
        FFooters.push_back(std::make_unique<TColumnFooterEh>(this));
    return FFooters[static_cast<size_t>(Row)].get();
}

// The column's format applies to numeric fields only; other fields show their own display text. A
// null number gives an empty text, not a formatted zero.
std::string TColumnEh::DisplayText() const {
    TField* F = Field();
    if (F == nullptr || F->DataSet() == nullptr || !F->DataSet()->Active())
        return std::string();
    if (!FDisplayFormat.empty() && dynamic_cast<TNumericField*>(F) != nullptr) {
        if (F->IsNull())
            return std::string();
        return FormatBcd(FDisplayFormat, F->AsBCD());
    }
    return F->DisplayText();
}

// Tells whether an edit may be tried, without starting one: the data source must merely not be
// inactive, and EditCellByUser still has to get it into edit state. Calculated and aggregate
// fields are refused because their values are derived.
bool TColumnEh::CanModify() const {
    TDBGridEh* G = Grid();
    TField* F = Field();
    if (G == nullptr || F == nullptr || FReadOnly || G->ReadOnly() || F->ReadOnly())
        return false;
    if (!G->Options().Contains(dgEditing))
        return false;
    if (F->FieldKind() == fkCalculated || F->FieldKind() == fkInternalCalc ||
        F->FieldKind() == fkAggregate)
        return false;
    TDataSource* Source = G->DataSource();
    return Source != nullptr && Source->State() != dsInactive;
}

// ---- TDBGridColumnsEh ----

TDBGridColumnsEh::TDBGridColumnsEh(TDBGridEh* Grid) : FGrid(Grid) {}

// Fills the list with one column for each visible field, in the data set's field order, when the
// default state is out of date. This destroys the earlier default columns, so pointers to them
// must not be kept across a layout change.
void TDBGridColumnsEh::EnsureDefault() const {
    if (FState != csDefault || FDefaultValid || FBuilding)
        return;
    FBuilding = true;
    // Clears the flag on an exception too. The list then still counts as out of date, and the next
    // read starts over.
    TScopeExit Done([this] { FBuilding = false; });
    FItems.clear();
    if (TDataSet* DataSet = FGrid->DataSet()) {
        for (TField* Field : DataSet->Fields()) {
            if (!Field->Visible())
                continue;
            auto Column = std::make_unique<TColumnEh>(const_cast<TDBGridColumnsEh*>(this));
            Column->FFieldName = Field->FieldName();
            FItems.push_back(std::move(Column));
        }
    }
    FDefaultValid = true;
    // Title leaves hold plain pointers to columns, which may just have been destroyed, so the tree
    // has to be rebuilt as well.
    FGrid->TitlesChanged();
    FGrid->InvalidateFooters();
}

int TDBGridColumnsEh::Count() const {
    EnsureDefault();
    return static_cast<int>(FItems.size());
}

TColumnEh* TDBGridColumnsEh::Items(int Index) const {
    EnsureDefault();
    if (Index < 0 || Index >= static_cast<int>(FItems.size()))
        DbDetail::ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)].get();
}

// In the default state the generated columns are dropped, so the first Add leaves exactly one
// column. To keep them as a starting point, set the state to csCustomized beforehand. The
// collection owns the returned column.
TColumnEh* TDBGridColumnsEh::Add() {
    if (FState == csDefault) {
        FItems.clear();
        FState = csCustomized;
    }
    FItems.push_back(std::make_unique<TColumnEh>(this));
    TColumnEh* Column = FItems.back().get();
    Changed();
    return Column;
}

void TDBGridColumnsEh::Delete(int Index) {
    // Called for its side effects: it builds default columns if needed and raises an error for a
    // bad index before the erase.
    Items(Index);
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TDBGridColumnsEh::Clear() {
    if (FState == csDefault) {
        // Without leaving the default state, the next read would fill the list again from the
        // fields.
        FState = csCustomized;
    }
    FItems.clear();
    Changed();
}

int TDBGridColumnsEh::IndexOf(const TColumnEh* Column) const {
    EnsureDefault();
    for (size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].get() == Column)
            return static_cast<int>(I);
    return -1;
}

// Compares without regard to case and gives the first match, hidden columns included. An empty
// name is refused, as it would otherwise match a column that has no field name.
TColumnEh* TDBGridColumnsEh::FindColumnByFieldName(const std::string& FieldName) const {
    EnsureDefault();
    if (FieldName.empty())
        return nullptr;
    for (const auto& Column : FItems)
        if (SameText(Column->FieldName(), FieldName))
            return Column.get();
    return nullptr;
}

void TDBGridColumnsEh::SetState(TDBGridColumnsState Value) {
    if (Value == FState)
        return;
    if (Value == csDefault) {
        FItems.clear();
        FState = csDefault;
        FDefaultValid = false;
    } else {
        // Must run before the state changes, because EnsureDefault does nothing in the customized
        // state. The generated columns thus become the starting set of custom ones.
        EnsureDefault();
        FState = csCustomized;
    }
    Changed();
}

// Columns set up in code are left alone; only generated ones are made anew.
void TDBGridColumnsEh::RebuildColumns() {
    if (FState != csDefault)
        return;
    FDefaultValid = false;
    EnsureDefault();
    Changed();
}

// Calls may be nested: the outermost one sends a single ColumnsChanged for all changes made
// meanwhile, and none if there were none. A surplus call is ignored.
void TDBGridColumnsEh::EndUpdate() {
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0 && FPendingChange) {
        FPendingChange = false;
        FGrid->ColumnsChanged();
    }
}

// NewIndex is the position in the finished list: moving A to 2 in A, B, C, D first leaves B, C, D
// and then gives B, C, A, D. Positions outside the list are clamped to its ends, and a column of
// another grid is ignored.
void TDBGridColumnsEh::Move(TColumnEh* Column, int NewIndex) {
    const int Old = IndexOf(Column);
    if (Old < 0)
        return;
    const int Last = static_cast<int>(FItems.size()) - 1;
    NewIndex = std::clamp(NewIndex, 0, Last);
    if (NewIndex == Old)
        return;
    std::unique_ptr<TColumnEh> Item = std::move(FItems[static_cast<size_t>(Old)]);
    FItems.erase(FItems.begin() + Old);
    FItems.insert(FItems.begin() + NewIndex, std::move(Item));
    Changed();
}

// While default columns are being built the notice is dropped, as EnsureDefault tells the grid
// itself; during an update it is merely remembered for EndUpdate.
void TDBGridColumnsEh::Changed() {
    if (FBuilding)
        return;
    if (FUpdateCount > 0) {
        FPendingChange = true;
        return;
    }
    FGrid->ColumnsChanged();
}

// ---- TBMListEh ----

int TBMListEh::Count() const {
    // Bookmarks of vanished records are removed before counting, so the count can shrink between
    // two calls without any change to the selection.
    const_cast<TBMListEh*>(this)->Refresh();
    return static_cast<int>(FItems.size());
}

TBookmark TBMListEh::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        DbDetail::ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}

// Drops what no longer applies and tells whether anything was dropped. Bookmarks have meaning only
// in the data set they came from, so a change of data set, or closing it, empties the list.
bool TBMListEh::Refresh() {
    TDataSet* DataSet = FGrid->DataSet();
    if (DataSet != FDataSet) {
        FDataSet = DataSet;
        const bool Had = !FItems.empty();
        FItems.clear();
        return Had;
    }
    if (FItems.empty())
        return false;
    if (DataSet == nullptr || !DataSet->Active()) {
        FItems.clear();
        return true;
    }
    const size_t Before = FItems.size();
    std::erase_if(FItems, [&](const TBookmark& B) { return !DataSet->BookmarkValid(B); });
    return FItems.size() != Before;
}

bool TBMListEh::Find(const TBookmark& Bookmark, int& Index) const {
    Index = IndexOf(Bookmark);
    return Index >= 0;
}

int TBMListEh::IndexOf(const TBookmark& Bookmark) const {
    const_cast<TBMListEh*>(this)->Refresh();
    for (size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I] == Bookmark)
            return static_cast<int>(I);
    return -1;
}

bool TBMListEh::CurrentRowSelected() const {
    TDataSet* DataSet = FGrid->DataSet();
    if (DataSet == nullptr || !DataSet->Active() || DataSet->IsEmpty())
        return false;
    return IndexOf(DataSet->GetBookmark()) >= 0;
}

void TBMListEh::SetCurrentRowSelected(bool Value) {
    TDataSet* DataSet = FGrid->DataSet();
    if (DataSet == nullptr || !DataSet->Active() || DataSet->IsEmpty())
        return;
    const TBookmark Current = DataSet->GetBookmark();
    if (Current.IsNull())
        return;
    // IndexOf also refreshes the list and so takes over the current data set. Without that, a
    // bookmark added below would be thrown away by the next refresh as belonging to another one.
    // Selecting a selected row adds no duplicate.
    const int Index = IndexOf(Current);
    if (Value && Index < 0)
        FItems.push_back(Current);
    else if (!Value && Index >= 0)
        FItems.erase(FItems.begin() + Index);
}

void TBMListEh::Clear() {
    FItems.clear();
    // Taken over along with clearing, so that SelectAll can add bookmarks which the next refresh
    // keeps.
    FDataSet = FGrid->DataSet();
}

void TBMListEh::SelectAll() {
    TDataSet* DataSet = FGrid->DataSet();
    Clear();
    if (DataSet == nullptr || !DataSet->Active() || DataSet->IsEmpty())
        return;
    // Keeps linked controls from following the walk over the records. It stays in force until the
    // position has been restored below.
    TControlsDisabled Disabled(*DataSet);
    const TBookmark Saved = DataSet->GetBookmark();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        FItems.push_back(DataSet->GetBookmark());
    if (DataSet->BookmarkValid(Saved))
        DataSet->GotoBookmark(Saved);
}

// ---- TDBGridEhSumList ----

void TDBGridEhSumList::SetActive(bool Value) {
    FActive = Value;
    FGrid->InvalidateFooters();
}

void TDBGridEhSumList::RecalcAll() {
    FGrid->InvalidateFooters();
}

// ---- The data link ----

class TDBGridEh::TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TDBGridEh* Grid) : FGrid(Grid) {}

protected:
    // Opening or closing may change the set of fields, so default columns are rebuilt besides the
    // footers.
    void ActiveChanged() override {
        FGrid->LayoutChanged();
        FGrid->DataChanged();
    }
    void DataSetChanged() override { FGrid->DataChanged(); }
    // A change in a single record can alter a sum, so footers are dropped here too, whichever
    // field it was.
    void RecordChanged(TField*) override { FGrid->DataChanged(); }
    void LayoutChanged() override {
        FGrid->LayoutChanged();
        FGrid->DataChanged();
    }

private:
    TDBGridEh* FGrid;
};

// ---- TDBGridEh ----

TDBGridEh::TDBGridEh(TComponent* AOwner)
    : TCustomControl(AOwner), FDataLink(std::make_unique<TGridDataLink>(this)),
      FColumns(std::make_unique<TDBGridColumnsEh>(this)), FSelectedRows(this), FSumList(this) {
    SetTabStop(true);
    InitBounds(320, 120);
}

TDBGridEh::~TDBGridEh() {
    // Detaches while the columns and other members still exist, since the link's notices call back
    // into the grid.
    FDataLink->SetDataSource(nullptr);
}

TDataSource* TDBGridEh::DataSource() const {
    return FDataLink->DataSource();
}

void TDBGridEh::SetDataSource(TDataSource* Value) {
    if (Value == DataSource())
        return;
    FDataLink->SetDataSource(Value);
    LayoutChanged();
    DataChanged();
}

TDataSet* TDBGridEh::DataSet() const {
    return FDataLink->DataSet();
}

// A position in this list is not the index that Items takes, as hidden columns are left out.
// Frozen columns and the footer event's column number count in this list.
std::vector<TColumnEh*> TDBGridEh::VisibleColumns() const {
    std::vector<TColumnEh*> Result;
    for (int I = 0; I < FColumns->Count(); ++I)
        if (FColumns->Items(I)->Visible())
            Result.push_back(FColumns->Items(I));
    return Result;
}

int TDBGridEh::VisibleColumnCount() const {
    return static_cast<int>(VisibleColumns().size());
}

TColumnEh* TDBGridEh::FindFieldColumn(const std::string& FieldName) const {
    return FColumns->FindColumnByFieldName(FieldName);
}

void TDBGridEh::SetUseMultiTitle(bool Value) {
    FUseMultiTitle = Value;
    TitlesChanged();
}

// Builds nodes under an empty root. With multi-titles, "Sale|Qty", "Sale|Sum" and "Name" give a
// depth of 2: one "Sale" node of height 1 hosting the leaves "Qty" and "Sum", each of height 1,
// and a leaf "Name" of height 2 directly under the root.
void TDBGridEh::BuildTitleTree() const {
    if (FTitleTreeValid)
        return;
    FTitleNodes.clear();
    auto NewNode = [this](const std::string& Text, int Height, TTitleNodeEh* Host) {
        FTitleNodes.push_back(std::make_unique<TTitleNodeEh>());
        // Nodes are held by pointer, so this address stays good while the vector grows.
        TTitleNodeEh* Node = FTitleNodes.back().get();
        Node->FText = Text;
        Node->FHeight = Height;
        Node->FHost = Host;
        return Node;
    };
    TTitleNodeEh* Root = NewNode(std::string(), 0, nullptr);

    const std::vector<TColumnEh*> Columns = VisibleColumns();
    std::vector<std::vector<std::string>> Parts;
    // Starts at 1, so a grid without columns still has one title row.
    int Depth = 1;
    for (TColumnEh* Column : Columns) {
        const std::string Caption = Column->Title()->Caption();
        Parts.push_back(FUseMultiTitle ? SplitTitle(Caption) : std::vector<std::string>{Caption});
        Depth = std::max(Depth, static_cast<int>(Parts.back().size()));
    }
    std::vector<TTitleNodeEh*> PrevUpper;
    const std::vector<std::string>* PrevParts = nullptr;
    for (size_t C = 0; C < Columns.size(); ++C) {
        const std::vector<std::string>& P = Parts[C];
        const size_t UpperCount = P.size() - 1;
        std::vector<TTitleNodeEh*> Upper;
        bool Shared = PrevParts != nullptr;
        for (size_t K = 0; K < UpperCount; ++K) {
            // Once a level differs, no deeper level is shared: "A|X|1" next to "B|X|2" gets two
            // "X" nodes. Only the column directly before is compared, so equal groups that are not
            // adjacent stay apart, and a column's leaf never serves as a group for its neighbour.
            Shared = Shared && K < PrevUpper.size() && (*PrevParts)[K] == P[K];
            TTitleNodeEh* Host = K == 0 ? Root : Upper[K - 1];
            Upper.push_back(Shared ? PrevUpper[K] : NewNode(P[K], 1, Host));
        }
        // The leaf takes all rows left below its groups, so every column reaches down to the same
        // last row.
        TTitleNodeEh* Leaf = NewNode(P.back(), Depth - static_cast<int>(UpperCount),
                                     UpperCount == 0 ? Root : Upper.back());
        Leaf->FColumn = Columns[C];
        PrevUpper = std::move(Upper);
        PrevParts = &P;
    }
    FTitleRowCount = Depth;
    // Set last, because reading the columns above may rebuild the default ones and invalidate the
    // titles in doing so.
    FTitleTreeValid = true;
}

TTitleNodeEh* TDBGridEh::LeafTitleNode(const TColumnEh* Column) const {
    BuildTitleTree();
    // The null test keeps a null column from matching the root and group nodes, which are given no
    // column. A hidden column has no leaf and gives null.
    for (const auto& Node : FTitleNodes)
        if (Node->FColumn == Column && Column != nullptr)
            return Node.get();
    return nullptr;
}

int TDBGridEh::TitleRowCount() const {
    BuildTitleTree();
    return FTitleRowCount;
}

void TDBGridEh::SetFooterRowCount(int Value) {
    FFooterRowCount = Value < 0 ? 0 : Value;
    InvalidateFooters();
}

void TDBGridEh::ComputeFooter(const TColumnFooterEh* Footer) const {
    if (Footer->FGeneration == FFooterGeneration)
        return;
    // Every footer still to compute is filled by the same walk over the
    // records, so a grid summing many columns reads (and calculates) each
    // record once, not once per column.
    TFooterWalk Walk(*this);
    // Without a numeric sum or average to compute, the records are not walked at all; counts come
    // from the record count.
    if (!Walk.FFields.empty())
        Walk.FSums = SumFields(*DataSet(), Walk.FFields);
    Walk.Finish();
}

// Takes the footers of all columns, hidden ones included, and remembers the generation they are
// computed for.
TDBGridEh::TFooterWalk::TFooterWalk(const TDBGridEh& Grid)
    : FGrid(Grid), FGeneration(Grid.FFooterGeneration) {
    std::vector<const TColumnFooterEh*> Pending;
    for (const auto& Column : Grid.FColumns->FItems)
        for (const auto& Footer : Column->FFooters)
            Pending.push_back(Footer.get());
    Take(Pending);
}

// Takes the given columns only. A column named twice contributes its footers once, so that no sum
// is held twice.
TDBGridEh::TFooterWalk::TFooterWalk(const TDBGridEh& Grid,
                                    const std::vector<const TColumnEh*>& Columns)
    : FGrid(Grid), FGeneration(Grid.FFooterGeneration) {
    std::vector<const TColumnFooterEh*> Pending;
    for (const TColumnEh* Column : Columns)
        for (const auto& Footer : Column->FFooters)
            if (std::find(Pending.begin(), Pending.end(), Footer.get()) == Pending.end())
                Pending.push_back(Footer.get());
    Take(Pending);
}

void TDBGridEh::TFooterWalk::Take(const std::vector<const TColumnFooterEh*>& Pending) {
    for (const TColumnFooterEh* Footer : Pending)
        if (Footer->FGeneration != FGeneration)
            FPending.push_back(Footer);
    TDataSet* Set = FGrid.DataSet();
    const bool Open = Set != nullptr && Set->Active();
    FCount = Open ? Set->RecordCount() : 0;
    for (const TColumnFooterEh* F : FPending) {
        if (F->FValueType != fvtSum && F->FValueType != fvtAvg)
            continue;
        TField* Field = Open ? F->ValueField() : nullptr;
        if (dynamic_cast<TNumericField*>(Field) == nullptr)
            continue;
        FSummed.push_back(F);
        FFields.push_back(Field);
    }
    FSums.resize(FFields.size());
}

// Adds the values of the record the data set stands on, so whoever walks the records calls it once
// for each, then Finish. Nulls add nothing.
void TDBGridEh::TFooterWalk::Add() {
    for (size_t I = 0; I < FFields.size(); ++I)
        if (!FFields[I]->IsNull())
            FSums[I] = BcdAdd(FSums[I], FFields[I]->AsBCD());
}

void TDBGridEh::TFooterWalk::Finish() {
    // The data changed during the walk, so the sums may mix old and new values. They are dropped,
    // and the footers stay out of date for a later read.
    if (FGrid.FFooterGeneration != FGeneration)
        return;
    // Footers that are not summed are marked as computed too, so that reading them starts no
    // further walk.
    for (const TColumnFooterEh* F : FPending) {
        F->FSum = TBcd();
        F->FCount = FCount;
        F->FGeneration = FGeneration;
    }
    for (size_t I = 0; I < FSummed.size(); ++I)
        FSummed[I]->FSum = FSums[I];
}

// Returns one sum per field, in the order given, with nulls left out. A TNDataSet adds up by
// itself; any other data set is walked from first to last record and then put back where it stood.
std::vector<TBcd> TDBGridEh::SumFields(TDataSet& Set, const std::vector<TField*>& Fields) {
    if (auto* NSet = dynamic_cast<TNDataSet*>(&Set))
        return NSet->GetSumAmountsBCD(Fields);
    std::vector<TBcd> Sums(Fields.size());
    if (Set.IsEmpty())
        return Sums;
    TControlsDisabled Disabled(Set);
    const TBookmark Saved = Set.GetBookmark();
    for (Set.First(); !Set.Eof(); Set.Next())
        for (size_t I = 0; I < Fields.size(); ++I)
            if (!Fields[I]->IsNull())
                Sums[I] = BcdAdd(Sums[I], Fields[I]->AsBCD());
    if (Set.BookmarkValid(Saved))
        Set.GotoBookmark(Saved);
    return Sums;
}

// The handler may supply text even for a row the column has no footer for. It gets a copy of the
// font, so its changes do not reach the footer; font, colour and alignment are discarded here and
// only the text is returned.
std::string TDBGridEh::GetFooterValue(int Row, TColumnEh* Column) {
    if (Column == nullptr || Row < 0)
        return std::string();
    std::string Text =
        Row < Column->FooterCount() ? Column->Footers(Row)->DisplayText() : std::string();
    if (OnGetFooterParams) {
        TFont Font;
        TAlignment Alignment = taLeftJustify;
        if (Row < Column->FooterCount()) {
            Font.Assign(Column->Footers(Row)->Font());
            Alignment = Column->Footers(Row)->Alignment();
        }
        TColor Background = clBtnFace;
        const std::vector<TColumnEh*> Visible = VisibleColumns();
        auto It = std::find(Visible.begin(), Visible.end(), Column);
        // A hidden column is reported as -1.
        const int DataCol = It == Visible.end() ? -1 : static_cast<int>(It - Visible.begin());
        OnGetFooterParams(this, DataCol, Row, Column, &Font, Background, Alignment,
                          TGridDrawState{}, Text);
    }
    return Text;
}

// The stored index may lie past the end once columns are gone, so it is clamped on reading: 5 with
// three columns left gives 2. Without columns the result is -1.
int TDBGridEh::SelectedIndex() const {
    const int Count = FColumns->Count();
    if (Count == 0)
        return -1;
    return std::clamp(FSelectedIndex, 0, Count - 1);
}

// An index out of range or already selected is ignored and raises no events. OnColExit runs while
// the old column is still selected, OnColEnter when the new one is.
void TDBGridEh::SetSelectedIndex(int Value) {
    if (Value < 0 || Value >= FColumns->Count() || Value == SelectedIndex())
        return;
    if (OnColExit)
        OnColExit(this);
    FSelectedIndex = Value;
    if (OnColEnter)
        OnColEnter(this);
}

TColumnEh* TDBGridEh::SelectedColumn() const {
    const int Index = SelectedIndex();
    return Index < 0 ? nullptr : FColumns->Items(Index);
}

TField* TDBGridEh::SelectedField() const {
    TColumnEh* Column = SelectedColumn();
    return Column != nullptr ? Column->Field() : nullptr;
}

void TDBGridEh::SetSelectedField(TField* Value) {
    if (Value == nullptr)
        return;
    for (int I = 0; I < FColumns->Count(); ++I)
        if (FColumns->Items(I)->Field() == Value) {
            SetSelectedIndex(I);
            return;
        }
}

void TDBGridEh::SetOptions(TDBGridOptions Value) {
    const bool WasMulti = FOptions.Contains(dgMultiSelect);
    FOptions = Value;
    // Without multi-select the user could no longer toggle rows off, so the selection goes with
    // the option.
    if (WasMulti && !Value.Contains(dgMultiSelect))
        FSelectedRows.Clear();
}

// Counts visible columns, which together must fit the grid: at a width of 100 and columns of 64,
// one may be frozen, but two need 128 and are refused. A grid without a width yet skips that test.
// A refused value leaves the old setting.
void TDBGridEh::SetFrozenCols(int Value) {
    const std::vector<TColumnEh*> Visible = VisibleColumns();
    if (Value < 0 || Value > static_cast<int>(Visible.size()))
        throw EInvalidOperation("Grid index out of range");
    if (Width() > 0) {
        int Frozen = 0;
        for (int I = 0; I < Value; ++I)
            Frozen += Visible[static_cast<size_t>(I)]->Width();
        if (Frozen > Width())
            throw EInvalidOperation("Grid index out of range");
    }
    FFrozenCols = Value;
}

std::string TDBGridEh::GetCellText(TColumnEh* Column) const {
    return Column != nullptr ? Column->DisplayText() : std::string();
}

// Font and colour start from the column's own, so the handler sees these and has the last word.
void TDBGridEh::GetCellParams(TColumnEh* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State) {
    if (Column != nullptr) {
        if (AFont != nullptr)
            AFont->Assign(Column->Font());
        Background = Column->Color();
    }
    if (OnGetCellParams)
        OnGetCellParams(this, Column, AFont, Background, State);
}

void TDBGridEh::TitleClickByUser(TColumnEh* Column) {
    CheckUserInput();
    if (Column == nullptr)
        return;
    if (FOptionsEh.Contains(dghAutoSortMarking)) {
        // Worked out before the markers are cleared, as the clearing includes this column.
        // Repeated clicks go from none to down, to up and back to down.
        const TSortMarkerEh Next = Column->Title()->SortMarker() == smDownEh ? smUpEh : smDownEh;
        if (!FOptionsEh.Contains(dghMultiSortMarking))
            for (int I = 0; I < FColumns->Count(); ++I)
                FColumns->Items(I)->Title()->SetSortMarker(smNoneEh);
        Column->Title()->SetSortMarker(Next);
        // Only the markers change here; ordering the records is left to the handler.
        if (OnSortMarkingChanged)
            OnSortMarkingChanged(this);
    }
    if (OnTitleClick)
        OnTitleClick(Column);
}

void TDBGridEh::SelectColumnByUser(TColumnEh* Column) {
    CheckUserInput();
    const int Index = FColumns->IndexOf(Column);
    if (Index >= 0)
        SetSelectedIndex(Index);
}

void TDBGridEh::EditCellByUser(TColumnEh* Column, const std::string& Text) {
    CheckUserInput();
    // Checked before the selection moves, so a refused edit raises no column events.
    if (Column == nullptr || !Column->CanModify())
        throw EInvalidOperation("Cannot modify a read-only cell");
    SelectColumnByUser(Column);
    // The record must be in edit state before the field takes the text. The change is not posted
    // here.
    if (!FDataLink->Edit())
        throw EInvalidOperation("Cannot modify a read-only cell");
    Column->Field()->SetText(Text);
}

void TDBGridEh::ToggleRowSelectionByUser() {
    CheckUserInput();
    if (!FOptions.Contains(dgMultiSelect))
        return;
    FSelectedRows.SetCurrentRowSelected(!FSelectedRows.CurrentRowSelected());
}

void TDBGridEh::ColumnsChanged() {
    TitlesChanged();
    InvalidateFooters();
}

void TDBGridEh::DataChanged() {
    InvalidateFooters();
}

// Only marks the default columns; they are rebuilt at the next read, so several notices in a row
// cost one rebuild. Customized columns stay, as EnsureDefault ignores the mark for them.
void TDBGridEh::LayoutChanged() {
    FColumns->FDefaultValid = false;
    TitlesChanged();
    InvalidateFooters();
}
