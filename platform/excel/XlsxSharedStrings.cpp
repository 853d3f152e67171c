/*
 * Turns a shared string table into strings in index order, and gathers the strings of written
 * cells into a new table. Reading keeps the joined text of an item and, when there is more to it
 * than bare text, its XML as well. For writing, Add runs once for each cell that refers to a
 * string, and Xml then puts out what Add has gathered. Rich XML is written back as it was kept, so
 * reading has already moved it to the default namespace that Xml declares.
 */
#include "platform/excel/XlsxSharedStrings.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxOpc.h"
#include "platform/excel/XlsxXmlParse.h"
#include "platform/excel/XlsxXmlText.h"

namespace XlsxSharedStrings {

namespace {

// The text of a <t> element.
std::string TextOf(pugi::xml_node T)
{
    return XlsxXmlText::DecodeStringValue(T.child_value());
}

} // namespace

XlsxSharedString ReadItem(pugi::xml_node Item)
{
    XlsxSharedString String;
    bool Plain = true;
    for (pugi::xml_node C = Item.first_child(); C; C = C.next_sibling()) {
        if (XlsxXmlParse::IsNamed(C, "t")) {
            String.Text += TextOf(C);
        } else if (XlsxXmlParse::IsNamed(C, "r")) {
            Plain = false;
            for (pugi::xml_node T = C.first_child(); T; T = T.next_sibling())
                if (XlsxXmlParse::IsNamed(T, "t"))
                    String.Text += TextOf(T);
        } else if (C.type() == pugi::node_element) {
            // Phonetic runs and properties: not part of the text, kept with it.
            Plain = false;
        }
    }
    // The first pass joined the text of the runs; this one keeps their XML. In a file that uses
    // the prefix x, x:r becomes r.
    if (!Plain) {
        auto Rich = std::make_shared<XlsxRichText>();
        Rich->Plain = String.Text;
        const std::string_view Prefix = XlsxXmlParse::Prefix(Item.name());
        for (pugi::xml_node C = Item.first_child(); C; C = C.next_sibling()) {
            if (C.type() != pugi::node_element)
                continue;
            if (Prefix.empty()) {
                XlsxXmlParse::AppendElementXml(Rich->Xml, C);
                continue;
            }
            // The table is written in the default namespace: the file's prefix goes.
            pugi::xml_document Copy;
            const pugi::xml_node Top = Copy.append_copy(C);
            XlsxXmlParse::Reprefix(Top, Prefix, "");
            XlsxXmlParse::AppendElementXml(Rich->Xml, Top);
        }
        String.Rich = std::move(Rich);
    }
    return String;
}

std::vector<XlsxSharedString> Parse(std::string_view Part, std::string_view Text)
{
    pugi::xml_document Doc;
    const pugi::xml_node Root = XlsxXmlParse::LoadRoot(Doc, Part, Text, "sst", "a shared string table");
    std::vector<XlsxSharedString> Strings;
    // An empty item is added too: cells refer to items by position, and leaving one out would
    // shift those after it.
    for (pugi::xml_node Item = Root.first_child(); Item; Item = Item.next_sibling())
        if (XlsxXmlParse::IsNamed(Item, "si"))
            Strings.push_back(ReadItem(Item));
    return Strings;
}

} // namespace XlsxSharedStrings

uint32_t XlsxSharedStringTable::Add(const XlsxCell& Cell)
{
    // Counted on each call, found or new: adding A, B, A returns 0, 1, 0 and leaves three
    // references to two items.
    ++FReferences;
    // Runs that no longer spell the cell's text are out of date, so such a cell is written as
    // plain text.
    const bool Rich = Cell.Rich && Cell.Rich->Plain == Cell.Text;
    // Two indexes, since a plain text may read exactly like the XML of a rich item; both give
    // positions in FItems.
    auto& Index = Rich ? FRich : FPlain;
    const std::string& Key = Rich ? Cell.Rich->Xml : Cell.Text;
    if (const auto Found = Index.find(Key); Found != Index.end())
        return Found->second;
    const auto At = static_cast<uint32_t>(FItems.size());
    std::string Item;
    if (Rich) {
        Item = Cell.Rich->Xml;
    } else {
        Item = XlsxXmlText::NeedsSpacePreserved(Cell.Text) ? "<t xml:space=\"preserve\">" : "<t>";
        XlsxXmlText::AppendStringValue(Item, Cell.Text);
        Item += "</t>";
    }
    FItems.push_back(std::move(Item));
    Index.emplace(Key, At);
    return At;
}

std::string XlsxSharedStringTable::Xml() const
{
    std::string Out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst xmlns=\"";
    Out += XlsxOpc::MainNs;
    Out += '"';
    XlsxXmlText::AppendAttribute(Out, "count", static_cast<int64_t>(FReferences));
    XlsxXmlText::AppendAttribute(Out, "uniqueCount", static_cast<int64_t>(FItems.size()));
    Out += '>';
    for (const std::string& Item : FItems) {
        Out += "<si>";
        Out += Item;
        Out += "</si>";
    }
    Out += "</sst>";
    return Out;
}
