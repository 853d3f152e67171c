/*
 * Saves and restores column layouts as text entries and finds columns by field name. Both layout
 * calls ask Store() for the grid's own store, then the process-wide one, and return false with
 * neither. Saving writes the fields of an entry in the order in which restoring reads them, so the
 * two must change together.
 */
#include "platform/db/NDBGrid.h"

#include "platform/db/DbDetail.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

std::shared_ptr<IGridLayoutStore>& InstalledStore() {
    static std::shared_ptr<IGridLayoutStore> Store;
    return Store;
}

} // namespace

void SetGridLayoutStore(std::shared_ptr<IGridLayoutStore> Store) {
    InstalledStore() = std::move(Store);
}

IGridLayoutStore* GridLayoutStore() {
    return InstalledStore().get();
}

TNDBGrid::TNDBGrid(TComponent* AOwner) : TDBGridEh(AOwner) {}

TColumnEh* TNDBGrid::ColumnByNameWithoutException(const std::string& FieldName) const {
    return Columns().FindColumnByFieldName(FieldName);
}

TColumnEh* TNDBGrid::ColumnByName(const std::string& FieldName) const {
    TColumnEh* Column = ColumnByNameWithoutException(FieldName);
    if (Column == nullptr)
        throw EDatabaseError("Column '" + FieldName + "' not found");
    return Column;
}

void TNDBGrid::SetAlternateSelection(bool Value) {
    // The whole set is read, changed in one flag and written back, which leaves the other options
    // alone.
    TDBGridOptions O = Options();
    if (Value)
        O.Include(dgMultiSelect);
    else
        O.Exclude(dgMultiSelect);
    SetOptions(O);
}

IGridLayoutStore* TNDBGrid::Store() const {
    // Looked up at each save or restore, so a process store installed later is picked up by
    // existing grids.
    return FLayoutStore != nullptr ? FLayoutStore : GridLayoutStore();
}

bool TNDBGrid::SaveColumnsLayout(const std::string& Key) {
    IGridLayoutStore* S = Store();
    if (S == nullptr)
        return false;
    TStringList Entries;
    for (int I = 0; I < Columns().Count(); ++I) {
        TColumnEh* Column = Columns().Items(I);
        // Entries are matched by field name, so a column without one cannot be restored. It still
        // counts in I: with columns A, unnamed and B, B is saved at 2.
        if (Column->FieldName().empty())
            continue;
        // Column NAME at position 2, 120 wide, visible and unsorted, gives "NAME=2,120,1,0".
        Entries.Add(Column->FieldName() + "=" + IntToStr(I) + "," + IntToStr(Column->Width()) +
                    "," + (Column->Visible() ? "1" : "0") + "," +
                    IntToStr(static_cast<int>(Column->Title()->SortMarker())));
    }
    S->WriteLayout(Key, Entries);
    return true;
}

bool TNDBGrid::RestoreColumnsLayout(const std::string& Key) {
    IGridLayoutStore* S = Store();
    if (S == nullptr)
        return false;
    TStringList Entries;
    if (!S->ReadLayout(Key, Entries))
        return false;
    struct TEntry {
        TColumnEh* Column;
        int Index;
    };
    std::vector<TEntry> Placed;
    TUpdateBracket Update(Columns());
    for (int I = 0; I < Entries.Count(); ++I) {
        TColumnEh* Column = ColumnByNameWithoutException(Entries.Names(I));
        if (Column == nullptr)
            continue;
        TStringList Parts;
        Parts.SetCommaText(Entries.ValueFromIndex(I));
        // Index, width and visibility are required; the sort marker is optional.
        if (Parts.Count() < 3)
            continue;
        // -1 stands for an unreadable number, which leaves the width as it is.
        const int Width = StrToIntDef(Parts[1], -1);
        if (Width >= 0)
            Column->SetWidth(Width);
        Column->SetVisible(Parts[2] == "1");
        if (Parts.Count() > 3) {
            const int Marker = StrToIntDef(Parts[3], 0);
            if (Marker >= smNoneEh && Marker <= smUpEh)
                Column->Title()->SetSortMarker(static_cast<TSortMarkerEh>(Marker));
        }
        const int Index = StrToIntDef(Parts[0], -1);
        if (Index >= 0)
            Placed.push_back({Column, Index});
    }
    // Columns are moved in ascending order of saved index, so a later move does not shift those
    // already placed. Moving them in entry order could push earlier ones out of position.
    std::stable_sort(Placed.begin(), Placed.end(),
                     [](const TEntry& A, const TEntry& B) { return A.Index < B.Index; });
    for (const TEntry& E : Placed)
        E.Column->SetIndex(E.Index);
    return true;
}
