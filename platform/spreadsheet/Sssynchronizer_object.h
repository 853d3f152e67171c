#pragma once
// The data-set text the spreadsheet package exchanges with its owners: a data
// set's fields and records written out for the sheet editor (the "DATASET"
// of its payload), and read back into a plain table by the sheet.
//
//   <DATASET KEY_FIELDS="ZC_BUDGET_ID,BUDGET_LEVEL">
//     <FIELDS><FIELD NAME="ZC_BUDGET_ID" TYPE="N"/><FIELD NAME="ZCBudget_LU" TYPE="S" CAPTION="Бюджет"/></FIELDS>
//     <ROWS><ROW F0="101" F1="Бюджет Березовского района"/></ROWS>
//   </DATASET>
//
// A row's values are attributes F<field position>; a null value has none.
// TYPE is N (a number, in the package's invariant form, Ssutils::NumberText;
// dates as their day numbers), B (a flag, "1" or "0") or S (text). Every
// field is written, calculated and lookup fields too (sheets show them).

#include "platform/db/DB.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// A data set as the sheet holds it: a value type, owning its texts.
struct TSSDataTable {
    struct TFieldInfo {
        std::string Name;
        char Type = 'S'; // 'N', 'B' or 'S'
        std::string Caption;
    };
    using TRow = std::vector<std::optional<std::string>>;

    std::vector<std::string> KeyFields;
    std::vector<TFieldInfo> Fields;
    std::vector<TRow> Rows;

    // The position of a field (names ignore ASCII case); -1 when none.
    int32_t FieldIndex(const std::string& Name) const;
    // The row's value of a field position; null when absent.
    const std::optional<std::string>& Value(size_t Row, int32_t Field) const;

private:
    mutable std::unordered_map<std::string, int32_t> FIndex;
};

class TSSSynchronizer {
public:
    // Every record of DataSet (as filtered) with every field; KeyFields is the
    // comma text of the key fields. The current record and the controls'
    // state are the same afterwards.
    static std::string getDataSetAsString(TDataSet& DataSet, const std::string& KeyFields);
    // A data set without records whose fields are the key fields.
    static std::string getFictiveDataSetAsString(const std::string& KeyFields);
    // The text back as a table; an empty text is an empty table. A text that
    // is not a data-set text raises Exception.
    static TSSDataTable ReadDataSetText(const std::string& Text);
    // The table of DataSet directly, as its text would read back; with
    // Only, of those fields alone; with ValuesOf, the values of those fields
    // alone, the others' left null (names ignore ASCII case).
    static TSSDataTable ReadDataSet(TDataSet& DataSet, const std::string& KeyFields,
                                    const std::vector<std::string>* Only = nullptr,
                                    const std::vector<std::string>* ValuesOf = nullptr);
    // A field's value as the text writes it (empty for null).
    static std::string FieldText(const TField& Field);
    // The letter of a field's kind in the text: 'N', 'B' or 'S'.
    static char FieldType(const TField& Field);
    // The key of a row: its key values as comma text.
    static std::string KeyText(const std::vector<std::string>& Values);
};
