/*
 * Turns the built sheet into CALCTABLE XML for printing: header, rows with optional totals, extra
 * section and parameter lines. PrintData picks and orders the visible columns once, and the
 * header, data rows and totals all use that list, so a column has the same index in each. The
 * number helpers share one choice of decimals, which keeps the printed text and its FORMAT in
 * step. The workbook must have been built before, since cells are read straight from its pages.
 */
#include "platform/spreadsheet/SpreadsheetModel.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

namespace {

constexpr int32_t ColumnWidth = 100; // pixels: the sheet keeps no widths of its own

// Splits at each bar and keeps empty parts: "A|B" gives A and B, "A|" gives A and an empty level.
// An empty caption still gives one empty level, so each column has a last level for WriteHeader to
// place.
std::vector<std::string> CaptionLevels(const std::string& Caption) {
    std::vector<std::string> Levels;
    size_t Start = 0;
    while (true) {
        const size_t Bar = Caption.find('|', Start);
        Levels.push_back(Caption.substr(Start, Bar == std::string::npos ? std::string::npos : Bar - Start));
        if (Bar == std::string::npos)
            return Levels;
        Start = Bar + 1;
    }
}

// The header of columns with multi-level captions: a caption's last level
// reaches down to the bottom row; equal upper levels of neighbouring columns
// (equal from the top) are one cell.
void WriteHeader(pugi::xml_node Header, const std::vector<std::vector<std::string>>& Levels) {
    // Captions "Plan|Q1", "Plan|Q2" and "Total" give Depth 2. In row 0 Plan spans two columns and
    // Total spans two rows; in row 1 Q1 and Q2 stand alone and the place under Total is covered.
    const int32_t Columns = static_cast<int32_t>(Levels.size());
    int32_t Depth = 1;
    for (const auto& L : Levels)
        Depth = std::max(Depth, static_cast<int32_t>(L.size()));
    // Upper levels c and c + 1 share at row r: both have a level below r and
    // the same levels from the top down to r.
    auto Shares = [&](int32_t C, int32_t R) {
        const auto& A = Levels[static_cast<size_t>(C)];
        const auto& B = Levels[static_cast<size_t>(C + 1)];
        // Besides keeping last levels from merging, this guarantees that both lists are long
        // enough for the comparison below.
        if (static_cast<int32_t>(A.size()) <= R + 1 || static_cast<int32_t>(B.size()) <= R + 1)
            return false;
        return std::equal(A.begin(), A.begin() + R + 1, B.begin());
    };
    std::vector<std::vector<bool>> Covered(static_cast<size_t>(Depth), std::vector<bool>(static_cast<size_t>(Columns)));
    for (int32_t R = 0; R < Depth; ++R) {
        for (int32_t C = 0; C < Columns; ++C) {
            // Each grid position gets a CELL, covered ones too; those keep spans of 1 and an empty
            // caption.
            pugi::xml_node Cell = Header.append_child("CELL");
            Cell.append_attribute("ROW").set_value(R);
            Cell.append_attribute("COLUMN").set_value(C);
            Cell.append_attribute("WIDTH").set_value(ColumnWidth);
            int32_t RowSpan = 1, ColumnSpan = 1;
            std::string Caption;
            const auto& L = Levels[static_cast<size_t>(C)];
            const int32_t Last = static_cast<int32_t>(L.size()) - 1;
            if (!Covered[static_cast<size_t>(R)][static_cast<size_t>(C)] && R <= Last) {
                Caption = L[static_cast<size_t>(R)];
                if (R == Last) {
                    RowSpan = Depth - R;
                } else {
                    // Comparing neighbours is enough: when each column equals the one before it
                    // from the top down to R, all of them equal the first.
                    while (C + ColumnSpan < Columns && Shares(C + ColumnSpan - 1, R))
                        ++ColumnSpan;
                }
                // Marks the whole rectangle except its own corner. Rows run from the top, so a
                // long last level is marked before the rows beneath it are visited.
                for (int32_t Y = R; Y < R + RowSpan; ++Y)
                    for (int32_t X = C; X < C + ColumnSpan; ++X)
                        if (Y != R || X != C)
                            Covered[static_cast<size_t>(Y)][static_cast<size_t>(X)] = true;
            }
            Cell.append_attribute("ROW_SPAN").set_value(RowSpan);
            Cell.append_attribute("COLUMN_SPAN").set_value(ColumnSpan);
            Cell.append_attribute("CAPTION").set_value(Caption.c_str());
        }
    }
    Header.append_attribute("COLUMN_COUNT").set_value(Columns);
    Header.append_attribute("ROW_COUNT").set_value(Depth);
}

int32_t Decimals(const TSSCoord& C) {
    return C.PropertyType() == 4 ? 4 : 2;
}

std::string ValueText(const calc::Value& V, const TSSCoord& C) {
    if (!V.IsNumber())
        return SsValue::Shown(V);
    return FloatToStrF(V.Number(), ffFixed, 18, Decimals(C));
}

// The middle part of FORMAT is the count ValueText rounds to, for example 1;2;1, or 1;4;1 for
// property type 4. A value that is not a number and not bold gives an empty text.
std::string CellParams(const calc::Value& V, const TSSCoord& C, bool Bold) {
    TStringList Params;
    if (V.IsNumber()) {
        Params.Add("AMOUNT=" + Ssutils::CustomNumberText(V.Number()));
        Params.Add("FORMAT=1;" + std::to_string(Decimals(C)) + ";1");
    }
    if (Bold)
        Params.Add("FONT_STYLE=1");
    return Params.CommaText();
}

bool IsBold(const std::string& Style) {
    TStringList List;
    List.SetCommaText(Style);
    return List.Values("STYLE_FONT_STYLE") == "STYLE_FONT_STYLE_BOLD";
}

} // namespace

std::string TSpreadSheetModel::PrintData(bool WithTotals) const {
    // Pointers into Slots, which stays unchanged here; sorting them leaves the model's own order
    // alone. The sort is stable, so slots with equal positions keep their order in Slots.
    std::vector<const TSlot*> Shown;
    for (const TSlot& S : Slots)
        if (!S.IsHidden() && S.Coord->Visible())
            Shown.push_back(&S);
    std::stable_sort(Shown.begin(), Shown.end(),
                     [](const TSlot* A, const TSlot* B) { return A->Position < B->Position; });

    pugi::xml_document Document;
    pugi::xml_node Root = Document.append_child("CALCTABLE");
    std::vector<std::vector<std::string>> Levels;
    for (const TSlot* S : Shown)
        Levels.push_back(CaptionLevels(S->Coord->Caption()));
    WriteHeader(Root.append_child("HEADER"), Levels);

    pugi::xml_node RowsNode = Root.append_child("ROWS");
    for (size_t R = 0; R < Rows.size(); ++R) {
        pugi::xml_node Row = RowsNode.append_child("ROW");
        Row.append_attribute("INDEX").set_value(static_cast<int32_t>(R));
        for (size_t C = 0; C < Shown.size(); ++C) {
            const TSlot& S = *Shown[C];
            // The cell is read at the slot's sheet position but written under its place in Shown:
            // positions 0, 2 and 5 print as columns 0, 1 and 2.
            const calc::Value V = Main->GetValue({static_cast<int32_t>(R), S.Position});
            bool Bold = false;
            // Several row styles may match one row; a single bold one is enough, and a later match
            // without bold does not undo it.
            for (const auto& [Key, Style] : S.RowStyles)
                if (SsFormula::RowKeyMatches(Key, Rows[R].Keys))
                    Bold = Bold || IsBold(Style);
            pugi::xml_node Column = Row.append_child("COLUMN");
            Column.append_attribute("INDEX").set_value(static_cast<int32_t>(C));
            Column.append_attribute("VALUE").set_value(ValueText(V, *S.Coord).c_str());
            Column.append_attribute("PARAMS").set_value(CellParams(V, *S.Coord, Bold).c_str());
        }
    }
    if (WithTotals) {
        pugi::xml_node Row = RowsNode.append_child("ROW");
        // The totals take the next free index: after three data rows, numbered 0 to 2, they are
        // row 3.
        Row.append_attribute("INDEX").set_value(static_cast<int32_t>(Rows.size()));
        for (size_t C = 0; C < Shown.size(); ++C) {
            const TSlot& S = *Shown[C];
            // A column without a total still gets its cell, with an empty value, so the row keeps
            // as many columns as the others.
            const calc::Value V = HasTotal(S) ? TotalOf(S) : calc::Value();
            pugi::xml_node Column = Row.append_child("COLUMN");
            Column.append_attribute("INDEX").set_value(static_cast<int32_t>(C));
            Column.append_attribute("VALUE").set_value(ValueText(V, *S.Coord).c_str());
            Column.append_attribute("PARAMS").set_value(CellParams(V, *S.Coord, true).c_str());
        }
    }

    pugi::xml_node ExtraNode = Root.append_child("EXTRA_SECTION_ROWS");
    int32_t Index = 0;
    for (const TItem& I : Items) {
        // On the extra page column 0 holds the caption and column 1 the value. The printed INDEX
        // counts the items in order and does not follow I.Position.
        const calc::Value V = ExtraSheet->GetValue({I.Position, 1});
        pugi::xml_node Row = ExtraNode.append_child("ROW");
        Row.append_attribute("INDEX").set_value(Index++);
        pugi::xml_node Caption = Row.append_child("COLUMN");
        Caption.append_attribute("INDEX").set_value(0);
        Caption.append_attribute("VALUE").set_value(SsValue::Shown(ExtraSheet->GetValue({I.Position, 0})).c_str());
        Caption.append_attribute("PARAMS").set_value("");
        pugi::xml_node Value = Row.append_child("COLUMN");
        Value.append_attribute("INDEX").set_value(1);
        Value.append_attribute("VALUE").set_value(ValueText(V, *I.Coord).c_str());
        Value.append_attribute("PARAMS").set_value(CellParams(V, *I.Coord, false).c_str());
    }

    pugi::xml_node ParamsNode = Root.append_child("PARAMS");
    std::vector<std::string> Lines;
    if (!Caption.empty())
        Lines.push_back(Caption);
    // The name stands in for a missing caption, and an entry with neither is left out. An empty
    // value still prints its label and colon.
    for (const TParamField& F : ParamFields()) {
        const std::string& Label = !F.Caption.empty() ? F.Caption : F.Name;
        if (!Label.empty())
            Lines.push_back(Label + ": " + F.Value);
    }
    for (size_t I = 0; I < Lines.size(); ++I) {
        pugi::xml_node Param = ParamsNode.append_child("PARAM");
        Param.append_attribute("INDEX").set_value(static_cast<int32_t>(I));
        Param.append_attribute("VALUE").set_value(Lines[I].c_str());
    }

    std::ostringstream Out;
    // Raw format adds no indents or line breaks, and printing the root node instead of the
    // document leaves out the XML declaration.
    Root.print(Out, "", pugi::format_raw);
    return Out.str();
}
