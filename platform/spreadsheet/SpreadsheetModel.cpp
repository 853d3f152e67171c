/*
 * Turns a sheet description, its data rows and stored or fetched values into a live workbook with
 * a main, a totals and an extra page. Rows must be filled before Build, which lays out columns and
 * items, fetches outside values, writes the cells, solves the AUTOFIT searches and calculates.
 * Update keeps that layout and writes just the inputs that changed, while Enter changes a single
 * cell. What the user typed is held in Typed and takes precedence over formulas and sources in all
 * three paths.
 */
#include "platform/spreadsheet/SpreadsheetModel.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

using calc::CellAddress;
using calc::Value;

namespace SsValue {

// The declared type decides before the look of the text: "007" of type S stays text, while without
// a type it is tried as a number. Empty text gives an empty value whatever the type, and an E text
// that names no known error goes on to the number and text attempts.
Value FromText(const std::string& Text, char Type) {
    if (Text.empty())
        return Value();
    if (Type == 'S')
        return Value::FromText(Text);
    if (Type == 'B')
        return Value::FromBoolean(Ssutils::SSStrToBool(Text));
    if (Type == 'E')
        if (const auto E = calc::ErrorFromText(Text))
            return Value::FromError(*E);
    if (const auto N = Ssutils::ReadNumber(Text))
        return Value::FromNumber(*N);
    return Value::FromText(Text);
}

// Returns the text with its type mark, in the form FromText reads; a number has a blank mark. An
// empty text and an empty cell both read back as empty.
std::pair<std::string, std::string> ToText(const Value& V) {
    switch (V.GetKind()) {
    case Value::Kind::Number:
        return {Ssutils::NumberText(V.Number()), ""};
    case Value::Kind::Text:
        return {V.Text(), "S"};
    case Value::Kind::Boolean:
        return {V.Boolean() ? "1" : "0", "B"};
    case Value::Kind::Error:
        return {std::string(calc::ErrorText(V.Error())), "E"};
    case Value::Kind::Empty:
        break;
    }
    return {"", ""};
}

// Display text without a type mark: the number 5 and the text "5" look alike here, so use ToText
// for values that must be read back.
std::string Shown(const Value& V) {
    switch (V.GetKind()) {
    case Value::Kind::Number:
        return FloatToStr(V.Number());
    case Value::Kind::Text:
        return V.Text();
    case Value::Kind::Boolean:
        return Ssutils::SSBoolToStr(V.Boolean());
    case Value::Kind::Error:
        return std::string(calc::ErrorText(V.Error()));
    case Value::Kind::Empty:
        break;
    }
    return std::string();
}

} // namespace SsValue

namespace {

// These are the first part of the keys in Typed. The totals page needs none, since Refusal lets
// nothing be entered there.
constexpr int PageMain = 0;
constexpr int PageExtra = 2;

// Text, empty cells and errors count as false, so an AUTOFIT condition that fails to compute is
// treated as not met.
bool Truthy(const Value& V) {
    if (V.IsBoolean())
        return V.Boolean();
    if (V.IsNumber())
        return V.Number() != 0;
    return false;
}

// k steps from Min, without the binary fraction's tail (0.1 + 0.2).
double GridValue(const SsFormula::TAutoFit& A, int64_t K) {
    const double V = A.Min + static_cast<double>(K) * A.Step;
    // For Min 0.1, Step 0.1 and K 2 the sum is 0.30000000000000004, which comes out as 0.3. Twelve
    // decimals are kept, so finer steps would be lost.
    return std::round(V * 1e12) / 1e12;
}

} // namespace

// ---- Description ----

std::string TSpreadSheetModel::AttributeValue(const std::string& Name) const {
    for (const auto& [N, V] : Attributes)
        if (N == Name)
            return V;
    return std::string();
}

void TSpreadSheetModel::SetAttributeValue(const std::string& Name, const std::string& Value) {
    for (auto& [N, V] : Attributes)
        if (N == Name) {
            V = Value;
            return;
        }
    Attributes.emplace_back(Name, Value);
}

// The text is nested: PARAMFIELDS is a comma list whose items are, once unquoted, comma lists of
// NAME, CAPTION and VALUE pairs.
std::vector<TSpreadSheetModel::TParamField> TSpreadSheetModel::ParamFields() const {
    std::vector<TParamField> Result;
    for (const std::string& Item : Ssutils::CommaItems(Params.Values("PARAMFIELDS"))) {
        TStringList Entry;
        Entry.SetCommaText(Item);
        Result.push_back({Entry.Values("NAME"), Entry.Values("CAPTION"), Entry.Values("VALUE")});
    }
    return Result;
}

// Parameter fields come before the call context and repeated names are kept. MakeCaption takes the
// first match, so there a parameter field wins over a context entry of the same name.
std::vector<std::pair<std::string, std::string>> TSpreadSheetModel::SheetParameters() const {
    std::vector<std::pair<std::string, std::string>> Result;
    for (const TParamField& F : ParamFields())
        if (!F.Name.empty())
            Result.emplace_back(F.Name, F.Value);
    TStringList Context;
    Context.SetCommaText(CallContext);
    for (int I = 0; I < Context.Count(); ++I)
        if (!Context.Names(I).empty())
            Result.emplace_back(Context.Names(I), Context.ValueFromIndex(I));
    return Result;
}

std::string TSpreadSheetModel::ParametersText() const {
    TStringList List;
    for (const auto& [Name, Value] : SheetParameters())
        List.Add(Name + "=" + Value);
    return List.CommaText();
}

std::vector<TSpreadSheetModel::TRow> TSpreadSheetModel::RowsOf(const TSSDataTable& Table) const {
    std::vector<int32_t> KeyIndexes;
    for (const std::string& K : KeyFields)
        KeyIndexes.push_back(Table.FieldIndex(K));
    std::vector<TRow> Result;
    Result.reserve(Table.Rows.size());
    for (size_t R = 0; R < Table.Rows.size(); ++R) {
        TRow Row;
        // A null key part becomes empty text instead of being skipped, so Keys has one entry per
        // key field and stays aligned with KeyFields.
        for (int32_t Index : KeyIndexes) {
            const auto& V = Table.Value(R, Index);
            Row.Keys.push_back(V ? *V : std::string());
        }
        Row.KeyText = TSSSynchronizer::KeyText(Row.Keys);
        Result.push_back(std::move(Row));
    }
    return Result;
}

// Lists the key fields plus the fields behind columns without formulas. Both the amount and the
// base field are named, because Layout may fall back from one to the other. Names can repeat.
std::vector<std::string> TSpreadSheetModel::FieldsWithValues() const {
    std::vector<std::string> Names = KeyFields;
    for (const TSlot& S : Slots) {
        const TSSCoord& C = *S.Coord;
        if (S.IsKey())
            Names.push_back(C.GetKeyFieldName());
        else if (!IsComputed(S))
            for (const std::string* Name : {&C.AmountField(), &C.BaseField()})
                if (!Name->empty())
                    Names.push_back(*Name);
    }
    return Names;
}

// From here on sheet row R is data row R; CellSource uses one index for both.
void TSpreadSheetModel::RowsFromData() {
    Rows = RowsOf(Data);
}

// ---- Building ----

std::optional<calc::Formula> TSpreadSheetModel::ParseForRow1(const std::string& Text) const {
    // Parses a formula once so that PutFormula can shift the result to the other rows. Texts that
    // differ by row, and AUTOFIT calls, give nothing here and are handled by PutFormula from their
    // text.
    if (Text.empty() || SsFormula::UsesRowIndex(Text) || SsFormula::CallArguments(Text, "AUTOFIT"))
        return std::nullopt;
    return Book->Parse(Text, calc::Notation::SheetPackage());
}

// Rebuilds the workbook, its three pages and the Slots and Items that tie coordinates to cells.
// The other steps rely on these, so it comes first in Build.
void TSpreadSheetModel::Layout() {
    // The name must be acceptable both alone and with the totals suffix, as both become sheet
    // names; otherwise the default is used.
    Primary = AttributeValue("PRIMARY_SHEET");
    if (Primary.empty() || !calc::Workbook::SheetNameError(Primary).empty() ||
        !calc::Workbook::SheetNameError(Primary + "_Итоги").empty())
        Primary = DefaultPrimarySheet;
    Book = std::make_unique<calc::Workbook>();
    Main = &Book->AddSheet(Primary);
    Totals = &Book->AddSheet(Primary + "_Итоги");
    ExtraSheet = &Book->AddSheet(ExtraPage);

    // Needed before a hidden column can be placed: with main columns up to 5, hidden column -2
    // lands at 5 + 2 = 7, which is letter H.
    int32_t MaxMain = 0;
    for (const auto& C : Columns)
        MaxMain = std::max(MaxMain, C->Column());
    Context = SsFormula::TContext();
    Context.PrimarySheet = Primary;
    // Hidden columns (negative numbers) lie after the last main one; stored
    // numbers are outside input, so the position is worked out wide.
    const auto PositionOf = [MaxMain](int32_t Column) {
        return Column >= 0 ? int64_t{Column} : int64_t{MaxMain} - Column;
    };
    // All hidden letters are collected before the next loop, since Expand receives Context from
    // the first column on. Columns too far out are passed over here and raise in that loop.
    for (const auto& C : Columns)
        if (C->Column() < 0 && PositionOf(C->Column()) < calc::MaxColumns)
            Context.Hidden[-C->Column()] = calc::ColumnLetters(static_cast<int32_t>(PositionOf(C->Column())));

    Slots.clear();
    for (const auto& C : Columns) {
        TSlot Slot;
        Slot.Coord = C.get();
        Slot.Index = Slots.size();
        if (PositionOf(C->Column()) >= calc::MaxColumns)
            throw Exception("Колонка " + std::to_string(C->Column()) + " \"" + C->Caption() +
                            "\" не помещается на расчетный лист");
        Slot.Position = static_cast<int32_t>(PositionOf(C->Column()));
        Slot.Func = SsFormula::ReadFunction(C->Func());
        // The amount field is preferred, and the base field is used when the data lacks it. A
        // column naming neither is set to -1 explicitly, whatever the lookup of an empty name
        // returned.
        Slot.DataField = Data.FieldIndex(C->AmountField());
        if (Slot.DataField < 0 && !C->BaseField().empty())
            Slot.DataField = Data.FieldIndex(C->BaseField());
        if (C->AmountField().empty() && C->BaseField().empty())
            Slot.DataField = -1;
        if (C->GetIsKeyColumn())
            Slot.KeyField = Data.FieldIndex(C->GetKeyFieldName());
        Slot.FormulaText = SsFormula::Expand(C->Formula(), Context);
        Slot.Formula = ParseForRow1(Slot.FormulaText);
        for (auto& [Key, Text] : SsFormula::ReadRowEntries(C->RowFormulas())) {
            TSlot::TRowEntry Entry{std::move(Key), SsFormula::Expand(Text, Context), std::nullopt};
            Entry.Formula = ParseForRow1(Entry.Text);
            Slot.RowFormulas.push_back(std::move(Entry));
        }
        Slot.RowStyles = SsFormula::ReadRowEntries(C->RowStyle());
        Slots.push_back(std::move(Slot));
    }
    Items.clear();
    // On the extra page a coordinate's Column is its row, hence the MaxRows limit. Positions
    // outside it are skipped without an error. Index still counts the skipped ones, because
    // ServerExtra and CustomExtra are looked up by it.
    for (size_t Index = 0; Index < static_cast<size_t>(Extra.Count()); ++Index) {
        const TSSCoord* C = &Extra.Items(static_cast<int32_t>(Index));
        if (C->Column() < 0 || C->Column() >= calc::MaxRows)
            continue;
        TItem Item;
        Item.Coord = C;
        Item.Index = Index;
        Item.Position = C->Column();
        Item.Func = SsFormula::ReadFunction(C->Func());
        Item.FormulaText = SsFormula::Expand(C->Formula(), Context);
        Items.push_back(std::move(Item));
    }
}

void TSpreadSheetModel::MakeCaption(ISpreadSheetCallback* Owner) {
    // Without a rule the caption is the CAPTION attribute, else NAME. With one, each %name% in it
    // is replaced by a parameter or by the owner's answer.
    const std::string Rule = Params.Values("CAPTION_RULE");
    if (Rule.empty()) {
        Caption = AttributeValue("CAPTION");
        if (Caption.empty())
            Caption = AttributeValue("NAME");
        return;
    }
    const auto Parameters = SheetParameters();
    auto Known = [&](const std::string& Name) -> const std::string* {
        for (const auto& [N, V] : Parameters)
            if (N == Name)
                return &V;
        return nullptr;
    };
    std::vector<std::pair<size_t, size_t>> Places; // placeholder spans
    TStringList Ask;
    for (size_t I = Rule.find('%'); I != std::string::npos; I = Rule.find('%', I + 1)) {
        const size_t End = Rule.find('%', I + 1);
        if (End == std::string::npos)
            break;
        const std::string Name = Rule.substr(I + 1, End - I - 1);
        // Not a placeholder, so its closing sign is tried again as an opening one. In "50% of
        // %NAME%" the first span is " of ", and the next pass finds NAME.
        if (Name.empty() || Name.find(' ') != std::string::npos)
            continue;
        Places.emplace_back(I, End);
        // Unknown names are gathered once each, with the name itself as the proposed value, so the
        // owner gets a single question for all of them.
        if (!Known(Name) && Ask.IndexOfName(Name) < 0)
            Ask.Add(Name + "=" + Name);
        // Moves past the closing sign, which would otherwise open a false placeholder with the
        // text after it.
        I = End;
    }
    TStringList Answers;
    if (Owner != nullptr && Ask.Count() > 0)
        Answers.SetCommaText(Owner->GetCustomParams(Ask.CommaText()));
    std::string Result;
    size_t From = 0;
    // The result is assembled from the original rule, so a percent sign inside an inserted value
    // is not taken for a placeholder. Without an owner the unknown names become empty text.
    for (const auto& [Start, End] : Places) {
        const std::string Name = Rule.substr(Start + 1, End - Start - 1);
        Result += Rule.substr(From, Start - From);
        const std::string* Value = Known(Name);
        Result += Value != nullptr ? *Value : Answers.Values(Name);
        From = End + 1;
    }
    Caption = Result + Rule.substr(From);
}

Value TSpreadSheetModel::DataValue(size_t Row, int32_t Field) const {
    const auto& V = Data.Value(Row, Field);
    if (!V)
        return Value();
    return SsValue::FromText(*V, Data.Fields[static_cast<size_t>(Field)].Type);
}

Value TSpreadSheetModel::StoredValue(int32_t Row, int32_t Column) const {
    if (Row < 0 || static_cast<size_t>(Row) >= StoredMain.size())
        return Value();
    // A stored row is a short list of (column, value) pairs.
    const auto& Cells = StoredMain[static_cast<size_t>(Row)];
    // For the list 2, 10, 5, 70 a request for column 5 matches at I = 2 and returns 70. The bound
    // I + 1 leaves out a last column number without a value.
    for (size_t I = 0; I + 1 < Cells.size(); I += 2)
        if (Cells[I].Number() == Column)
            return Cells[I + 1];
    return Value();
}

Value TSpreadSheetModel::StoredItem(int32_t Position) const {
    return static_cast<size_t>(Position) < StoredExtra.size() ? StoredExtra[static_cast<size_t>(Position)]
                                                              : Value();
}

// Picks the value for a cell without a formula: the key field, the server's answer, the data
// field, the owner's answer, in that order. The stored value is the fallback, so a sheet built
// without fetching still shows its last known values.
Value TSpreadSheetModel::CellSource(const TSlot& Slot, int32_t Row) const {
    const size_t R = static_cast<size_t>(Row);
    if (Slot.IsKey())
        return Slot.KeyField >= 0 ? DataValue(R, Slot.KeyField) : StoredValue(Row, Slot.Position);
    if (Slot.Func.IsServer()) {
        const auto It = ServerMain.find(Slot.Index);
        return It != ServerMain.end() && R < It->second.size() ? It->second[R]
                                                                 : StoredValue(Row, Slot.Position);
    }
    // Tested before the owner's answers, so a custom column that is bound to data shows the data.
    if (Slot.DataField >= 0)
        return DataValue(R, Slot.DataField);
    if (Slot.IsCustom()) {
        const auto It = CustomMain.find({Slot.Index, Row});
        if (It != CustomMain.end())
            return It->second;
    }
    return StoredValue(Row, Slot.Position);
}

Value TSpreadSheetModel::ItemSource(const TItem& Item) const {
    if (Item.Func.IsServer()) {
        const auto It = ServerExtra.find(Item.Index);
        return It != ServerExtra.end() ? It->second : StoredItem(Item.Position);
    }
    if (Item.IsCustom()) {
        const auto It = CustomExtra.find(Item.Index);
        if (It != CustomExtra.end())
            return It->second;
    }
    return StoredItem(Item.Position);
}

void TSpreadSheetModel::PutFormula(calc::Sheet& Page, CellAddress Cell, const std::string& Text,
                                   const std::optional<calc::Formula>& Parsed, int32_t Row) {
    // The parsed formula is written for row 1, so row index 3 gets it shifted down by three: a
    // relative A1 becomes A4.
    if (Parsed) {
        Page.SetFormula(Cell, Row == 0 ? *Parsed : Parsed->Shifted(Row, 0));
        return;
    }
    // AUTOFIT is not a workbook formula but a search run later by SolveGoalSeeks. An earlier
    // record for the same cell is removed first, since Enter fills cells again and would otherwise
    // add duplicates.
    if (const auto AutoFit = SsFormula::ReadAutoFit(Text)) {
        std::erase_if(FGoalSeeks, [&](const TGoalSeek& G) { return G.Page == &Page && G.Cell == Cell; });
        FGoalSeeks.push_back({&Page, Cell, *AutoFit});
        return;
    }
    // The row placeholder: this row's own text, written as for row 1.
    const std::string RowText = SsFormula::Expand(Text, Context, Row + 1);
    const calc::Formula F = Book->Parse(RowText, calc::Notation::SheetPackage());
    Page.SetFormula(Cell, Row == 0 ? F : F.Shifted(Row, 0));
}

void TSpreadSheetModel::FillCell(const TSlot& Slot, int32_t Row, bool Formulas) {
    const CellAddress Cell{Row, Slot.Position};
    // Typed values come first, ahead of formulas. The emptiness test saves building a key and
    // searching for each cell of a sheet nobody has edited.
    if (!Typed.empty()) {
        const auto It = Typed.find({PageMain, Row, Slot.Position});
        if (It != Typed.end()) {
            Main->SetValue(Cell, It->second);
            return;
        }
    }
    if (Formulas && !Slot.IsKey()) {
        // The first entry whose key matches the row wins and replaces the column's formula for
        // that row.
        for (const auto& E : Slot.RowFormulas)
            if (SsFormula::RowKeyMatches(E.Key, Rows[static_cast<size_t>(Row)].Keys)) {
                PutFormula(*Main, Cell, E.Text, E.Formula, Row);
                return;
            }
        if (!Slot.FormulaText.empty()) {
            // A longer list after the call shows that PutFormula recorded a search and wrote
            // nothing to the cell.
            const size_t Seeks = FGoalSeeks.size();
            PutFormula(*Main, Cell, Slot.FormulaText, Slot.Formula, Row);
            if (FGoalSeeks.size() > Seeks) // the search starts from the stored value
                Main->SetValue(Cell, StoredValue(Row, Slot.Position));
            return;
        }
    }
    // A column with row formulas alone also counts as computed, so its rows without a matching
    // entry get the stored value even when formulas are on.
    Main->SetValue(Cell, IsComputed(Slot) ? StoredValue(Row, Slot.Position) : CellSource(Slot, Row));
}

void TSpreadSheetModel::FillMain(bool Formulas) {
    const int32_t Count = static_cast<int32_t>(Rows.size());
    for (const TSlot& Slot : Slots)
        for (int32_t R = 0; R < Count; ++R)
            FillCell(Slot, R, Formulas);
}

void TSpreadSheetModel::FillItem(const TItem& Item, bool Formulas) {
    // Column 0 of the extra page holds captions and column 1 the values.
    const CellAddress Cell{Item.Position, 1};
    const auto It = Typed.find({PageExtra, Item.Position, 1});
    if (It != Typed.end()) {
        ExtraSheet->SetValue(Cell, It->second);
        return;
    }
    if (Item.FormulaText.empty()) {
        ExtraSheet->SetValue(Cell, ItemSource(Item));
        return;
    }
    if (!Formulas) {
        ExtraSheet->SetValue(Cell, StoredItem(Item.Position));
        return;
    }
    // An AUTOFIT text is handed over unparsed, which sends PutFormula down its search branch. The
    // cell then gets the stored value until the search is solved.
    const bool Seek = SsFormula::CallArguments(Item.FormulaText, "AUTOFIT").has_value();
    PutFormula(*ExtraSheet, Cell, Item.FormulaText,
               Seek ? std::nullopt
                    : std::optional(Book->Parse(Item.FormulaText, calc::Notation::SheetPackage())),
               0);
    if (Seek)
        ExtraSheet->SetValue(Cell, StoredItem(Item.Position));
}

void TSpreadSheetModel::FillExtra(bool Formulas) {
    for (const TItem& Item : Items) {
        const std::string Caption = !Item.Func.Caption.empty() ? Item.Func.Caption : Item.Coord->Caption();
        if (!Caption.empty())
            ExtraSheet->SetValue({Item.Position, 0}, Value::FromText(Caption));
        FillItem(Item, Formulas);
    }
}

bool TSpreadSheetModel::HasTotal(const TSlot& Slot) const {
    return !Slot.IsHidden() && !Slot.IsKey() && !Slot.Coord->HideFooter();
}

void TSpreadSheetModel::FillTotals() {
    const int32_t Count = static_cast<int32_t>(Rows.size());
    for (const TSlot& Slot : Slots) {
        if (!HasTotal(Slot))
            continue;
        // A total sits in row 1 of the totals page, under the same column letter as on the main
        // page.
        const CellAddress Cell{0, Slot.Position};
        std::string Text = SsFormula::Expand(Slot.Coord->TotalsFormula(), Context);
        if (Text.empty()) {
            // With no rows the range would end at row 0, which is not an address, so the total is
            // a plain 0. A column's own totals formula is still used in that case.
            if (Count == 0) {
                Totals->SetValue(Cell, Value::FromNumber(0));
                continue;
            }
            // For position 2 and three rows this makes a SUM over $C$1:$C$3 of the main page.
            const std::string L = calc::ColumnLetters(Slot.Position);
            Text = SsFormula::Expand("=SUM(%PRIMARY_SHEET%!$" + L + "$1:$" + L + "$" +
                                         std::to_string(Count) + ")",
                                     Context);
        }
        Totals->SetFormula(Cell, Book->Parse(Text, calc::Notation::SheetPackage()));
    }
}

// Finds the smallest grid value that meets the condition, assuming that once it holds it also
// holds for larger values. Searches run in the order they were recorded, so a later one sees the
// results of earlier ones.
void TSpreadSheetModel::SolveGoalSeeks() {
    for (const TGoalSeek& Seek : FGoalSeeks) {
        if (Typed.contains({Seek.Page == ExtraSheet ? PageExtra : PageMain, Seek.Cell.Row, Seek.Cell.Column}))
            continue; // the user's value stands
        const auto Areas = Book->ResolveReference(Seek.Args.Cell, Seek.Page->Id(),
                                                  calc::Notation::SheetPackage());
        if (!Areas || Areas->empty())
            throw Exception("AUTOFIT: ячейка \"" + Seek.Args.Cell + "\" не найдена");
        calc::Sheet* Target = Book->SheetById(Areas->front().Sheet);
        // Of a larger reference, the top left cell of the first area is the one varied.
        const CellAddress TargetCell = Areas->front().Range.TopLeft();
        // Probing writes to the target cell itself, so the cell holds the last trial value until
        // the result is written after the search.
        auto Holds = [&](int64_t K) {
            Target->SetValue(TargetCell, Value::FromNumber(GridValue(Seek.Args, K)));
            return Truthy(Book->Evaluate(Seek.Args.Condition, Seek.Page->Id(), Seek.Cell,
                                         calc::Notation::SheetPackage()));
        };
        // The small addition offsets binary division: 0.3 / 0.1 gives 2.9999999999999996, which
        // would floor to 2 steps instead of 3.
        const auto Steps = static_cast<int64_t>(
            std::floor((Seek.Args.Max - Seek.Args.Min) / Seek.Args.Step + 1e-9));
        // Max stands when neither end of the grid meets the condition.
        double Result = Seek.Args.Max;
        if (Holds(0)) {
            Result = Seek.Args.Min;
        } else if (Holds(Steps)) {
            // With Min 0, Step 1, ten steps and a condition true from 7 on, the middles are 5, 7
            // and 6, and High stops at 7. Testing step 0 beforehand is what makes Low a failing
            // step at the start.
            int64_t Low = 0, High = Steps; // the condition fails at Low and holds at High
            while (High - Low > 1) {
                const int64_t Middle = Low + (High - Low) / 2;
                (Holds(Middle) ? High : Low) = Middle;
            }
            Result = GridValue(Seek.Args, High);
        }
        Target->SetValue(TargetCell, Value::FromNumber(Result));
        // The cell holding AUTOFIT shows the found value too, unless it is the varied cell itself.
        if (Target != Seek.Page || TargetCell != Seek.Cell)
            Seek.Page->SetValue(Seek.Cell, Value::FromNumber(Result));
    }
}

void TSpreadSheetModel::Build(const TSources& Sources) {
    // The records point at pages of the old workbook, which Layout is about to replace.
    FGoalSeeks.clear();
    Layout();
    MakeCaption(Sources.Owner);
    // Fetching has to precede filling, because CellSource and ItemSource read the fetched values.
    if (Sources.Server)
        FetchServerValues();
    if (Sources.Owner != nullptr)
        FetchCustomValues(*Sources.Owner);
    FillMain(Sources.Formulas);
    FillExtra(Sources.Formulas);
    FillTotals();
    // Runs after all pages are filled, so a condition can refer to totals and extra values as well
    // as to the main page.
    if (Sources.Formulas)
        SolveGoalSeeks();
    // A new workbook has nothing calculated: all of it at once.
    Book->CalculateFull();
}

// Answers from the description alone: a column with formulas counts as computed even when the
// sheet is built from stored values.
bool TSpreadSheetModel::IsComputed(const TSlot& Slot) const {
    return !Slot.IsKey() && (!Slot.FormulaText.empty() || !Slot.RowFormulas.empty());
}

// The order is a contract with Update, which walks Slots by row and then Items with one running
// index. Any change to the filters or the order here must be repeated there.
std::vector<Value> TSpreadSheetModel::SourceValues() const {
    std::vector<Value> Values;
    for (const TSlot& Slot : Slots)
        if (!IsComputed(Slot))
            for (int32_t R = 0; R < static_cast<int32_t>(Rows.size()); ++R)
                Values.push_back(CellSource(Slot, R));
    for (const TItem& Item : Items)
        if (Item.FormulaText.empty())
            Values.push_back(ItemSource(Item));
    return Values;
}

// Rows and the layout are not rebuilt, so NewData must bring the same rows in the same order with
// the same fields. The old values have to be collected before Data is replaced.
void TSpreadSheetModel::Update(const TSources& Sources, std::optional<TSSDataTable> NewData) {
    const std::vector<Value> Before = SourceValues();
    if (NewData)
        Data = std::move(*NewData);
    MakeCaption(Sources.Owner);
    if (Sources.Server)
        FetchServerValues();
    if (Sources.Owner != nullptr)
        FetchCustomValues(*Sources.Owner);
    const std::vector<Value> After = SourceValues();
    // Values are compared with what the sources gave before, not read from
    // the workbook: a read would calculate what the changes so far reach.
    size_t I = 0, Changed = 0;
    for (const TSlot& Slot : Slots) {
        if (IsComputed(Slot))
            continue;
        for (int32_t R = 0; R < static_cast<int32_t>(Rows.size()); ++R, ++I)
            if (!(Before[I] == After[I]) && !Typed.contains({PageMain, R, Slot.Position})) {
                Main->SetValue({R, Slot.Position}, After[I]);
                ++Changed;
            }
    }
    for (const TItem& Item : Items) {
        if (!Item.FormulaText.empty())
            continue;
        if (!(Before[I] == After[I]) && !Typed.contains({PageExtra, Item.Position, 1})) {
            ExtraSheet->SetValue({Item.Position, 1}, After[I]);
            ++Changed;
        }
        ++I;
    }
    // Recorded searches are solved again even if no input changed; without them there is nothing
    // left to do.
    if (Changed == 0 && FGoalSeeks.empty())
        return;
    // When most inputs changed, following the changes costs more than
    // calculating everything.
    if (Changed * 4 > After.size())
        Book->CalculateFull();
    SolveGoalSeeks();
    Book->Calculate();
}

// ---- Cells ----

calc::Sheet* TSpreadSheetModel::PageByName(const std::string& Page) const {
    return Book ? Book->FindSheet(Page) : nullptr;
}

const TSpreadSheetModel::TSlot* TSpreadSheetModel::SlotAt(int32_t Column) const {
    const TSlot* Found = nullptr;
    for (const TSlot& S : Slots)
        if (S.Position == Column)
            Found = &S; // a later coordinate of the column is the one filled last
    return Found;
}

// As in SlotAt, the last match is returned, the one FillExtra wrote last.
const TSpreadSheetModel::TItem* TSpreadSheetModel::ItemAt(int32_t Row) const {
    const TItem* Found = nullptr;
    for (const TItem& I : Items)
        if (I.Position == Row)
            Found = &I;
    return Found;
}

Value TSpreadSheetModel::TotalOf(const TSlot& Slot) const {
    return Totals->GetValue({0, Slot.Position});
}

// Empty text means the cell may be entered. Enter relies on more than that: passing these checks
// guarantees a valid single-cell address and an existing item or column behind it.
std::string TSpreadSheetModel::Refusal(const std::string& Page, const std::string& Address) const {
    const calc::Sheet* P = PageByName(Page);
    if (P == nullptr)
        return "Страницы \"" + Page + "\" нет в расчетном листе";
    const auto Range = calc::ParseAddress(Address);
    if (!Range || !Range->IsSingleCell())
        return "Неверный адрес ячейки: \"" + Address + "\"";
    const CellAddress Cell = Range->TopLeft();
    const std::string Where = P->Name() + "!" + calc::AddressText(Cell, false);
    if (P == Totals)
        return "Ячейка " + Where + " — итог колонки, она не вводится";
    if (P == ExtraSheet) {
        const TItem* Item = ItemAt(Cell.Row);
        if (Item == nullptr || Cell.Column != 1)
            return "Ячейка " + Where + " не относится к значениям расчетного листа";
        if (Item->Coord->ReadOnly() || Item->Func.IsServer())
            return "Ячейка " + Where + " только для чтения";
        return std::string();
    }
    if (Cell.Row >= static_cast<int32_t>(Rows.size()))
        return "Строки " + std::to_string(Cell.Row + 1) + " нет в расчетном листе";
    const TSlot* Slot = SlotAt(Cell.Column);
    if (Slot == nullptr)
        return "Колонки " + calc::ColumnLetters(Cell.Column) + " нет в расчетном листе";
    const TSSCoord& C = *Slot->Coord;
    if (C.ReadOnly() || !C.Visible() || Slot->IsKey() || Slot->Func.IsServer())
        return "Ячейка " + Where + " только для чтения";
    return std::string();
}

void TSpreadSheetModel::Enter(const std::string& Page, const std::string& Address,
                              const std::string& Input) {
    const std::string Why = Refusal(Page, Address);
    if (!Why.empty())
        throw Exception(Why);
    calc::Sheet* P = PageByName(Page);
    const CellAddress Cell = calc::ParseAddress(Address)->TopLeft();
    const int PageIndex = P == ExtraSheet ? PageExtra : PageMain;
    const auto Key = std::make_tuple(PageIndex, Cell.Row, Cell.Column);
    // Blank input withdraws the typed value, and the refill below then brings back the cell's
    // formula or source value.
    if (Trim(Input).empty()) {
        Typed.erase(Key);
    } else {
        // Input that does not read as an amount is kept as text, with its spaces as typed.
        const auto N = Ssutils::ReadAmount(Input);
        Typed[Key] = N ? Value::FromNumber(*N) : Value::FromText(Input);
    }
    Modified = true;
    if (PageIndex == PageExtra)
        FillItem(*ItemAt(Cell.Row), true);
    else
        FillCell(*SlotAt(Cell.Column), Cell.Row, true);
    // The searches run after the refill because the new value may decide their conditions; the
    // final calculation then carries their results to the dependent cells.
    SolveGoalSeeks();
    Book->Calculate();
}
