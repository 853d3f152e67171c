#pragma once
// Ssutils: the spreadsheet package's shared routines and the callback through
// which a calculation sheet reaches its owner.
//
// Texts exchanged inside the package (the data-set text, stored sheet values,
// function requests) write numbers in one invariant form: "." as the decimal
// sign, no grouping, the shortest text that reads back to the same number
// (NumberText). Custom values and parameters go to and come from the owner in
// the user's form (CustomNumberText / ReadAmount), since the owner's edits
// read and write them so.

#include "platform/com/ComInterfaces.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/HashedStringList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a calculation sheet asks of the object that owns it (a module or a
// document of the system). The sheet calls it while it computes (custom
// values of its extra section, custom parameters) and while it writes its
// results back (syncToDataSet).
struct ISpreadSheetCallback : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{7AE15AD7-24C1-4605-9209-4299619D96B7}");

    // Params: comma text of Name=Key entries; the answer: comma text of
    // Name=Value entries for the keys the owner knows.
    virtual std::string GetCustomParams(const std::string& Params) = 0;
    // The owner's value of FieldName, in the user's number form; RowID is the
    // sheet row asking (0 for a sheet-level value).
    virtual std::string getCustomValues(int32_t RowID, const std::string& FieldName) = 0;
    // Takes a value the sheet computed or the user typed.
    virtual void setCustomValues(const std::string& FieldName, const std::string& Value) = 0;

protected:
    ~ISpreadSheetCallback() = default;
};

namespace Ssutils {

// A Name=Value list of the package, hashed by name.
class TIndexStringList : public THashedStringList {
public:
    std::string ClassName() const override { return "TIndexStringList"; }
};

// The server's calculation-sheet templates for a context: sends
// <SPREADSHEET action="Action" NAME="Name"> holding the root element of
// XMLData (when it is XML) and answers the comma text of kind=name entries
// read from the reply's TEMPLATE children (attributes KIND and NAME), in
// their order. Server errors pass on as ENError.
std::string GetListTemplates(const std::string& Action, const std::string& Name,
                             const std::string& XMLData);

// The package's flag texts: "1", "true", "True", "-1", "да" (any case) read
// as true, anything else as false; written as "1" and "0".
bool SSStrToBool(std::string_view Text);
std::string SSBoolToStr(bool Value);

// The host's switch for calculation sheets: the system parameter
// "customcalc.enabled" reads as true. Off when it is not set.
bool IsCustomCalcEnabled();

// Asks the server to recalculate the stored sheets that write to a fact
// table ("ZC_SUBFINDOC", "ZC_PARAMVAL", ...):
// <SPREADSHEET action="recalc_fact_table" FACT_TABLE="..."/>; the number of
// sheets recalculated, from the reply's RECALCULATED (0 when it names none).
// An empty name sends nothing and gives 0. Server errors pass on as ENError.
int32_t RecalcFactTable(const std::string& FactTable);

// Column letters of a 1-based column number: 1 "A", 26 "Z", 27 "AA", 256
// "IV"; empty outside 1..256. getIndexByName is the inverse (letters of any
// case), 0 for anything else.
std::string getNameByIndex(int32_t Index);
int32_t getIndexByName(std::string_view Name);

// The user's number settings with "." as the decimal separator.
TFormatSettings FormatSettingsWithPoint();

// The items of a comma text, in order.
std::vector<std::string> CommaItems(const std::string& Text);

// ---- Number texts ----

// The invariant form: "-12.5", "0.001", "1e+21".
std::string NumberText(double Value);
// Reads the invariant form (also a decimal comma); none for anything else or
// an empty text.
std::optional<double> ReadNumber(std::string_view Text);
// A user's amount: blanks and no-break spaces dropped, "," or "." as the
// decimal sign; none when it is not a number.
std::optional<double> ReadAmount(std::string_view Text);
// A number in the user's form without grouping ("1234,5" in Russian settings).
std::string CustomNumberText(double Value);

} // namespace Ssutils
