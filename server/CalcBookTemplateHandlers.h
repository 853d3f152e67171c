#pragma once
// What the embedded server answers for calculation-book templates and
// reference-data columns: the template records of "SP_DOC_TEMPLATE" read as
// REFERENCE elements holding their workbook (XL_TEMPLATE) and range metadata
// (PARAMS) and inserted with both, and EXCELREFCALC "get_refs_amount", the
// values of every reference-data column for every row of a book computed
// from the records each column's parameter text names. server/README.md
// gives the shapes.

#include "platform/xml/XmlDom.h"

#include <string>

class TAppServer;

namespace CalcBookTemplateHandlers {

// Registers the handlers with the server.
void Register(TAppServer& Server);

// The value of one column for one row: the sum of the value field of the
// records of the column's REFNAME that agree with the column's other
// attributes and with the row's identifiers (its attributes ending in "_ID")
// wherever the record has that attribute. The value field is PARAMVAL<n>
// for ZC_PARAMVAL columns of PARAM_ID n (VALAMOUNT for -2, NPAMOUNT for -3),
// otherwise AMOUNT; a column of the indicator-values dialog (REFNAME
// PARAMVAL_XL_REF) reads ZC_PARAMVAL. Empty when no record agrees.
std::string ColumnValue(const XmlElement& Column, const XmlElement& Row, TAppServer& Server);

} // namespace CalcBookTemplateHandlers
