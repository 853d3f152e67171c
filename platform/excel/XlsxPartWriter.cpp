/*
 * Assembles the text of a workbook XML part by appending to a string: first the declaration and
 * root start tag, then the body, where modelled elements are merged with kept raw ones by rank.
 * The caller closes the root itself. PatchViews stands apart and edits one kept fragment through
 * an XML parser.
 */
#include "platform/excel/XlsxPartWriter.h"

#include "platform/excel/XlsxOpc.h"
#include "platform/excel/XlsxXmlParse.h"
#include "platform/excel/XlsxXmlText.h"

#include <algorithm>

namespace XlsxPartWriter {

void AppendAttributes(std::string& Out, const XlsxAttributes& Attributes)
{
    for (const auto& [Name, Value] : Attributes.Items)
        XlsxXmlText::AppendAttribute(Out, Name, Value);
}

void AppendRoot(std::string& Out, std::string_view Name, const XlsxAttributes& Root)
{
    Out += Declaration;
    Out += '<';
    Out += Name;
    // Works on a copy, so declarations added for writing do not get into the model.
    XlsxAttributes Attributes = Root;
    if (Attributes.Get("xmlns") != XlsxOpc::MainNs)
        Attributes.Set("xmlns", std::string(XlsxOpc::MainNs));
    if (!Attributes.Find("xmlns:r"))
        Attributes.Set("xmlns:r", std::string(XlsxOpc::RelationshipsNs));
    AppendAttributes(Out, Attributes);
    Out += '>';
}

void AppendBody(std::string& Out, const std::vector<XlsxRawElement>& Kept, const std::vector<TSlot>& Slots,
                const TKeptWriter& WriteKept)
{
    std::vector<const XlsxRawElement*> Order;
    Order.reserve(Kept.size());
    for (const XlsxRawElement& E : Kept)
        Order.push_back(&E);
    // Pointers are sorted, so the kept elements are neither copied nor reordered for the caller.
    std::stable_sort(Order.begin(), Order.end(),
                     [](const XlsxRawElement* A, const XlsxRawElement* B) { return A->Rank < B->Rank; });
    std::size_t Next = 0;
    const auto KeptBefore = [&](int32_t Rank) {
        for (; Next < Order.size() && Order[Next]->Rank < Rank; ++Next) {
            if (WriteKept)
                WriteKept(Out, *Order[Next]);
            else
                Out += Order[Next]->Xml;
        }
    };
    // Slots must come in ascending rank, as Next only moves forward. With kept ranks 3, 5 and 8
    // and a slot of 5, the output is 3, the slot, 5, 8.
    for (const TSlot& Slot : Slots) {
        KeptBefore(Slot.Rank);
        Slot.Write(Out);
    }
    KeptBefore(INT32_MAX);
}

std::string PatchViews(const std::string& Xml, const char* Attribute, const std::string& Value)
{
    pugi::xml_document Doc;
    // XML that does not parse is handed back unchanged.
    if (!Doc.load_buffer(Xml.data(), Xml.size(), XlsxXmlParse::DefaultOptions))
        return Xml;
    pugi::xml_node View = Doc.document_element().first_child();
    // Steps over comments and text to the first real element.
    while (View && View.type() != pugi::node_element)
        View = View.next_sibling();
    if (!View)
        return Xml;
    pugi::xml_attribute A = View.attribute(Attribute);
    if (Value.empty()) {
        if (!A)
            return Xml;
        View.remove_attribute(A);
    } else {
        if (A && Value == A.value())
            return Xml;
        if (!A)
            A = View.append_attribute(Attribute);
        A.set_value(Value.c_str());
    }
    // Only a real change reaches this point, so untouched XML keeps its exact bytes instead of
    // being serialized anew.
    return XlsxXmlParse::ElementXml(Doc.document_element());
}

} // namespace XlsxPartWriter
