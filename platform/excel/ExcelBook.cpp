// A workbook's data: loading a package into the engine and the shell,
// saving them back, its sheets and what rides beside the cells.

#include "platform/excel/ExcelBook.h"

#include "platform/excel/ExcelMacros.h"
#include "platform/excel/XlsxFormulaText.h"
#include "platform/excel/XlsxWriter.h"
#include "platform/formula/FormulaParser.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace Excel::Detail {

// ---- The application ----

TApplicationData& ApplicationData() {
    // One instance for the whole process, built at the first call.
    static TApplicationData Data;
    return Data;
}

std::shared_ptr<TBookData> OpenBook(XlsxPackage Package) {
    TApplicationData& App = ApplicationData();
    // The list holds weak references, so it keeps no workbook alive; entries whose book is gone or
    // closed are swept out here, each time another one opens.
    std::erase_if(App.Books, [](const std::weak_ptr<TBookData>& W) {
        const auto B = W.lock();
        return !B || !B->Open();
    });
    // The counter moves on after the constructor returns, so a package that fails to load uses up
    // no number.
    auto Book = std::make_shared<TBookData>("Книга" + std::to_string(App.NextBook), std::move(Package));
    ++App.NextBook;
    App.Books.push_back(Book);
    return Book;
}

// Functions that end in a call to Fail without a return, such as ErrorOfCode and IndexOfKey, rely
// on it throwing.
void Fail(std::string Message) {
    throw EOleError(std::move(Message));
}

void FailProtected() {
    Fail("Ячейка или диаграмма защищена от изменений. Чтобы изменить защищенную ячейку или "
         "диаграмму, снимите защиту листа.");
}

// ---- Values ----

Variant ToVariant(const calc::Value& V) {
    switch (V.GetKind()) {
    case calc::Value::Kind::Empty:
        return Variant();
    case calc::Value::Kind::Number:
        return V.Number();
    case calc::Value::Kind::Text:
        return V.Text();
    case calc::Value::Kind::Boolean:
        return V.Boolean();
    case calc::Value::Kind::Error:
        // The engine's error numbers serve as offsets from xlErrNull (2000): 7 becomes 2007, which
        // is xlErrDiv0. ErrorOfCode does the reverse.
        return Variant::MakeError(xlErrNull + int32_t(V.Error()));
    }
    return Variant();
}

calc::ErrorValue ErrorOfCode(int32_t Code) {
    // The offset is compared with the known errors instead of being cast straight to the enum, so
    // an unknown code raises and no invalid ErrorValue gets into the engine.
    const int32_t E = Code - xlErrNull;
    for (calc::ErrorValue Known : {calc::ErrorValue::Null, calc::ErrorValue::Div0, calc::ErrorValue::Value,
                                   calc::ErrorValue::Ref, calc::ErrorValue::Name, calc::ErrorValue::Num,
                                   calc::ErrorValue::NA})
        if (int32_t(Known) == E)
            return Known;
    Fail("Неизвестный код ошибки " + std::to_string(Code));
}

namespace {

calc::Value CellValue(const XlsxCell& C) {
    switch (C.Type) {
    case XlsxValueType::Number:
        return calc::Value::FromNumber(C.Number);
    case XlsxValueType::String:
        return calc::Value::FromText(C.Text);
    case XlsxValueType::Boolean:
        // Booleans travel in the Number field of a file cell, and every value but zero counts as
        // true.
        return calc::Value::FromBoolean(C.Number != 0);
    case XlsxValueType::Error:
        // An error text the engine does not know is loaded as #VALUE!, so the cell still reads as
        // an error.
        return calc::Value::FromError(calc::ErrorFromText(C.Text).value_or(calc::ErrorValue::Value));
    case XlsxValueType::Empty:
        break;
    }
    return {};
}

// An empty value leaves C untouched, so C must come in as a fresh cell; PutCells passes a new one
// each time.
void PutValue(XlsxCell& C, const calc::Value& V) {
    switch (V.GetKind()) {
    case calc::Value::Kind::Number:
        C.SetNumber(V.Number());
        break;
    case calc::Value::Kind::Text:
        C.SetString(V.Text());
        break;
    case calc::Value::Kind::Boolean:
        C.SetBoolean(V.Boolean());
        break;
    case calc::Value::Kind::Error:
        C.SetError(std::string(calc::ErrorText(V.Error())));
        break;
    case calc::Value::Kind::Empty:
        break;
    }
}

// A bracket outside text literals: a reference into another workbook
// ("[1]Лист1!A1") or a structured reference, which the engine does not compute.
bool ReachesOutside(std::string_view F) {
    for (std::size_t P = 0; P < F.size();) {
        // A bracket inside a double-quoted literal does not count. Apostrophes are not skipped, so
        // the bracket in '[1]Лист 1'!A1 is still found.
        if (F[P] == '"') {
            P = XlsxFormulaText::QuotedEnd(F, P);
            continue;
        }
        if (F[P] == '[')
            return true;
        ++P;
    }
    return false;
}

uint64_t CellKey(calc::SheetId Sheet, calc::CellAddress A) {
    // Sheet id in the upper 32 bits, the row from bit 8 up, the column in the low 8 bits. Row and
    // column count from 0, so the 256 columns just fit; a wider grid would make keys collide.
    // Sheet 1, row 2, column 3 gives 2^32 + 515.
    return (uint64_t(Sheet) << 32) | (uint64_t(uint32_t(A.Row)) << 8) | uint32_t(A.Column);
}

// The file stores formulas without the leading "="; one sign is removed, and text that has none
// passes unchanged.
std::string WithoutEquals(std::string Text) {
    if (!Text.empty() && Text.front() == '=')
        Text.erase(0, 1);
    return Text;
}

calc::Locale BookLocale() {
    calc::Locale L = calc::Locale::Russian();
    // Russian notation, but with the decimal separator of the process, so formulas and typed
    // numbers agree on it. SyncLocale compares against the same setting.
    L.DecimalSeparator = FormatSettings().DecimalSeparator;
    return L;
}

} // namespace

// ---- Life ----

TBookData::TBookData(std::string AName, XlsxPackage Package) : Name(std::move(AName)) {
    // The blank extra goes in before Load adds others, so it takes the first slot and with it tag
    // 1. LoadCells uses it to mark cells that have nothing else to carry.
    FPin = std::make_shared<const TCellExtra>();
    FExtras.push_back(FPin);
    Calc.SetLocale(BookLocale());
    // The callback captures this, so the object must stay at its address for as long as the
    // listener is registered.
    FListener = Calc.AddStructureListener([this](const calc::StructureChange& C) { Follow(C); });
    Load(std::move(Package));
}

TBookData::~TBookData() = default;

void TBookData::CheckOpen() const {
    if (!FOpen)
        Fail("Книга закрыта");
}

void TBookData::Close() {
    // Only the flag changes: the data lives on until the last handle lets go, while members that
    // go through CheckOpen raise from now on. OpenBook drops the closed book from the
    // application's list the next time it runs.
    FOpen = false;
}

void TBookData::SyncLocale() {
    const char Separator = FormatSettings().DecimalSeparator;
    // Tests first, so the engine's locale is left alone while the separator has not changed.
    if (Calc.GetLocale().DecimalSeparator != Separator)
        Calc.SetLocale(BookLocale());
}

// ---- Loading ----

void TBookData::Load(XlsxPackage Package) {
    FShell = std::move(Package);
    // Every sheet first, so formulas find the sheets they name.
    for (XlsxSheet& Sheet : FShell.Sheets) {
        // FEntries and FShell.Sheets run in parallel: the same index means the same sheet in both,
        // and each insertion must touch both. Keys come from a counter that only grows, so a key
        // still finds its sheet after positions shift. A sheet that is no worksheet keeps NoSheet
        // as its engine id.
        TSheetEntry E{FNextKey++, calc::NoSheet};
        if (Sheet.Kind == XlsxSheetKind::Worksheet)
            E.Calc = Calc.AddSheet(Sheet.Name).Id();
        FEntries.push_back(E);
    }
    for (std::size_t I = 0; I < FShell.Sheets.size(); ++I)
        if (IsWorksheet(I))
            LoadCells(I, FShell.Sheets[I]);
    // Names come after all sheets are entered, because a sheet-level name is resolved through
    // FEntries.
    LoadNames(std::move(FShell.DefinedNames));
    // Macros and the callers know sheets by their code names: every sheet
    // gets one, as the spreadsheet program gives them.
    for (XlsxSheet& Sheet : FShell.Sheets)
        if (Sheet.CodeName.empty() && Sheet.Kind != XlsxSheetKind::Other)
            Sheet.CodeName = NewCodeName();
    if (FShell.CodeName.empty())
        FShell.CodeName = "ЭтаКнига";
}

void TBookData::LoadCells(std::size_t Index, XlsxSheet& Sheet) {
    calc::Sheet& S = CalcSheet(Index);
    // The formula texts as the file spelled them, kept so that Save can write them back unchanged.
    // They are appended in the order of Sheet.Cells, and PutCells searches them by bisection, so
    // that order must agree with the engine's comparison of cell addresses.
    auto& Texts = FLoadedTexts[FEntries[Index].Calc];
    for (auto& [At, C] : Sheet.Cells) {
        const calc::CellAddress A{At.Row, At.Col};
        TCellExtra E;
        calc::Value V = CellValue(C);
        bool Computed = false;
        switch (C.FormulaKind) {
        case XlsxFormulaKind::None:
            break;
        case XlsxFormulaKind::Normal:
            // A formula the engine cannot compute is frozen: its text is kept in the extra, and
            // the cell holds the value stored in the file as a constant.
            if (ReachesOutside(C.Formula)) {
                E.FrozenKind = XlsxFormulaKind::Normal;
                E.FrozenFormula = C.Formula;
            } else {
                Computed = true;
            }
            E.FormulaAttributes = std::move(C.FormulaAttributes);
            break;
        case XlsxFormulaKind::Array:
        case XlsxFormulaKind::DataTable:
            E.FrozenKind = C.FormulaKind;
            E.FrozenFormula = C.Formula;
            // The extent is kept as a size, not as addresses, so it stays right when the cell
            // moves: a block from row 4 to row 6 is stored as 3 rows, and PutCells rebuilds the
            // range from the cell's current place.
            E.FrozenRows = C.FormulaRange.Last.Row - C.FormulaRange.First.Row + 1;
            E.FrozenColumns = C.FormulaRange.Last.Col - C.FormulaRange.First.Col + 1;
            E.FormulaAttributes = std::move(C.FormulaAttributes);
            break;
        }
        // For a computed formula the value stored in the file is not loaded; the engine works it
        // out.
        if (Computed) {
            S.SetFormula(A, calc::ParseFormula(C.Formula));
            Texts.emplace_back(A, std::move(C.Formula));
        }
        else if (!V.IsEmpty())
            S.SetValue(A, V);
        // Rich text is kept only while its plain form equals the cell's text; PutCells repeats the
        // test, so formatting runs are never written beside a text they do not belong to.
        if (C.Rich && C.Type == XlsxValueType::String && C.Rich->Plain == C.Text)
            E.Rich = C.Rich;
        E.CellMetadata = C.CellMetadata;
        E.ValueMetadata = C.ValueMetadata;
        uint32_t Tag = 0;
        if (E.Frozen() || E.Rich || E.CellMetadata || E.ValueMetadata || !E.FormulaAttributes.Empty())
            Tag = AddExtra(std::make_shared<const TCellExtra>(std::move(E)));
        else if (C.Style == 0 && LineStyle(Index, A) != 0)
            Tag = PinTag;
        if (C.Style != 0 || Tag != 0)
            S.SetAttributes(A, {C.Style, std::string(), Tag});
    }
    // From here on the engine owns the cells; the shell's map is filled again only for the
    // duration of Save.
    Sheet.Cells.clear();
}

void TBookData::LoadNames(std::vector<XlsxDefinedName> Names) {
    FShell.DefinedNames.clear();
    for (XlsxDefinedName& N : Names) {
        calc::SheetId Scope = calc::NoSheet;
        // A sheet number out of range and a sheet that is no worksheet both end as NoSheet, which
        // is also the mark of workbook scope.
        if (N.LocalSheet >= 0)
            Scope = std::size_t(N.LocalSheet) < FEntries.size() ? FEntries[std::size_t(N.LocalSheet)].Calc
                                                                : calc::NoSheet;
        // The first test keeps a name local to a chart from turning into a workbook-level one. Of
        // two names equal in the same scope the first one wins.
        const bool Takes = (N.LocalSheet < 0 || Scope != calc::NoSheet) && calc::IsValidDefinedName(N.Name) &&
                           !Calc.HasName(N.Name, Scope);
        if (!Takes) {
            // Names the engine does not take stay in the shell and go back into the file as they
            // were read.
            FShell.DefinedNames.push_back(std::move(N));
            continue;
        }
        Calc.DefineName(N.Name, N.Formula, calc::Notation::English(), Scope);
        if (N.Hidden || !N.Extra.Empty())
            SetNameExtra(N.Name, Scope, {N.Hidden, std::move(N.Extra)});
    }
}

// ---- Saving ----

std::string TBookData::Save() {
    CheckOpen();
    // Cached values go into the file next to the formulas, so they must be current before the
    // cells are copied out.
    Calc.Calculate();
    const std::size_t Carried = FShell.DefinedNames.size();
    // Runs after the writer is done and also when something throws. Without the resize each Save
    // would add the engine's names again: with 2 carried names and 5 of the engine's the list
    // grows to 7 and is cut back to 2.
    TScopeExit Restore([&] {
        for (XlsxSheet& Sheet : FShell.Sheets)
            Sheet.Cells.clear();
        FShell.DefinedNames.resize(Carried);
    });
    for (std::size_t I = 0; I < FShell.Sheets.size(); ++I)
        if (IsWorksheet(I))
            PutCells(I, FShell.Sheets[I]);
    PutNames();
    return XlsxWriter::Save(FShell);
}

void TBookData::PutCells(std::size_t Index, XlsxSheet& Out) {
    const calc::SheetId Id = FEntries[Index].Calc;
    const calc::Sheet& S = CalcSheet(Index);
    const auto Loaded = FLoadedTexts.find(Id);
    const auto* Texts = Loaded == FLoadedTexts.end() ? nullptr : &Loaded->second;
    const auto TextOf = [&](calc::CellAddress A) -> std::string {
        // The loaded spelling is used unless the cell was reported through Rewritten; otherwise
        // the engine renders the formula anew.
        if (Texts && !FRewritten.contains(CellKey(Id, A))) {
            const auto It = std::lower_bound(Texts->begin(), Texts->end(), A,
                                             [](const auto& T, calc::CellAddress K) { return T.first < K; });
            if (It != Texts->end() && It->first == A)
                return It->second;
        }
        return WithoutEquals(S.FormulaText(A));
    };
    // The engine walks column by column, the file goes row by row.
    std::vector<std::pair<XlsxCellRef, XlsxCell>> Cells;
    // Counters for a counting sort by row, with one extra slot because each row is counted one
    // place further on.
    std::vector<uint32_t> PerRow(calc::MaxRows + 1, 0);
    S.ForEachCell(calc::RangeAddress::Rows(0, calc::MaxRows - 1),
                  [&](calc::CellAddress A, const calc::CellView& V) {
                      XlsxCell C;
                      C.Style = V.Attributes.Style;
                      PutValue(C, V.Content);
                      const TCellExtra* E = Extra(V.Attributes.Tag);
                      // A live formula takes precedence over a frozen one left in the cell's
                      // extra.
                      if (V.HasFormula) {
                          C.FormulaKind = XlsxFormulaKind::Normal;
                          C.Formula = TextOf(A);
                      } else if (E && E->Frozen()) {
                          C.FormulaKind = E->FrozenKind;
                          C.Formula = E->FrozenFormula;
                          if (E->FrozenKind != XlsxFormulaKind::Normal)
                              C.FormulaRange = {{A.Row, A.Column},
                                                {std::min(A.Row + E->FrozenRows, calc::MaxRows) - 1,
                                                 std::min(A.Column + E->FrozenColumns, calc::MaxColumns) - 1}};
                      }
                      if (E) {
                          // An extra can outlive its formula, so the attributes are written only
                          // if the cell still has one.
                          if (C.HasFormula())
                              C.FormulaAttributes = E->FormulaAttributes;
                          if (E->Rich && C.Type == XlsxValueType::String && E->Rich->Plain == C.Text)
                              C.Rich = E->Rich;
                          C.CellMetadata = E->CellMetadata;
                          C.ValueMetadata = E->ValueMetadata;
                      }
                      ++PerRow[std::size_t(A.Row) + 1];
                      Cells.emplace_back(XlsxCellRef{A.Row, A.Column}, std::move(C));
                  });
    // After the running sum PerRow[R] is the place of row R's first cell. For A1, A2, B1 the
    // counters 0, 2, 1 become 0, 2, 3, and the loop below yields A1, B1, A2. Cells of one row keep
    // their column order because the engine delivered them that way.
    for (std::size_t R = 1; R < PerRow.size(); ++R)
        PerRow[R] += PerRow[R - 1];
    std::vector<uint32_t> Order(Cells.size());
    for (uint32_t I = 0; I < Cells.size(); ++I)
        Order[PerRow[std::size_t(Cells[I].first.Row)]++] = I;
    Out.Cells.clear();
    // The cells arrive sorted, so the hint at the end spares a search for each insertion.
    for (uint32_t I : Order)
        Out.Cells.emplace_hint(Out.Cells.end(), Cells[I].first, std::move(Cells[I].second));
}

void TBookData::PutNames() {
    for (const calc::DefinedNameInfo& Info : Calc.Names()) {
        XlsxDefinedName N;
        N.Name = Info.Name;
        N.Formula = WithoutEquals(Calc.NameDefinition(Info.Name, Info.Scope).value_or("#REF!"));
        // The file names a scope by sheet position, the engine by id. The position is looked up at
        // each save because insertions shift it; -1 stands for the workbook.
        N.LocalSheet = Info.Scope == calc::NoSheet ? -1 : int32_t(IndexOfCalc(Info.Scope));
        if (const TNameExtra* E = NameExtra(Info.Name, Info.Scope)) {
            N.Hidden = E->Hidden;
            N.Extra = E->Extra;
        }
        FShell.DefinedNames.push_back(std::move(N));
    }
}

// ---- Sheets ----

std::size_t TBookData::IndexOfKey(uint32_t Key) const {
    CheckOpen();
    for (std::size_t I = 0; I < FEntries.size(); ++I)
        if (FEntries[I].Key == Key)
            return I;
    Fail("Лист удален из книги");
}

// Every sheet that is no worksheet has NoSheet here, so callers must deal with NoSheet first, as
// PutNames and ListingName do; otherwise the first chart would match.
std::size_t TBookData::IndexOfCalc(calc::SheetId Id) const {
    for (std::size_t I = 0; I < FEntries.size(); ++I)
        if (FEntries[I].Calc == Id)
            return I;
    Fail("Лист удален из книги");
}

calc::Sheet& TBookData::CalcSheet(std::size_t Index) const {
    // Index must be within FEntries, which is not checked here. A chart has no engine sheet and
    // raises.
    calc::Sheet* S = Calc.SheetById(FEntries[Index].Calc);
    if (!S)
        Fail("Лист \"" + FShell.Sheets[Index].Name + "\" не является рабочим листом");
    return *S;
}

std::size_t TBookData::CalcPosition(std::size_t Index) const {
    std::size_t N = 0;
    // The engine knows worksheets only, so charts in front are left out: with worksheet, chart,
    // worksheet, index 2 becomes 1.
    for (std::size_t I = 0; I < Index && I < FEntries.size(); ++I)
        N += IsWorksheet(I) ? 1 : 0;
    return N;
}

namespace {

template <class Taken> std::string FirstFree(const char* Prefix, Taken&& IsTaken) {
    // Gaps are filled: when 1 and 3 are taken the result ends in 2. The loop ends because only
    // finitely many names can be taken.
    for (int N = 1;; ++N) {
        std::string Candidate = Prefix + std::to_string(N);
        if (!IsTaken(Candidate))
            return Candidate;
    }
}

} // namespace

std::string TBookData::NewSheetName() const {
    return FirstFree("Лист", [&](const std::string& C) { return FShell.SheetIndex(C) >= 0; });
}

std::string TBookData::NewCodeName() const {
    return FirstFree("Лист", [&](const std::string& C) {
        return std::any_of(FShell.Sheets.begin(), FShell.Sheets.end(),
                           [&](const XlsxSheet& S) { return AnsiSameText(S.CodeName, C); });
    });
}

void TBookData::CheckSheetName(std::string_view Text, std::size_t Except) const {
    const std::string Error = calc::Workbook::SheetNameError(Text);
    if (!Error.empty())
        Fail(Error);
    const int32_t Other = FShell.SheetIndex(Text);
    // Except is the sheet being renamed, which may match its own present name; an index past the
    // last sheet exempts none.
    if (Other >= 0 && std::size_t(Other) != Except)
        Fail("Лист с именем \"" + std::string(Text) + "\" уже есть в книге");
}

std::size_t TBookData::AddWorksheet(std::size_t Position) {
    // A position past the end appends.
    Position = std::min(Position, FEntries.size());
    XlsxSheet Sheet;
    Sheet.Name = NewSheetName();
    Sheet.CodeName = NewCodeName();
    // The engine position is counted from FEntries before the new entry goes in. The shell and
    // FEntries then get the sheet at the same Position, which keeps them parallel.
    const calc::SheetId Id = Calc.AddSheet(Sheet.Name, CalcPosition(Position)).Id();
    FShell.InsertSheet(Position, std::move(Sheet));
    FEntries.insert(FEntries.begin() + std::ptrdiff_t(Position), TSheetEntry{FNextKey++, Id});
    return Position;
}

void TBookData::RenameSheet(std::size_t Index, std::string_view Text) {
    // Checked before anything changes, so a refused name leaves the book as it was.
    CheckSheetName(Text, Index);
    // Loaded formula texts may still spell the old sheet name; without them Save takes the
    // engine's text for every formula.
    FLoadedTexts.clear();
    if (IsWorksheet(Index))
        Calc.RenameSheet(FEntries[Index].Calc, Text);
    FShell.Sheets[Index].Name = std::string(Text);
}

std::size_t TBookData::ActiveSheet() const {
    const int32_t A = FShell.ActiveSheet;
    // A stored index that fits no sheet falls back to the first one.
    return A >= 0 && std::size_t(A) < FEntries.size() ? std::size_t(A) : 0;
}

void TBookData::SetActiveSheet(std::size_t Index) {
    FShell.ActiveSheet = int32_t(Index);
    // Activating a hidden sheet also shows it, so the active sheet is a visible one.
    if (FShell.Sheets[Index].State != XlsxSheetState::Visible)
        FShell.Sheets[Index].State = XlsxSheetState::Visible;
}

// Adds the entry alone: the caller must insert the sheet at the same position in the shell. Inside
// this method the parameter Calc hides the engine member of that name.
void TBookData::InsertEntry(std::size_t Position, calc::SheetId Calc) {
    FEntries.insert(FEntries.begin() + std::ptrdiff_t(Position), TSheetEntry{FNextKey++, Calc});
}

// ---- Cell extras ----

const TCellExtra* TBookData::Extra(uint32_t Tag) const {
    // A tag is the slot number plus one, so 0 can mean no extra; a tag beyond the list also gives
    // null.
    return Tag != 0 && Tag <= FExtras.size() ? FExtras[Tag - 1].get() : nullptr;
}

uint32_t TBookData::AddExtra(std::shared_ptr<const TCellExtra> E) {
    // The size after the push is the new tag: with one extra present the next gets tag 2. Slots
    // must not be removed or reordered, since cells hold their tags as plain numbers.
    FExtras.push_back(std::move(E));
    return uint32_t(FExtras.size());
}

// ---- Names ----

namespace {

std::pair<std::string, calc::SheetId> NameKey(std::string_view Name, calc::SheetId Scope) {
    // Folding the case makes lookups ignore it, and the scope keeps equal names on different
    // sheets apart.
    return {FoldCase(Name), Scope};
}

} // namespace

TNameExtra* TBookData::NameExtra(std::string_view Text, calc::SheetId Scope) {
    const auto It = FNameExtras.find(NameKey(Text, Scope));
    // The pointer leads into the map itself, so it must not be used after DropNameExtra for the
    // same name.
    return It == FNameExtras.end() ? nullptr : &It->second;
}

const TNameExtra* TBookData::NameExtra(std::string_view Text, calc::SheetId Scope) const {
    const auto It = FNameExtras.find(NameKey(Text, Scope));
    return It == FNameExtras.end() ? nullptr : &It->second;
}

void TBookData::SetNameExtra(std::string_view Text, calc::SheetId Scope, TNameExtra E) {
    // Replaces the whole record; to change one field and keep the others, edit it through
    // NameExtra.
    FNameExtras[NameKey(Text, Scope)] = std::move(E);
}

void TBookData::DropNameExtra(std::string_view Text, calc::SheetId Scope) {
    FNameExtras.erase(NameKey(Text, Scope));
}

std::string TBookData::BoundMacro(std::string_view Procedure, calc::SheetId Scope) const {
    const auto Definition = Calc.NameDefinition(ExcelMacros::BindingName(Procedure), Scope);
    if (!Definition)
        return {};
    // A binding is a text constant, nothing that would compute.
    const calc::Formula F = calc::ParseFormula(*Definition);
    const auto Tokens = F.Tokens();
    // Exactly one text token is accepted: ="Имя" gives its text, while ="a"&"b" has several tokens
    // and reads as unbound. A missing binding gives the same empty result.
    if (!F.IsValid() || Tokens.size() != 1 || Tokens[0].Kind != calc::TokenKind::Text)
        return {};
    return F.String(Tokens[0].Index);
}

calc::SheetId TBookData::QualifiedScope(std::string_view Text, std::string_view& Bare,
                                       calc::SheetId Default) const {
    Bare = Text;
    // The last "!" separates the parts, so a quoted sheet name may contain one: "'a!b'!Имя" splits
    // into 'a!b' and Имя. Bare is a view into Text and must not outlive it.
    const std::size_t Bang = Text.rfind('!');
    if (Bang == std::string_view::npos)
        return Default;
    std::string Sheet(Text.substr(0, Bang));
    // Takes off the outer quotes and undoes the doubling of apostrophes: 'It''s' becomes It's.
    // ListingName does the opposite.
    if (Sheet.size() >= 2 && Sheet.front() == '\'' && Sheet.back() == '\'')
        Sheet = StringReplace(Sheet.substr(1, Sheet.size() - 2), "''", "'", {rfReplaceAll});
    const int32_t I = FShell.SheetIndex(Sheet);
    if (I < 0 || !IsWorksheet(std::size_t(I)))
        Fail("Лист \"" + Sheet + "\" не найден");
    Bare = Text.substr(Bang + 1);
    return FEntries[std::size_t(I)].Calc;
}

std::string TBookData::ListingName(std::string_view Text, calc::SheetId Scope) const {
    if (Scope == calc::NoSheet)
        return std::string(Text);
    std::string Sheet = FShell.Sheets[IndexOfCalc(Scope)].Name;
    // The sheet name is quoted whether it needs it or not, with inner apostrophes doubled: Имя on
    // Лист1 lists as 'Лист1'!Имя.
    std::string Out = "'";
    for (char C : Sheet) {
        Out += C;
        if (C == '\'')
            Out += '\'';
    }
    Out += "'!";
    Out += Text;
    return Out;
}

// ---- Following the engine's insertions and deletions ----

void TBookData::Rewritten(calc::SheetId Sheet, calc::CellAddress Cell) {
    // With no loaded texts there is nothing to override, so no key is kept. While there are some,
    // each changed formula cell must be reported here, or Save writes the old text over the new
    // formula.
    if (!FLoadedTexts.empty())
        FRewritten.insert(CellKey(Sheet, Cell));
}

void TBookData::Follow(const calc::StructureChange& C) {
    // Formulas move with the cells they read: the texts as loaded are gone.
    FLoadedTexts.clear();
    FRewritten.clear();
    std::size_t Index = 0;
    // A sheet without an entry is passed over quietly; IndexOfCalc would raise in the middle of
    // the engine's notification.
    for (; Index < FEntries.size() && FEntries[Index].Calc != C.Sheet; ++Index) {
    }
    if (Index == FEntries.size())
        return;
    XlsxSheet& S = FShell.Sheets[Index];
    if (C.OnRows()) {
        // Row numbers are map keys and cannot be changed in place, so the map is rebuilt; a row
        // for which AdjustCell gives nothing is dropped with its formats.
        std::map<int32_t, XlsxRow> Moved;
        for (auto& [Row, R] : S.Rows)
            if (const auto At = calc::AdjustCell({Row, 0}, C))
                Moved.emplace(At->Row, std::move(R));
        S.Rows = std::move(Moved);
    } else {
        std::vector<XlsxColumn> Moved;
        // A column record covers a span First..Last, so it is adjusted as a range and may change
        // its width as well as its place; a span that is gone altogether is left out.
        for (XlsxColumn& Col : S.Columns)
            if (const auto R = calc::AdjustRange(calc::RangeAddress::Columns(Col.First, Col.Last), C)) {
                Col.First = R->FirstColumn;
                Col.Last = R->LastColumn;
                Moved.push_back(std::move(Col));
            }
        S.Columns = std::move(Moved);
    }
    std::vector<XlsxRangeRef> Merges;
    for (const XlsxRangeRef& M : S.MergedCells) {
        const auto R = calc::AdjustRange({M.First.Row, M.First.Col, M.Last.Row, M.Last.Col}, C);
        // A merge needs at least two cells: A1:B1 shrinks to A1 when column B is deleted and is
        // then dropped.
        if (R && !R->IsSingleCell())
            Merges.push_back({{R->FirstRow, R->FirstColumn}, {R->LastRow, R->LastColumn}});
    }
    S.MergedCells = std::move(Merges);
}

} // namespace Excel::Detail
