/*
 * Keeps a list of table names and moves it to and from XML. Loading and saving take different
 * elements: a load gets the "FACT" element itself, while a save gets its parent and appends a new
 * "FACT" there. The container and its entries carry the same tag, so only nesting tells them
 * apart.
 */
#include "Analysis/CCFact_Object.h"

#include "platform/rtl/Exceptions.h"

#include <utility>
#include <vector>

void TCCFact::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCCFact*>(Source);
    // The cast gives null for a null Source as well as for another type; both are left to the base
    // class.
    if (!Other) {
        TCCListItem::Assign(Source);
        return;
    }
    FTableName = Other->FTableName;
}

std::string TCCFact::Info() const {
    return CCUtils::InfoText(TCCListItem::Info(), {"TableName: " + FTableName});
}

void TCCFact::loadFromXML(const XmlElement& Element) {
    if (Element.NodeName() != "FACT")
        return;
    FTableName = Element.GetAttribute("TABLENAME");
}

void TCCFact::saveToXML(const XmlElement& Element) const {
    Element.AppendElement("FACT").SetAttribute("TABLENAME", FTableName);
}

TCCFacts::TCCFacts() : TCCList(&CCListItemClass<TCCFact>) {}

void TCCFacts::CheckItem(const TCCListItem* Item) const {
    CheckItemOf<TCCFact>(Item, "A fact list holds facts only");
}

int32_t TCCFacts::Add(const std::string& TableName) {
    return Add(std::make_unique<TCCFact>(TableName));
}

void TCCFacts::loadFromXML(const XmlElement& Element) {
    // Facts are collected here first, so an exception from a later child leaves the list
    // untouched.
    std::vector<std::unique_ptr<TCCFact>> Read;
    for (XmlNode Node = Element.FirstChild(); Node; Node = Node.NextSibling()) {
        const XmlElement Child = CCUtils::ChildAsElement(Node, Element);
        if (Child.NodeName() != "FACT")
            continue;
        auto Fact = std::make_unique<TCCFact>();
        Fact->loadFromXML(Child);
        Read.push_back(std::move(Fact));
    }
    for (std::unique_ptr<TCCFact>& Fact : Read)
        Add(std::move(Fact));
}

void TCCFacts::saveToXML(const XmlElement& Element) const {
    const XmlElement Container = Element.AppendElement("FACT");
    for (int32_t I = 0; I < Count(); ++I)
        Get(I)->saveToXML(Container);
}
