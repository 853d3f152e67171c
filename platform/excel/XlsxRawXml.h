#pragma once
// XML of a part that the model keeps as the file had it: the attributes of a
// modelled element beyond those it models, and whole elements it does not model
// (page setup, views, conditional formats, drawings' references...), written
// back in their place.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Attributes in the file's order; names as written, prefixes included.
struct XlsxAttributes {
    std::vector<std::pair<std::string, std::string>> Items;

    // Null, or the value, when absent.
    const std::string* Find(std::string_view Name) const;
    // The value, empty when absent.
    std::string_view Get(std::string_view Name) const;
    // Replaces the value, or appends the attribute.
    void Set(std::string_view Name, std::string Value);
    bool Remove(std::string_view Name);
    bool Empty() const { return Items.empty(); }

    bool operator==(const XlsxAttributes&) const = default;
};

// One element of a part, kept whole. Rank is its place in the schema's order
// of the parent's children (the writer puts modelled elements between kept ones
// by it); Xml is the element's own text.
struct XlsxRawElement {
    int32_t Rank = 0;
    std::string Name;
    std::string Xml;

    bool operator==(const XlsxRawElement&) const = default;
};
