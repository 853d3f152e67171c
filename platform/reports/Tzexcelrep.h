#pragma once
// TTzExcelRep: the host's report component. It fills a report template (an
// .xlsx book of our own in the "Reports" folder) with print data in the
// CALCTABLE form and writes the filled book as an .xlsx file, whose path the
// user interface is told (IUserInterface::ShowReport).
//
// Print data: a root element that is a table (it has a HEADER child) or
// whose children are tables (the TASK elements of a register print), each
//   HEADER (COLUMN_COUNT, ROW_COUNT; CELL: ROW, COLUMN, WIDTH, ROW_SPAN,
//          COLUMN_SPAN, CAPTION), ROWS (ROW with COLUMN: INDEX, VALUE, PARAMS),
//   optionally EXTRA_SECTION_ROWS (as ROWS) and PARAMS (PARAM: INDEX, VALUE),
//   and a CAPTION attribute.
// Each table fills one worksheet: a copy of the template sheet (the one
// named like Section, else the first worksheet) named after the table's
// CAPTION.
//
// The template sheet marks its places with cells holding exactly:
//   #CAPTION#  the table's caption;
//   #PARAMS#   the header lines (PARAMS), one a row from there down;
//   #HEADER#   the top-left corner of the table's header; the header cells
//              take this cell's format, captions spanning several rows or
//              columns are merged cells;
//   #DATA#     the format of the table's cells (in a row of its own below the header);
//   #TOTAL#    the format of the bold cells (FONT_STYLE=1: a totals row, a row in bold).
// Whatever else the template holds stays; rows below the marker rows move
// down to follow what was written.
//
// A cell's PARAMS (comma text) decide its kind: AMOUNT (an amount in the
// user's form) makes it a number; FORMAT "kind;decimals;grouping" gives its
// number format: kind 1 an amount with that many decimals, grouped in
// thousands when grouping is 1 ("1;2;1" is "#,##0.00"), kind 0 a whole
// number ("0;0;0" is "0"), "@" a text; FONT_STYLE 1 is bold. A cell without
// AMOUNT is the text of VALUE. The header's WIDTH (pixels) sets the column
// widths. The extra section follows the rows after one empty row.
//
// Settings (the process's): the folder of the templates (ReportsFolder) and
// of the written reports (OutputFolder), each set by code, else by the
// environment variable ZELCOR_REPORTS / ZELCOR_REPORTS_OUTPUT (a host that
// loads the library sets them), else "Reports" beside the library file and
// "zelcor-reports" in the temporary folder. A template name ending in ".xlt" (the names the system gives)
// is also found as the same name ending in ".xlsx".

#include "platform/excel/XlsxPackage.h"
#include "platform/vcl/Component.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

class TTzExcelRep : public TComponent {
public:
    explicit TTzExcelRep(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TTzExcelRep"; }

    // The add-in the spreadsheet program loads for the templates' macros;
    // kept for the designed form, nothing is run.
    const std::string& AddIn() const { return FAddIn; }
    void SetAddIn(const std::string& Value) { FAddIn = Value; }
    // The template sheet's name.
    const std::string& Section() const { return FSection; }
    void SetSection(const std::string& Value) { FSection = Value; }
    // Looked in first; ReportsFolder() after it.
    const std::string& TemplateFolder() const { return FTemplateFolder; }
    void SetTemplateFolder(const std::string& Value) { FTemplateFolder = Value; }
    const std::string& TemplateName() const { return FTemplateName; }
    void SetTemplateName(const std::string& Value) { FTemplateName = Value; }

    // Fills the template with the print data Xml and writes the report;
    // returns its path. Kind 0 also tells the user interface (when one is
    // installed); any other kind only writes. Raises Exception when there is
    // no template, the template or the data cannot be read, or the file
    // cannot be written.
    std::string RunReport(int Kind, const std::string& Xml);
    // The path RunReport wrote last.
    const std::string& LastReport() const { return FLastReport; }

    // The template file for the current name; Exception naming the folders
    // looked in when there is none.
    std::string TemplatePath() const;

private:
    std::string FAddIn;
    std::string FSection = "Template";
    std::string FTemplateFolder;
    std::string FTemplateName;
    std::string FLastReport;
};

namespace Tzexcelrep {

inline constexpr const char* ReportsFolderVariable = "ZELCOR_REPORTS";
inline constexpr const char* OutputFolderVariable = "ZELCOR_REPORTS_OUTPUT";

std::string ReportsFolder();
void SetReportsFolder(const std::string& Folder);
std::string OutputFolder();
void SetOutputFolder(const std::string& Folder);

// The template filled with the tables of Data (a root as RunReport reads it).
XlsxPackage FillTemplate(const XlsxPackage& Template, const std::string& Section, const XmlElement& Data);

} // namespace Tzexcelrep
