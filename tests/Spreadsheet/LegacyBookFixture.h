#pragma once
// Legacy calculation books of the conversion tests, one per family of old
// templates, laid out as those templates laid them out: the calc sheet
// "Расчет" with its captions in row 3 ("Заголовок", the whole row), the data
// rows from row 5 ("Строки", whole rows) each with its ROWSID in column A,
// the total row right below ("Итого"), REFSID texts on the header cells of
// the reference-data columns and single-cell names for the book's titles.
//
// The books are made here through the workbook object model and kept as
// .xlsx files in tests/fixtures/legacy (with the PARAMS text beside each,
// as the document stores it: the file does not keep cell IDs); the fixture
// test checks that the files are what this code makes, and rewrites them
// when ZELCOR_WRITE_FIXTURES is set.

#include "platform/excel/Nolectnr.h"

#include <memory>
#include <string>
#include <vector>

struct TLegacyColumn {
    std::string Caption;
    // The column's REFSID text; empty for a column without one.
    std::string RefsID;
    bool Hidden = false;
};

struct TLegacyBookSpec {
    // The file stem under tests/fixtures/legacy.
    std::string Name;
    // The old template key of the PARAMS text.
    std::string Template;
    std::vector<TLegacyColumn> Columns;
    // One ROWSID text per data row (the first data row is sheet row 5).
    std::vector<std::string> RowsIDs = {};
    // Per data row, per column: what the user typed ("=..." a formula in
    // the Russian notation); a missing cell stays empty.
    std::vector<std::vector<std::string>> Cells = {};
    // What the total row holds, per column.
    std::vector<std::string> Totals = {};
    // Further single-cell names, Name=text, written in row 1 from column A.
    std::vector<std::pair<std::string, std::string>> Titles = {};
};

// The families the equalizer knows, one book each.
// The book of the zchost example (examples/legacy-book.xml): a grant book
// of two stages with a reference-data column and a user column.
const TLegacyBookSpec& ExampleBookSpec();
const std::vector<TLegacyBookSpec>& LegacyBookSpecs();
const TLegacyBookSpec& LegacyBookSpec(const std::string& Name);

// A legacy book in its own container.
struct TLegacyBook {
    TLegacyBook();
    TLegacyBook(const TLegacyBook&) = delete;
    TLegacyBook& operator=(const TLegacyBook&) = delete;

    Excel::Workbook Book() const { return Container.OleObject(); }
    Excel::Worksheet Sheet() const { return Book().Worksheets().Item(1); }

    TNOleContainer Container;
    // The PARAMS text of the calc sheet (Template=<key> last).
    std::string Params;
};

// Made through the object model.
std::unique_ptr<TLegacyBook> BuildLegacyBook(const TLegacyBookSpec& Spec);
// Read from its fixture files (the IDs put back from the PARAMS file).
std::unique_ptr<TLegacyBook> LoadLegacyBook(const std::string& Name);
std::string LegacyFixturePath(const std::string& Name, const std::string& Extension);
// The document XML the calculation-book document stores for the book.
std::string BookDocumentXml(const TLegacyBook& Book, const std::string& ParamID);
// The book of such a document XML.
std::unique_ptr<TLegacyBook> BookOfDocumentXml(const std::string& Xml);
