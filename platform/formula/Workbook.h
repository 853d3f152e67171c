#pragma once
// A workbook's calculation model: its sheets (Sheet.h), defined names of
// workbook and sheet scope, custom functions, and the calculation of its
// formulas.
//
// Calculation: every formula is registered with the cells, ranges and names
// it reads. A change marks what it reaches; the next read of a value (or
// Calculate) computes only the formulas that depend on the changes, in
// dependency order. Formulas that depend on themselves, directly or round a
// cycle, get #NUM! instead of looping and are listed by CircularCells.
// Inserting and deleting rows and columns moves every formula, defined name
// and live range (LiveRange.h) as the spreadsheet does.
//
// Owns its sheets. Not copyable; one thread at a time.

#include "platform/formula/CustomFunction.h"
#include "platform/formula/Formula.h"
#include "platform/formula/FormulaParser.h"
#include "platform/formula/Grid.h"
#include "platform/formula/LiveRange.h"
#include "platform/formula/Locale.h"
#include "platform/formula/Notation.h"
#include "platform/formula/Sheet.h"
#include "platform/formula/StructureChange.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

class WorkbookImpl;

struct DefinedNameInfo {
    std::string Name;        // as defined
    SheetId Scope = NoSheet; // NoSheet: the workbook
};

struct CellPosition {
    SheetId Sheet = NoSheet;
    CellAddress Cell;
    friend auto operator<=>(const CellPosition&, const CellPosition&) = default;
};

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // ---- Sheets ----

    // A new empty sheet at Position (at the end by default). Raises
    // Exception when the name is not a valid sheet name or is taken (names
    // compare without regard to case).
    Sheet& AddSheet(std::string_view Name, size_t Position = SIZE_MAX);
    // Formulas that referred to it read #REF!, its sheet-level names go.
    void RemoveSheet(SheetId Id);
    // Formulas that name the sheet print the new name.
    void RenameSheet(SheetId Id, std::string_view Name);
    void MoveSheet(SheetId Id, size_t Position);
    // A copy of Source (of this or another workbook) at Position, named Name:
    // cells, formulas, attributes, row and column formats, the sheet-level
    // names, and the workbook-level names that refer to Source (kept
    // workbook-level when this workbook has no name of that name, else made
    // sheet-level). References to Source itself refer to the copy; those to
    // other sheets find the sheet of the same name here (#REF! when none).
    Sheet& CopySheet(const Sheet& Source, size_t Position, std::string_view Name);

    size_t SheetCount() const;
    Sheet& SheetAt(size_t Index) const;
    // By name without regard to case; null when none.
    Sheet* FindSheet(std::string_view Name) const;
    Sheet* SheetById(SheetId Id) const;

    // Why Name cannot name a sheet (empty, longer than 31 characters, one of
    // : \ / ? * [ ], or an apostrophe at either end); empty when it can.
    static std::string SheetNameError(std::string_view Name);

    // ---- Defined names ----

    // Defines (or redefines) Name in Scope (NoSheet: the workbook) as the
    // formula Definition, usually a reference ("=Лист1!$A$5:$IV$10"). Raises
    // Exception for a name the spreadsheet does not accept; returns false when
    // the definition does not parse (kept, evaluating to #NAME?).
    bool DefineName(std::string_view Name, std::string_view Definition,
                    const Notation& N = Notation::English(), SheetId Scope = NoSheet,
                    ParseError* Error = nullptr);
    // Name as an absolute reference to Target.
    void DefineName(std::string_view Name, const Area& Target, SheetId Scope = NoSheet);
    bool RemoveName(std::string_view Name, SheetId Scope = NoSheet);
    bool HasName(std::string_view Name, SheetId Scope = NoSheet) const;
    // Every name, in the order of definition.
    std::vector<DefinedNameInfo> Names() const;
    // The definition in notation N ("=Лист1!$A$1"); none when not defined.
    std::optional<std::string> NameDefinition(std::string_view Name, SheetId Scope,
                                              const Notation& N = Notation::English()) const;
    // The ranges Name refers to, seen from sheet Context (its sheet-level
    // name first, then the workbook's); none when Name is not defined there
    // or its definition is not a reference.
    std::optional<std::vector<Area>> ResolveName(std::string_view Name,
                                                 SheetId Context = NoSheet) const;
    // The ranges a reference text designates, seen from sheet Context: an
    // address, a name, or an expression of them ("$F:$F Итого",
    // "Лист1!A1:B2", "A1:B2,D4"). None when the text does not parse or
    // designates nothing.
    std::optional<std::vector<Area>>
    ResolveReference(std::string_view Text, SheetId Context,
                     const Notation& N = Notation::English()) const;

    // ---- Functions ----

    // A function by name (either language's formulas may call it by this
    // name); formulas already calling it are recalculated.
    void RegisterFunction(std::string_view Name, CustomFunction Body);

    // ---- Calculation ----

    // Computes the formulas that pending changes reach.
    void Calculate();
    // Computes every formula.
    void CalculateFull();
    bool IsCalculationPending() const;
    // Formula cells found on a cycle by the calculations so far.
    std::vector<CellPosition> CircularCells() const;
    // Evaluates Text as a formula standing in Cell of Sheet, without storing it.
    Value Evaluate(std::string_view Text, SheetId Sheet, CellAddress Cell = {},
                   const Notation& N = Notation::English()) const;

    // ---- Texts ----

    // How values become text in functions (TEXT, CONCATENATE) and how Enter
    // reads numbers. English by default.
    const Locale& GetLocale() const;
    void SetLocale(const Locale& L);
    // A formula parsed with its sheet names bound to this workbook's sheets.
    Formula Parse(std::string_view Text, const Notation& N = Notation::English(),
                  ParseError* Error = nullptr) const;
    std::string Print(const Formula& F, const Notation& N = Notation::English()) const;

    // ---- Following the structure ----

    LiveRange Track(const Area& Target);
    using StructureListener = std::function<void(const StructureChange&)>;
    // Told after each insertion or deletion, once everything has moved.
    int AddStructureListener(StructureListener Listener);
    void RemoveStructureListener(int Id);

    // Internal: the implementation the sheets share.
    WorkbookImpl& Impl() const { return *FImpl; }

private:
    std::unique_ptr<WorkbookImpl> FImpl;
};

} // namespace calc
