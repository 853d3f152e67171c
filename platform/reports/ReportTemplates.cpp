/*
 * Builds two Excel workbooks in code and writes them to disk as report templates. Both share one
 * layout of a title, marker cells and a closing signature line, and differ in the title text.
 * WriteAll takes the file names from Names, has Make build a workbook for each, and saves the
 * bytes under that name. The markers are ordinary text cells; the code that fills a report finds
 * them by their text and reuses their styles for the cells it writes.
 */
#include "platform/reports/ReportTemplates.h"

#include "platform/excel/XlsxWriter.h"
#include "platform/rtl/Exceptions.h"

#include <filesystem>
#include <fstream>

namespace {

// Cell formats: 0 plain, 1 title, 2 text lines, 3 header, 4 table cell, 5 bold table cell.
constexpr uint32_t Plain = 0, Title = 1, Lines = 2, Header = 3, Cell = 4, Bold = 5;

// The position of an xf inside cellXfs is the number the constants above refer to: the fourth one,
// index 3, is the bold, centred, bordered Header. Add new formats at the end and raise the count,
// or the existing constants will point at other formats.
const char* const StylesXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="3"><font><sz val="10"/><name val="Arial"/><family val="2"/></font>)"
    R"(<font><b/><sz val="10"/><name val="Arial"/><family val="2"/></font>)"
    R"(<font><b/><sz val="12"/><name val="Arial"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>)"
    R"(<border><left style="thin"/><right style="thin"/><top style="thin"/><bottom style="thin"/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="6">)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1"/>)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1"><alignment wrapText="0"/></xf>)"
    R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1" applyAlignment="1">)"
    R"(<alignment horizontal="center" vertical="center" wrapText="1"/></xf>)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1" applyAlignment="1"><alignment vertical="top" wrapText="1"/></xf>)"
    R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1" applyAlignment="1"><alignment vertical="top" wrapText="1"/></xf>)"
    R"(</cellXfs><cellStyles count="1"><cellStyle name="Обычный" xfId="0" builtinId="0"/></cellStyles>)"
    R"(<dxfs count="0"/><tableStyles count="0"/></styleSheet>)";

void Put(XlsxSheet& Sheet, int32_t Row, int32_t Col, const std::string& Text, uint32_t Style) {
    XlsxCell& C = Sheet.CellAt({Row, Col});
    C.SetString(Text);
    C.Style = Style;
}

// A title, the table's caption and header lines, the table, a line to sign.
XlsxPackage Register(const std::string& TitleText, const std::string& Footer) {
    XlsxPackage Book = XlsxPackage::NewWorkbook("Template");
    // The Style numbers given to Put below are indexes into this table.
    Book.Styles = XlsxStyles::Parse("xl/styles.xml", StylesXml);
    XlsxSheet& Sheet = Book.Sheets.front();
    Put(Sheet, 0, 0, TitleText, Title);
    Put(Sheet, 1, 0, "#CAPTION#", Title);
    Put(Sheet, 2, 0, "#PARAMS#", Lines);
    // Rows and columns count from 0, so this is cell A5. The filler pushes it down when the
    // parameters need more than one line.
    Put(Sheet, 4, 0, "#HEADER#", Header);
    Put(Sheet, 5, 0, "#DATA#", Cell);
    // It shares the data row because the filler takes just its style, for the cells marked as
    // totals; its column has no effect on the table.
    Put(Sheet, 5, 1, "#TOTAL#", Bold);
    Put(Sheet, 7, 0, Footer, Plain);
    // A starting width; a header cell that gives its own width for this column replaces it when
    // the report is filled.
    Sheet.SetColumnWidth(0, 40);
    return Book;
}

std::string Stem(const std::string& Name) {
    return std::filesystem::path(Name).stem().string();
}

} // namespace

namespace ReportTemplates {

std::vector<std::string> Names() {
    return {"ARMFFPReport.xlsx", "ARMDocsReestr.xlsx"};
}

// Only the stem is compared, with case, so "ARMDocsReestr.xlt" and "ARMDocsReestr.xlsx" give the
// same workbook.
XlsxPackage Make(const std::string& Name) {
    const std::string S = Stem(Name);
    if (S == "ARMFFPReport")
        return Register("Расчет дотаций из фонда финансовой поддержки", "Исполнитель: ______________________");
    if (S == "ARMDocsReestr")
        return Register("Реестр значений показателей", "Исполнитель: ______________________");
    throw Exception("Нет шаблона отчета \"" + Name + "\"");
}

void WriteAll(const std::string& Folder) {
    // Missing parent folders are made too, and a folder that already exists is no error.
    std::filesystem::create_directories(Folder);
    for (const std::string& Name : Names()) {
        const std::string Bytes = XlsxWriter::Save(Make(Name));
        const std::filesystem::path Path = std::filesystem::path(Folder) / Name;
        std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
        Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        // A file that could not be opened leaves the stream failed, so this test catches that as
        // well. The exception ends the loop; templates written before it stay on disk.
        if (!Out)
            throw Exception("Шаблон отчета не записан: " + Path.string());
    }
}

} // namespace ReportTemplates
