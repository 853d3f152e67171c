#pragma once
// Internal to the workbook: the state behind Workbook and its Sheets.
//
// Each formula cell has a node (its formula, its value, its registration in
// the dependency index). Changes record the cells they touch and the nodes
// they make dirty; Calculate collects every node that those reach through the
// index, orders them by their dependencies and evaluates them (Workbook.h).
// Split by group: WorkbookImpl_Sheets.cpp, _Cells.cpp, _Names.cpp,
// _Calc.cpp, _Structure.cpp.

#include "platform/formula/CellStore.h"
#include "platform/formula/DependencyIndex.h"
#include "platform/formula/FormulaPrinter.h"
#include "platform/formula/Workbook.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace calc {

// How deep names may refer to names before the chain counts as broken.
inline constexpr int MaxNameDepth = 32;

struct FormulaNode {
    SheetId Sheet = NoSheet;
    CellAddress Cell;
    Formula Program; // its value is kept in the cell
    uint32_t Generation = 0;
    uint32_t Registered = 0; // index entries under the current generation
    uint32_t Epoch = 0;      // calculation scratch: the calculation that collected it
    uint32_t Local = 0;      // and its place there
    bool Alive = false;
    bool Circular = false;
};

struct SheetData {
    SheetId Id = NoSheet;
    std::string Name;
    CellStore Cells;
    std::map<int32_t, LineFormat> Rows;
    std::map<int32_t, LineFormat> Columns;
    std::unique_ptr<Sheet> Facade;
};

struct NameEntry {
    std::string Name;
    SheetId Scope = NoSheet;
    uint32_t Symbol = NoSymbol;
    Formula Definition;
};

class WorkbookImpl final : public SheetNameSource {
public:
    explicit WorkbookImpl(Workbook& Owner);
    ~WorkbookImpl() override;

    Workbook& Owner;
    Locale Loc;

    // ---- Sheets (WorkbookImpl_Sheets.cpp) ----
    std::vector<std::unique_ptr<SheetData>> SheetsById; // index = SheetId; null once removed
    std::vector<SheetId> Order;

    SheetData* FindData(SheetId Id) const;
    SheetData& Data(SheetId Id) const; // raises for a sheet that is not there
    SheetData* FindDataByName(std::string_view Name) const;
    std::string SheetName(SheetId Id) const override;
    Sheet& AddSheet(std::string_view Name, size_t Position);
    void RemoveSheet(SheetId Id);
    void RenameSheet(SheetId Id, std::string_view Name);
    Sheet& CopySheet(const Sheet& Source, size_t Position, std::string_view Name);
    // Binds formulas and names that name sheets not yet bound.
    void RebindSheetNames();

    // ---- Cells (WorkbookImpl_Cells.cpp) ----
    // The stored value, without calculating: the constant or the formula's last value.
    const Value& CellValue(SheetId Sheet, CellAddress Cell) const;
    void SetConstant(SheetData& S, CellAddress Cell, const Value& V);
    void SetFormula(SheetData& S, CellAddress Cell, Formula F);
    void ClearContent(SheetData& S, CellAddress Cell);
    // Sheet names to SheetIds (those found), names to symbols; whether a
    // sheet name was bound.
    bool Bind(Formula& F);

    // ---- Formula nodes and their registration (WorkbookImpl_Calc.cpp) ----
    std::vector<FormulaNode> Nodes;
    std::vector<uint32_t> FreeNodes;
    size_t AliveNodes = 0;
    DependencyIndex Deps;
    size_t StaleEntries = 0;

    uint32_t NewNode();
    void FreeNode(uint32_t Node);
    // What F reads, told to Sink: the ranges of its references (implicit
    // ones on Host) and, through their definitions, of the names it uses, and
    // those names. A reference expression is told as what it designates:
    // "$F:$F Строки" reads the intersection only, so a total below the rows
    // in column F does not read itself. Caller is the sheet of the formula
    // cell, which decides what a name means (WorkbookImpl_Reads.cpp).
    struct ReadSink {
        virtual void Range(SheetId Sheet, const RangeAddress& R) = 0;
        virtual void Symbol(uint32_t Symbol) = 0;

    protected:
        ~ReadSink() = default;
    };
    void CollectReads(const Formula& F, SheetId Host, SheetId Caller, ReadSink& Sink);
    // (Re)registers what the node reads under a new generation.
    void Register(uint32_t Node);
    void RegisterReads(uint32_t Node);
    void RebuildIndex();

    // ---- Pending work and calculation (WorkbookImpl_Calc.cpp) ----
    std::vector<CellPosition> ChangedCells;
    std::vector<uint32_t> DirtyNodes;
    bool FullPending = false;
    uint32_t Epoch = 0;

    void MarkChanged(SheetId Sheet, CellAddress Cell);
    void MarkDirty(uint32_t Node);
    bool Pending() const { return FullPending || !ChangedCells.empty() || !DirtyNodes.empty(); }
    void Calculate(bool Full);
    // The node's value into its cell.
    void StoreResult(const FormulaNode& N, Value V);

    // ---- Names (WorkbookImpl_Names.cpp) ----
    std::vector<NameEntry> NameList;
    std::unordered_map<uint64_t, size_t> NameIndex;      // (symbol, scope) -> NameList
    std::unordered_map<std::string, uint32_t> SymbolIds; // folded name -> symbol

    uint32_t InternSymbol(std::string_view Name);
    uint32_t FindSymbol(std::string_view Name) const; // NoSymbol when never used
    NameEntry* FindName(uint32_t Symbol, SheetId Scope);
    const NameEntry* FindName(uint32_t Symbol, SheetId Scope) const;
    // The name a formula on Host means; Qualifier is the sheet written
    // before the name or NoSheet.
    const NameEntry* ResolveName(uint32_t Symbol, SheetId Host, SheetId Qualifier) const;
    void SetName(std::string_view Name, SheetId Scope, Formula Definition);
    bool EraseName(uint32_t Symbol, SheetId Scope);
    void ReindexNames();
    // Re-registers and recalculates the formulas that use the symbol.
    void NameChanged(uint32_t Symbol);

    // ---- Custom functions ----
    std::unordered_map<std::string, CustomFunction> Customs; // folded name
    const CustomFunction* FindCustom(std::string_view Name) const;

    // ---- Structure (WorkbookImpl_Structure.cpp) ----
    std::vector<std::weak_ptr<LiveRange::State>> LiveRanges;
    std::vector<std::pair<int, Workbook::StructureListener>> Listeners;
    int NextListener = 1;

    void ChangeStructure(const StructureChange& C);
    LiveRange Track(const Area& Target);
};

} // namespace calc
