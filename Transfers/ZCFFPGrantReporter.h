#pragma once
// TZCFFPGrantReporter: the register of equalisation grants that the grant
// workstation prints. Given the print data (CALCTABLE texts) of the
// workstation's lines grid and of each part's calculation sheet, it keeps the
// grid's register columns, drops the part columns that repeat them, joins
// the headers side by side (evening out their heights) and the rows by row
// index, puts the columns in the register's order and adds the header lines.
//
// Owned by its creator (the workstation's print command) for one print:
// filled by the add operations, asked once for its print data, freed.
// GetPrintData prepares the stored part reports in place and fills the
// column-to-part table, which clear leaves as it is; a second print needs a
// new reporter. A part report that cannot join the register (its text does
// not parse, or it has no header or no rows) is left out, the table built
// so far kept, and the user is told which ones in one warning once the
// register is built.

#include "platform/rtl/Classes.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TZCFFPGrantReporter {
public:
    TZCFFPGrantReporter();
    ~TZCFFPGrantReporter();
    TZCFFPGrantReporter(const TZCFFPGrantReporter&) = delete;
    TZCFFPGrantReporter& operator=(const TZCFFPGrantReporter&) = delete;

    // The workstation's report, replacing an earlier one.
    void addARMFFPReport(const std::string& report);
    // The same as a tree, taken as it is (the print changes it): no text in between.
    void addARMFFPReport(const XmlElement& report);
    // Appends a part report; its ordinal is its 1-based place among them.
    void addPartReport(const std::string& partReport);
    // The header lines as comma text, replacing earlier ones.
    void addHeaderParams(const std::string& headerParams);
    // Forgets the reports and the header lines; the column-to-part table stays.
    void clear();

    // Builds the register under XML: HEADER, ROWS, an empty
    // EXTRA_SECTION_ROWS and PARAMS with one PARAM per header line. DOM
    // failures (a PARAMS element that is not a child of its report's root)
    // pass to the caller.
    void GetPrintData(const XmlElement& XML);
    // The same under a new element named RootName of a new document (not
    // made its document element).
    XmlElement GetPrintData(const std::string& RootName);

    // Name = a column of the merged table, value = the ordinal of the part
    // report it came from.
    const TStringList& PartsReportColumns() const { return *FPartsReportColumns; }

private:
    // The tests walk the merge step by step.
    friend struct ZCFFPGrantReporterSteps;

    // Column texts numbered 0, 1, 2, ... in the order first added.
    class TColumnNumbers;

    static XmlElement loadReport(const std::string& text);
    void preparePartsReports();
    // The workstation's report prepared for the register; null when there is
    // none. Given rowNumbers, its rows are left as they are and rowNumbers
    // receives the numbering for reorderColumns to apply on its way.
    XmlElement prepareARMFFPReport(TColumnNumbers* rowNumbers = nullptr);
    std::string mergeReports(const std::string& accumulated, const std::string& part, int ordinal);
    // The same on the table built so far, which it may change: the table with the part joined.
    XmlElement mergeReports(const XmlElement& accumulated, const std::string& part, int ordinal);
    // The register order of the merged header's columns, in place order.
    std::vector<std::string> getColumnsOrder(const XmlElement& root) const;
    // Numbers the columns by their places in order; a column that only rows
    // have takes the next place when first met. With rowNumbers the rows are
    // first renumbered by it (columns it has not got are removed).
    static void reorderColumns(const XmlElement& root, const std::vector<std::string>& order,
                               const TColumnNumbers* rowNumbers = nullptr);
    static void renameCaptions(const XmlElement& header);

    // Who owns the columns after a merge step: every column of partHeader,
    // moved right by partOffset, belongs to the part of that ordinal; the
    // recorded columns of movedHeader (the accumulated table when it moves
    // right of a taller part) keep their parts under their new numbers.
    void recordOwners(const XmlElement& partHeader, int64_t partOffset,
                      const XmlElement& movedHeader, int64_t movedOffset, int ordinal);

    std::vector<std::string> FPartsReport;
    std::unique_ptr<TStringList> FPartsReportColumns;
    std::string FARMFFPReport;
    XmlElement FARMFFPTree;
    std::string FHeaderParams;
    // Ordinals of the part reports left out of the register being built.
    std::vector<int> FSkippedParts;
};

namespace ZCFFPGrantReporter {

// The columns of the workstation's printed grid that the register keeps,
// told from its HEADER: entry C is true when a cell of column C carries a
// register caption. The print leaves the others out of the grid's print
// data, which the register would drop anyway.
std::vector<bool> RegisterColumns(const XmlElement& Header);

// The warning naming the part reports (by ordinal) left out of the register.
std::string SkippedPartsMessage(const std::vector<int>& Ordinals);

} // namespace ZCFFPGrantReporter
