/*
 * Sorts field types into numeric and other, builds the shared number format, and splits name
 * lists.
 */
#include "platform/db/DbDetail.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace DbDetail {

bool IsNumberType(TFieldType DataType) {
    switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftBoolean:
        return true;
    default:
        return false;
    }
}

const TFormatSettings& PointSettings() {
    // Built once, on the first call, as a copy of the Russian settings in which only the two
    // separators differ.
    static const TFormatSettings Settings = [] {
        TFormatSettings S = RussianFormatSettings();
        S.DecimalSeparator = '.';
        S.ThousandSeparator.clear();
        return S;
    }();
    return Settings;
}

std::vector<std::string> SplitNames(std::string_view Names) {
    std::vector<std::string> Result;
    std::size_t Start = 0;
    // "A; ;B" has size 5: Start goes 0, 2, 4, then 6, which ends the loop. The blank middle part
    // is trimmed to nothing and skipped.
    while (Start <= Names.size()) {
        std::size_t End = Names.find(';', Start);
        if (End == std::string_view::npos)
            End = Names.size();
        std::string Name = Trim(Names.substr(Start, End - Start));
        if (!Name.empty())
            Result.push_back(std::move(Name));
        Start = End + 1;
    }
    return Result;
}

void ListIndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

} // namespace DbDetail
