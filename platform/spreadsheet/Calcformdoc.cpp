/*
 * Computes one amount from named lines by building a throwaway workbook: line values go down
 * column A, the result formula into B1. SetXMLData has to come first, because it loads the task
 * and Prepare then points FRecord and FLines at elements inside it, which the editor methods read
 * and write in place. Calculate leaves the XML alone; Recalculate wraps it and stores either the
 * amount in the XML or the failure text in FError. Closing ends the session by recomputing
 * strictly or by restoring the text kept in FGiven.
 */
#include "platform/spreadsheet/Calcformdoc.h"

#include "platform/formula/Workbook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/xml/Xmlutils.h"

#include <cmath>
#include <map>

namespace {

constexpr const char* LinesPage = "Строки";

// In UTF-8 a byte from 0xC0 up leads a multi-byte character, so a Cyrillic letter can start a
// name. The continuation bytes 0x80 to 0xBF cannot; IsNamePart accepts them further on.
bool IsNameStart(unsigned char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C >= 0xC0;
}

bool IsNamePart(unsigned char C) {
    return IsNameStart(C) || (C >= '0' && C <= '9') || C == '.' || C >= 0x80;
}

// The formula with each mnemonic replaced by the cell that holds its value.
// Raises Exception for any other name that is not a function.
std::string Translate(const std::string& Text, const std::map<std::string, std::string>& Cells,
                      const std::string& Caption) {
    std::string Out;
    size_t I = 0;
    while (I < Text.size()) {
        const unsigned char C = static_cast<unsigned char>(Text[I]);
        // A quoted literal is copied whole, so a mnemonic inside it stays text. An unclosed quote
        // takes the rest of the formula; a doubled quote reads as two adjacent literals and comes
        // out unchanged.
        if (C == '"') {
            const size_t End = Text.find('"', I + 1);
            const size_t Stop = End == std::string::npos ? Text.size() : End + 1;
            Out.append(Text, I, Stop - I);
            I = Stop;
            continue;
        }
        // Numbers are consumed before names are looked for. Otherwise the tail of "1E5" would be
        // looked up as a mnemonic "E5" and refused.
        if (C >= '0' && C <= '9') {
            const size_t Start = I;
            while (I < Text.size() && ((Text[I] >= '0' && Text[I] <= '9') || Text[I] == '.' || Text[I] == ','))
                ++I;
            // The exponent belongs to the number when a digit or sign follows the E: "1.5E-3" is
            // copied in one piece.
            if (I + 1 < Text.size() && (Text[I] == 'E' || Text[I] == 'e') &&
                ((Text[I + 1] >= '0' && Text[I + 1] <= '9') || Text[I + 1] == '+' || Text[I + 1] == '-'))
                for (I += 2; I < Text.size() && Text[I] >= '0' && Text[I] <= '9'; ++I) {
                }
            Out.append(Text, Start, I - Start);
            continue;
        }
        if (!IsNameStart(C)) {
            Out += Text[I++];
            continue;
        }
        const size_t Start = I;
        while (I < Text.size() && IsNamePart(static_cast<unsigned char>(Text[I])))
            ++I;
        const std::string Name = Text.substr(Start, I - Start);
        // Looks past spaces without moving I, so "SUM (" still counts as a call and the spaces are
        // copied by the next passes.
        size_t Next = I;
        while (Next < Text.size() && Text[Next] == ' ')
            ++Next;
        const bool Function = Next < Text.size() && Text[Next] == '(';
        const auto It = Cells.find(Name);
        // A name followed by a bracket stays a function even if a line has the same mnemonic. The
        // mnemonic lookup is case-sensitive, while the logical constants below are matched in any
        // case.
        if (It != Cells.end() && !Function) {
            Out += It->second;
            continue;
        }
        const std::string Upper = AnsiUpperCase(Name);
        if (!Function && Upper != "TRUE" && Upper != "FALSE" && Upper != "ИСТИНА" && Upper != "ЛОЖЬ")
            throw Exception("Обозначение \"" + Name + "\" в формуле расчетной формы \"" + Caption +
                            "\" не найдено среди ее строк");
        Out += Name;
    }
    return Out;
}

// The choice is made per formula, so one line may be typed with "1,5" and another with "1.5".
// Translated cell references contain no comma, so replacing names does not alter it.
calc::Notation NotationOf(const std::string& Text) {
    return Text.find(',') != std::string::npos ? calc::Notation::Russian() : calc::Notation::SheetPackage();
}

std::string Cleaned(std::string Formula) {
    Formula = Trim(Formula);
    if (!Formula.empty() && Formula.front() == '=')
        Formula.erase(0, 1);
    return Formula;
}

} // namespace

void TCalcFormDocument::Load(int64_t) {
    throw EInvalidOperation("Расчетная форма открывается по заданию, а не по идентификатору");
}

int64_t TCalcFormDocument::Get_ID() {
    // Gives 0 when no task is loaded or the ID attribute does not read as a number.
    const auto ID = FRecord ? Ssutils::ReadNumber(FRecord.GetAttribute("ID")) : std::nullopt;
    return ID ? static_cast<int64_t>(*ID) : 0;
}

std::string TCalcFormDocument::XMLData() {
    return FTask && FTask.DocumentElement() ? FTask.DocumentElement().Xml() : std::string();
}

// Completes the task's structure and merges the offered lines. It must run again whenever FTask is
// replaced, since FRecord and FLines would otherwise still refer to the previous document.
void TCalcFormDocument::Prepare() {
    const XmlElement Root = FTask.DocumentElement();
    XmlElement Wrapper = Root.FirstChildElement("PL_CALCFORM");
    if (!Wrapper)
        Wrapper = Root.AppendElement("PL_CALCFORM");
    // The same tag name is used at three levels: root, wrapper and record. This step goes from the
    // wrapper down to the record.
    FRecord = Wrapper.FirstChildElement("PL_CALCFORM");
    if (!FRecord) {
        FRecord = Wrapper.AppendElement("PL_CALCFORM");
        FRecord.SetAttribute("ID", Root.GetAttribute("ID"));
    }
    FLines = FRecord.FirstChildElement("PL_CALCFORM_LINE");
    if (!FLines)
        FLines = FRecord.AppendElement("PL_CALCFORM_LINE");
    for (const XmlElement& Offered :
         Xmlutils::GetChildElements(Root.FirstChildElement("PL_CALCFORM_ADDLINES"), "PL_CALCFORM_LINE")) {
        const std::string Mnemonic = Offered.GetAttribute("MNEMONIC");
        if (Mnemonic.empty())
            continue;
        // The line is looked up anew for each offer, so a mnemonic offered twice refreshes one
        // line instead of adding two.
        XmlElement Line = LineOf(Mnemonic);
        if (!Line) {
            Line = FLines.AppendElement("PL_CALCFORM_LINE");
            Line.SetAttribute("MNEMONIC", Mnemonic);
            Line.SetAttribute("EDITVALUE", "");
        }
        // EDITVALUE is left out so that the user's entry survives the refresh; a line just added
        // keeps its blank one and therefore uses RECORD_VALUE.
        for (const auto& [Name, Value] : Offered.Attributes())
            if (Name != "MNEMONIC" && Name != "LINE_NUM" && Name != "EDITVALUE")
                Line.SetAttribute(Name, Value);
    }
}

std::vector<TCalcFormDocument::TLine> TCalcFormDocument::Lines() const {
    std::vector<TLine> Result;
    for (const XmlElement& Line : Xmlutils::GetChildElements(FLines))
        if (!Line.GetAttribute("MNEMONIC").empty())
            Result.push_back({Line, Line.GetAttribute("MNEMONIC")});
    return Result;
}

XmlElement TCalcFormDocument::LineOf(const std::string& Mnemonic) const {
    for (const XmlElement& Line : Xmlutils::GetChildElements(FLines))
        if (Line.GetAttribute("MNEMONIC") == Mnemonic)
            return Line;
    return XmlElement();
}

// Takes the text between the last "(" and the closing ")". For "Fund (B0)" the size is 9 and Open
// is 5, so two characters from position 6 give "B0". A caption that does not end in ")" has no own
// mnemonic.
std::string TCalcFormDocument::OwnMnemonic() const {
    const std::string Caption = TrimRight(FTask.DocumentElement().GetAttribute("FORM_CAPTION"));
    if (Caption.empty() || Caption.back() != ')')
        return std::string();
    const size_t Open = Caption.rfind('(');
    return Open == std::string::npos ? std::string() : Trim(Caption.substr(Open + 1, Caption.size() - Open - 2));
}

int32_t TCalcFormDocument::Accuracy() const {
    // A missing, unreadable or out-of-range accuracy falls back to 2 decimals; a fraction such as
    // 3.9 is cut to 3.
    const auto A = Ssutils::ReadNumber(FTask.DocumentElement().GetAttribute("ACCURACY"));
    return A && *A >= 0 && *A <= 15 ? static_cast<int32_t>(*A) : 2;
}

double TCalcFormDocument::Calculate() {
    const XmlElement Root = FTask.DocumentElement();
    const std::string Caption = Root.GetAttribute("FORM_CAPTION");
    const std::string Formula = Cleaned(FRecord.GetAttribute("CALCFORMULA"));
    // Without a formula the amount already given is the result, the record's ahead of the root's.
    // It is returned unrounded, and as 0 if it does not read as an amount.
    if (Formula.empty()) {
        const std::string Given = !FRecord.GetAttribute("RES_AMOUNT").empty() ? FRecord.GetAttribute("RES_AMOUNT")
                                                                               : Root.GetAttribute("RES_AMOUNT");
        return Ssutils::ReadAmount(Given).value_or(0);
    }
    const std::vector<TLine> Lines = this->Lines();
    std::map<std::string, std::string> Cells;
    std::map<std::pair<int32_t, int32_t>, std::string> Names;
    for (size_t I = 0; I < Lines.size(); ++I) {
        // emplace keeps the first of two equal mnemonics, the same line LineOf finds. The third
        // line becomes "Строки!$A$3". Names is the reverse map, keyed by zero-based row and
        // column.
        Cells.emplace(Lines[I].Mnemonic, std::string(LinesPage) + "!$A$" + std::to_string(I + 1));
        Names[{static_cast<int32_t>(I), 0}] = Lines[I].Mnemonic;
    }
    const std::string Own = OwnMnemonic();
    if (!Own.empty()) {
        // Assignment, unlike emplace, overrides a line with the same mnemonic. A formula naming
        // its own result thus points at B1 and is reported as a cycle instead of quietly using the
        // line's value.
        Cells[Own] = std::string(LinesPage) + "!$B$1";
        Names[{0, 1}] = Own;
    }

    calc::Workbook Book;
    calc::Sheet& Sheet = Book.AddSheet(LinesPage);
    for (size_t I = 0; I < Lines.size(); ++I) {
        const calc::CellAddress Cell{static_cast<int32_t>(I), 0};
        const std::string Edit = Trim(Lines[I].Element.GetAttribute("EDITVALUE"));
        // Typed formulas go through the same translation as the main one, so lines may refer to
        // each other in any order; the workbook works out the dependencies.
        if (!Edit.empty() && Edit.front() == '=') {
            const std::string Text = Translate(Cleaned(Edit), Cells, Caption);
            Sheet.SetFormula(Cell, Book.Parse(Text, NotationOf(Text)));
            continue;
        }
        const std::string Amount = Edit.empty() ? Lines[I].Element.GetAttribute("RECORD_VALUE") : Edit;
        Sheet.SetValue(Cell, calc::Value::FromNumber(Ssutils::ReadAmount(Amount).value_or(0)));
    }
    const std::string Text = Translate(Formula, Cells, Caption);
    Sheet.SetFormula({0, 1}, Book.Parse(Text, NotationOf(Text)));
    Book.Calculate();
    const calc::Value Result = Sheet.GetValue({0, 1});
    // Cycles are checked before the result's kind, so the user sees the mnemonics involved rather
    // than a general message that the formula does not compute.
    const auto Circular = Book.CircularCells();
    if (!Circular.empty()) {
        std::string List;
        for (const calc::CellPosition& P : Circular) {
            // B1 has no entry in Names when the caption carries no mnemonic, so a general word for
            // the result is shown.
            const auto It = Names.find({P.Cell.Row, P.Cell.Column});
            const std::string Name = It != Names.end() ? It->second : std::string("результат");
            if (List.find(Name) == std::string::npos)
                List += (List.empty() ? "" : ", ") + Name;
        }
        throw Exception("Обнаружена цикличность в расчетной форме \"" + Caption + "\": " + List);
    }
    if (!Result.IsNumber())
        throw Exception("Формула расчетной формы \"" + Caption + "\" не вычисляется: " +
                        (Result.IsError() ? std::string(calc::ErrorText(Result.Error())) : Formula));
    // With accuracy 2 the scale is 100: 2.678 becomes 267.8, rounds to 268 and returns as 2.68.
    // Halves round away from zero.
    const double Scale = std::pow(10.0, Accuracy());
    return std::round(Result.Number() * Scale) / Scale;
}

std::optional<std::string> TCalcFormDocument::Recalculate() {
    try {
        // Calculate runs before anything is written, so a failure leaves the previous RES_AMOUNT
        // on both elements and changes FError alone.
        const std::string Amount = Ssutils::CustomNumberText(Calculate());
        FTask.DocumentElement().SetAttribute("RES_AMOUNT", Amount);
        FRecord.SetAttribute("RES_AMOUNT", Amount);
        FError.clear();
        return std::nullopt;
    } catch (const Exception& E) {
        FError = E.Message();
        return FError;
    }
}

void TCalcFormDocument::SetXMLData(const std::string& Value) {
    // The text is loaded into a local document first, so unreadable input is refused with the
    // current form still intact.
    XmlDocument Task = XmlDocument::Create();
    if (!Task.LoadXML(Value) || !Task.DocumentElement() || Task.DocumentElement().TagName() != "PL_CALCFORM")
        throw Exception("Задание расчетной формы не читается: ждется элемент PL_CALCFORM");
    FTask = Task;
    Prepare();
    FGiven = Value;
    if (Ssutils::SSStrToBool(FTask.DocumentElement().GetAttribute("AUTOCALCULATE"))) {
        if (const auto Error = Recalculate())
            throw Exception(*Error);
        return;
    }
    // The returned error is not raised here: the form opens anyway, and EditorCellText shows
    // FError in the RES_AMOUNT cell until an edit makes the formula compute.
    Recalculate();
}

std::vector<std::string> TCalcFormDocument::EditorPages() {
    return {Page};
}

std::string TCalcFormDocument::EditorCellText(const std::string& APage, const std::string& Cell) {
    if (APage != Page || !FTask)
        return std::string();
    if (Cell == "CALCFORMULA")
        return FRecord.GetAttribute("CALCFORMULA");
    if (Cell == "RES_AMOUNT")
        return FError.empty() ? FTask.DocumentElement().GetAttribute("RES_AMOUNT") : FError;
    const XmlElement Line = LineOf(Cell);
    if (!Line)
        return std::string();
    const std::string Edit = Line.GetAttribute("EDITVALUE");
    return Edit.empty() ? Line.GetAttribute("RECORD_VALUE") : Edit;
}

std::string TCalcFormDocument::EditorCellRefusal(const std::string& APage, const std::string& Cell) {
    if (!FTask)
        return "Расчетная форма не открыта";
    if (APage != Page)
        return "Страницы \"" + APage + "\" нет в расчетной форме";
    if (Cell == "RES_AMOUNT")
        return "Результат расчетной формы считается по ее формуле";
    if (Cell == "CALCFORMULA" || LineOf(Cell))
        return std::string();
    return "Строки с обозначением \"" + Cell + "\" нет в расчетной форме";
}

void TCalcFormDocument::EditorEnterCell(const std::string& APage, const std::string& Cell,
                                        const std::string& Input) {
    // An empty refusal also guarantees that LineOf finds the line below, so its result is used
    // without a check.
    const std::string Why = EditorCellRefusal(APage, Cell);
    if (!Why.empty())
        throw Exception(Why);
    if (Cell == "CALCFORMULA")
        FRecord.SetAttribute("CALCFORMULA", Input);
    else
        LineOf(Cell).SetAttribute("EDITVALUE", Input);
    // The input stays in the XML even if the formula now fails; the failure is kept in FError.
    // Clearing a line's entry brings its RECORD_VALUE back.
    Recalculate();
}

std::string TCalcFormDocument::EditorCaption() {
    return FTask ? FTask.DocumentElement().GetAttribute("FORM_CAPTION") : Name();
}

void TCalcFormDocument::Closing(bool TakeChanges) {
    if (TakeChanges) {
        // A failing formula raises here, unlike during editing, so changes cannot be taken without
        // a computed result.
        if (const auto Error = Recalculate())
            throw Exception(*Error);
        return;
    }
    if (FGiven.empty())
        return;
    // Dropping rebuilds the document from the text SetXMLData accepted. Prepare has to follow,
    // both to rebind the elements and to merge the offered lines again.
    FTask = XmlDocument::Create();
    FTask.LoadXML(FGiven);
    Prepare();
    Recalculate();
}
