#pragma once
// The CSV import of source data: the dialog TfrmZCSrcParamValImport1, which
// reads a semicolon-separated file of territories (rows) and source-data
// indicators (value columns) and inserts, per value column, a source-data
// record with a value line per interacting budget and one for all budgets
// with the file's total; and its module object TZCSrcParamValImport1Module.
//
// The file: records 0 to 3 are titles, record 4 the header (its field count
// is the file's column count), data from record 5 up to the total record
// "ВСЕГО". Column 0 is the territory's name, 1 its code, 2 on the values.
// What a column stands for (indicator and unit, date and period kind,
// source) is read from the import settings file (PlanningUtils::
// ImportSettingsFileName), in sections named after the module's host name.
//
// The run is reported in the base dialog's log. Records sent stay on the
// server when a later column fails or the user stops; a new run meets them
// as duplicates, which the server refuses (3054) and the user is asked about once.

#include "Indicators/BasicImport_Form.h"
#include "Planning/ZelcorClasses.h"
#include "platform/host/Clientobject.h"
#include "platform/rtl/IniFiles.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The insert request of one value column, sent for its record per budget and
// then, its lines replaced, for its record for all budgets: the element with
// its attributes, and its value lines kept as XML text (a column of a large
// file holds a line per territory; text is what the request travels as).
struct TSrcParamValInsert {
    XmlElement Element;
    // The ZC_SRCPARAMVAL_LINE elements of the container.
    std::string Lines;

    // The request's XML text: the element holding the container of the lines.
    std::string Xml() const;
};

class TfrmZCSrcParamValImport1 : public TfrmBasicImport {
public:
    explicit TfrmZCSrcParamValImport1(TComponent* AOwner);
    ~TfrmZCSrcParamValImport1() override;
    std::string ClassName() const override { return "TfrmZCSrcParamValImport1"; }

    // Empties the file name besides what the base dialog resets.
    void InitFields() override;

    // Runs the import of FileName. 0 when it ran to its end; -1 when the user
    // stopped it at a duplicate; 1 when the file could not be read (not
    // opened, empty, no header or total record, too few columns) or a
    // column's settings could not be read: nothing, or not everything, was
    // sent. The counts are of records added and of records skipped.
    int ImportFile(const std::string& FileName, int& AddedCount, int& SkippedCount,
                   bool& AskOnDuplicate);

    static int GetHeaderRowIndex() { return 4; }
    static int GetFirstDataRowIndex() { return 5; }

    // What the settings file says of a value column.
    enum class TColumnSettings {
        Read,     // the request has the column's attributes
        Missing,  // the indicator or the date is not there (logged): nothing to send
        Invalid,  // the date is no date (logged): the run ends
    };
    TColumnSettings ReadColumnSettings(const XmlElement& Request, int Row, int Column,
                                       const std::string& FileName, const TIniFile& Ini);
    // Adds the value line of one record (ValueText a number as NormalizeAmountText
    // writes it); with IsTotal it first drops every line the request holds. Always true.
    bool AddValueLine(TSrcParamValInsert& Request, int64_t BudgetId, const std::string& ValueText,
                      bool IsTotal);
    // Sends the insert request: 1 added, 0 skipped, 2 the user stopped the import.
    int SendInsertRequest(const TSrcParamValInsert& Request, const std::string& FileName, int Row,
                          int Column, bool& AskOnDuplicate);
    // A log line (repeats allowed) about a column (-1: none) of a record
    // (-1: none), the record's index made the file's line index.
    void AddColumnLog(const std::string& FileName, const std::string& Msg, int Row, int Column,
                      TLogType LogType);

    // ---- Handlers ----
    void FormCreate(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    void actOpenFileExecute(TObject* Sender);
    void btnAcceptClick(TObject* Sender);

    TLabel* lblFileName = nullptr;
    TEdit* edtFileName = nullptr;
    TButton* btnOpenFile = nullptr;
    TAction* actOpenFile = nullptr;
    TOpenDialog* OpenDialog = nullptr;

private:
    // One data record, read once for every column pass.
    struct TDataRow {
        int Row;
        std::vector<std::string> Fields;
        std::string Code;
        int64_t BudgetID;
        // Why the record gives no line (a warning), empty when it does.
        std::string Warning;
    };

    // The records from the first data record on, each read once: the data
    // records up to the total record, the first whose territory name is
    // "ВСЕГО" (trimmed, any case); false when there is none.
    bool ReadDataRows(const TStrings& Lines, std::vector<TDataRow>& Rows, int& TotalRow,
                      std::vector<std::string>& TotalFields) const;
    // The value text of a field: the number sent, or false (logged) when the
    // field is missing or no number.
    bool ValueText(const std::string& FileName, const std::vector<std::string>& Fields, int Row,
                   int Column, std::string& Text);

    // For a record's index, the physical lines joined into earlier records.
    std::unique_ptr<TStringList> FDeltaList;
    // The column map: TERRITORY_NAME, TERRITORY_CODE, FIRST_SRC_COL.
    TStringList FColumnMap;
};

// Held by the host; owns the dialog it creates in InternalInit.
class TZCSrcParamValImport1Module : public TClientObject {
public:
    void InternalInit() override;
};

namespace ZCSrcParamValImport1_Form {

// A value field as the request sends it: blanks removed, "," and "." read as
// the user's decimal separator, the currency amount written back with "."
// ("1 234,50" is "1234.5"); a text that is no number gives "0".
std::string NormalizeAmountText(const std::string& Text);
// The same; false for a text that is not a number (an empty one is 0).
bool TryNormalizeAmountText(const std::string& Text, std::string& Value);

// Hands the module's creator to Registry.
void RegisterImportClasses(ZelcorClasses::TClassRegistry& Registry);

} // namespace ZCSrcParamValImport1_Form
