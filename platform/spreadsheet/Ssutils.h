#pragma once
// The host spreadsheet package's routines. Here so far: the recalculation of
// the data that depend on a fact table.

#include <string>

namespace Ssutils {

// Asks the server to recalculate the calculation sheets built on the fact
// table FactTable ("ZC_SUBFINDOC", "ZC_PARAMVAL", ...):
// <SPREADSHEET action="recalc_fact_table" FACT_TABLE="..."/>. Answers the
// number of sheets the server recalculated (its reply's RECALCULATED; 0 when
// it names none). A server failure raises the kernel's ENError.
int RecalcFactTable(const std::string& FactTable);

} // namespace Ssutils
