#pragma once
// The shared string table of a package (sharedStrings.xml): read into the
// strings cells refer to by index, and gathered again, each distinct string
// once, when the sheets are written.

#include "platform/excel/XlsxPackage.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct XlsxSharedString {
    std::string Text;
    std::shared_ptr<const XlsxRichText> Rich; // null for a plain string
};

namespace XlsxSharedStrings {

// The items of the table in Text (read from Part). Raises EXlsxError.
std::vector<XlsxSharedString> Parse(std::string_view Part, std::string_view Text);
// A string item (<si>) or an inline string (<is>): plain text, or formatted runs.
XlsxSharedString ReadItem(pugi::xml_node Item);

} // namespace XlsxSharedStrings

// The table being written.
class XlsxSharedStringTable {
public:
    // The index of the cell's string, added when new.
    uint32_t Add(const XlsxCell& Cell);
    bool Empty() const { return FItems.empty(); }
    // The part, counting the cells that refer to it.
    std::string Xml() const;

private:
    std::vector<std::string> FItems; // each item's content as XML
    std::unordered_map<std::string, uint32_t> FPlain;
    std::unordered_map<std::string, uint32_t> FRich;
    uint32_t FReferences = 0;
};
