/*
 * Stores a sheet's column descriptions and turns them into XML and back. A coordinate becomes a
 * COORD element that leaves out values equal to their defaults, and ReadXml puts the defaults back
 * for what is absent. The list owns its coordinates, and its text form is a COORDS element that
 * travels as a named value in a string list. Overlay merges two descriptions of a column through
 * the same XML form, so WriteXml and ReadXml must cover the same fields with the same defaults.
 */
#include "platform/spreadsheet/Sscoord_object.h"

#include "platform/rtl/Exceptions.h"

#include <sstream>

namespace {

void PutText(pugi::xml_node Node, const char* Name, const std::string& Value) {
    if (!Value.empty())
        Node.append_attribute(Name).set_value(Value.c_str());
}

// Overlay takes an absent attribute as not set. Default must equal the one GetFlag is given for
// the same name, or a flag left out here comes back inverted.
void PutFlag(pugi::xml_node Node, const char* Name, bool Value, bool Default) {
    if (Value != Default)
        Node.append_attribute(Name).set_value(Value ? "1" : "0");
}

std::string GetText(const pugi::xml_node& Node, const char* Name) {
    return Node.attribute(Name).value();
}

// A present attribute is true only when its value is exactly 1, so VISIBLE with the value "true"
// reads as false.
bool GetFlag(const pugi::xml_node& Node, const char* Name, bool Default) {
    const pugi::xml_attribute A = Node.attribute(Name);
    return A ? std::string_view(A.value()) == "1" : Default;
}

} // namespace

// ---- TSSCoord ----

void TSSCoord::WriteXml(pugi::xml_node Coord) const {
    Coord.append_attribute("COLUMN").set_value(FColumn);
    PutText(Coord, "CAPTION", FCaption);
    PutText(Coord, "AMOUNTFIELD", FAmountField);
    PutText(Coord, "BASEFIELD", FBaseField);
    PutFlag(Coord, "READONLY", FReadOnly, false);
    PutFlag(Coord, "VISIBLE", FVisible, true);
    // Left out at 0, which as_int also returns for a missing attribute.
    if (FPropertyType != 0)
        Coord.append_attribute("PROPERTYTYPE").set_value(FPropertyType);
    PutText(Coord, "FUNC", FFunc);
    PutText(Coord, "FORMULA", FFormula);
    PutText(Coord, "ROWFORMULAS", FRowFormulas);
    PutText(Coord, "ROWSTYLE", FRowStyle);
    PutText(Coord, "TOTALSFORMULA", FTotalsFormula);
    PutText(Coord, "TOTALSFIELDNAME", FTotalsFieldName);
    PutFlag(Coord, "HIDEFOOTER", FHideFooter, false);
    PutText(Coord, "KEYNAME", FKeyName);
    PutText(Coord, "KEYFIELD", FKeyField);
    PutText(Coord, "KEYDBFIELD", FKeyDBField);
}

TSSCoord TSSCoord::ReadXml(const pugi::xml_node& Coord) {
    TSSCoord C(Coord.attribute("COLUMN").as_int());
    C.FCaption = GetText(Coord, "CAPTION");
    C.FAmountField = GetText(Coord, "AMOUNTFIELD");
    C.FBaseField = GetText(Coord, "BASEFIELD");
    C.FReadOnly = GetFlag(Coord, "READONLY", false);
    C.FVisible = GetFlag(Coord, "VISIBLE", true);
    C.FPropertyType = Coord.attribute("PROPERTYTYPE").as_int();
    C.FFunc = GetText(Coord, "FUNC");
    C.FFormula = GetText(Coord, "FORMULA");
    C.FRowFormulas = GetText(Coord, "ROWFORMULAS");
    C.FRowStyle = GetText(Coord, "ROWSTYLE");
    C.FTotalsFormula = GetText(Coord, "TOTALSFORMULA");
    C.FTotalsFieldName = GetText(Coord, "TOTALSFIELDNAME");
    C.FHideFooter = GetFlag(Coord, "HIDEFOOTER", false);
    C.FKeyName = GetText(Coord, "KEYNAME");
    C.FKeyField = GetText(Coord, "KEYFIELD");
    C.FKeyDBField = GetText(Coord, "KEYDBFIELD");
    return C;
}

// ---- TSSCoords ----

TSSCoords::TSSCoords(const TSSCoords& Other) {
    *this = Other;
}

// Copies each coordinate, so the two lists share none. The copies are complete before FItems is
// replaced: if one fails, this list is unchanged. References to the old coordinates end here.
TSSCoords& TSSCoords::operator=(const TSSCoords& Other) {
    if (this == &Other)
        return *this;
    std::vector<std::unique_ptr<TSSCoord>> Items;
    Items.reserve(Other.FItems.size());
    for (const auto& C : Other.FItems)
        Items.push_back(std::make_unique<TSSCoord>(*C));
    FItems = std::move(Items);
    return *this;
}

// Each coordinate has its own allocation, so the returned reference stays valid while the vector
// grows; it ends when the list is replaced. Column numbers are not checked for duplicates.
TSSCoord& TSSCoords::Append(TSSCoord Coord) {
    FItems.push_back(std::make_unique<TSSCoord>(std::move(Coord)));
    return *FItems.back();
}

TSSCoord& TSSCoords::Add(int32_t Column) {
    return Append(TSSCoord(Column));
}

TSSCoord& TSSCoords::Add(int32_t Column, const std::string& Caption) {
    TSSCoord& C = Add(Column);
    C.SetCaption(Caption);
    return C;
}

TSSCoord& TSSCoords::Add(int32_t Column, const std::string& Caption, const std::string& AmountField,
                         const std::string& BaseField) {
    TSSCoord& C = Add(Column, Caption);
    C.SetAmountField(AmountField);
    C.SetBaseField(BaseField);
    return C;
}

// The formula comes third here, ahead of the two fields, while the overload with one string less
// takes the amount field in that place.
TSSCoord& TSSCoords::Add(int32_t Column, const std::string& Caption, const std::string& Formula,
                         const std::string& AmountField, const std::string& BaseField) {
    TSSCoord& C = Add(Column, Caption, AmountField, BaseField);
    C.SetFormula(Formula);
    return C;
}

// With two strings the first is the amount field, not the caption as in the overloads with one,
// three or four.
TSSCoord& TSSCoords::Add(int32_t Item, const std::string& AmountField, const std::string& BaseField) {
    TSSCoord& C = Add(Item);
    C.SetAmountField(AmountField);
    C.SetBaseField(BaseField);
    return C;
}

TSSCoord& TSSCoords::Items(int32_t Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("Индекс координаты вне списка: " + std::to_string(Index));
    return *FItems[static_cast<size_t>(Index)];
}

TSSCoord* TSSCoords::getByColumn(int32_t Column) const {
    for (const auto& C : FItems)
        if (C->Column() == Column)
            return C.get();
    return nullptr;
}

void TSSCoords::Overlay(const TSSCoords& Other) {
    for (const auto& O : Other.FItems) {
        // Looked up in this list, which grows in the loop, so a second entry of Other for a new
        // column meets the one just appended.
        TSSCoord* Base = getByColumn(O->Column());
        if (Base == nullptr) {
            Append(*O);
            continue;
        }
        // A coordinate naming its caption or field describes the column whole.
        if (!O->Caption().empty() || !O->AmountField().empty() || !O->BaseField().empty()) {
            *Base = *O;
            continue;
        }
        // One naming neither adds what it sets (formulas, function, style) to the column.
        pugi::xml_document Document;
        pugi::xml_node Merged = Document.append_child("COORD");
        Base->WriteXml(Merged);
        pugi::xml_node Given = Document.append_child("COORD");
        O->WriteXml(Given);
        // Only attributes written for O are laid over: a column with a caption and the formula A1
        // that meets an entry with just the formula B1 keeps its caption and gets B1. A default in
        // O has no attribute, so it does not undo a value the column holds, such as VISIBLE 0.
        for (const pugi::xml_attribute& A : Given.attributes()) {
            pugi::xml_attribute Held = Merged.attribute(A.name());
            (Held ? Held : Merged.append_attribute(A.name())).set_value(A.value());
        }
        *Base = TSSCoord::ReadXml(Merged);
    }
}

void TSSCoords::WriteXml(pugi::xml_node Parent) const {
    for (const auto& C : FItems)
        C->WriteXml(Parent.append_child("COORD"));
}

void TSSCoords::ReadXml(const pugi::xml_node& Parent) {
    std::vector<std::unique_ptr<TSSCoord>> Items;
    for (const pugi::xml_node& Coord : Parent.children("COORD"))
        Items.push_back(std::make_unique<TSSCoord>(TSSCoord::ReadXml(Coord)));
    FItems = std::move(Items);
}

std::string TSSCoords::Text() const {
    pugi::xml_document Document;
    pugi::xml_node Root = Document.append_child("COORDS");
    WriteXml(Root);
    std::ostringstream Out;
    // Raw format adds no line breaks, and single quotes around attributes spare comma text from
    // doubling them. An empty list still gives a COORDS element, so LoadFromString returns true
    // for it.
    Root.print(Out, "", pugi::format_raw | pugi::format_attribute_single_quote);
    return Out.str();
}

void TSSCoords::SetText(const std::string& Text, const std::string& What) {
    if (Text.empty()) {
        Clear();
        return;
    }
    pugi::xml_document Document;
    const pugi::xml_parse_result Parsed = Document.load_string(Text.c_str());
    const pugi::xml_node Root = Document.document_element();
    // A failed parse or another root throws before ReadXml, so the old coordinates stay. What only
    // names the source in the message.
    if (!Parsed || std::string_view(Root.name()) != "COORDS")
        throw Exception("Описание колонок \"" + What + "\" не читается: " +
                        (Parsed ? std::string("нет элемента COORDS") : std::string(Parsed.description())));
    ReadXml(Root);
}

void TSSCoords::SaveToString(TStrings& List, const std::string& Name) const {
    List.SetValues(Name, Text());
}

bool TSSCoords::LoadFromString(const TStrings& List, const std::string& Name) {
    // A missing name reads as empty text, which clears the list and returns false.
    const std::string Text = List.Values(Name);
    SetText(Text, Name);
    return !Text.empty();
}

bool TSSCoords::LoadFromString(const std::string& ParamText, const std::string& Name) {
    TStringList List;
    List.SetCommaText(ParamText);
    return LoadFromString(List, Name);
}
