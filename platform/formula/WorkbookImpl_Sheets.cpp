// The workbook's sheets: adding, removing, renaming, copying.

#include "platform/formula/WorkbookImpl.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace calc {

WorkbookImpl::WorkbookImpl(Workbook& Owner) : Owner(Owner) {}

WorkbookImpl::~WorkbookImpl() {
    // A LiveRange shares its state and can outlive the workbook, so each state still held is
    // marked invalid.
    for (auto& weak : LiveRanges)
        if (auto state = weak.lock())
            state->Valid = false;
}

SheetData* WorkbookImpl::FindData(SheetId Id) const {
    // An id is an index into SheetsById; a removed sheet leaves an empty slot there, which yields
    // null just as an id past the end does.
    return Id < SheetsById.size() ? SheetsById[Id].get() : nullptr;
}

SheetData& WorkbookImpl::Data(SheetId Id) const {
    SheetData* s = FindData(Id);
    if (!s)
        throw Exception("Лист не найден");
    return *s;
}

SheetData* WorkbookImpl::FindDataByName(std::string_view Name) const {
    // Slots are dereferenced unchecked here, so Order must list only sheets that exist.
    for (SheetId id : Order)
        if (SameText(SheetsById[id]->Name, Name))
            return SheetsById[id].get();
    return nullptr;
}

std::string WorkbookImpl::SheetName(SheetId Id) const {
    const SheetData* s = FindData(Id);
    return s ? s->Name : std::string();
}

namespace {

void CheckNewName(const WorkbookImpl& Book, std::string_view Name, SheetId Self) {
    std::string error = Workbook::SheetNameError(Name);
    if (!error.empty())
        throw Exception(error);
    const SheetData* other = Book.FindDataByName(Name);
    // Self lets a sheet be renamed to its own name, for instance to change only the case. AddSheet
    // passes NoSheet, so any match is a clash.
    if (other && other->Id != Self)
        throw Exception("Лист с именем \"" + std::string(Name) + "\" уже есть в книге");
}

// The sheet references of F pointing at Sheet replaced by #REF!.
bool DropSheetReferences(Formula& F, SheetId Sheet) {
    bool changed = false;
    for (Token& t : F.MutableTokens()) {
        if ((t.Kind != TokenKind::Reference && t.Kind != TokenKind::Name) || !t.HasSheet() ||
            t.SheetIsName() || t.Sheet != Sheet)
            continue;
        // The token is reset as a whole, so that no sheet flag, range or symbol of the old
        // reference stays on the error token.
        t = Token{};
        t.Kind = TokenKind::Error;
        t.Code = uint8_t(ErrorValue::Ref);
        changed = true;
    }
    return changed;
}

bool RefersToSheet(const Formula& F, SheetId Sheet) {
    for (const Token& t : F.Tokens())
        if ((t.Kind == TokenKind::Reference || t.Kind == TokenKind::Name) && t.HasSheet() &&
            !t.SheetIsName() && t.Sheet == Sheet)
            return true;
    return false;
}

} // namespace

Sheet& WorkbookImpl::AddSheet(std::string_view Name, size_t Position) {
    CheckNewName(*this, Name, NoSheet);
    // Ids come from the number of slots, and RemoveSheet empties a slot without taking it out, so
    // an id is not given to a second sheet.
    const SheetId id = SheetId(SheetsById.size());
    auto data = std::make_unique<SheetData>();
    data->Id = id;
    data->Name = std::string(Name);
    data->Facade = std::make_unique<Sheet>(*this, id);
    // Taken before data is moved away; the facade lives on the heap, so the reference stays good.
    Sheet& facade = *data->Facade;
    SheetsById.push_back(std::move(data));
    // A position past the end appends: with 3 sheets, position 10 becomes 3.
    Order.insert(Order.begin() + std::min(Position, Order.size()), id);
    // Formulas and names that mentioned this sheet before it existed can be bound to it now.
    RebindSheetNames();
    return facade;
}

void WorkbookImpl::RemoveSheet(SheetId Id) {
    // Called for its exception alone: an unknown id must fail before anything is changed.
    Data(Id);
    // The sheet's own formulas go first, so the next loop does not rewrite and register nodes
    // about to disappear.
    for (uint32_t n = 0; n < Nodes.size(); ++n)
        if (Nodes[n].Alive && Nodes[n].Sheet == Id)
            FreeNode(n);
    for (uint32_t n = 0; n < Nodes.size(); ++n)
        if (Nodes[n].Alive && DropSheetReferences(Nodes[n].Program, Id)) {
            Register(n);
            MarkDirty(n);
        }
    std::vector<uint32_t> changed;
    // Names scoped to the sheet go with it, while other names stay with #REF! in place of the
    // sheet. Both kinds are noted, as formulas elsewhere may use either.
    for (auto it = NameList.begin(); it != NameList.end();) {
        if (it->Scope == Id) {
            changed.push_back(it->Symbol);
            it = NameList.erase(it);
            continue;
        }
        if (DropSheetReferences(it->Definition, Id))
            changed.push_back(it->Symbol);
        ++it;
    }
    ReindexNames();
    for (auto& weak : LiveRanges)
        if (auto state = weak.lock(); state && state->Sheet == Id)
            state->Valid = false;
    // The id leaves Order before its slot is emptied, because FindDataByName dereferences every id
    // listed there.
    Order.erase(std::find(Order.begin(), Order.end(), Id));
    SheetsById[Id].reset();
    // Left until the name index is rebuilt and the sheet is gone, so that users resolve against
    // the final state, perhaps to a workbook-wide name of the same symbol.
    for (uint32_t symbol : changed)
        NameChanged(symbol);
}

void WorkbookImpl::RenameSheet(SheetId Id, std::string_view Name) {
    SheetData& s = Data(Id);
    CheckNewName(*this, Name, Id);
    s.Name = std::string(Name);
    // References already bound hold the id and follow the rename by themselves; this call serves
    // those still waiting for a sheet of the new name.
    RebindSheetNames();
}

void WorkbookImpl::RebindSheetNames() {
    // Only programs in which Bind resolved a sheet are registered anew, because only their set of
    // reads has changed.
    for (uint32_t n = 0; n < Nodes.size(); ++n)
        if (Nodes[n].Alive && Nodes[n].Program.HasUnboundSheets() && Bind(Nodes[n].Program)) {
            Register(n);
            MarkDirty(n);
        }
    std::vector<uint32_t> changed;
    for (NameEntry& name : NameList)
        if (name.Definition.HasUnboundSheets() && Bind(name.Definition))
            changed.push_back(name.Symbol);
    for (uint32_t symbol : changed)
        NameChanged(symbol);
}

namespace {

// F of sheet From in workbook Source, to stand on sheet To of Target:
// references to From point at To; other sheets are found by name.
Formula Import(const WorkbookImpl& Source, Formula F, SheetId From, SheetId To, bool SameBook) {
    for (Token& t : F.MutableTokens()) {
        // Symbol ids belong to one workbook. Clearing them makes Bind intern the name again in the
        // target.
        if (t.Kind == TokenKind::Name && !SameBook)
            t.Aux = NoSymbol;
        if ((t.Kind != TokenKind::Reference && t.Kind != TokenKind::Name) || !t.HasSheet() ||
            t.SheetIsName())
            continue;
        if (t.Sheet == From) {
            t.Sheet = To;
        } else if (!SameBook) {
            // A sheet id means nothing in another workbook, so the reference carries the sheet's
            // name. It stays unbound until the target has a sheet called that.
            t.Sheet = F.AddString(Source.SheetName(t.Sheet));
            t.Flags |= RefFlags::SheetByName;
        }
    }
    return F;
}

} // namespace

Sheet& WorkbookImpl::CopySheet(const Sheet& Source, size_t Position, std::string_view Name) {
    const WorkbookImpl& source = Source.Book().Impl();
    // In a copy within one workbook this reference survives AddSheet, since SheetsById may move
    // its pointers but not the SheetData they own.
    const SheetData& from = source.Data(Source.Id());
    const bool sameBook = &source == this;
    Sheet& target = AddSheet(Name, Position);
    SheetData& to = Data(target.Id());

    from.Cells.ForEach(RangeAddress::Rows(0, MaxRows - 1), [&](CellAddress at, const Cell& c) {
        if (c.Node != NoNode) {
            // Import works on its own copy of the program, so the source formula is untouched.
            SetFormula(to, at,
                       Import(source, source.Nodes[c.Node].Program, from.Id, to.Id, sameBook));
        } else if (!c.Content.IsEmpty()) {
            SetConstant(to, at, c.Content);
        }
        // Obtain also creates the cells that have formatting but no content, which neither branch
        // above has made.
        if (!c.Attributes.IsDefault())
            to.Cells.Obtain(at).Attributes = c.Attributes;
    });
    to.Rows = from.Rows;
    to.Columns = from.Columns;

    // Names go along after the cells, since a name may refer to the sheet
    // that is now there to bind to.
    std::vector<NameEntry> names;
    for (const NameEntry& n : source.NameList) {
        if (n.Scope == from.Id) {
            names.push_back({n.Name, to.Id, NoSymbol, n.Definition});
        } else if (n.Scope == NoSheet && RefersToSheet(n.Definition, from.Id)) {
            // A workbook-wide name keeps its scope only if the target has none like it; otherwise
            // the copy becomes local to the new sheet. Within one workbook it is found taken by
            // itself, so there the copy is always local.
            const bool taken = FindName(InternSymbol(n.Name), NoSheet) != nullptr;
            names.push_back({n.Name, taken ? to.Id : NoSheet, NoSymbol, n.Definition});
        }
    }
    for (NameEntry& n : names)
        SetName(n.Name, n.Scope, Import(source, std::move(n.Definition), from.Id, to.Id, sameBook));
    return target;
}

} // namespace calc
