/*
 * Ranks the child elements of a workbook, worksheet or chart sheet by their place in the schema,
 * so that kept and modelled elements can be merged in a valid order. The three public functions
 * differ only in the table they hand to RankIn. A rank has meaning only within its own table:
 * sheetProtection is 8 in a worksheet but 3 in a chart sheet.
 */
#include "platform/excel/XlsxSchemaOrder.h"

#include <span>

namespace XlsxSchemaOrder {

namespace {

// The position in the table is the rank, so entries must stay in schema order; a new one moves up
// the ranks of those after it.
constexpr std::string_view Workbook[] = {
    "fileVersion",        "fileSharing",       "workbookPr",         "workbookProtection", "bookViews",
    "sheets",             "functionGroups",    "externalReferences", "definedNames",       "calcPr",
    "oleSize",            "customWorkbookViews", "pivotCaches",      "smartTagPr",         "smartTagTypes",
    "webPublishing",      "fileRecoveryPr",    "webPublishObjects",  "extLst",
};

constexpr std::string_view Worksheet[] = {
    "sheetPr",         "dimension",      "sheetViews",       "sheetFormatPr",   "cols",
    "sheetData",       "sheetCalcPr",    "sheetProtection",  "protectedRanges", "scenarios",
    "autoFilter",      "sortState",      "dataConsolidate",  "customSheetViews", "mergeCells",
    "phoneticPr",      "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions",
    "pageMargins",     "pageSetup",      "headerFooter",     "rowBreaks",       "colBreaks",
    "customProperties", "cellWatches",   "ignoredErrors",    "smartTags",       "drawing",
    "legacyDrawing",   "legacyDrawingHF", "drawingHF",       "picture",         "oleObjects",
    "controls",        "webPublishItems", "tableParts",      "extLst",
};

constexpr std::string_view Chartsheet[] = {
    "sheetPr",     "sheetViews",    "sheetProtection", "customSheetViews", "pageMargins",
    "pageSetup",   "headerFooter",  "drawing",         "legacyDrawing",    "legacyDrawingHF",
    "drawingHF",   "picture",       "webPublishItems", "extLst",
};

// Ranks start at 1 so that 0 can mean an unlisted name, which lets ReadWorkbook test the result as
// a condition. Local must come without its prefix.
int32_t RankIn(std::span<const std::string_view> Order, std::string_view Local)
{
    for (std::size_t I = 0; I < Order.size(); ++I)
        if (Order[I] == Local)
            return static_cast<int32_t>(I + 1);
    return 0;
}

} // namespace

int32_t WorkbookRank(std::string_view Local)
{
    return RankIn(Workbook, Local);
}

int32_t WorksheetRank(std::string_view Local)
{
    return RankIn(Worksheet, Local);
}

int32_t ChartsheetRank(std::string_view Local)
{
    return RankIn(Chartsheet, Local);
}

} // namespace XlsxSchemaOrder
