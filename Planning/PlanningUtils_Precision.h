#pragma once
// PlanningUtils, continued: the decimals amount fields show (system
// parameters by precision kind or by key) applied to fields and numeric
// edits, small text routines for numbers and times, the current year, the
// budget levels of a consolidation level and the update test of a document
// status. No state of its own; parameters live in the system data module.

#include "platform/rtl/System.h"
#include "platform/rtl/Variant.h"

#include <string>

namespace PlanningUtils {

// The system parameter of a precision kind: 1 expense norms, 2 correction
// factors, 3 source-data values, 5 lines of program documents; empty for
// any other kind.
std::string GetPrecisionParamName(int Kind);
// -1 when the kind has no parameter; otherwise the parameter as an integer,
// Default when it is unset or no number.
int GetPrecisionParam(int Kind, int Default);
// -1 for an empty key; otherwise as GetPrecisionParam.
int GetIntSysParam(const std::string& Key, int Default);
// Saves the value under the key as the system's own parameter; an empty key does nothing.
void SaveIntSysParam(const std::string& Key, int Value);

// A BCD or FMT-BCD field shows N decimals (",0.00" for display, "#.##" for
// editing); a numeric edit takes N for both of its decimal counts; anything
// else is left alone.
void SetFieldPrecision(TObject* FieldOrEdit, int N);
// A numeric edit may take 15 - N integer digits; anything else is left alone.
void SetNumEditDigits(TObject* Control, int N);

// "12.500" -> "12.5", "7.000" -> "7", ".0" -> ""; a text without "." stays.
std::string TrimTrailingZeros(const std::string& S);
// A number in exponent notation ("1,5E-7", the user's decimal separator)
// written out with the decimals of precision kind 3 (4 by default); other
// texts stay. EConvertError for a text with "E" that is no number.
std::string ExpToFixedText(const std::string& S);
// Blanks become "0" (" 9:05" -> "09:05"); with CheckColons a text of
// nothing but ":" (or nothing) gives empty text.
std::string NormalizeTimeText(const std::string& S, bool CheckColons);
// S preceded by Fill up to Length characters.
std::string PadLeft(const std::string& S, char Fill, int Length);
std::string BoolTo01(bool Value);
// Replaces the first occurrence of Old by New until none is left, so text
// that a replacement forms is replaced too ("aab", "ab", "ba" gives "baa").
// When New holds Old each inserted text is passed over, so the call ends.
std::string ReplaceAll(const std::string& S, const std::string& Old, const std::string& New);
int GetCurrentYear();

// The levels (1..7, ascending, comma-separated) whose flag is set in the
// consolidation level ID; empty when none is or there is no such record.
std::string GetBudgetLevelFlags(const Variant& ID);
// True when documents of the class may not be updated in the dispatch
// status: the document operations hold no "update" for that pair.
bool IsUpdateDisallowed(int DispStatusID, int DocumentClassID);

} // namespace PlanningUtils
