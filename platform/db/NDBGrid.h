#pragma once
// TNDBGrid: the kernel's data grid over EhLib's: the main index (the key
// fields of its rows), lookups of columns by field name, the multi-select
// mode, and the column layout each user keeps.

#include "platform/db/DBGridEh.h"
#include "platform/rtl/Classes.h"

#include <memory>
#include <string>

// Where grids keep their column layouts: a name=value list per key. The
// host installs one (the per-user settings store) for the process; a grid
// may be given its own. Not owned by the grids.
class IGridLayoutStore {
public:
    virtual ~IGridLayoutStore() = default;
    // Fills Entries (cleared first); false when nothing is kept under Key.
    virtual bool ReadLayout(const std::string& Key, TStrings& Entries) = 0;
    virtual void WriteLayout(const std::string& Key, const TStrings& Entries) = 0;
};

// The store grids use when they have none of their own (null uninstalls).
void SetGridLayoutStore(std::shared_ptr<IGridLayoutStore> Store);
IGridLayoutStore* GridLayoutStore();

// The kernel's grid. A layout is one entry per column that has a field
// name: FieldName=index,width,visible(1/0),sort marker(0 none, 1 down, 2 up).
// Restoring applies the entries of the columns the grid has, in the order of
// their saved indexes; other entries and columns are left alone.
class TNDBGrid : public TDBGridEh {
public:
    explicit TNDBGrid(TComponent* AOwner);
    std::string ClassName() const override { return "TNDBGrid"; }

    // The ";"-separated key fields of the grid's rows.
    const std::string& GetMainIndex() const { return FMainIndex; }
    void SetMainIndex(const std::string& Value) { FMainIndex = Value; }

    // The first column of that field name (ignoring case); null when none.
    TColumnEh* ColumnByNameWithoutException(const std::string& FieldName) const;
    // The same; EDatabaseError "Column 'X' not found" when none.
    TColumnEh* ColumnByName(const std::string& FieldName) const;

    // Several rows may be marked (dgMultiSelect).
    bool AlternateSelection() const { return Options().Contains(dgMultiSelect); }
    void SetAlternateSelection(bool Value);
    // The kernel's note that the grid shows more than one column.
    bool KernelMultiColumn() const { return FKernelMultiColumn; }
    void SetKernelMultiColumn(bool Value) { FKernelMultiColumn = Value; }

    // The grid's own layout store (null: the process's).
    IGridLayoutStore* LayoutStore() const { return FLayoutStore; }
    void SetLayoutStore(IGridLayoutStore* Value) { FLayoutStore = Value; }
    // False when there is no store (or, restoring, nothing under Key).
    bool SaveColumnsLayout(const std::string& Key);
    bool RestoreColumnsLayout(const std::string& Key);
    void GlSave(const std::string& Key) { SaveColumnsLayout(Key); }
    void GlLoad(const std::string& Key) { RestoreColumnsLayout(Key); }

private:
    IGridLayoutStore* Store() const;

    std::string FMainIndex;
    bool FKernelMultiColumn = false;
    IGridLayoutStore* FLayoutStore = nullptr;
};
