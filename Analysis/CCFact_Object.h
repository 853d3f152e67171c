#pragma once
// Fact tables: the names of the tables a calculation sheet is bound to, and
// the "FACT" element of the sheet's XML that carries them.

#include "Analysis/CCUtils.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// One fact table name. Owned by its TCCFacts.
class TCCFact : public TCCListItem {
public:
    TCCFact() = default;
    explicit TCCFact(std::string ATableName) : FTableName(std::move(ATableName)) {}
    std::string ClassName() const override { return "TCCFact"; }

    void Assign(const TPersistent* Source) override;
    std::string Info() const override;

    const std::string& TableName() const { return FTableName; }
    void SetTableName(const std::string& Value) { FTableName = Value; }

    // From an element named "FACT" only; any other element changes nothing.
    void loadFromXML(const XmlElement& Element);
    // Appends a "FACT" child with "TABLENAME" to Element.
    void saveToXML(const XmlElement& Element) const;

private:
    std::string FTableName;
};

// The fact tables of a sheet, keyed "0", "1", ... Owns its facts.
class TCCFacts : public TCCList {
public:
    TCCFacts();
    std::string ClassName() const override { return "TCCFacts"; }

    using TCCList::Add;
    int32_t Add(const std::string& TableName);
    TCCFact* Get(int32_t Index) const { return static_cast<TCCFact*>(TCCList::Get(Index)); }

    // Appends a fact for every child named "FACT" of the container Element,
    // keeping the facts already here. All or nothing: a child that is not an
    // element raises EInvalidCast and appends none.
    void loadFromXML(const XmlElement& Element);
    // Appends one "FACT" container to Element (also for no facts), a "FACT"
    // child in it per fact.
    void saveToXML(const XmlElement& Element) const;

protected:
    void CheckItem(const TCCListItem* Item) const override;
};
