#pragma once
// Internal to the workbook: evaluating a formula's tokens.
//
// An operand on the evaluation stack is a value, a reference (one or more
// ranges of one sheet, read lazily: a function walks only the cells that
// exist) or a left-out argument. The context is where the formula stands;
// it reads cell values as stored (the calculation evaluates formulas in
// dependency order, so what a formula reads is already current).

#include "platform/formula/Formula.h"
#include "platform/formula/Locale.h"
#include "platform/formula/Value.h"

#include <optional>
#include <vector>

namespace calc {

class WorkbookImpl;

// The ranges of a reference: one kept inline (the usual case), more (a
// union) on the heap.
class AreaList {
public:
    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    const Area* begin() const { return FSize <= 1 ? &FFirst : FMore.data(); }
    const Area* end() const { return begin() + FSize; }
    const Area& front() const { return *begin(); }
    void push_back(const Area& A) {
        if (FSize == 0) {
            FFirst = A;
        } else {
            if (FSize == 1)
                FMore.push_back(FFirst);
            FMore.push_back(A);
        }
        ++FSize;
    }
    std::vector<Area> ToVector() const { return {begin(), end()}; }

private:
    Area FFirst;
    std::vector<Area> FMore;
    size_t FSize = 0;
};

struct Operand {
    enum class Kind : uint8_t { Value, Reference, Missing };

    Kind K = Kind::Value;
    calc::Value V;
    AreaList Areas;

    static Operand Of(calc::Value V) {
        Operand o;
        o.V = std::move(V);
        return o;
    }
    static Operand Error(ErrorValue E) { return Of(calc::Value::FromError(E)); }
    static Operand Number(double N) { return Of(calc::Value::FromNumber(N)); }
    static Operand Boolean(bool B) { return Of(calc::Value::FromBoolean(B)); }
    static Operand Reference(Area A) {
        Operand o;
        o.K = Kind::Reference;
        o.Areas.push_back(A);
        return o;
    }
    static Operand Missing() {
        Operand o;
        o.K = Kind::Missing;
        return o;
    }

    bool IsReference() const { return K == Kind::Reference; }
    bool IsMissing() const { return K == Kind::Missing; }
    bool IsError() const { return K == Kind::Value && V.IsError(); }
};

class EvalContext {
public:
    EvalContext(const WorkbookImpl& Book, SheetId Sheet, CellAddress Cell);

    const WorkbookImpl& Book;
    SheetId Sheet;
    CellAddress Cell;

    const Locale& Loc() const;
    const calc::Value& CellValue(SheetId S, CellAddress C) const;
    // F(CellAddress, const Value&) for each cell of A holding a value, column
    // by column, top to bottom.
    template <class Fn> void ForEachValue(const Area& A, Fn&& F) const;
    // The operand as one value: a reference to one cell reads it; a range
    // reads the cell in the formula's row (a one-column range) or column (a
    // one-row range), else #VALUE!; several ranges #VALUE!; left out: empty.
    calc::Value Scalar(const Operand& O) const;
    // Whether A holds cells with values.
    bool AnyValueIn(const Area& A) const;
};

class Evaluator {
public:
    explicit Evaluator(const WorkbookImpl& Book) : FBook(Book) {}

    // The formula's value standing in Cell of Sheet: never empty (an empty
    // cell read gives 0); #NAME? for an invalid formula.
    Value Evaluate(const Formula& F, SheetId Sheet, CellAddress Cell);
    // The ranges a reference formula designates, seen from Sheet; none when
    // it is not a reference.
    std::optional<std::vector<Area>> EvaluateReference(const Formula& F, SheetId Sheet);

private:
    const WorkbookImpl& FBook;
    int FNameDepth = 0;
    // The evaluation stack, shared by nested evaluations (names), each
    // above the one that started it.
    std::vector<Operand> FStack;

    Operand Run(const Formula& F, EvalContext& C, SheetId NameScope);
    Operand EvaluateName(const Formula& F, const Token& T, EvalContext& C);
};

} // namespace calc

#include "platform/formula/WorkbookImpl.h"

namespace calc {

template <class Fn> void EvalContext::ForEachValue(const Area& A, Fn&& F) const {
    const SheetData* s = Book.FindData(A.Sheet);
    if (!s)
        return;
    s->Cells.ForEach(A.Range, [&](CellAddress At, const calc::Cell& c) {
        if (!c.Content.IsEmpty())
            F(At, c.Content);
    });
}

} // namespace calc
