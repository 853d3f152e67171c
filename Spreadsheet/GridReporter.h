#pragma once
// TGridReporter turns what a data grid shows into print data (CALCTABLE):
// under a root element, HEADER (the multi-level column titles as cells with
// row and column spans), ROWS (one ROW per record with the display text of
// every visible column, and a totals row from the footers when asked) and
// PARAMS (the free header lines).
//
//   HEADER COLUMN_COUNT ROW_COUNT
//     CELL ROW COLUMN WIDTH ROW_SPAN COLUMN_SPAN CAPTION   (every title position)
//   ROWS
//     ROW INDEX
//       COLUMN INDEX VALUE PARAMS                          (every visible column)
//   PARAMS
//     PARAM INDEX VALUE
//
// A caller that keeps only some columns can say which once the header is
// written (OnSelectGridColumns): the others' header cells are dropped and
// their row and totals cells never made (no display text, no parameters),
// and the rest is the full print as it is (numbers, spans and counts).
//
// The grid is not owned and must be set before GetPrintData. The walk moves
// the grid's data set with its controls disabled and AfterScroll set aside;
// its current record, controls and handler are back afterwards, also after a
// failure. User-interface thread only. Holds nothing but its properties, so
// one reporter serves any number of calls.

#include "platform/db/NDBGrid.h"
#include "platform/xml/XmlDom.h"

#include <functional>
#include <string>
#include <vector>

// The cell's PARAMS text for a visible column's field.
using TOnGetGridCellParams = std::function<std::string(const std::string& FieldName)>;
// The totals cell's PARAMS text for a field and its footer text.
using TOnGetGridFooterParams =
    std::function<std::string(const std::string& FieldName, const std::string& Value)>;

// Which visible columns print, asked with the full HEADER as written: entry
// C for the cells numbered C (true = printed; columns past the end print).
using TOnSelectGridColumns = std::function<std::vector<bool>(const XmlElement& Header)>;

class TGridReporter {
public:
    TGridReporter() = default;

    const TOnGetGridCellParams& OnGetGridCellParams() const { return FOnGetGridCellParams; }
    void SetOnGetGridCellParams(TOnGetGridCellParams Value) { FOnGetGridCellParams = std::move(Value); }
    const TOnGetGridFooterParams& OnGetGridFooterParams() const { return FOnGetGridFooterParams; }
    void SetOnGetGridFooterParams(TOnGetGridFooterParams Value) { FOnGetGridFooterParams = std::move(Value); }
    const TOnSelectGridColumns& OnSelectGridColumns() const { return FOnSelectGridColumns; }
    void SetOnSelectGridColumns(TOnSelectGridColumns Value) {
        FOnSelectGridColumns = std::move(Value);
    }
    TNDBGrid* Grid() const { return FGrid; }
    void SetGrid(TNDBGrid* Value) { FGrid = Value; }
    // Comma text; each item becomes one PARAM.
    const std::string& HeaderParams() const { return FHeaderParams; }
    void SetHeaderParams(const std::string& Value) { FHeaderParams = Value; }
    bool ShowTotals() const { return FShowTotals; }
    void SetShowTotals(bool Value) { FShowTotals = Value; }

    // A new element named RootName in a new document (not made its document
    // element), filled as below.
    XmlElement GetPrintData(const std::string& RootName) const;
    // Appends HEADER, ROWS and PARAMS to XML.
    void GetPrintData(const XmlElement& XML) const;

private:
    void WriteHeader(const XmlElement& Header) const;
    // A visible column to print and its number among all visible ones.
    struct TPrinted {
        TColumnEh* Column;
        std::string Index;
    };
    std::vector<TPrinted> SelectColumns(const XmlElement& Header) const;
    void WriteRows(const XmlElement& Rows, const std::vector<TPrinted>& Columns) const;
    void WriteParams(const XmlElement& Params) const;

    TOnGetGridCellParams FOnGetGridCellParams;
    TOnGetGridFooterParams FOnGetGridFooterParams;
    TOnSelectGridColumns FOnSelectGridColumns;
    TNDBGrid* FGrid = nullptr;
    std::string FHeaderParams;
    bool FShowTotals = false;
};

namespace GridReporter {

// The title rows of the visible columns, bottom (the leaves) first: entry
// [l][c] is the title node column c shows on level l. A column whose title
// has fewer parts keeps its node on several levels.
std::vector<std::vector<const TTitleNodeEh*>> TitleLevels(const TDBGridEh& Grid);

} // namespace GridReporter
