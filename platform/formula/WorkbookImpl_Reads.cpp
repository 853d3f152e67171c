// What a formula reads, for the dependency index and for structure changes.

#include "platform/formula/WorkbookImpl.h"

namespace calc {

namespace {

// A value on the evaluation stack as far as reading goes: a reference known
// without evaluating (Static, its areas), or anything else, whose reads are
// told already.
struct Operand {
    // True with no Areas means a reference to nothing, which differs from false, a value whose
    // reads are already told.
    bool Static = false;
    std::vector<Area> Areas;
};

// Walks a formula's postfix tokens with a stack of operands in place of values. A reference is
// kept back as long as it could still be combined by a range, intersection or union operator, and
// is told to the sink once something consumes it as a value. That way A1:B2 built by an operator
// is reported as one area, not as its corners.
class ReadAnalysis {
public:
    ReadAnalysis(WorkbookImpl& Book, SheetId Caller, WorkbookImpl::ReadSink& Sink)
        : B(Book), Caller(Caller), Sink(Sink) {}

    // The formula's result, its inner reads told.
    Operand Run(const Formula& F, SheetId Host, int Depth) {
        std::vector<Operand> stack;
        for (const Token& t : F.Tokens()) {
            switch (t.Kind) {
            case TokenKind::Reference: {
                // A reference without a sheet stands on Host. One whose sheet is still only a name
                // designates no known area, so it becomes a non-static operand and reports no
                // range.
                const SheetId sheet = !t.HasSheet()     ? Host
                                      : t.SheetIsName() ? NoSheet
                                                        : SheetId(t.Sheet);
                Operand o;
                if (sheet != NoSheet) {
                    o.Static = true;
                    o.Areas.push_back({sheet, t.Range});
                }
                stack.push_back(std::move(o));
                break;
            }
            case TokenKind::Name:
                stack.push_back(Name(F, t, Depth));
                break;
            case TokenKind::Function:
                // The arguments are told as reads and the result is an unknown value, even if the
                // function itself would return a reference.
                Consume(stack, t.ArgCount);
                stack.emplace_back();
                break;
            case TokenKind::Operator:
                Apply(stack, t.Op());
                break;
            case TokenKind::Paren:
                break;
            case TokenKind::Error: {
                // #REF! stands for a reference to nothing.
                Operand o;
                o.Static = ErrorValue(t.Code) == ErrorValue::Ref;
                stack.push_back(std::move(o));
                break;
            }
            default:
                // Other tokens still push an operand, so that the stack depth matches what later
                // operators and functions take off.
                stack.emplace_back();
                break;
            }
        }
        if (stack.empty())
            return {};
        // The result is returned untold, so a name's definition can still be an operand of a
        // reference operator in the formula that uses it. Anything left below it is told here.
        Operand result = std::move(stack.back());
        stack.pop_back();
        Consume(stack, stack.size());
        return result;
    }

    void Tell(Operand& O) {
        for (const Area& a : O.Areas)
            Sink.Range(a.Sheet, a.Range);
        // Clearing the operand means that telling it a second time reports nothing.
        O.Areas.clear();
        O.Static = false;
    }

private:
    WorkbookImpl& B;
    SheetId Caller;
    WorkbookImpl::ReadSink& Sink;

    void Consume(std::vector<Operand>& Stack, size_t Count) {
        // Limits the count to what is there, so a malformed formula cannot take more than the
        // stack holds.
        Count = std::min(Count, Stack.size());
        for (size_t i = Stack.size() - Count; i < Stack.size(); ++i)
            Tell(Stack[i]);
        Stack.resize(Stack.size() - Count);
    }

    Operand Name(const Formula& F, const Token& T, int Depth) {
        const uint32_t symbol = T.Aux != NoSymbol ? T.Aux : B.InternSymbol(F.String(T.Index));
        // Told before the lookup, so that a name without a definition is reported too and its
        // later definition can reach the formula.
        Sink.Symbol(symbol);
        // The depth limit ends the recursion of names that are defined through each other.
        if (Depth >= MaxNameDepth || (T.HasSheet() && T.SheetIsName()))
            return {};
        const NameEntry* name =
            B.ResolveName(symbol, Caller, T.HasSheet() ? SheetId(T.Sheet) : NoSheet);
        if (!name)
            return {};
        // References without a sheet in a sheet-scoped name stand on that sheet; in a
        // workbook-wide name they stand on the sheet of the calling formula.
        return Run(name->Definition, name->Scope != NoSheet ? name->Scope : Caller, Depth + 1);
    }

    void Apply(std::vector<Operand>& Stack, Operator Op) {
        const bool unary =
            Op == Operator::Negate || Op == Operator::Plus || Op == Operator::Percent;
        // Arithmetic, comparison and other value operators read their operands. So does a
        // reference operator that finds fewer than two of them.
        if (unary || Stack.size() < 2 ||
            (Op != Operator::Range && Op != Operator::Intersect && Op != Operator::Union)) {
            Consume(Stack, unary ? 1 : 2);
            Stack.emplace_back();
            return;
        }
        Operand right = std::move(Stack.back());
        Stack.pop_back();
        Operand left = std::move(Stack.back());
        Stack.pop_back();
        // If either side is unknown or the areas lie on different sheets, the combined area cannot
        // be told in advance; both sides are reported as they are.
        if (!left.Static || !right.Static || !OneSheet(left, right)) {
            Tell(left);
            Tell(right);
            Stack.emplace_back();
            return;
        }
        Operand out;
        out.Static = true;
        if (left.Areas.empty() || right.Areas.empty()) {
            // A side that designates nothing makes an error: nothing is read.
            Stack.push_back(std::move(out));
            return;
        }
        const SheetId sheet = left.Areas.front().Sheet;
        if (Op == Operator::Range) {
            // The range operator covers everything between its sides: A1:B2 with D5 gives A1:D5.
            RangeAddress box = left.Areas.front().Range;
            for (const Operand* o : {&left, &right})
                for (const Area& a : o->Areas)
                    box = BoundingBox(box, a.Range);
            out.Areas.push_back({sheet, box});
        } else if (Op == Operator::Intersect) {
            // Each area of one side is cut with each of the other, so two by two gives up to four.
            // Without any overlap the result is a reference to nothing and reads nothing.
            for (const Area& a : left.Areas)
                for (const Area& b : right.Areas)
                    if (auto r = Intersect(a.Range, b.Range))
                        out.Areas.push_back({sheet, *r});
        } else {
            out.Areas = std::move(left.Areas);
            out.Areas.insert(out.Areas.end(), right.Areas.begin(), right.Areas.end());
        }
        Stack.push_back(std::move(out));
    }

    // An operand without areas fits any sheet, since only areas that are present are compared.
    static bool OneSheet(const Operand& A, const Operand& B) {
        SheetId sheet = NoSheet;
        for (const Operand* o : {&A, &B})
            for (const Area& a : o->Areas) {
                if (sheet != NoSheet && a.Sheet != sheet)
                    return false;
                sheet = a.Sheet;
            }
        return true;
    }
};

} // namespace

// Host is where references without a sheet stand, while Caller is where names are looked up. The
// formula's final operand has no consumer within the walk, so it is told here.
void WorkbookImpl::CollectReads(const Formula& F, SheetId Host, SheetId Caller, ReadSink& Sink) {
    ReadAnalysis analysis(*this, Caller, Sink);
    Operand result = analysis.Run(F, Host, 0);
    analysis.Tell(result);
}

} // namespace calc
