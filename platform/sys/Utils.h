#pragma once
// The kernel's small services: the message box with Windows flags, the
// "1"/"0" flag text, parameter texts, field-name lists, registry paths and a
// list of 64-bit identifiers.

#include "platform/db/DB.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Utils {

// A message box of the application's title through the installed user
// interface; Flags are the MB_ values (buttons, icon, default button). The
// answer is the button pressed: IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7, ...
int ShowMessage(const std::string& Text, int Flags = 0);

// "1" or "0".
std::string BoolTo01Str(bool Value);

// The value of Name in a parameter text (Name=Value pairs read as comma
// text, names ignoring case); empty when absent.
std::string InvokeParam(const std::string& Params, const std::string& Name);

// The names of the data set's fields in field order, joined by ";"; empty for
// no data set.
std::string GetFieldNames(const TDataSet* DataSet);

// Where the per-user settings live: the root key ends in "\", the forms'
// path is the root followed by "Forms\".
std::string RegRootKeyPath();
std::string RegFormsPath();

// A list of 64-bit integers, a value owned by its creator. Sorted (the
// default) it keeps ascending order and Find searches it by halves; unsorted
// it keeps the order of Add and Find walks it. Duplicates are kept.
class TInt64List {
public:
    TInt64List() = default;
    explicit TInt64List(bool Sorted) : FSorted(Sorted) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError outside the list.
    int64_t Items(int Index) const;
    int64_t operator[](int Index) const { return Items(Index); }
    // The index of the new entry.
    int Add(int64_t Value);
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    // True when Value is in the list; Index is its (first) position, or
    // where it would go in a sorted list (Count() in an unsorted one).
    bool Find(int64_t Value, int& Index) const;
    bool Contains(int64_t Value) const;
    // -1 when absent.
    int IndexOf(int64_t Value) const;
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    // Reads a comma text of integers; entries that are no integer are skipped.
    void SetCommaText(const std::string& Value);
    std::string CommaText() const;

private:
    std::vector<int64_t> FItems;
    bool FSorted = true;
};

} // namespace Utils
