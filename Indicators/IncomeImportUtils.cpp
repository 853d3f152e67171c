#include "Indicators/IncomeImportUtils.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Client_dm.h"

namespace IncomeImportUtils {

int64_t FindTerritoryByCode(const std::string& Code, int& Count, std::string& Captions) {
    Count = 0;
    Captions.clear();
    TNDataStore* Store = ClientDM().ndsTerritory_;
    const TNIndexDef* Index = Store->IndexDefs().FindKey("CODE;ID");
    if (Index == nullptr)
        return -1;
    // A key with no ID goes before every territory of the code: where the
    // walk over that code begins.
    int Pos = 0;
    Index->FindByKeyWithCheck(std::vector<std::string>{Code, std::string()}, Pos);
    const int CodeField = Store->GetFieldIndex("CODE");
    const int IDField = Store->GetFieldIndex("ID");
    const int CaptionField = Store->GetFieldIndex("CAPTION");
    int64_t Result = -1;
    for (; Pos < Index->Count(); ++Pos) {
        const int Row = Index->Get(Pos);
        if (Store->GetAsString(Row, CodeField) != Code)
            break;
        if (Count++ == 0)
            Result = StrToInt64Def(Store->GetAsString(Row, IDField), -1);
        Captions += "\"" + Store->GetAsString(Row, CaptionField) + "\",";
    }
    if (!Captions.empty())
        Captions.pop_back();
    return Result;
}

std::string GetRowValue(const TStrings& RowFields, const TStrings& ColumnMap, const std::string& Key) {
    TStringList Columns;
    Columns.SetCommaText(ColumnMap.Values(Key));
    std::string Value;
    for (int I = 0; I < Columns.Count(); ++I) {
        const int Column = StrToIntDef(Columns[I], -1);
        if (Column >= 0 && Column < RowFields.Count())
            Value += Trim(RowFields[Column]);
    }
    return Value;
}

} // namespace IncomeImportUtils
