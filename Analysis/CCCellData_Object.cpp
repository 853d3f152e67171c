// The sheet object: construction, its lists, the dimension synchronisation,
// the lookups by grid field and the dependency index.

#include "Analysis/CCCellData_Object.h"

#include <unordered_set>
#include <utility>

namespace {

// Keeps the rule that the owned list pointers are never null: accessors such as Cells()
// dereference them untested, so a null handed to a setter becomes a new empty list.
template <class T>
std::unique_ptr<T> OrEmpty(std::unique_ptr<T> Value) {
    return Value ? std::move(Value) : std::make_unique<T>();
}

} // namespace

TCCCellData::TCCCellData(IClientObject* AObj)
    : FCells(std::make_unique<TCCCells>()),
      FSheetDimensions(std::make_unique<TCCDimensions>()),
      FFunctions(std::make_unique<TCCFunctions>()),
      FRelations(std::make_unique<TCCRelations>()),
      FVirginCells(std::make_unique<TIndexStringList>()),
      FFacts(std::make_unique<TCCFacts>()),
      FCellProperties(std::make_unique<TCCCellProperties>()),
      FProperties(std::make_unique<TCCProperties>()),
      FDocumentClientObject(AObj),
      FCellPatterns(std::make_unique<TCCCells>()),
      FHeaderCoords(std::make_unique<TCCHeaderCoords>()),
      FAmountCoords(std::make_unique<TCCAmountCoords>()),
      FParamsCoords(std::make_unique<TCCParamsCoords>()),
      FCellRelations(std::make_unique<TCCCellRelations>()),
      FFooterCellsRelations(std::make_unique<TCCFooterRelations>()),
      FExtraSectionHash(std::make_unique<TIndexStringList>()) {}

// Members holding cell pointers are declared after the cells and so go first.
TCCCellData::~TCCCellData() = default;

// Must run while List still exists, since its cells are enumerated here. Their addresses go into a
// set, so each of the three referring lists is scanned once; the addresses are compared, not
// dereferenced.
void TCCCellData::ForgetCellsOf(const TCCCells& List) {
    std::unordered_set<const TCCCell*> Gone;
    Gone.reserve(static_cast<std::size_t>(List.Count()));
    for (int32_t I = 0; I < List.Count(); ++I)
        Gone.insert(List.Get(I));
    // Counting down keeps the indexes still to be visited unaffected by Delete.
    for (int32_t I = FRelations->Count() - 1; I >= 0; --I)
        if (Gone.contains(FRelations->Get(I)->Cell()))
            FRelations->Delete(I);
    for (int32_t I = FCellProperties->Count() - 1; I >= 0; --I)
        if (Gone.contains(FCellProperties->Get(I)->Cell()))
            FCellProperties->Delete(I);
    for (int I = FExtraSectionHash->Count() - 1; I >= 0; --I)
        if (Gone.contains(static_cast<const TCCCell*>(FExtraSectionHash->Objects(I))))
            FExtraSectionHash->Delete(I);
}

void TCCCellData::SetCells(std::unique_ptr<TCCCells> Value) {
    Value = OrEmpty(std::move(Value));
    if (Value == FCells)
        return;
    // Has to come before the move below, which frees the old list together with its cells and
    // would leave relations, bindings and extra-section entries dangling.
    ForgetCellsOf(*FCells);
    FCells = std::move(Value);
}

void TCCCellData::SetCellPatterns(std::unique_ptr<TCCCells> Value) {
    Value = OrEmpty(std::move(Value));
    if (Value == FCellPatterns)
        return;
    ForgetCellsOf(*FCellPatterns);
    FCellPatterns = std::move(Value);
}

// Leaves the cells' own dimensions as they are; syncDimensions carries the new list into them.
void TCCCellData::SetSheetDimensions(std::unique_ptr<TCCDimensions> Value) {
    FSheetDimensions = OrEmpty(std::move(Value));
}

void TCCCellData::SetFunctions(std::unique_ptr<TCCFunctions> Value) {
    FFunctions = OrEmpty(std::move(Value));
}

// Relations point at cells, so the entries of Value must name cells that live as long as they do.
void TCCCellData::SetRelations(std::unique_ptr<TCCRelations> Value) {
    FRelations = OrEmpty(std::move(Value));
}

void TCCCellData::SetProperties(std::unique_ptr<TCCProperties> Value) {
    FProperties = OrEmpty(std::move(Value));
}

void TCCCellData::SetCellProperties(std::unique_ptr<TCCCellProperties> Value) {
    FCellProperties = OrEmpty(std::move(Value));
}

void TCCCellData::SetFacts(std::unique_ptr<TCCFacts> Value) {
    FFacts = OrEmpty(std::move(Value));
}

// To store a caption with the flag off, call SetAutoCaption(false) after this, not before.
void TCCCellData::SetCaption(const std::string& Value) {
    FCaption = Value;
    FAutoCaption = true;
}

// Example: the sheet has the row dimension Region=North. A cell with Region=South keeps South and
// takes the other attributes; a cell without Region gets North, or an empty value when
// PatternCells is set.
void TCCCellData::syncDimensions(TCCCells* Cells, bool PatternCells) {
    if (FSheetDimensions->Count() == 0)
        return;
    TCCCells& Target = CellsOrOwn(Cells);
    for (int32_t I = 0; I < Target.Count(); ++I) {
        TCCDimensions& Dimensions = Target.Get(I)->Dimensions();
        for (int32_t J = 0; J < FSheetDimensions->Count(); ++J) {
            const TCCDimension* Sheet = FSheetDimensions->Get(J);
            TCCDimension* Mine = Dimensions.findByName(Sheet->SharedName());
            TCCSharedText Value;
            if (Mine) {
                // Taken before Assign copies the sheet dimension over Mine, so that SetValue can
                // put the cell's own value back.
                Value = Mine->SharedValue();
            } else {
                // A column dimension is refreshed where present but not added: a cell lacking it
                // is left without it.
                if (Sheet->DimensionType() == dtColumn)
                    continue;
                if (!PatternCells)
                    Value = Sheet->SharedValue();
                // The new dimension has no name until Assign below gives it one; the list owns it,
                // and Mine only points at it.
                Mine = Dimensions.Get(Dimensions.Add(std::make_unique<TCCDimension>()));
            }
            Mine->Assign(Sheet);
            Mine->SetValue(std::move(Value));
        }
    }
}

// findCellByGrid takes the row value before the field name, the reverse of the order here; both
// are strings, so a swap would still compile.
std::unique_ptr<TCCDimensions> TCCCellData::getDimensionsByFieldName(TCellType ctype, const std::string& name,
                                                                     const std::string& value) const {
    auto Result = std::make_unique<TCCDimensions>();
    if (const TCCCell* Cell = FRelations->findCellByGrid(ctype, value, name))
        Result->Assign(&Cell->Dimensions());
    return Result;
}

void TCCCellData::syncCellRelations(const TCCCells* Cells) {
    FCellRelations->sync(Cells ? Cells : FCells.get());
}

// Works against the sheet's own cells, even when the last full rebuild was over another list.
void TCCCellData::syncCellRelations(const TCCCell& Cell) {
    FCellRelations->sync(FCells.get(), &Cell);
}
