#pragma once
// What the embedded server answers for the spreadsheet package: the column
// functions of calculation sheets ("FUNCTION" "calc_values"), the template
// list and the templates ("SPREADSHEET" "read_templates_names",
// "read_template"), the sheets kept by link ("has_calcbook",
// "read_by_link_simple", "read_by_link", "get_parenttemplate"), the
// recalculation of the sheets of a fact table ("recalc_fact_table") and the
// sheets that saves carry under "CALCTABLES", over the records of PLANINLINE,
// NORMASSIGN, SPREADSHEET_TEMPLATE and SPREADSHEET (server/README.md gives
// the shapes).

#include "platform/xml/XmlDom.h"

#include <string>

class TAppServer;

namespace SpreadsheetHandlers {

// Registers the references, handlers and save rules with the server.
void Register(TAppServer& Server);

// Stores the "SPREADSHEET" children of a save's "CALCTABLES" element by their
// LINK, each over the sheet stored for that link; a sheet marked DELETED
// removes it. "%DOCUMENT_ID%" in a link stands for OwnerID (the saved
// record's identifier) when one is given. A sheet without a link is refused
// with 0400. The records that carry their sheets (ZC_SUBSIDYFSSR,
// ZC_SUBVENTIONFK, ZC_FFPGRANT) are served by a save rule; a handler whose
// request carries "CALCTABLES" beside its records calls this itself.
void StoreCalcTables(TAppServer& Server, const XmlElement& CalcTables, const std::string& OwnerID);

} // namespace SpreadsheetHandlers
