#pragma once
// The data grid, headless: columns over the fields of a data source's data
// set, multi-level titles, footer rows with computed sums and counts, the
// current column, marked (selected) rows and the events forms hook into.
// Nothing is drawn; what a painted grid would show is available as text
// (cell texts, footer texts, the title tree), so forms and reports run and
// are tested without a screen.

#include "platform/db/DB.h"
#include "platform/rtl/Bcd.h"
#include "platform/vcl/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDBGridEh;
class TColumnEh;
class TDBGridColumnsEh;

enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
enum TSortMarkerEh { smNoneEh, smDownEh, smUpEh };

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TEnumSet<TGridDrawStateItem>;

enum TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect
};
using TDBGridOptions = TEnumSet<TDBGridOption>;

enum TDBGridEhOption {
    dghFixed3D,
    dghFrozen3D,
    dghFooter3D,
    dghHighlightFocus,
    dghClearSelection,
    dghAutoSortMarking,
    dghMultiSortMarking,
    dghEnterAsTab,
    dghTraceColSizing,
    dghIncSearch,
    dghPreferIncSearch,
    dghRowHighlight,
    dghDblClickOptimizeColWidth,
    dghDialogFind,
    dghColumnResize,
    dghColumnMove,
    dghExtendVertLines
};
using TDBGridEhOptions = TEnumSet<TDBGridEhOption>;

// ---- Columns ----

// The title of a column. Owned by its column. Without a caption of its own
// the title shows the field's display label (the field name without a field).
class TColumnTitleEh {
public:
    explicit TColumnTitleEh(TColumnEh* Column);
    TColumnTitleEh(const TColumnTitleEh&) = delete;
    TColumnTitleEh& operator=(const TColumnTitleEh&) = delete;

    // "A|B" is a two-level title: A above, B the column's own part.
    std::string Caption() const;
    void SetCaption(const std::string& Value);
    bool HasCaption() const { return FHasCaption; }
    // Back to the field's display label.
    void RestoreDefaultCaption();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TFont* Font() const { return FFont.get(); }
    // Whether a click on the title acts as a button (OnTitleClick).
    bool TitleButton() const { return FTitleButton; }
    void SetTitleButton(bool Value) { FTitleButton = Value; }
    TSortMarkerEh SortMarker() const { return FSortMarker; }
    void SetSortMarker(TSortMarkerEh Value) { FSortMarker = Value; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }

private:
    TColumnEh* FColumn;
    std::string FCaption;
    bool FHasCaption = false;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = clBtnFace;
    std::unique_ptr<TFont> FFont;
    bool FTitleButton = false;
    TSortMarkerEh FSortMarker = smNoneEh;
    std::string FHint;
};

// One footer cell of a column: what it shows (a sum, an average or a count
// over the data set's records, the field's value in the current record, a
// static text, or nothing) and how. Owned by its column.
//
// Value is the static text of fvtStaticText and the text put before the
// number of the computed kinds ("Строк: " before a count). FieldName names
// the field summed when it is not the column's own. DisplayFormat (else the
// field's display format) formats sums and averages.
class TColumnFooterEh {
public:
    explicit TColumnFooterEh(TColumnEh* Column);
    TColumnFooterEh(const TColumnFooterEh&) = delete;
    TColumnFooterEh& operator=(const TColumnFooterEh&) = delete;

    TColumnEh* Column() const { return FColumn; }
    TFooterValueType ValueType() const { return FValueType; }
    void SetValueType(TFooterValueType Value);
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& Value);
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value);
    const std::string& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const std::string& Value) { FDisplayFormat = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TFont* Font() const { return FFont.get(); }

    // The text the footer shows, as the grid computes it (without the
    // grid's OnGetFooterParams; see TDBGridEh::GetFooterValue).
    std::string DisplayText() const;
    // The computed number of fvtSum, fvtAvg and fvtCount (0 for the others
    // and while the grid's sums are off).
    TBcd SumValue() const;

private:
    friend class TDBGridEh;
    friend class TColumnEh;

    // The field the footer reads: FieldName's, else the column's; null without one.
    TField* ValueField() const;

    TColumnEh* FColumn;
    TFooterValueType FValueType = fvtNon;
    std::string FValue;
    std::string FFieldName;
    std::string FDisplayFormat;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = clWindow;
    std::unique_ptr<TFont> FFont;
    // The computed sum and count, valid while they carry the grid's footer generation.
    mutable uint64_t FGeneration = 0;
    mutable TBcd FSum;
    mutable int FCount = 0;
};

// One column of a grid: the field it shows (by name; Field() finds it in the
// grid's data set each time, so a column outlives the fields it names), its
// title, width, visibility, colours, footers and the kernel's marks. Owned by
// the grid's column collection; freed by Delete, Clear or the grid's end.
class TColumnEh {
public:
    TColumnEh(TDBGridColumnsEh* Collection);
    ~TColumnEh();
    TColumnEh(const TColumnEh&) = delete;
    TColumnEh& operator=(const TColumnEh&) = delete;

    TDBGridEh* Grid() const;
    TDBGridColumnsEh* Collection() const { return FCollection; }

    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value);
    // The field of that name in the grid's data set; null when there is none.
    TField* Field() const;

    TColumnTitleEh* Title() const { return FTitle.get(); }
    // Position in the column collection; setting it moves the column.
    int Index() const;
    void SetIndex(int Value);

    // In pixels; a column never given a width has the grid's default (64).
    int Width() const;
    void SetWidth(int Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // A read-only column refuses edits whatever its field allows.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TFont* Font() const { return FFont.get(); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    // Formats the cells of numeric fields instead of the field's own format.
    const std::string& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const std::string& Value) { FDisplayFormat = Value; }
    // The cells show check boxes (KeyList: the checked and unchecked values).
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool Value) { FCheckboxes = Value; }
    const std::string& CheckedValue() const { return FCheckedValue; }
    const std::string& UncheckedValue() const { return FUncheckedValue; }
    void SetKeyList(const std::string& Checked, const std::string& Unchecked);
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }

    // The kernel's marks: whether the column may be shown at all (the
    // column set-up offers it), and whether it is a read-only row header.
    bool KernelVisible() const { return FKernelVisible; }
    void SetKernelVisible(bool Value) { FKernelVisible = Value; }
    bool KernelRowHeader() const { return FKernelRowHeader; }
    void SetKernelRowHeader(bool Value) { FKernelRowHeader = Value; }

    // ---- Footers, one per footer row ----
    // The footer of row Row (made on first use; EListError for a negative row).
    TColumnFooterEh* Footers(int Row);
    int FooterCount() const { return static_cast<int>(FFooters.size()); }
    TColumnFooterEh* Footer() { return Footers(0); }

    // The cell's text in the data set's current record: the field's display
    // text (through the column's DisplayFormat for numbers); empty without a field.
    std::string DisplayText() const;
    // Whether the cell may be edited now: grid, column and field writable.
    bool CanModify() const;

private:
    friend class TDBGridColumnsEh;
    friend class TDBGridEh;

    TDBGridColumnsEh* FCollection;
    std::string FFieldName;
    std::unique_ptr<TColumnTitleEh> FTitle;
    std::vector<std::unique_ptr<TColumnFooterEh>> FFooters;
    int FWidth = -1;
    bool FVisible = true;
    bool FReadOnly = false;
    TColor FColor = clWindow;
    std::unique_ptr<TFont> FFont;
    TAlignment FAlignment = taLeftJustify;
    std::string FDisplayFormat;
    bool FCheckboxes = false;
    std::string FCheckedValue = "1";
    std::string FUncheckedValue = "0";
    intptr_t FTag = 0;
    bool FKernelVisible = true;
    bool FKernelRowHeader = false;
};

enum TDBGridColumnsState { csDefault, csCustomized };

// The columns of one grid, in column order. Owned by the grid; owns its
// columns. While the state is csDefault the grid shows one column per
// visible field of its data set, made anew whenever the fields change;
// adding a column in code drops those and makes the state csCustomized.
class TDBGridColumnsEh {
public:
    explicit TDBGridColumnsEh(TDBGridEh* Grid);
    TDBGridColumnsEh(const TDBGridColumnsEh&) = delete;
    TDBGridColumnsEh& operator=(const TDBGridColumnsEh&) = delete;

    TDBGridEh* Grid() const { return FGrid; }
    int Count() const;
    // EListError for a bad index.
    TColumnEh* Items(int Index) const;
    TColumnEh* operator[](int Index) const { return Items(Index); }
    TColumnEh* Add();
    void Delete(int Index);
    void Clear();
    int IndexOf(const TColumnEh* Column) const;
    // The first column of that field name (ignoring case), or null.
    TColumnEh* FindColumnByFieldName(const std::string& FieldName) const;

    TDBGridColumnsState State() const { return FState; }
    // csDefault rebuilds the default columns.
    void SetState(TDBGridColumnsState Value);
    // Re-makes the default columns now (nothing in csCustomized).
    void RebuildColumns();

    // Nested; the grid hears of the changes once, at the last EndUpdate.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    friend class TColumnEh;
    friend class TDBGridEh;

    void Move(TColumnEh* Column, int NewIndex);
    void Changed();
    void EnsureDefault() const;

    TDBGridEh* FGrid;
    mutable std::vector<std::unique_ptr<TColumnEh>> FItems;
    TDBGridColumnsState FState = csDefault;
    int FUpdateCount = 0;
    bool FPendingChange = false;
    mutable bool FDefaultValid = false;
    mutable bool FBuilding = false;
};

// ---- The multi-level title tree ----

// One node of the title tree. Columns whose titles begin with the same parts
// and stand side by side (among the visible columns, in display order) share
// the upper nodes; each column has a leaf of its own. Heights count title
// rows: an upper node is one row high, a leaf fills what its column's title
// leaves of the deepest title. Above the top nodes stands one root without
// host. Owned by the grid; invalidated when columns or titles change.
class TTitleNodeEh {
public:
    const std::string& Text() const { return FText; }
    int Height() const { return FHeight; }
    // The node above; null for the root.
    TTitleNodeEh* Host() const { return FHost; }
    bool IsRoot() const { return FHost == nullptr; }
    // The column of a leaf; null for upper nodes and the root.
    TColumnEh* Column() const { return FColumn; }

private:
    friend class TDBGridEh;
    std::string FText;
    int FHeight = 1;
    TTitleNodeEh* FHost = nullptr;
    TColumnEh* FColumn = nullptr;
};

// ---- Marked rows ----

// The marked rows of a grid as bookmarks of its data set, in the order they
// were marked. Owned by the grid. Rows that left the data set (deleted,
// reloaded, filtered out) drop out when the list is next read; bookmarks
// survive Refresh and SoftRefresh, which keep the records.
class TBMListEh {
public:
    explicit TBMListEh(TDBGridEh* Grid) : FGrid(Grid) {}
    TBMListEh(const TBMListEh&) = delete;
    TBMListEh& operator=(const TBMListEh&) = delete;

    int Count() const;
    // EListError for a bad index.
    TBookmark Items(int Index) const;
    TBookmark operator[](int Index) const { return Items(Index); }
    // Whether the current record is marked; setting marks or unmarks it
    // (nothing on an empty or closed data set).
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool Value);
    bool Find(const TBookmark& Bookmark, int& Index) const;
    int IndexOf(const TBookmark& Bookmark) const;
    void Clear();
    // Marks every record (the cursor comes back to where it was).
    void SelectAll();
    // Drops the bookmarks that are no longer valid; true when one was dropped.
    bool Refresh();

private:
    friend class TDBGridEh;
    TDBGridEh* FGrid;
    mutable std::vector<TBookmark> FItems;
    mutable TDataSet* FDataSet = nullptr;
};

// ---- The grid ----

using TDBGridEhGetCellParamsEvent = std::function<void(
    TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State)>;
using TDBGridEhGetFooterParamsEvent = std::function<void(
    TObject* Sender, int DataCol, int Row, TColumnEh* Column, TFont* AFont, TColor& Background,
    TAlignment& Alignment, TGridDrawState State, std::string& Text)>;
using TDBGridEhTitleClickEvent = std::function<void(TColumnEh* Column)>;

// Whether the grid computes its footers; EhLib's sum list.
class TDBGridEhSumList {
public:
    explicit TDBGridEhSumList(TDBGridEh* Grid) : FGrid(Grid) {}
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    // Recomputes every footer now.
    void RecalcAll();

private:
    TDBGridEh* FGrid;
    bool FActive = true;
};

// The data grid. Owns its columns, title tree, footers' cache and marked
// rows; refers to its data source (cleared when that is freed). Listens to
// the data source through a data link: a change of the data or of the
// fields refreshes the footers and the default columns (unless the data
// set's controls are disabled, as EhLib's sums wait for EnableControls).
class TDBGridEh : public TCustomControl {
public:
    explicit TDBGridEh(TComponent* AOwner);
    ~TDBGridEh() override;
    std::string ClassName() const override { return "TDBGridEh"; }

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    // The data source's data set, or null.
    TDataSet* DataSet() const;

    TDBGridColumnsEh& Columns() { return *FColumns; }
    const TDBGridColumnsEh& Columns() const { return *FColumns; }
    // The visible columns in display order.
    std::vector<TColumnEh*> VisibleColumns() const;
    int VisibleColumnCount() const;
    // The first column of that field name, or null.
    TColumnEh* FindFieldColumn(const std::string& FieldName) const;

    // ---- Titles ----
    // Shows "|" in captions as a break between title levels (on by default).
    bool UseMultiTitle() const { return FUseMultiTitle; }
    void SetUseMultiTitle(bool Value);
    // The column's leaf in the title tree (null for a hidden column). The
    // nodes live until the columns or titles change.
    TTitleNodeEh* LeafTitleNode(const TColumnEh* Column) const;
    // The number of title rows (the depth of the deepest title).
    int TitleRowCount() const;

    // ---- Footers ----
    int FooterRowCount() const { return FFooterRowCount; }
    void SetFooterRowCount(int Value);
    TDBGridEhSumList& SumList() { return FSumList; }
    // The text of a column's footer in footer row Row (from 0) as the grid
    // shows it: the computed text, then OnGetFooterParams.
    std::string GetFooterValue(int Row, TColumnEh* Column);
    // Forget the computed footers; they are computed anew when read.
    void InvalidateFooters() { ++FFooterGeneration; }

    // The footers still to compute, summed along a walk the caller makes over
    // every record anyway (First to Eof with the data set's controls
    // disabled, each record read as the current one), so reading them after
    // it takes no walk of their own: Add at each record, Finish after the
    // last, and read them before enabling the controls again (the grid
    // forgets its footers then). A walk cut short, or footers invalidated
    // meanwhile, leave them to be computed when read.
    class TFooterWalk {
    public:
        explicit TFooterWalk(const TDBGridEh& Grid);
        // Only the footers of these columns (the grid's); the others are
        // left to be computed when read.
        TFooterWalk(const TDBGridEh& Grid, const std::vector<const TColumnEh*>& Columns);
        void Add();
        void Finish();

    private:
        friend class TDBGridEh;
        void Take(const std::vector<const TColumnFooterEh*>& Pending);
        const TDBGridEh& FGrid;
        uint64_t FGeneration;
        int FCount = 0;
        std::vector<const TColumnFooterEh*> FPending;
        std::vector<const TColumnFooterEh*> FSummed;
        std::vector<TField*> FFields;
        std::vector<TBcd> FSums;
    };

    // ---- Current cell and marked rows ----
    // The current column's index in Columns(); -1 without columns.
    int SelectedIndex() const;
    // Moves to that column: OnColExit on leaving the old one, OnColEnter
    // after. An index outside the columns does nothing.
    void SetSelectedIndex(int Value);
    TColumnEh* SelectedColumn() const;
    TField* SelectedField() const;
    // The first column showing that field.
    void SetSelectedField(TField* Value);
    TBMListEh& SelectedRows() { return FSelectedRows; }
    const TBMListEh& SelectedRows() const { return FSelectedRows; }

    // ---- Behaviour ----
    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions Value);
    TDBGridEhOptions OptionsEh() const { return FOptionsEh; }
    void SetOptionsEh(TDBGridEhOptions Value) { FOptionsEh = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // Leading visible columns that stay put when the grid scrolls. EInvalidOperation
    // "Grid index out of range" for a negative count, or one whose columns
    // are together wider than a grid that has a width.
    int FrozenCols() const { return FFrozenCols; }
    void SetFrozenCols(int Value);
    bool Focused() const { return TWinControl::Focused(); }

    // ---- What the grid would paint ----
    // The cell's text for the current record.
    std::string GetCellText(TColumnEh* Column) const;
    // The font and background of a cell of the current record: the column's
    // own, then OnGetCellParams.
    void GetCellParams(TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State);

    // ---- The user at work ----
    // A click on the column's title: with dghAutoSortMarking the column's
    // sort marker turns (down first, then up and down in turn) and, without
    // dghMultiSortMarking, the other columns' markers clear; then
    // OnSortMarkingChanged and OnTitleClick.
    void TitleClickByUser(TColumnEh* Column);
    // The user makes the column current (OnColExit / OnColEnter).
    void SelectColumnByUser(TColumnEh* Column);
    // The user types Text into the cell of the current record: the cell
    // must be editable (EInvalidOperation otherwise); the data set goes into
    // edit state and the field takes the text. The user posts by moving on.
    void EditCellByUser(TColumnEh* Column, const std::string& Text);
    // A click on the current row with the multi-select key held toggles its mark.
    void ToggleRowSelectionByUser();

    TDBGridEhGetCellParamsEvent OnGetCellParams;
    TDBGridEhGetFooterParamsEvent OnGetFooterParams;
    TDBGridEhTitleClickEvent OnTitleClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TNotifyEvent OnSortMarkingChanged;
    TNotifyEvent OnCellClick;

protected:
    // The columns or their titles changed (after the update brackets).
    virtual void ColumnsChanged();
    // The data set's data or fields changed.
    virtual void DataChanged();
    // The data set's fields changed (default columns follow).
    virtual void LayoutChanged();

private:
    friend class TColumnEh;
    friend class TColumnTitleEh;
    friend class TColumnFooterEh;
    friend class TDBGridColumnsEh;
    friend class TBMListEh;
    friend class TDBGridEhSumList;
    class TGridDataLink;

    void TitlesChanged() { FTitleTreeValid = false; }
    void BuildTitleTree() const;
    // Fills the footer's sum and count for the current generation, and
    // those of every other footer not yet computed in it.
    void ComputeFooter(const TColumnFooterEh* Footer) const;
    // The sums of the fields over the data set's records, in one walk.
    static std::vector<TBcd> SumFields(TDataSet& Set, const std::vector<TField*>& Fields);

    std::unique_ptr<TGridDataLink> FDataLink;
    std::unique_ptr<TDBGridColumnsEh> FColumns;
    TBMListEh FSelectedRows;
    TDBGridEhSumList FSumList;
    int FFooterRowCount = 0;
    uint64_t FFooterGeneration = 1;
    bool FUseMultiTitle = true;
    mutable bool FTitleTreeValid = false;
    mutable std::vector<std::unique_ptr<TTitleNodeEh>> FTitleNodes;
    mutable int FTitleRowCount = 0;
    int FSelectedIndex = 0;
    TDBGridOptions FOptions{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                            dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
    TDBGridEhOptions FOptionsEh{dghFixed3D, dghHighlightFocus, dghClearSelection};
    bool FReadOnly = false;
    int FFrozenCols = 0;
};
