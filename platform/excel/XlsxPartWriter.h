#pragma once
// What writing each XML part of the workbook has in common: the declaration
// and root, the modelled elements put between the kept ones in the schema's
// order, kept view lists patched for the active sheet.

#include "platform/excel/XlsxRawXml.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace XlsxPartWriter {

inline constexpr std::string_view Declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

void AppendAttributes(std::string& Out, const XlsxAttributes& Attributes);

// The declaration and the root's start tag with the file's attributes, the
// main and relationships namespaces declared when they are not.
void AppendRoot(std::string& Out, std::string_view Name, const XlsxAttributes& Root);

// A modelled element: its place in the schema's order and how it is written
// (nothing, when the model has none).
struct TSlot {
    int32_t Rank;
    std::function<void(std::string&)> Write;
};
using TKeptWriter = std::function<void(std::string&, const XlsxRawElement&)>;

// The kept elements in the schema's order (stable: an unknown one stays behind
// the element it followed), each slot written before the first kept element of
// a later rank. WriteKept writes a kept element (its Xml when null).
void AppendBody(std::string& Out, const std::vector<XlsxRawElement>& Kept, const std::vector<TSlot>& Slots,
                const TKeptWriter& WriteKept = nullptr);

// Kept XML of a view list (sheetViews, bookViews) with Attribute of its first
// view set to Value, or removed when Value is empty; the text as it was when
// that changes nothing.
std::string PatchViews(const std::string& Xml, const char* Attribute, const std::string& Value);

} // namespace XlsxPartWriter
