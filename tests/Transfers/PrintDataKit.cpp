/*
 * Turns a report description into table XML, and flattens such XML into short lines that can be
 * compared. Text numbers rows, values and parameters by their vector positions, while header cells
 * carry the positions they were given. View places cells by their attributes rather than by
 * element order, and passes each header and body row through Joined so that gaps and strays become
 * visible. Widths and both kinds of PARAMS are written by Text but left out of View.
 */
#include "PrintDataKit.h"

#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"

#include <map>
#include <set>

namespace PrintData {

std::vector<TCell> Captions(const std::vector<std::string>& Captions) {
    std::vector<TCell> Cells;
    for (size_t I = 0; I < Captions.size(); ++I)
        Cells.push_back({0, static_cast<int>(I), Captions[I]});
    return Cells;
}

std::string Text(const TReport& Report) {
    const XmlElement Root = Xmlutils::CreateDocumentWithRoot(Report.Root);
    const XmlElement Header = Root.AppendElement("HEADER");
    std::set<int> Columns;
    for (const TCell& C : Report.Cells) {
        Columns.insert(C.Column);
        Header.AppendElement("CELL").SetAttributes(
            {{"ROW", IntToStr(C.Row)},
             {"COLUMN", IntToStr(C.Column)},
             {"WIDTH", IntToStr(C.Width != 0 ? C.Width : 100 + 10 * C.Column)},
             {"ROW_SPAN", IntToStr(C.RowSpan)},
             {"COLUMN_SPAN", IntToStr(C.ColumnSpan)},
             {"CAPTION", C.Caption}});
    }
    // Known only after the loop. A cell counts its own column and not those it spans: one cell at
    // column 0 with ColumnSpan 2 and no placeholder at column 1 gives COLUMN_COUNT 1.
    Header.SetAttributes({{"COLUMN_COUNT", IntToStr(static_cast<int64_t>(Columns.size()))},
                          {"ROW_COUNT", IntToStr(Report.RowCount)}});
    const XmlElement Rows = Root.AppendElement("ROWS");
    for (size_t R = 0; R < Report.Rows.size(); ++R) {
        const XmlElement Row = Rows.AppendElement("ROW");
        Row.SetAttribute("INDEX", IntToStr(static_cast<int64_t>(R)));
        for (size_t C = 0; C < Report.Rows[R].size(); ++C) {
            // CellParams may have fewer or shorter rows than Rows, so both indexes are checked
            // before it is read.
            const bool HasParams = R < Report.CellParams.size() && C < Report.CellParams[R].size();
            Row.AppendElement("COLUMN").SetAttributes(
                {{"INDEX", IntToStr(static_cast<int64_t>(C))},
                 {"VALUE", Report.Rows[R][C]},
                 {"PARAMS", HasParams ? Report.CellParams[R][C] : std::string()}});
        }
    }
    const XmlElement Params = Root.AppendElement("PARAMS");
    for (size_t I = 0; I < Report.Params.size(); ++I)
        Params.AppendElement("PARAM").SetAttributes(
            {{"INDEX", IntToStr(static_cast<int64_t>(I))}, {"VALUE", Report.Params[I]}});
    return Root.Xml();
}

namespace {

// Keys are matched as text against "0" to Count - 1. With Count 2, {"0": "a", "3": "b"} gives "a |
// · | [3]b". Strays follow in text order, so "10" comes before "2".
std::string Joined(const std::map<std::string, std::string>& ByColumn, int Count) {
    std::string Line;
    std::map<std::string, std::string> Rest = ByColumn;
    for (int C = 0; C < Count; ++C) {
        const auto Found = Rest.find(IntToStr(C));
        Line += (C == 0 ? "" : " | ") + (Found != Rest.end() ? Found->second : std::string("·"));
        if (Found != Rest.end())
            Rest.erase(Found);
    }
    // Whatever stands outside the table's columns shows after them.
    for (const auto& [Column, Text] : Rest)
        Line += " | [" + Column + "]" + Text;
    return Line;
}

} // namespace

std::vector<std::string> View(const XmlElement& Table) {
    std::vector<std::string> Lines;
    const XmlElement Header = Table.FirstElementByTagName("HEADER");
    // A count that does not parse becomes 0, and then every value shows as a bracketed stray.
    const int Columns = StrToIntDef(Header.GetAttribute("COLUMN_COUNT"), 0);
    const int HeaderRows = StrToIntDef(Header.GetAttribute("ROW_COUNT"), 0);
    Lines.push_back("HEADER " + IntToStr(Columns) + "x" + IntToStr(HeaderRows));
    std::map<int, std::map<std::string, std::string>> ByRow;
    for (const XmlElement& Cell : Xmlutils::GetChildElements(Header, "CELL")) {
        std::string Text =
            Cell.GetAttribute("CAPTION").empty() ? "·" : Cell.GetAttribute("CAPTION");
        const std::string RowSpan = Cell.GetAttribute("ROW_SPAN"),
                          ColumnSpan = Cell.GetAttribute("COLUMN_SPAN");
        // Spans are compared as text, so an empty one also differs from "1" and shows in the
        // braces.
        if (RowSpan != "1" || ColumnSpan != "1")
            Text += "{" + RowSpan + "," + ColumnSpan + "}";
        // Integer keys sort row 10 after row 2; a cell without a readable ROW lands in row -1,
        // ahead of the others.
        auto& Row = ByRow[StrToIntDef(Cell.GetAttribute("ROW"), -1)];
        const std::string Column = Cell.GetAttribute("COLUMN");
        // Two cells at one place show both.
        Row[Column] = Row.contains(Column) ? Row[Column] + "&" + Text : Text;
    }
    for (const auto& [Row, Cells] : ByRow)
        Lines.push_back(Joined(Cells, Columns));
    // Body rows keep their document order and are not sorted by INDEX.
    for (const XmlElement& Row :
         Xmlutils::GetChildElements(Table.FirstElementByTagName("ROWS"), "ROW")) {
        std::map<std::string, std::string> Values;
        for (const XmlElement& Column : Xmlutils::GetChildElements(Row, "COLUMN")) {
            const std::string Index = Column.GetAttribute("INDEX");
            // The right side is evaluated before the left one inserts the key, so a first value is
            // stored alone; values 5 and 7 under one INDEX give "5&7".
            Values[Index] = Values.contains(Index)
                                ? Values[Index] + "&" + Column.GetAttribute("VALUE")
                                : Column.GetAttribute("VALUE");
        }
        Lines.push_back(Row.GetAttribute("INDEX") + ": " + Joined(Values, Columns));
    }
    return Lines;
}

std::vector<std::string> View(const std::string& TableText) {
    return View(Xmlutils::LoadFromXML(TableText));
}

} // namespace PrintData
