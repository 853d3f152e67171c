/*
 * Keeps a sheet's relations in a list and makes them findable by cell and by grid position through
 * two hashed indexes. A relation enters the indexes when Appended gives it an owner and a number,
 * and its setters pass through Rekey so that its entries follow its values. Numbers rise along the
 * list; the order inside each index bucket and the search in PositionOf both rest on that. Delete
 * and Clear drop index entries before the relations themselves go, since the indexes hold bare
 * pointers.
 */
#include "Analysis/CCRelation_Object.h"

#include "Analysis/CCErrors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// ---- TCCRelation -------------------------------------------------------------

// Runs Change between taking the relation out of its owner's indexes and
// putting it back, so the indexes never hold a stale key.
template <class F> void TCCRelation::Rekey(F&& Change) {
    // Has to precede Change: the entries are looked up by the current values, so after the change
    // the old ones would not be found and would stay behind.
    if (FOwner)
        FOwner->UnindexRelation(this);
    Change();
    // The number is unchanged, so the relation takes its list place under the new key: number 2
    // joining numbers 1 and 5 lands between them.
    if (FOwner)
        FOwner->IndexRelation(this);
}

void TCCRelation::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCCRelation*>(Source);
    if (!Other) {
        TCCListItem::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    // One Rekey covers all four values, so the indexes are updated once. Owner and number are not
    // copied, as they belong to this relation's place in its own list.
    Rekey([&] {
        FCell = Other->FCell;
        FData_ID = Other->FData_ID;
        FFieldName = Other->FFieldName;
        FCellType = Other->FCellType;
    });
}

std::string TCCRelation::Info() const {
    return CCUtils::InfoText(TCCListItem::Info(),
                             {"Data_ID: " + FData_ID, "FieldName: " + FFieldName,
                              "CellType: " + IntToStr(FCellType),
                              "Cell: $" + CCUtils::ObjectIdentity(FCell)});
}

void TCCRelation::SetCell(TCCCell* Value) {
    Rekey([&] { FCell = Value; });
}

void TCCRelation::SetData_ID(const std::string& Value) {
    Rekey([&] { FData_ID = Value; });
}

void TCCRelation::SetFieldName(const std::string& Value) {
    Rekey([&] { FFieldName = Value; });
}

void TCCRelation::SetCellType(TCellType Value) {
    Rekey([&] { FCellType = Value; });
}

// ---- TCCRelations ------------------------------------------------------------

TCCRelations::TCCRelations() : TCCList(&CCListItemClass<TCCRelation>) {}

TCCRelations::~TCCRelations() = default;

// Stored keys and lookup views both hash here, and equal characters hash alike as string views, so
// a lookup finds a stored key without building strings. Colliding hashes are told apart by
// TGridEqual.
std::size_t TCCRelations::TGridHash::Hash(int32_t CellType, std::string_view Data_ID,
                                          std::string_view FieldName) {
    std::size_t H = std::hash<std::string_view>{}(Data_ID);
    H ^= std::hash<std::string_view>{}(FieldName) + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2);
    H ^= static_cast<std::size_t>(CellType) + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2);
    return H;
}

TCCRelations::TGridKey TCCRelations::GridKey(const TCCRelation& Relation) {
    return TGridKey{static_cast<int32_t>(Relation.FCellType), Relation.FData_ID,
                    Relation.FFieldName};
}

void TCCRelations::IndexRelation(TCCRelation* Relation) {
    FCells.Add(Relation->FCell, Relation->FSequence, Relation);
    FGrids.Add(GridKey(*Relation), Relation->FSequence, Relation);
}

// Builds the keys from the relation's present values, so these must still be the ones it was
// indexed under.
void TCCRelations::UnindexRelation(const TCCRelation* Relation) {
    FCells.Remove(Relation->FCell, Relation);
    FGrids.Remove(GridKey(*Relation), Relation);
}

void TCCRelations::CheckItem(const TCCListItem* Item) const {
    CheckItemOf<TCCRelation>(Item, "A relation list holds relations only");
}

void TCCRelations::Appended(int32_t Index) {
    TCCRelation* Relation = Get(Index);
    Relation->FOwner = this;
    // Set before indexing, because the index orders its entries by this number. The counter is not
    // reset by Clear, so a number is not reused within a list.
    Relation->FSequence = FNextSequence++;
    IndexRelation(Relation);
}

int32_t TCCRelations::Add(TCCCell* Cell, TCellType CellType, const std::string& DATA_ID,
                          const std::string& FieldName) {
    auto Relation = std::make_unique<TCCRelation>();
    // The fields are set directly since the relation has no owner yet; Appended indexes it once it
    // is in the list.
    Relation->FCell = Cell;
    Relation->FCellType = CellType;
    Relation->FData_ID = DATA_ID;
    Relation->FFieldName = FieldName;
    return Add(std::move(Relation));
}

void TCCRelations::Clear() {
    FCells.Clear();
    FGrids.Clear();
    TCCList::Clear();
}

void TCCRelations::Delete(int32_t Index) {
    CheckIndex(Index);
    // Must come before the deletion, as it reads the relation's values to find its entries.
    UnindexRelation(Get(Index));
    TCCList::Delete(Index);
}

// Deletions leave gaps, so a number is not an index. With numbers 0, 3, 4, 7 and 4 wanted, the
// middle is first index 1 (3, too small), then index 2, which is returned. Relation must belong to
// this list, since another list hands out the same numbers.
int32_t TCCRelations::PositionOf(const TCCRelation* Relation) const {
    // List order is numbering order, so the position is found by halving.
    int32_t Low = 0;
    int32_t High = Count() - 1;
    while (Low <= High) {
        const int32_t Middle = Low + (High - Low) / 2;
        const uint64_t Sequence = Get(Middle)->FSequence;
        if (Sequence == Relation->FSequence)
            return Middle;
        if (Sequence < Relation->FSequence)
            Low = Middle + 1;
        else
            High = Middle - 1;
    }
    return -1;
}

int32_t TCCRelations::findIndexByCell(const TCCCell* Cell) const {
    const TCCRelation* Relation = FCells.First(Cell);
    return Relation ? PositionOf(Relation) : -1;
}

TCCRelation* TCCRelations::findByCell(const TCCCell* Cell) const {
    return FCells.First(Cell);
}

TCCRelation* TCCRelations::findByGrid(TCellType CellType, std::string_view Data_ID,
                                      std::string_view FieldName) const {
    return FGrids.First(TGridKeyView{static_cast<int32_t>(CellType), Data_ID, FieldName});
}

// Null means either that no relation matches or that the matching one has no cell.
TCCCell* TCCRelations::findCellByGrid(TCellType CellType, std::string_view Data_ID,
                                      std::string_view FieldName) const {
    const TCCRelation* Relation = findByGrid(CellType, Data_ID, FieldName);
    return Relation ? Relation->FCell : nullptr;
}

void TCCRelations::Assign(const TCCRelations& Relations, const TCCCells& OldCells,
                          const TCCCells& NewCells) {
    if (OldCells.Count() != NewCells.Count())
        throw CCErrors::RelationsAssignMismatch();
    // Made before anything is cleared: Relations may be this list.
    std::vector<std::unique_ptr<TCCRelation>> Made;
    // Walking by cell regroups the result: relations A, B, C of cells 1, 0, 1 come out as B, A, C.
    // Relations whose cell is not in OldCells are not carried over.
    for (int32_t I = 0; I < OldCells.Count(); ++I) {
        for (const TCCRelation* Old :
             Relations.FCells.All(static_cast<const TCCCell*>(OldCells.Get(I)))) {
            auto Relation = std::make_unique<TCCRelation>();
            Relation->FCell = NewCells.Get(I);
            Relation->FCellType = Old->FCellType;
            Relation->FData_ID = Old->FData_ID;
            Relation->FFieldName = Old->FFieldName;
            Made.push_back(std::move(Relation));
        }
    }
    const char Separator = Relations.NameValueSeparator();
    const char Quote = Relations.QuoteChar();
    const char Delim = Relations.Delimiter();
    Clear();
    SetNameValueSeparator(Separator);
    SetQuoteChar(Quote);
    SetDelimiter(Delim);
    // Each Add goes through Appended, which numbers and indexes the relation in its new order.
    for (std::unique_ptr<TCCRelation>& Relation : Made)
        Add(std::move(Relation));
}
