#pragma once
// Packages for the tests of the .xlsx layer: built from part texts, read from
// folders of hand-written parts under tests/fixtures/xlsx, taken apart again.

#include "platform/excel/XlsxPackage.h"

#include <map>
#include <set>
#include <string>

using TParts = std::map<std::string, std::string>;

// The package of these parts (zip entries in name order).
std::string PackParts(const TParts& Parts);
// The parts of a package.
TParts UnpackParts(const std::string& Bytes);
// The names of the parts.
std::set<std::string> Names(const TParts& Parts);

// The parts of the smallest sound book: one worksheet "Лист1" whose sheetData
// is SheetData, no styles, no shared strings.
TParts MinimalParts(const std::string& SheetData = "");
// A worksheet part with these children of the root.
std::string WorksheetPart(const std::string& Children);

// Every file under tests/fixtures/xlsx/<Folder>, by its path below it (but
// the folder's README.md).
TParts FixtureParts(const std::string& Folder);

// A book with everything the model holds: every kind of cell and formula,
// styles, widths, heights, hidden rows and columns, merges, protection of both
// hashes, sheets of every state, names of both scopes.
XlsxPackage FeatureBook();

// Every field of the model alike, cell by cell (gtest expectations).
void ExpectSameCell(const XlsxCell& A, const XlsxCell& B);
void ExpectSameBook(const XlsxPackage& A, const XlsxPackage& B);
