/*
 * Looks up and edits an ordered attribute list by linear search, with exact, case-sensitive names
 * and replacement in place, so that the order of the file survives an edit.
 */
#include "platform/excel/XlsxRawXml.h"

#include <algorithm>

const std::string* XlsxAttributes::Find(std::string_view Name) const
{
    for (const auto& [Key, Value] : Items)
        if (Key == Name)
            return &Value;
    return nullptr;
}

// An attribute present with an empty value reads the same as a missing one here; Find tells them
// apart.
std::string_view XlsxAttributes::Get(std::string_view Name) const
{
    const std::string* Value = Find(Name);
    return Value ? std::string_view(*Value) : std::string_view();
}

void XlsxAttributes::Set(std::string_view Name, std::string Value)
{
    for (auto& [Key, Old] : Items)
        if (Key == Name) {
            Old = std::move(Value);
            return;
        }
    Items.emplace_back(std::string(Name), std::move(Value));
}

bool XlsxAttributes::Remove(std::string_view Name)
{
    const auto It = std::find_if(Items.begin(), Items.end(), [&](const auto& A) { return A.first == Name; });
    if (It == Items.end())
        return false;
    Items.erase(It);
    return true;
}
