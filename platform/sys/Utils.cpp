/*
 * Small helpers for message boxes, parameter texts, field names and registry paths, plus a list of
 * 64-bit integers. The list's FSorted flag decides whether adding and searching use binary search
 * or plain order.
 */
#include "platform/sys/Utils.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"

#include <algorithm>

namespace Utils {

int ShowMessage(const std::string& Text, int Flags) {
    return Application()->MessageBox(Text, std::string(), Flags);
}

std::string BoolTo01Str(bool Value) {
    return Value ? "1" : "0";
}

// Parses the whole text anew on each call.
std::string InvokeParam(const std::string& Params, const std::string& Name) {
    TStringList List;
    List.SetCommaText(Params);
    return List.Values(Name);
}

std::string GetFieldNames(const TDataSet* DataSet) {
    std::string Result;
    if (DataSet == nullptr)
        return Result;
    for (const TField* Field : DataSet->Fields()) {
        if (!Result.empty())
            Result += ';';
        Result += Field->FieldName();
    }
    return Result;
}

std::string RegRootKeyPath() {
    return "Software\\Zelcor\\";
}

std::string RegFormsPath() {
    return RegRootKeyPath() + "Forms\\";
}

int64_t TInt64List::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<size_t>(Index)];
}

// When sorted, a duplicate goes after its equals: adding 2 to 1, 2, 2, 3 returns index 3.
int TInt64List::Add(int64_t Value) {
    if (!FSorted) {
        FItems.push_back(Value);
        return Count() - 1;
    }
    auto It = std::upper_bound(FItems.begin(), FItems.end(), Value);
    It = FItems.insert(It, Value);
    return static_cast<int>(It - FItems.begin());
}

void TInt64List::Delete(int Index) {
    // Called for its bounds check alone, which throws before erase could get a bad iterator.
    Items(Index);
    FItems.erase(FItems.begin() + Index);
}

// Find and IndexOf call each other, each for the mode the other handles itself; changing one
// FSorted test alone could make them recurse endlessly.
bool TInt64List::Find(int64_t Value, int& Index) const {
    if (FSorted) {
        // In 10, 20, 30 a search for 25 gives Index 2 and false.
        auto It = std::lower_bound(FItems.begin(), FItems.end(), Value);
        Index = static_cast<int>(It - FItems.begin());
        return It != FItems.end() && *It == Value;
    }
    Index = IndexOf(Value);
    if (Index >= 0)
        return true;
    Index = Count();
    return false;
}

bool TInt64List::Contains(int64_t Value) const {
    int Index = 0;
    return Find(Value, Index);
}

int TInt64List::IndexOf(int64_t Value) const {
    if (FSorted) {
        int Index = 0;
        return Find(Value, Index) ? Index : -1;
    }
    auto It = std::find(FItems.begin(), FItems.end(), Value);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

// Turning sorting off leaves the present order; only switching it on sorts.
void TInt64List::SetSorted(bool Value) {
    if (Value && !FSorted)
        std::stable_sort(FItems.begin(), FItems.end());
    FSorted = Value;
}

// Replaces the old contents. Values pass through Add, so "7,x,3" gives 3, 7 when sorted and 7, 3
// when not.
void TInt64List::SetCommaText(const std::string& Value) {
    TStringList List;
    List.SetCommaText(Value);
    FItems.clear();
    for (int I = 0; I < List.Count(); ++I) {
        int64_t N = 0;
        if (TryStrToInt64(Trim(List[I]), N))
            Add(N);
    }
}

std::string TInt64List::CommaText() const {
    std::string Result;
    for (int64_t N : FItems) {
        if (!Result.empty())
            Result += ',';
        Result += IntToStr(N);
    }
    return Result;
}

} // namespace Utils
