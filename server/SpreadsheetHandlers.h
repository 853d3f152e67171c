#pragma once
// What the embedded server answers for the spreadsheet package: the column
// functions of calculation sheets ("FUNCTION" "calc_values"), the template
// list ("SPREADSHEET" "read_templates_names") and the recalculation of the
// sheets of a fact table ("SPREADSHEET" "recalc_fact_table"), over the
// records of PLANINLINE, NORMASSIGN, SPREADSHEET_TEMPLATE and SPREADSHEET
// (server/README.md gives the shapes).

class TAppServer;

namespace SpreadsheetHandlers {

// Registers the references and handlers with the server.
void Register(TAppServer& Server);

} // namespace SpreadsheetHandlers
