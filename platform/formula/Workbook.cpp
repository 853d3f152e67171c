/*
 * Checks the arguments of the workbook's public calls and passes the work to the one WorkbookImpl
 * that the sheets share. Names are looked up as symbols first, and formula texts are parsed and
 * bound to sheets before use. Calls that evaluate something run the pending calculation first,
 * even the const ones, so they see current cell values. Definitions and custom functions are
 * stored in the implementation.
 */
#include "platform/formula/Workbook.h"

#include "platform/formula/Evaluator.h"
#include "platform/formula/WorkbookImpl.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace calc {

Workbook::Workbook() : FImpl(std::make_unique<WorkbookImpl>(*this)) {}

// Defined here because unique_ptr needs the complete WorkbookImpl to delete it, and the header
// only declares that class.
Workbook::~Workbook() = default;

// ---- Sheets ----

Sheet& Workbook::AddSheet(std::string_view Name, size_t Position) {
    return FImpl->AddSheet(Name, Position);
}

void Workbook::RemoveSheet(SheetId Id) {
    FImpl->RemoveSheet(Id);
}

void Workbook::RenameSheet(SheetId Id, std::string_view Name) {
    FImpl->RenameSheet(Id, Name);
}

void Workbook::MoveSheet(SheetId Id, size_t Position) {
    // Called only to raise for an unknown Id, before find could return end() and erase be given
    // it.
    FImpl->Data(Id);
    auto& order = FImpl->Order;
    order.erase(std::find(order.begin(), order.end(), Id));
    // Position counts places after the removal: in A, B, C, moving A to 1 gives B, A, C. Anything
    // past the end means last.
    order.insert(order.begin() + std::min(Position, order.size()), Id);
}

Sheet& Workbook::CopySheet(const Sheet& Source, size_t Position, std::string_view Name) {
    return FImpl->CopySheet(Source, Position, Name);
}

size_t Workbook::SheetCount() const {
    return FImpl->Order.size();
}

Sheet& Workbook::SheetAt(size_t Index) const {
    if (Index >= FImpl->Order.size())
        throw Exception("Нет листа с номером " + std::to_string(Index + 1));
    // Order gives the SheetId at a tab position, and SheetsById is indexed by that id, so the two
    // indexes must not be mixed.
    return *FImpl->SheetsById[FImpl->Order[Index]]->Facade;
}

Sheet* Workbook::FindSheet(std::string_view Name) const {
    SheetData* s = FImpl->FindDataByName(Name);
    return s ? s->Facade.get() : nullptr;
}

Sheet* Workbook::SheetById(SheetId Id) const {
    SheetData* s = FImpl->FindData(Id);
    return s ? s->Facade.get() : nullptr;
}

std::string Workbook::SheetNameError(std::string_view Name) {
    if (Name.empty())
        return "Имя листа не может быть пустым";
    // Counts characters, not bytes: 31 Cyrillic letters take 62 bytes in UTF-8 and still fit.
    if (Utf8Length(Name) > 31)
        return "Имя листа не может быть длиннее 31 символа";
    if (Name.find_first_of(":\\/?*[]") != std::string_view::npos)
        return "Имя листа не может содержать символы : \\ / ? * [ ]";
    // front() and back() need a non-empty name, which the first test ensures.
    if (Name.front() == '\'' || Name.back() == '\'')
        return "Имя листа не может начинаться или заканчиваться апострофом";
    return {};
}

// ---- Defined names ----

namespace {

// Runs before anything is stored, so a rejected name or scope leaves the workbook as it was. Data
// is called only for the exception it raises on a missing sheet.
void CheckName(std::string_view Name, SheetId Scope, const WorkbookImpl& Impl) {
    if (!IsValidDefinedName(Name))
        throw Exception("Недопустимое имя \"" + std::string(Name) + "\"");
    if (Scope != NoSheet)
        Impl.Data(Scope);
}

} // namespace

bool Workbook::DefineName(std::string_view Name, std::string_view Definition, const Notation& N,
                          SheetId Scope, ParseError* Error) {
    CheckName(Name, Scope, *FImpl);
    Formula f = ParseFormula(Definition, N, Error);
    // Read before the move below, which leaves f unspecified. An unparsable definition is stored
    // all the same, and the caller learns of it from the result.
    const bool valid = f.IsValid();
    FImpl->SetName(Name, Scope, std::move(f));
    return valid;
}

// Builds the definition as a single reference token instead of printing and parsing text. The
// token carries the SheetId itself, so no sheet name has to be looked up.
void Workbook::DefineName(std::string_view Name, const Area& Target, SheetId Scope) {
    CheckName(Name, Scope, *FImpl);
    FImpl->Data(Target.Sheet);
    if (!Target.Range.IsValid())
        throw Exception("Диапазон за пределами листа");
    Token t;
    t.Kind = TokenKind::Reference;
    const RangeAddress& r = Target.Range;
    // The first matching test wins, so a range that is both whole columns and whole rows becomes
    // Columns. B2:B2 becomes Cell and B2:C5 becomes Area.
    t.Code = uint8_t(r.IsWholeColumns() ? RefShape::Columns
                     : r.IsWholeRows()  ? RefShape::Rows
                     : r.IsSingleCell() ? RefShape::Cell
                                        : RefShape::Area);
    t.Flags = RefFlags::AbsFirstRow | RefFlags::AbsFirstColumn | RefFlags::AbsLastRow |
              RefFlags::AbsLastColumn;
    // Whole columns, as in $F:$G, have no row part to anchor, and whole rows no column part, so
    // only the flags of the written part stay set.
    if (t.Shape() == RefShape::Columns)
        t.Flags = RefFlags::AbsFirstColumn | RefFlags::AbsLastColumn;
    else if (t.Shape() == RefShape::Rows)
        t.Flags = RefFlags::AbsFirstRow | RefFlags::AbsLastRow;
    t.Range = r;
    t.Sheet = Target.Sheet;
    Formula f;
    f.Append(t);
    FImpl->SetName(Name, Scope, std::move(f));
}

bool Workbook::RemoveName(std::string_view Name, SheetId Scope) {
    // FindSymbol, unlike InternSymbol, adds nothing to the symbol table, so asking about a name
    // never used leaves no trace.
    const uint32_t symbol = FImpl->FindSymbol(Name);
    return symbol != NoSymbol && FImpl->EraseName(symbol, Scope);
}

bool Workbook::HasName(std::string_view Name, SheetId Scope) const {
    const uint32_t symbol = FImpl->FindSymbol(Name);
    // Looks in exactly this Scope; the fallback from sheet to workbook belongs to ResolveName.
    return symbol != NoSymbol && FImpl->FindName(symbol, Scope) != nullptr;
}

std::vector<DefinedNameInfo> Workbook::Names() const {
    std::vector<DefinedNameInfo> out;
    for (const NameEntry& n : FImpl->NameList)
        out.push_back({n.Name, n.Scope});
    return out;
}

std::optional<std::string> Workbook::NameDefinition(std::string_view Name, SheetId Scope,
                                                    const Notation& N) const {
    const uint32_t symbol = FImpl->FindSymbol(Name);
    const NameEntry* n = symbol == NoSymbol ? nullptr : FImpl->FindName(symbol, Scope);
    if (!n)
        return std::nullopt;
    return PrintFormula(n->Definition, N, FImpl.get());
}

std::optional<std::vector<Area>> Workbook::ResolveName(std::string_view Name,
                                                       SheetId Context) const {
    const uint32_t symbol = FImpl->FindSymbol(Name);
    const NameEntry* n =
        symbol == NoSymbol ? nullptr : FImpl->ResolveName(symbol, Context, NoSheet);
    if (!n)
        return std::nullopt;
    // The definition may depend on cell values, so these are brought up to date first.
    FImpl->Calculate(false);
    // A sheet-level name is evaluated from its own sheet, a workbook-level one from the sheet that
    // asks.
    return Evaluator(*FImpl).EvaluateReference(n->Definition,
                                               n->Scope != NoSheet ? n->Scope : Context);
}

std::optional<std::vector<Area>> Workbook::ResolveReference(std::string_view Text, SheetId Context,
                                                            const Notation& N) const {
    Formula f = Parse(Text, N);
    if (!f.IsValid()) {
        // "A1:B2,D4": a union, which a formula writes in parentheses.
        std::string_view body = Text.starts_with('=') ? Text.substr(1) : Text;
        // A leading = was cut off first, so "=A1:B2,D4" becomes "=(A1:B2,D4)" and not
        // "=(=A1:B2,D4)".
        f = Parse("=(" + std::string(body) + ")", N);
        if (!f.IsValid())
            return std::nullopt;
    }
    FImpl->Calculate(false);
    return Evaluator(*FImpl).EvaluateReference(f, Context);
}

// ---- Functions and calculation ----

void Workbook::RegisterFunction(std::string_view Name, CustomFunction Body) {
    // Keyed by the folded name, so registering the same name in another case replaces the earlier
    // body.
    FImpl->Customs[FoldCase(Name)] = std::move(Body);
    // Marks each live formula that calls any custom function, not just this one. Nothing is
    // computed here; that waits for the next calculation.
    for (uint32_t id = 0; id < FImpl->Nodes.size(); ++id)
        if (FImpl->Nodes[id].Alive && FImpl->Nodes[id].Program.HasCustomFunctions())
            FImpl->MarkDirty(id);
}

void Workbook::Calculate() {
    FImpl->Calculate(false);
}

void Workbook::CalculateFull() {
    FImpl->Calculate(true);
}

bool Workbook::IsCalculationPending() const {
    return FImpl->Pending();
}

std::vector<CellPosition> Workbook::CircularCells() const {
    std::vector<CellPosition> out;
    for (const FormulaNode& n : FImpl->Nodes)
        if (n.Alive && n.Circular)
            out.push_back({n.Sheet, n.Cell});
    // Node ids are reused, so their order says nothing about position. The result is sorted by
    // SheetId, which is not tab order, and then by cell.
    std::sort(out.begin(), out.end());
    return out;
}

Value Workbook::Evaluate(std::string_view Text, SheetId Sheet, CellAddress Cell,
                         const Notation& N) const {
    // Raises for a missing sheet before any parsing or calculation.
    FImpl->Data(Sheet);
    Formula f = Parse(Text, N);
    FImpl->Calculate(false);
    return Evaluator(*FImpl).Evaluate(f, Sheet, Cell);
}

// ---- Texts ----

const Locale& Workbook::GetLocale() const {
    return FImpl->Loc;
}

void Workbook::SetLocale(const Locale& L) {
    FImpl->Loc = L;
    // The dependency index records cells and names, not the locale, so no narrower set of formulas
    // could be picked for recalculation.
    CalculateFull();
}

Formula Workbook::Parse(std::string_view Text, const Notation& N, ParseError* Error) const {
    Formula f = ParseFormula(Text, N, Error);
    // Sheet names found here become SheetIds; a name without a sheet stays unbound.
    FImpl->Bind(f);
    return f;
}

std::string Workbook::Print(const Formula& F, const Notation& N) const {
    return PrintFormula(F, N, FImpl.get());
}

// ---- Following the structure ----

LiveRange Workbook::Track(const Area& Target) {
    return FImpl->Track(Target);
}

int Workbook::AddStructureListener(StructureListener Listener) {
    // Ids count up from 1 and are not handed out again, so removing a listener twice cannot hit a
    // later one.
    const int id = FImpl->NextListener++;
    FImpl->Listeners.emplace_back(id, std::move(Listener));
    return id;
}

void Workbook::RemoveStructureListener(int Id) {
    std::erase_if(FImpl->Listeners, [&](const auto& l) { return l.first == Id; });
}

} // namespace calc
