/*
 * Implements a format rule and the list that chooses among rules. A rule coincides with a set of
 * dimensions when its own combination is contained in that set; the list then weighs order numbers
 * to settle on one rule, or hands out distinct orders and copies. A rule's combination and record
 * are never null: the constructor, both setters and the XML reader each put an object there, and
 * the other methods dereference them unchecked. Reading builds everything aside and replaces the
 * old state last.
 */
#include "Analysis/CCProperty_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <utility>
#include <vector>

// ---- TCCProperty -------------------------------------------------------------

TCCProperty::TCCProperty()
    : FDimensions(std::make_unique<TCCDimensions>()),
      FPropertyRec(std::make_unique<TCCPropertyRec>()) {}

TCCProperty::~TCCProperty() = default;

// A source that is not a rule, null included, goes to the base class. Otherwise the contents are
// copied into the objects this rule already owns, so references taken from Dimensions() and
// PropertyRec() stay valid.
void TCCProperty::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCCProperty*>(Source);
    if (!Other) {
        TCCListItem::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    FOrder = Other->FOrder;
    FDimensions->Assign(Other->FDimensions.get());
    FPropertyRec->Assign(Other->FPropertyRec.get());
}

std::string TCCProperty::Info() const {
    return CCUtils::InfoText(TCCListItem::Info(),
                             {"Order: " + FOrder,
                              "Dimensions: $" + CCUtils::ObjectIdentity(FDimensions.get()),
                              "PropertyRec: $" + CCUtils::ObjectIdentity(FPropertyRec.get())});
}

// The previous combination is freed here, so references from an earlier Dimensions() call dangle
// afterwards.
void TCCProperty::SetDimensions(std::unique_ptr<TCCDimensions> Value) {
    FDimensions = Value ? std::move(Value) : std::make_unique<TCCDimensions>();
}

void TCCProperty::SetPropertyRec(std::unique_ptr<TCCPropertyRec> Value) {
    FPropertyRec = Value ? std::move(Value) : std::make_unique<TCCPropertyRec>();
}

// The test runs one way. A rule of Year=2020 coincides with Year=2020, Region=North, but a rule
// holding both does not coincide with Year=2020 alone.
bool TCCProperty::GetCoincidence(const TCCDimensions& Dimensions) const {
    for (int32_t I = 0; I < FDimensions->Count(); ++I) {
        const TCCDimension* Wanted = FDimensions->Get(I);
        bool Found = false;
        for (int32_t J = 0; J < Dimensions.Count() && !Found; ++J) {
            const TCCDimension* Have = Dimensions.Get(J);
            Found = Have->Name() == Wanted->Name() && Have->Value() == Wanted->Value();
        }
        if (!Found)
            return false;
    }
    return true;
}

// Works on copies of the present combination and record, so one whose child element is absent
// keeps its values.
void TCCProperty::loadFromXML(const XmlElement& XML) {
    auto Dimensions = std::make_unique<TCCDimensions>();
    Dimensions->Assign(FDimensions.get());
    auto Record = std::make_unique<TCCPropertyRec>();
    Record->Assign(FPropertyRec.get());
    for (XmlElement Child = XML.FirstChildElement(); Child; Child = Child.NextSiblingElement()) {
        const std::string Kind = Child.NodeName();
        if (Kind == "DIMENSION")
            Dimensions->loadFromXML(Child);
        else if (Kind == "PROPERTY")
            Record->loadFromXML(Child);
    }
    // The order text comes first because storing it can still throw; the two pointer moves after
    // it cannot.
    FOrder = XML.GetAttribute("ORDER");
    FDimensions = std::move(Dimensions);
    FPropertyRec = std::move(Record);
}

void TCCProperty::saveToXML(const XmlElement& XML) const {
    XML.SetAttribute("ORDER", FOrder);
    FDimensions->saveToXML(XML.AppendElement("DIMENSION"));
    FPropertyRec->saveToXML(XML);
}

// ---- TCCProperties -----------------------------------------------------------

TCCProperties::TCCProperties() : TCCList(&CCListItemClass<TCCProperty>) {}

void TCCProperties::CheckItem(const TCCListItem* Item) const {
    CheckItemOf<TCCProperty>(Item, "A format rule list holds format rules only");
}

// Duplicates are dropped by text, then numbers sort ahead of other texts: "10", "2", "x", "2"
// gives "2", "10", "x". The stable sort keeps different spellings of one number in list order.
std::unique_ptr<TStringList> TCCProperties::GetOrders() const {
    struct TOrder {
        std::string Text;
        bool IsNumber;
        int32_t Number;
    };
    std::vector<TOrder> Orders;
    for (int32_t I = 0; I < Count(); ++I) {
        const std::string& Text = Get(I)->Order();
        if (std::any_of(Orders.begin(), Orders.end(),
                        [&](const TOrder& O) { return O.Text == Text; }))
            continue;
        TOrder Order{Text, false, 0};
        Order.IsNumber = TryStrToInt(Text, Order.Number);
        Orders.push_back(std::move(Order));
    }
    std::stable_sort(Orders.begin(), Orders.end(), [](const TOrder& A, const TOrder& B) {
        if (A.IsNumber != B.IsNumber)
            return A.IsNumber;
        if (A.IsNumber)
            return A.Number < B.Number;
        return CompareText(A.Text, B.Text) < 0;
    });
    auto Result = std::make_unique<TStringList>();
    for (const TOrder& Order : Orders)
        Result->Add(Order.Text);
    return Result;
}

std::unique_ptr<TCCProperties> TCCProperties::GetByOrder(const std::string& Order) const {
    auto Result = std::make_unique<TCCProperties>();
    for (int32_t I = 0; I < Count(); ++I) {
        // Compares texts, not numbers, so "01" is not found under "1".
        if (Get(I)->Order() != Order)
            continue;
        auto Copy = std::make_unique<TCCProperty>();
        Copy->Assign(Get(I));
        Result->Add(std::move(Copy));
    }
    return Result;
}

int32_t TCCProperties::GetIndexByDimensions(const TCCDimensions& Dimensions,
                                            const std::string& Order) const {
    int32_t BestIndex = -1;
    int32_t BestOrder = -1;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCProperty* Rule = Get(I);
        // Converted for each rule, even one whose text differs from Order.
        const int32_t RuleOrder = StrToInt(Rule->Order());
        // With coinciding rules of orders 1, 3, 3, an empty Order gives index 1, as 3 > 3 fails
        // for the last; Order "3" gives index 2, as each later match overwrites the earlier.
        const bool Eligible = Order.empty() ? RuleOrder > BestOrder : Rule->Order() == Order;
        if (Eligible && Rule->GetCoincidence(Dimensions)) {
            BestIndex = I;
            BestOrder = RuleOrder;
        }
    }
    return BestIndex;
}

TCCProperty* TCCProperties::GetByDimensions(const TCCDimensions& Dimensions,
                                            const std::string& Order) const {
    return Get(GetIndexByDimensions(Dimensions, Order));
}

void TCCProperties::loadFromXML(const XmlElement& XML) {
    std::vector<std::unique_ptr<TCCProperty>> Read;
    for (XmlElement Child = XML.FirstChildElement(); Child; Child = Child.NextSiblingElement()) {
        auto Rule = std::make_unique<TCCProperty>();
        Rule->loadFromXML(Child);
        Read.push_back(std::move(Rule));
    }
    // Reached only once every child has been read, so a failing child leaves the old rules in
    // place.
    Clear();
    for (std::unique_ptr<TCCProperty>& Rule : Read)
        Add(std::move(Rule));
}

// Written in list order, which reading restores; GetIndexByDimensions depends on it to settle
// ties.
void TCCProperties::saveToXML(const XmlElement& XML) const {
    for (int32_t I = 0; I < Count(); ++I)
        Get(I)->saveToXML(XML.AppendElement("PROPERTY"));
}
