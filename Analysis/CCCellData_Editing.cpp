// The sheet object: the cell cross product, cell patterns, user columns and
// renaming dimension values.

#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCErrors.h"
#include "Analysis/CCFormula_Notation.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// A set of dimensions by its name/value pairs, order free: two sets get the
// same key exactly when TCCDimensions::Equals holds between them (for sets
// that do not repeat a pair, as the sheet's never do).
std::string SetKey(const TCCDimensions& Dimensions) {
    std::vector<std::string> Pairs;
    Pairs.reserve(static_cast<std::size_t>(Dimensions.Count()));
    for (int32_t I = 0; I < Dimensions.Count(); ++I) {
        const TCCDimension* D = Dimensions.Get(I);
        // Each part goes in behind its length, so a pair has just one reading: Year/2024 becomes
        // "4:Year4:2024". Without the lengths, A/BC and AB/C would give the same text.
        std::string Pair = std::to_string(D->Name().size()) + ':' + D->Name();
        Pair += std::to_string(D->Value().size()) + ':' + D->Value();
        Pairs.push_back(std::move(Pair));
    }
    // Sorting is what makes the key independent of the order in which the dimensions were added.
    std::sort(Pairs.begin(), Pairs.end());
    std::string Key;
    for (const std::string& Pair : Pairs)
        Key += Pair;
    return Key;
}

// A copy of Source under a new identifier, without formula and amount.
std::unique_ptr<TCCCell> NewCellLike(const TCCCell& Source) {
    auto Cell = std::make_unique<TCCCell>();
    Cell->Assign(&Source);
    // The identifier is renewed after the copy so that the new one is what remains. Formulas refer
    // to cells by identifier, so two cells must not share one.
    Cell->regenGUID();
    Cell->SetFormula("");
    Cell->SetAmount("");
    return Cell;
}

// Empties the values but leaves the dimensions in place, so a caller can still find a column by
// name afterwards and give it a value.
void ClearColumnValues(TCCDimensions& Dimensions) {
    for (int32_t I = 0; I < Dimensions.Count(); ++I)
        if (Dimensions.Get(I)->DimensionType() == dtColumn)
            Dimensions.Get(I)->SetValue("");
}

bool HasMainGroupCell(const TCCCells& Cells) {
    for (int32_t I = 0; I < Cells.Count(); ++I)
        if (Cells.Get(I)->IsMainGroupCell())
            return true;
    return false;
}

} // namespace

// Counts on from the highest number in use rather than from the number of dimensions, so gaps are
// not refilled: 1 and 4 give 5. An empty sheet gives 1.
int32_t TCCCellData::NextRecordNumber() const {
    int32_t Highest = 0;
    for (int32_t I = 0; I < FSheetDimensions->Count(); ++I)
        Highest = std::max(Highest, FSheetDimensions->Get(I)->RecordNumber());
    return Highest + 1;
}

// Gives every cell its own blank copy of each dimension, since a cell owns its dimensions. It does
// not check whether a cell already has one of that name; the caller has to ensure that.
void TCCCellData::addDimensionsToCells(TCCCells& Cells, const std::vector<const TCCDimension*>& Dimensions) {
    for (const TCCDimension* Dimension : Dimensions)
        for (int32_t I = 0; I < Cells.Count(); ++I) {
            auto Copy = std::make_unique<TCCDimension>();
            Copy->Assign(Dimension);
            Copy->SetValue("");
            Cells.Get(I)->Dimensions().Add(std::move(Copy));
        }
}

// ---- Cross product -------------------------------------------------------------

void TCCCellData::syncCells(TCCCells* Cells) {
    TCCCells& Target = CellsOrOwn(Cells);
    // Only main-group cells make up the product: counting totals and
    // parameters too would hide a missing cell behind them. The sets
    // themselves are only taken when a cell is missing.
    const TCCCells::TUniqueCounts Counts = Target.getUniqueCounts();
    // A full product has rows times columns main-group cells: 3 rows and 4 columns need 12, so a
    // count of 11 starts the search for the missing one. The product is taken in 64 bits because
    // two large 32-bit counts could overflow.
    if (int64_t{Counts.Rows} * Counts.Columns != Counts.Standard) {
        const std::unique_ptr<TCCCells> Rows = Target.getUniqueCells(dtRow);
        const std::unique_ptr<TCCCells> Columns = Target.getUniqueCells(dtColumn);
        std::unordered_set<std::string> Present;
        Present.reserve(static_cast<std::size_t>(Target.Count()));
        // Here cells of every kind are recorded, not just main-group ones, so no cell is created
        // whose dimension set is already taken.
        for (int32_t I = 0; I < Target.Count(); ++I)
            Present.insert(SetKey(Target.Get(I)->Dimensions()));
        std::vector<std::unique_ptr<TCCCell>> Created;
        for (int32_t K = 0; K < Columns->Count(); ++K)
            for (int32_t R = 0; R < Rows->Count(); ++R) {
                auto Dimensions = std::make_unique<TCCDimensions>();
                Dimensions->Add(Columns->Get(K)->Dimensions().ColDims());
                Dimensions->Add(Rows->Get(R)->Dimensions().RowDims());
                // The insert both tests and records the combination, so one created earlier in
                // this same run is not created again. Column dimensions come first in the new set,
                // but the key ignores that order.
                if (!Present.insert(SetKey(*Dimensions)).second)
                    continue;
                auto Cell = std::make_unique<TCCCell>();
                Cell->SetDimensions(std::move(Dimensions));
                Created.push_back(std::move(Cell));
            }
        for (std::unique_ptr<TCCCell>& Cell : Created)
            Target.Add(std::move(Cell));
    }

    // Worked out after the additions, so the created cells count too. The flag is true for an
    // empty list, and the loop stops at the first cell that is not an extra-section cell.
    FIsExtraSectionOnly = true;
    for (int32_t I = 0; I < Target.Count() && FIsExtraSectionOnly; ++I)
        FIsExtraSectionOnly = Target.Get(I)->IsExtraSectionCell();
}

// ---- Cell patterns -------------------------------------------------------------

void TCCCellData::syncCellPatterns(TCCCells* Cells) {
    TCCCells& Target = CellsOrOwn(Cells);
    // The bindings must be current before the formulas are set, because ABSOLUTE_LINK is read from
    // them further down.
    syncCellProperties(&Target);
    const TCCCells& Patterns = *FCellPatterns;
    const auto PatternCount = static_cast<std::size_t>(Patterns.Count());

    std::vector<TCellType> PatternKinds;
    std::unordered_map<std::string, int32_t> PatternByGUID;
    for (int32_t P = 0; P < Patterns.Count(); ++P) {
        PatternKinds.push_back(Patterns.Get(P)->getCellType());
        // When patterns share an identifier the first one keeps it, as try_emplace does not
        // overwrite.
        PatternByGUID.try_emplace(Patterns.Get(P)->CC_GUID(), P);
    }
    // The first pattern of the cell's kind whose every valued dimension the cell has.
    auto PatternOf = [&](const TCCCell& Cell, TCellType Kind) {
        // List order decides between patterns that both fit. A pattern whose dimensions are all
        // blank fits every cell of its kind, so it hides any later pattern of that kind. The
        // result is a position in the pattern list, or -1 when none fits.
        for (int32_t P = 0; P < Patterns.Count(); ++P) {
            if (PatternKinds[static_cast<std::size_t>(P)] != Kind)
                continue;
            const TCCDimensions& Dimensions = Patterns.Get(P)->Dimensions();
            bool Matches = true;
            for (int32_t J = 0; J < Dimensions.Count() && Matches; ++J) {
                const TCCDimension* D = Dimensions.Get(J);
                Matches = D->Value().empty() || Cell.IsSimilarDimension(*D);
            }
            if (Matches)
                return P;
        }
        return -1;
    };

    // Rows of main-group cells, then the group of all other cells.
    const std::string ExtraGroup = "EXTRA_GROUP";
    std::vector<std::string> GroupKeys;
    std::unordered_map<std::string, std::vector<int32_t>> Groups;
    std::vector<int32_t> CellPatterns(static_cast<std::size_t>(Target.Count()), -1);
    // For each pattern, the position of a cell outside the main group that follows it. If several
    // do, the last one stays, whereas the per-group maps below keep the first.
    std::vector<int32_t> ExtraCells(PatternCount, -1);
    for (int32_t I = 0; I < Target.Count(); ++I) {
        const TCCCell* Cell = Target.Get(I);
        const TCellType Kind = Cell->getCellType();
        const int32_t P = PatternOf(*Cell, Kind);
        CellPatterns[static_cast<std::size_t>(I)] = P;
        std::string Key = Kind == ctStandart ? Cell->Dimensions().RowDims().getValuesKey() : ExtraGroup;
        if (Kind != ctStandart && P >= 0)
            ExtraCells[static_cast<std::size_t>(P)] = I;
        std::vector<int32_t>& Members = Groups[Key];
        // An empty list means the key is new, so GroupKeys holds each key once, in the order first
        // met. The key may be moved away here because the map already has its own copy.
        if (Members.empty())
            GroupKeys.push_back(std::move(Key));
        Members.push_back(I);
    }
    // The front group supplies FirstMap, so it should be a row of main-group cells. Keys
    // EXTRA_GROUP, r1, r2 become r1, r2, EXTRA_GROUP. If the extra group is not in front, a main
    // row already is, and nothing has to move. If it is the only group, it stays in front and
    // supplies FirstMap itself.
    if (!GroupKeys.empty() && GroupKeys.front() == ExtraGroup)
        std::rotate(GroupKeys.begin(), GroupKeys.begin() + 1, GroupKeys.end());

    // Formulas are split once per pattern, not once per cell. An entry stays unset for a
    // main-group pattern without a formula, and cells of such a pattern keep their own formula and
    // amount. Other patterns get an entry even when their formula is empty, so their cells do take
    // over the empty formula and the amount.
    std::vector<std::optional<std::vector<CCFormula_Notation::TFormulaToken>>> PatternTokens(PatternCount);
    for (int32_t P = 0; P < Patterns.Count(); ++P) {
        const TCCCell* Pattern = Patterns.Get(P);
        if (!Pattern->Formula().empty() || !Pattern->IsMainGroupCell())
            PatternTokens[static_cast<std::size_t>(P)] = CCFormula_Notation::getFormulaTokens(Pattern->Formula());
    }

    std::vector<int32_t> FirstMap;
    for (std::size_t G = 0; G < GroupKeys.size(); ++G) {
        const std::vector<int32_t>& Members = Groups[GroupKeys[G]];
        // For each pattern, the first cell in this group that follows it, or -1. It is filled
        // completely before any formula is set, because a formula may refer to a cell that comes
        // later in the group.
        std::vector<int32_t> Map(PatternCount, -1);
        for (const int32_t I : Members) {
            const int32_t P = CellPatterns[static_cast<std::size_t>(I)];
            if (P >= 0 && Map[static_cast<std::size_t>(P)] < 0)
                Map[static_cast<std::size_t>(P)] = I;
        }
        const bool First = G == 0;
        if (First)
            FirstMap = Map;

        for (const int32_t I : Members) {
            TCCCell* Cell = Target.Get(I);
            const int32_t P = CellPatterns[static_cast<std::size_t>(I)];
            // Only cells whose calculated value is "-" receive a formula; any other value leaves
            // the cell as it is.
            if (P < 0 || Cell->CalculatedValue() != "-")
                continue;
            // The first group is left out because it is the one the absolute links point to.
            if (!First) {
                const TCCCellProperty* Binding = FCellProperties->findByCell(Cell);
                if (Binding && Binding->PropertyRec().getCustomParameter("ABSOLUTE_LINK") == "1") {
                    // The formula becomes just the identifier of the first group's cell with the
                    // same pattern, so every later group shows that one cell. If the first group
                    // has no such cell the formula stays unchanged, and the pattern's formula is
                    // not used instead.
                    if (const int32_t Linked = FirstMap[static_cast<std::size_t>(P)]; Linked >= 0)
                        Cell->SetFormula(Target.Get(Linked)->CC_GUID());
                    continue;
                }
            }
            const auto& Tokens = PatternTokens[static_cast<std::size_t>(P)];
            if (!Tokens)
                continue;
            const TCCCell* Pattern = Patterns.Get(P);
            // Turns a pattern's identifier in the formula into that of a real cell. The cell's own
            // group comes first, then the cells outside the main group, then the first group. So
            // in row 5, a reference to a pattern filled in that row stays in row 5, while one to a
            // parameter's pattern goes to the parameter cell. Tokens that name no pattern, or a
            // pattern without a cell, return false.
            auto Resolve = [&](const CCFormula_Notation::TFormulaToken& Token, std::string& With) {
                const auto Referred = PatternByGUID.find(Token.Token);
                if (Referred == PatternByGUID.end())
                    return false;
                const auto Q = static_cast<std::size_t>(Referred->second);
                int32_t Found = Map[Q];
                if (Found < 0)
                    Found = ExtraCells[Q];
                if (Found < 0)
                    Found = FirstMap[Q];
                if (Found < 0)
                    return false;
                With = Target.Get(Found)->CC_GUID();
                return true;
            };
            Cell->SetFormula(CCFormula_Notation::ReplaceTokens(Pattern->Formula(), *Tokens, Resolve));
            Cell->SetAmount(Pattern->Amount());
        }
    }
}

// ---- User columns --------------------------------------------------------------

TCCDimension* TCCCellData::createUserDimension(const std::string& Name, const std::string& Value,
                                               const std::string& CalculatedValue) {
    // Tested before anything is changed, so a name already in use leaves the sheet as it was.
    if (FSheetDimensions->findByName(Name))
        throw CCErrors::UserDimensionExists(Name);
    auto Column = std::make_unique<TCCDimension>(Name);
    Column->SetDimensionID("0");
    Column->SetRecordNumber(NextRecordNumber());
    // The sheet's list takes ownership, so the pointer is fetched back through the index that Add
    // returns. That pointer is what the caller receives.
    TCCDimension* Result = FSheetDimensions->Get(FSheetDimensions->Add(std::move(Column)));

    for (int32_t I = 0; I < FCells->Count(); ++I) {
        auto Copy = std::make_unique<TCCDimension>();
        Copy->Assign(Result);
        Copy->SetValue("");
        FCells->Get(I)->Dimensions().Add(std::move(Copy));
    }

    // Taken only after every cell has the new column, so that the row cells copied below carry it
    // and findByName can find it.
    const std::unique_ptr<TCCCells> Rows = FCells->getUniqueCells(dtRow);
    for (int32_t R = 0; R < Rows->Count(); ++R) {
        std::unique_ptr<TCCCell> Cell = NewCellLike(*Rows->Get(R));
        Cell->SetCalculatedValue(CalculatedValue);
        // The copied cell still has the column values of the cell it came from. They are cleared
        // before the new value is set; the other way round, the clearing could wipe the new value
        // as well.
        ClearColumnValues(Cell->Dimensions());
        if (TCCDimension* D = Cell->Dimensions().findByName(Name))
            D->SetValue(Value);
        FCells->Add(std::move(Cell));
    }
    return Result;
}

void TCCCellData::createUserDimensions(const TStrings& NameValues) {
    // All names are checked before the first column is added, so one that already exists stops the
    // call with the sheet unchanged.
    if (FSheetDimensions->Count() > 0)
        for (int I = 0; I < NameValues.Count(); ++I)
            if (const std::string Name = NameValues.Names(I); FSheetDimensions->findByName(Name))
                throw Exception(CCErrors::UserDimensionExists(Name).Text());

    std::vector<const TCCDimension*> Added;
    // Read once and then counted up: with 7 as the highest number, two new columns get 8 and 9.
    int32_t RecordNumber = NextRecordNumber();
    for (int I = 0; I < NameValues.Count(); ++I) {
        auto Column = std::make_unique<TCCDimension>(NameValues.Names(I));
        Column->SetDimensionID("0");
        Column->SetValue(NameValues.ValueFromIndex(I));
        Column->SetRecordNumber(RecordNumber++);
        Added.push_back(FSheetDimensions->Get(FSheetDimensions->Add(std::move(Column))));
    }

    // Without main-group cells the rows come from the patterns, so columns can also be added to a
    // sheet that has only patterns so far.
    const bool FromCells = HasMainGroupCell(*FCells);
    const std::unique_ptr<TCCCells> Rows = (FromCells ? *FCells : *FCellPatterns).getUniqueCells(dtRow);
    // The row cells get all new columns blank, which gives the lookup by name below something to
    // fill.
    addDimensionsToCells(*Rows, Added);
    if (!FromCells)
        syncDimensions(Rows.get(), true);

    for (int I = 0; I < NameValues.Count(); ++I) {
        const std::string Name = NameValues.Names(I);
        const std::string Value = NameValues.ValueFromIndex(I);
        // One cell per name and row: 2 names and 3 rows add 6 cells.
        for (int32_t R = 0; R < Rows->Count(); ++R) {
            std::unique_ptr<TCCCell> Cell = NewCellLike(*Rows->Get(R));
            TCCDimensions& Dimensions = Cell->Dimensions();
            ClearColumnValues(Dimensions);
            if (TCCDimension* D = Dimensions.findByName(Name))
                D->SetValue(Value);
            // Column dimensions left blank are removed, so a cell made for column A carries its
            // row dimensions and A, but not B. The loop runs backwards because a deletion shifts
            // the positions after it.
            for (int32_t J = Dimensions.Count() - 1; J >= 0; --J)
                if (Dimensions.Get(J)->DimensionType() == dtColumn && Dimensions.Get(J)->Value().empty())
                    Dimensions.Delete(J);
            FCells->Add(std::move(Cell));
        }
    }
}

// The sheet loses the dimension by name alone, whatever its value. Cells and patterns lose it only
// where it has the given value or none, so a dimension of that name with another value stays on
// its cell. The cells themselves are not deleted.
void TCCCellData::deleteUserDimension(const std::string& Name, const std::string& Value) {
    for (int32_t I = FSheetDimensions->Count() - 1; I >= 0; --I)
        if (FSheetDimensions->Get(I)->Name() == Name)
            FSheetDimensions->Delete(I);
    auto Strip = [&](TCCCells& List) {
        for (int32_t I = 0; I < List.Count(); ++I) {
            TCCDimensions& Dimensions = List.Get(I)->Dimensions();
            for (int32_t J = Dimensions.Count() - 1; J >= 0; --J) {
                const TCCDimension* D = Dimensions.Get(J);
                if (D->Name() == Name && (D->Value() == Value || D->Value().empty()))
                    Dimensions.Delete(J);
            }
        }
    };
    Strip(*FCells);
    Strip(*FCellPatterns);
    FAmountCoords->deleteByDimension(Name, Value);
}

// ---- Renaming dimension values ---------------------------------------------------

void TCCCellData::changeDimensionValue(const std::string& Name, const std::string& NewValue,
                                       const std::string& OldValue, bool IgnoreOldValue) {
    // Changes only the dimension that findByName returns, and only if it has the old value or the
    // old value is to be ignored.
    auto Rename = [&](TCCDimensions& Dimensions) {
        TCCDimension* D = Dimensions.findByName(Name);
        if (D && (IgnoreOldValue || D->Value() == OldValue))
            D->SetValue(NewValue);
    };
    for (int32_t I = 0; I < FCells->Count(); ++I)
        Rename(FCells->Get(I)->Dimensions());
    Rename(*FSheetDimensions);
    for (int32_t I = 0; I < FProperties->Count(); ++I)
        Rename(FProperties->Get(I)->Dimensions());
    for (int32_t I = 0; I < FAmountCoords->Count(); ++I) {
        TCCCalcSheetCoord* Coord = FAmountCoords->Get(I);
        const TStringList& Lines = Coord->LineList();
        const int Line = Lines.IndexOfName(Name);
        if (Line < 0 || !(IgnoreOldValue || Lines.ValueFromIndex(Line) == OldValue))
            continue;
        // Lines refers to the coordinate's own list, so the new lines are collected before
        // ClearLines empties it. The order is kept and only the matching line changes, as from
        // Year=2023 to Year=2024.
        std::vector<std::string> Renamed;
        for (int J = 0; J < Lines.Count(); ++J)
            Renamed.push_back(J == Line ? Name + "=" + NewValue : Lines.Strings(J));
        Coord->ClearLines();
        for (const std::string& Text : Renamed)
            Coord->AddLine(Text);
    }
    for (int32_t I = 0; I < FFunctions->Count(); ++I) {
        TCCCorrelations& Constants = FFunctions->Get(I)->MapOut().CorrConsts();
        for (int32_t J = 0; J < Constants.Count(); ++J)
            Rename(Constants.Get(J)->Dimensions());
    }
}

// Each caption is a dimension name with a comma list of old=new pairs as its value, so City with
// "A=B,C=D" turns A into B and C into D. This form changes cells and format rules only.
void TCCCellData::changeDimensionValue(const TStrings& Captions) {
    struct TEntry {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Pairs;

        // The new value for Value, or null when no pair has it as old value.
        const std::string* NewValue(const std::string& Value) const {
            // The first pair with a matching old value wins. An entry looks a value up once, so
            // "A=B,B=A" swaps the two instead of turning A back into A.
            for (const auto& [Old, New] : Pairs)
                if (Old == Value)
                    return &New;
            return nullptr;
        }
    };
    std::vector<TEntry> Entries;
    for (int I = 0; I < Captions.Count(); ++I) {
        TStringList Mapping;
        Mapping.SetCommaText(Captions.ValueFromIndex(I));
        TEntry Entry{Captions.Names(I), {}};
        for (int J = 0; J < Mapping.Count(); ++J)
            Entry.Pairs.emplace_back(Mapping.Names(J), Mapping.ValueFromIndex(J));
        Entries.push_back(std::move(Entry));
    }
    // Needed for the loop below: with no entries all_of would be true, and Entries.back() must not
    // be called on an empty list.
    if (Entries.empty())
        return;

    auto Rename = [&](TCCDimensions& Dimensions) {
        for (const TEntry& Entry : Entries)
            if (TCCDimension* D = Dimensions.findByName(Entry.Name))
                if (const std::string* New = Entry.NewValue(D->Value()))
                    D->SetValue(*New);
    };
    for (int32_t I = 0; I < FCells->Count(); ++I) {
        TCCDimensions& Dimensions = FCells->Get(I)->Dimensions();
        // A cell lacking even one of the named dimensions is skipped whole. This test must come
        // before the next one, which uses the last entry's dimension without a null check.
        const bool HasAll = std::all_of(Entries.begin(), Entries.end(),
                                        [&](const TEntry& E) { return Dimensions.findByName(E.Name) != nullptr; });
        // Only the last entry's value decides whether the cell takes part.
        if (!HasAll || !Entries.back().NewValue(Dimensions.findByName(Entries.back().Name)->Value()))
            continue;
        Rename(Dimensions);
    }
    // Format rules need not have all the named dimensions; each entry is applied to them on its
    // own.
    for (int32_t I = 0; I < FProperties->Count(); ++I)
        Rename(FProperties->Get(I)->Dimensions());
}
