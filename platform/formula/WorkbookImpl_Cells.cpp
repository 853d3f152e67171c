// The workbook's cells: storing constants and formulas.

#include "platform/formula/WorkbookImpl.h"

#include "platform/rtl/StrUtils.h"

namespace calc {

// Hands out a reference into the cell store, or to one shared empty value when the sheet or the
// cell is absent, so a caller gets something readable either way.
const Value& WorkbookImpl::CellValue(SheetId Sheet, CellAddress At) const {
    static const Value empty;
    const SheetData* s = FindData(Sheet);
    if (!s)
        return empty;
    const Cell* c = s->Cells.Find(At);
    if (!c)
        return empty;
    return c->Content;
}

void WorkbookImpl::SetConstant(SheetData& S, CellAddress At, const Value& V) {
    Cell* c = S.Cells.Find(At);
    if (!c) {
        // Emptying a cell that does not exist creates nothing and marks nothing changed.
        if (V.IsEmpty())
            return;
        c = &S.Cells.Obtain(At);
    }
    // Replacing a formula goes on to MarkChanged even if V equals its last result; only a cell
    // without a node may stop early on an equal value.
    if (c->Node != NoNode) {
        FreeNode(c->Node);
        c->Node = NoNode;
    } else if (c->Content == V) {
        return;
    }
    c->Content = V;
    const bool blank = c->IsBlank();
    // Erase ends the life of c, which is why blank is read before it and MarkChanged is given the
    // address.
    if (blank)
        S.Cells.Erase(At);
    MarkChanged(S.Id, At);
}

void WorkbookImpl::SetFormula(SheetData& S, CellAddress At, Formula F) {
    Bind(F);
    Cell& c = S.Cells.Obtain(At);
    c.Content = Value();
    if (c.Node == NoNode) {
        const uint32_t node = NewNode();
        c.Node = node;
        Nodes[node].Sheet = S.Id;
        Nodes[node].Cell = At;
    }
    // Taken after NewNode, since adding a node may move the elements of Nodes.
    FormulaNode& n = Nodes[c.Node];
    n.Program = std::move(F);
    n.Circular = false;
    Register(c.Node);
    MarkDirty(c.Node);
}

void WorkbookImpl::ClearContent(SheetData& S, CellAddress At) {
    SetConstant(S, At, Value());
}

// Returns true only when a sheet name was turned into an id; interning a name's symbol does not
// count. A sheet that is not found keeps its SheetByName flag, so RebindSheetNames can try again
// later.
bool WorkbookImpl::Bind(Formula& F) {
    bool bound = false;
    for (Token& t : F.MutableTokens()) {
        if (t.Kind != TokenKind::Reference && t.Kind != TokenKind::Name)
            continue;
        if (t.HasSheet() && t.SheetIsName()) {
            if (const SheetData* s = FindDataByName(F.String(t.Sheet))) {
                t.Sheet = s->Id;
                t.Flags &= uint8_t(~RefFlags::SheetByName);
                bound = true;
            }
        }
        if (t.Kind == TokenKind::Name && t.Aux == NoSymbol)
            t.Aux = InternSymbol(F.String(t.Index));
    }
    return bound;
}

const CustomFunction* WorkbookImpl::FindCustom(std::string_view Name) const {
    auto it = Customs.find(FoldCase(Name));
    return it == Customs.end() ? nullptr : &it->second;
}

} // namespace calc
