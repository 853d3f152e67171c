#pragma once
// Format rules: a format record with the dimension values that select the
// cells it formats and an order number, and the sheet's list of them.

#include "Analysis/CCCellProperty_Object.h"
#include "Analysis/CCDimension_Object.h"
#include "Analysis/CCUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <memory>
#include <string>

// One rule. Owns its dimension combination and its record. Owned by its TCCProperties.
class TCCProperty : public TCCListItem {
public:
    TCCProperty();
    ~TCCProperty() override;
    std::string ClassName() const override { return "TCCProperty"; }

    // Order, combination and record.
    void Assign(const TPersistent* Source) override;
    std::string Info() const override;

    TCCDimensions& Dimensions() { return *FDimensions; }
    const TCCDimensions& Dimensions() const { return *FDimensions; }
    // Takes Value over; null gives an empty combination.
    void SetDimensions(std::unique_ptr<TCCDimensions> Value);
    TCCPropertyRec& PropertyRec() { return *FPropertyRec; }
    const TCCPropertyRec& PropertyRec() const { return *FPropertyRec; }
    void SetPropertyRec(std::unique_ptr<TCCPropertyRec> Value);
    // Decimal text; "0" selects every cell.
    const std::string& Order() const { return FOrder; }
    void SetOrder(const std::string& Value) { FOrder = Value; }

    // Every dimension of the combination has one of the same name and the
    // same value (exact texts) in Dimensions; an empty combination always coincides.
    bool GetCoincidence(const TCCDimensions& Dimensions) const;

    // A "PROPERTY" rule element: "ORDER", the "DIMENSION" and "PROPERTY"
    // children. All or nothing: a child that fails to read leaves the rule as it was.
    void loadFromXML(const XmlElement& XML);
    void saveToXML(const XmlElement& XML) const;

private:
    std::unique_ptr<TCCDimensions> FDimensions;
    std::unique_ptr<TCCPropertyRec> FPropertyRec;
    std::string FOrder;
};

// The format rules of a sheet, keyed "0", "1", ... Owns its rules.
class TCCProperties : public TCCList {
public:
    TCCProperties();
    std::string ClassName() const override { return "TCCProperties"; }

    TCCProperty* Get(int32_t Index) const { return static_cast<TCCProperty*>(TCCList::Get(Index)); }

    // Caller-owned. Each distinct order text once, by ascending number (the
    // order the rules are applied in, so the greatest number decides, as in
    // GetIndexByDimensions); texts that are not numbers come last, as text.
    std::unique_ptr<TStringList> GetOrders() const;
    // Caller-owned copies of the rules of exactly this order text, in list order.
    std::unique_ptr<TCCProperties> GetByOrder(const std::string& Order) const;
    // The last coinciding rule of exactly the order text Order; with an empty
    // Order the coinciding rule of the greatest order number (0 upward), the
    // earliest of equal ones; -1 when none. An order text that is not a whole
    // number raises EConvertError when the walk reaches it.
    int32_t GetIndexByDimensions(const TCCDimensions& Dimensions, const std::string& Order) const;
    TCCProperty* GetByDimensions(const TCCDimensions& Dimensions, const std::string& Order) const;

    // Replaces the list by one rule per element child of XML (whatever its
    // name); a null XML empties it. All or nothing.
    void loadFromXML(const XmlElement& XML);
    // One "PROPERTY" child of XML per rule.
    void saveToXML(const XmlElement& XML) const;

protected:
    void CheckItem(const TCCListItem* Item) const override;
};
