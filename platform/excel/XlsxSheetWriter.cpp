#include "platform/excel/XlsxSheetWriter.h"

#include "platform/excel/XlsxColumnWidth.h"
#include "platform/excel/XlsxOpc.h"
#include "platform/excel/XlsxPartWriter.h"
#include "platform/excel/XlsxSchemaOrder.h"
#include "platform/excel/XlsxXmlParse.h"
#include "platform/excel/XlsxXmlText.h"

#include <algorithm>
#include <cmath>

namespace XlsxSheetWriter {

namespace {

using XlsxPartWriter::AppendAttributes;
using XlsxPartWriter::TSlot;
using XlsxXmlText::AppendAttribute;

// The active sheet's view says so, the others' do not.
XlsxPartWriter::TKeptWriter ViewsFor(bool Selected)
{
    return [Selected](std::string& Out, const XlsxRawElement& E) {
        if (XlsxXmlParse::LocalName(E.Name.c_str()) == "sheetViews")
            Out += XlsxPartWriter::PatchViews(E.Xml, "tabSelected", Selected ? "1" : "");
        else
            Out += E.Xml;
    };
}

void AppendFlag(std::string& Out, std::string_view Name, bool Value)
{
    if (Value)
        AppendAttribute(Out, Name, "1");
}

void AppendDouble(std::string& Out, std::string_view Name, double Value)
{
    Out += ' ';
    Out += Name;
    Out += "=\"";
    XlsxXmlText::AppendNumber(Out, Value);
    Out += '"';
}

void AppendSheetPr(std::string& Out, const XlsxSheet& Sheet)
{
    if (Sheet.CodeName.empty() && Sheet.File.SheetPrAttributes.Empty() && Sheet.File.SheetPrContent.empty())
        return;
    Out += "<sheetPr";
    if (!Sheet.CodeName.empty())
        AppendAttribute(Out, "codeName", Sheet.CodeName);
    AppendAttributes(Out, Sheet.File.SheetPrAttributes);
    if (Sheet.File.SheetPrContent.empty()) {
        Out += "/>";
        return;
    }
    Out += '>';
    Out += Sheet.File.SheetPrContent;
    Out += "</sheetPr>";
}

void AppendProtection(std::string& Out, const XlsxSheetProtection& P, bool Chart)
{
    Out += "<sheetProtection";
    if (!P.AlgorithmName.empty())
        AppendAttribute(Out, "algorithmName", P.AlgorithmName);
    if (!P.HashValue.empty())
        AppendAttribute(Out, "hashValue", P.HashValue);
    if (!P.SaltValue.empty())
        AppendAttribute(Out, "saltValue", P.SaltValue);
    if (P.SpinCount != 0)
        AppendAttribute(Out, "spinCount", static_cast<int64_t>(P.SpinCount));
    if (!P.Password.empty())
        AppendAttribute(Out, "password", P.Password);
    const XlsxSheetProtection Defaults;
    const auto Flag = [&](const char* Name, bool XlsxSheetProtection::*Member) {
        if (P.*Member != Defaults.*Member)
            AppendAttribute(Out, Name, P.*Member ? "1" : "0");
    };
    Flag(Chart ? "content" : "sheet", &XlsxSheetProtection::Sheet);
    Flag("objects", &XlsxSheetProtection::Objects);
    if (!Chart) {
        Flag("scenarios", &XlsxSheetProtection::Scenarios);
        Flag("formatCells", &XlsxSheetProtection::FormatCells);
        Flag("formatColumns", &XlsxSheetProtection::FormatColumns);
        Flag("formatRows", &XlsxSheetProtection::FormatRows);
        Flag("insertColumns", &XlsxSheetProtection::InsertColumns);
        Flag("insertRows", &XlsxSheetProtection::InsertRows);
        Flag("insertHyperlinks", &XlsxSheetProtection::InsertHyperlinks);
        Flag("deleteColumns", &XlsxSheetProtection::DeleteColumns);
        Flag("deleteRows", &XlsxSheetProtection::DeleteRows);
        Flag("selectLockedCells", &XlsxSheetProtection::SelectLockedCells);
        Flag("sort", &XlsxSheetProtection::Sort);
        Flag("autoFilter", &XlsxSheetProtection::AutoFilter);
        Flag("pivotTables", &XlsxSheetProtection::PivotTables);
        Flag("selectUnlockedCells", &XlsxSheetProtection::SelectUnlockedCells);
    }
    Out += "/>";
}

void AppendDimension(std::string& Out, const XlsxSheet& Sheet)
{
    Out += "<dimension ref=\"";
    if (Sheet.Cells.empty()) {
        Out += "A1";
    } else {
        XlsxRangeRef Box{Sheet.Cells.begin()->first, Sheet.Cells.rbegin()->first};
        for (const auto& [At, Cell] : Sheet.Cells) {
            Box.First.Col = std::min(Box.First.Col, At.Col);
            Box.Last.Col = std::max(Box.Last.Col, At.Col);
        }
        Out += XlsxAddress::RangeName(Box);
    }
    Out += "\"/>";
}

void AppendColumns(std::string& Out, const XlsxSheet& Sheet)
{
    const double DefaultWidth = XlsxColumnWidth::FileWidthFromCharacters(Sheet.DefaultColumnWidth());
    bool Open = false;
    for (std::size_t I = 0; I < Sheet.Columns.size(); ++I) {
        const XlsxColumn& C = Sheet.Columns[I];
        int32_t Last = C.Last;
        // Neighbours alike are one span in the file.
        while (I + 1 < Sheet.Columns.size() && Sheet.Columns[I + 1].First == Last + 1 &&
               Sheet.Columns[I + 1].SameProperties(C))
            Last = Sheet.Columns[++I].Last;
        if (!(C.Width > 0) && !C.CustomWidth && !C.Hidden && C.Style == 0 && !C.BestFit && C.OutlineLevel == 0 &&
            !C.Collapsed && C.Extra.Empty())
            continue;
        if (!Open) {
            Out += "<cols>";
            Open = true;
        }
        Out += "<col";
        AppendAttribute(Out, "min", C.First + 1);
        AppendAttribute(Out, "max", Last + 1);
        AppendDouble(Out, "width", C.Width > 0 ? C.Width : DefaultWidth);
        if (C.Style != 0)
            AppendAttribute(Out, "style", static_cast<int64_t>(C.Style));
        AppendFlag(Out, "hidden", C.Hidden);
        AppendFlag(Out, "bestFit", C.BestFit);
        AppendFlag(Out, "customWidth", C.CustomWidth);
        if (C.OutlineLevel != 0)
            AppendAttribute(Out, "outlineLevel", C.OutlineLevel);
        AppendFlag(Out, "collapsed", C.Collapsed);
        AppendAttributes(Out, C.Extra);
        Out += "/>";
    }
    if (Open)
        Out += "</cols>";
}

void AppendRowStart(std::string& Out, int32_t Row, const XlsxRow* Props)
{
    Out += "<row";
    AppendAttribute(Out, "r", Row + 1);
    if (!Props)
        return;
    if (Props->Style != 0 || Props->CustomFormat)
        AppendAttribute(Out, "s", static_cast<int64_t>(Props->Style));
    AppendFlag(Out, "customFormat", Props->CustomFormat);
    if (Props->CustomHeight || Props->Height > 0)
        AppendDouble(Out, "ht", Props->Height);
    AppendFlag(Out, "hidden", Props->Hidden);
    AppendFlag(Out, "customHeight", Props->CustomHeight);
    if (Props->OutlineLevel != 0)
        AppendAttribute(Out, "outlineLevel", Props->OutlineLevel);
    AppendFlag(Out, "collapsed", Props->Collapsed);
    AppendAttributes(Out, Props->Extra);
}

void AppendCell(std::string& Out, XlsxCellRef At, const XlsxCell& Cell, XlsxSharedStringTable& Strings)
{
    Out += "<c r=\"";
    XlsxAddress::AppendCellName(Out, At);
    Out += '"';
    if (Cell.Style != 0)
        AppendAttribute(Out, "s", static_cast<int64_t>(Cell.Style));
    XlsxValueType Type = Cell.Type;
    // A number the file cannot hold is the error a calculation would give.
    const bool Unwritable = Type == XlsxValueType::Number && !std::isfinite(Cell.Number);
    if (Unwritable)
        Type = XlsxValueType::Error;
    switch (Type) {
    case XlsxValueType::String: Out += Cell.HasFormula() ? " t=\"str\"" : " t=\"s\""; break;
    case XlsxValueType::Boolean: Out += " t=\"b\""; break;
    case XlsxValueType::Error: Out += " t=\"e\""; break;
    default: break;
    }
    if (Cell.CellMetadata != 0)
        AppendAttribute(Out, "cm", static_cast<int64_t>(Cell.CellMetadata));
    if (Cell.ValueMetadata != 0)
        AppendAttribute(Out, "vm", static_cast<int64_t>(Cell.ValueMetadata));
    if (Type == XlsxValueType::Empty && !Cell.HasFormula()) {
        Out += "/>";
        return;
    }
    Out += '>';
    if (Cell.HasFormula()) {
        Out += "<f";
        if (Cell.FormulaKind == XlsxFormulaKind::Array || Cell.FormulaKind == XlsxFormulaKind::DataTable) {
            Out += Cell.FormulaKind == XlsxFormulaKind::Array ? " t=\"array\"" : " t=\"dataTable\"";
            AppendAttribute(Out, "ref", XlsxAddress::RangeName(Cell.FormulaRange));
        }
        AppendAttributes(Out, Cell.FormulaAttributes);
        if (Cell.Formula.empty()) {
            Out += "/>";
        } else {
            Out += '>';
            XlsxXmlText::AppendText(Out, Cell.Formula);
            Out += "</f>";
        }
    }
    switch (Type) {
    case XlsxValueType::Empty: break;
    case XlsxValueType::Number:
        Out += "<v>";
        XlsxXmlText::AppendNumber(Out, Cell.Number);
        Out += "</v>";
        break;
    case XlsxValueType::String:
        if (Cell.HasFormula()) {
            // The value's blanks are its own: the element's text is kept as it is.
            Out += "<v>";
            XlsxXmlText::AppendStringValue(Out, Cell.Text);
        } else {
            Out += "<v>";
            Out += std::to_string(Strings.Add(Cell));
        }
        Out += "</v>";
        break;
    case XlsxValueType::Boolean: Out += Cell.Number != 0 ? "<v>1</v>" : "<v>0</v>"; break;
    case XlsxValueType::Error:
        Out += "<v>";
        XlsxXmlText::AppendText(Out, Unwritable ? std::string("#NUM!") : Cell.Text);
        Out += "</v>";
        break;
    }
    Out += "</c>";
}

void AppendSheetData(std::string& Out, const XlsxSheet& Sheet, XlsxSharedStringTable& Strings)
{
    Out += "<sheetData>";
    auto Cell = Sheet.Cells.begin();
    auto Props = Sheet.Rows.begin();
    while (Cell != Sheet.Cells.end() || Props != Sheet.Rows.end()) {
        const int32_t Row = std::min(Cell != Sheet.Cells.end() ? Cell->first.Row : INT32_MAX,
                                     Props != Sheet.Rows.end() ? Props->first : INT32_MAX);
        const XlsxRow* Own = Props != Sheet.Rows.end() && Props->first == Row ? &Props->second : nullptr;
        if (Own)
            ++Props;
        if (Cell == Sheet.Cells.end() || Cell->first.Row != Row) {
            if (Own && !(*Own == XlsxRow())) {
                AppendRowStart(Out, Row, Own);
                Out += "/>";
            }
            continue;
        }
        AppendRowStart(Out, Row, Own);
        Out += '>';
        for (; Cell != Sheet.Cells.end() && Cell->first.Row == Row; ++Cell)
            AppendCell(Out, Cell->first, Cell->second, Strings);
        Out += "</row>";
    }
    Out += "</sheetData>";
}

void AppendMerges(std::string& Out, const XlsxSheet& Sheet)
{
    if (Sheet.MergedCells.empty())
        return;
    Out += "<mergeCells";
    AppendAttribute(Out, "count", static_cast<int64_t>(Sheet.MergedCells.size()));
    Out += '>';
    for (const XlsxRangeRef& Range : Sheet.MergedCells) {
        Out += "<mergeCell";
        AppendAttribute(Out, "ref", XlsxAddress::RangeName(Range));
        Out += "/>";
    }
    Out += "</mergeCells>";
}

void AppendSheetFormat(std::string& Out, const XlsxSheet& Sheet)
{
    Out += "<sheetFormatPr";
    AppendAttributes(Out, Sheet.SheetFormat);
    // The one attribute the schema asks for.
    if (!Sheet.SheetFormat.Find("defaultRowHeight"))
        AppendAttribute(Out, "defaultRowHeight", "15");
    Out += "/>";
}

int32_t WorksheetRank(const char* Local)
{
    return XlsxSchemaOrder::WorksheetRank(Local);
}

} // namespace

std::string WorksheetXml(const XlsxSheet& Sheet, XlsxSharedStringTable& Strings, bool Selected)
{
    std::string Out;
    Out.reserve(256 + Sheet.Cells.size() * 40);
    XlsxPartWriter::AppendRoot(Out, "worksheet", Sheet.File.RootAttributes);
    std::vector<TSlot> Slots = {
        {WorksheetRank("sheetPr"), [&](std::string& O) { AppendSheetPr(O, Sheet); }},
        {WorksheetRank("dimension"), [&](std::string& O) { AppendDimension(O, Sheet); }},
        {WorksheetRank("sheetFormatPr"), [&](std::string& O) { AppendSheetFormat(O, Sheet); }},
        {WorksheetRank("cols"), [&](std::string& O) { AppendColumns(O, Sheet); }},
        {WorksheetRank("sheetData"), [&](std::string& O) { AppendSheetData(O, Sheet, Strings); }},
        {WorksheetRank("sheetProtection"),
         [&](std::string& O) {
             if (Sheet.Protection)
                 AppendProtection(O, *Sheet.Protection, false);
         }},
        {WorksheetRank("mergeCells"), [&](std::string& O) { AppendMerges(O, Sheet); }},
    };
    XlsxPartWriter::AppendBody(Out, Sheet.File.Elements, Slots, ViewsFor(Selected));
    Out += "</worksheet>";
    return Out;
}

std::string ChartsheetXml(const XlsxSheet& Sheet, bool Selected)
{
    std::string Out;
    XlsxPartWriter::AppendRoot(Out, "chartsheet", Sheet.File.RootAttributes);
    const std::vector<TSlot> Slots = {
        {XlsxSchemaOrder::ChartsheetRank("sheetPr"), [&](std::string& O) { AppendSheetPr(O, Sheet); }},
        {XlsxSchemaOrder::ChartsheetRank("sheetProtection"),
         [&](std::string& O) {
             if (Sheet.Protection)
                 AppendProtection(O, *Sheet.Protection, true);
         }},
    };
    XlsxPartWriter::AppendBody(Out, Sheet.File.Elements, Slots, ViewsFor(Selected));
    Out += "</chartsheet>";
    return Out;
}

} // namespace XlsxSheetWriter
