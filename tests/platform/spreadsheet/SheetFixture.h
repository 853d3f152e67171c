#pragma once
// What the spreadsheet package's tests share: a lines data set of five
// budgets (keys ZC_BUDGET_ID and BUDGET_LEVEL, amounts AMOUNT and RESULT)
// and an owner answering the sheet's callback from a table of values and
// recording what the sheet writes back.

#include "platform/com/ComObject.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/spreadsheet/Ssutils.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TTestSheetOwner : public TComObject, public ISpreadSheetCallback {
public:
    std::map<std::string, std::string> Values; // what getCustomValues answers
    std::map<std::string, std::string> Params; // key -> value for GetCustomParams
    std::vector<std::pair<std::string, std::string>> Written;
    std::vector<std::string> Asked;

    std::string GetCustomParams(const std::string& Request) override;
    std::string getCustomValues(int32_t RowID, const std::string& FieldName) override;
    void setCustomValues(const std::string& FieldName, const std::string& Value) override;

protected:
    void* GetInterface(const TGUID& Iid) override;
};

// Budgets 101..105: 101 and 102 of level 4, 103 the level-5 consolidated
// budget of 104 and 105 (level 6), amounts 100, 200, 0, 40, 60.
struct TLinesFixture {
    std::unique_ptr<TNDataStore> Store;
    std::unique_ptr<TNDataSet> Lines;

    TLinesFixture();
    // The RESULT values of the records in order, as texts.
    std::vector<std::string> Results() const;
};
