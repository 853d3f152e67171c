#pragma once
// Column coordinates of a calculation sheet: what each column (or each value
// of the extra section) shows, where its values come from and how its total
// is made. An owner describes a sheet's columns with a TSSCoords list and
// hands it over as text (SaveToString into a named entry of a parameter
// list, such as "CELL_TEMPLATES"); the sheet reads it back (LoadFromString).
//
// The text is the package's own: an XML element
//   <COORDS><COORD COLUMN='2' CAPTION='Объем|Дотации' AMOUNTFIELD='PART11_TOTAL' .../></COORDS>
// written with single quotes, so that the comma text around it does not
// double every quote; only properties that differ from their defaults are
// written. A stored sheet keeps its coordinates as the same COORD elements.
//
// TSSCoords owns its TSSCoord items; a reference to an item is valid until
// the list is cleared, reloaded or destroyed.

#include "platform/rtl/Classes.h"

#include <pugixml.hpp>

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One column (or extra-section value). Column: the sheet column, 0-based
// (column 0 is A); negative: the hidden function column -n, referred to in
// formulas as "%-n%"; in the extra section: the value's position.
class TSSCoord {
public:
    explicit TSSCoord(int32_t AColumn = 0) : FColumn(AColumn) {}

    int32_t Column() const { return FColumn; }
    void SetColumn(int32_t Value) { FColumn = Value; }
    // Levels of a multi-level caption are joined by "|".
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    // Main list: the data-set field the column shows and writes back; extra
    // section: the custom value name (getCustomValues/setCustomValues).
    const std::string& AmountField() const { return FAmountField; }
    void SetAmountField(const std::string& Value) { FAmountField = Value; }
    // The field holding the value as loaded; read when the data set has no
    // AmountField.
    const std::string& BaseField() const { return FBaseField; }
    void SetBaseField(const std::string& Value) { FBaseField = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    // 2: an amount (2 decimals in print), 4: a rate (4 decimals); 0 when not set.
    int32_t PropertyType() const { return FPropertyType; }
    void SetPropertyType(int32_t Value) { FPropertyType = Value; }
    // Comma text NAME=..., CAPTION=..., ID=<function identifier>, PARAMS=<comma text>.
    const std::string& Func() const { return FFunc; }
    void SetFunc(const std::string& Value) { FFunc = Value; }
    // The formula of every cell, written for row 1 ("=C1*D1"): row r reads it
    // moved down r-1 rows.
    const std::string& Formula() const { return FFormula; }
    void SetFormula(const std::string& Value) { FFormula = Value; }
    // Comma text of row key = formula: the formula of the rows the key selects.
    const std::string& RowFormulas() const { return FRowFormulas; }
    void SetRowFormulas(const std::string& Value) { FRowFormulas = Value; }
    // Comma text of row key = style, a style being comma text of Name=Value.
    const std::string& RowStyle() const { return FRowStyle; }
    void SetRowStyle(const std::string& Value) { FRowStyle = Value; }
    // The total's formula; empty: the sum of the column.
    const std::string& TotalsFormula() const { return FTotalsFormula; }
    void SetTotalsFormula(const std::string& Value) { FTotalsFormula = Value; }
    // The custom value name the column's total is written back to.
    const std::string& TotalsFieldName() const { return FTotalsFieldName; }
    void SetTotalsFieldName(const std::string& Value) { FTotalsFieldName = Value; }
    bool HideFooter() const { return FHideFooter; }
    void SetHideFooter(bool Value) { FHideFooter = Value; }
    // A key column: its name for functions and the data-set (and database)
    // field holding the key.
    const std::string& KeyName() const { return FKeyName; }
    void SetKeyName(const std::string& Value) { FKeyName = Value; }
    const std::string& KeyField() const { return FKeyField; }
    void SetKeyField(const std::string& Value) { FKeyField = Value; }
    const std::string& KeyDBField() const { return FKeyDBField; }
    void SetKeyDBField(const std::string& Value) { FKeyDBField = Value; }
    bool GetIsKeyColumn() const { return !FKeyField.empty() || !FKeyDBField.empty(); }
    // The data-set field of a key column: KeyField, else KeyDBField.
    const std::string& GetKeyFieldName() const { return FKeyField.empty() ? FKeyDBField : FKeyField; }

    void WriteXml(pugi::xml_node Coord) const;
    static TSSCoord ReadXml(const pugi::xml_node& Coord);

    friend bool operator==(const TSSCoord&, const TSSCoord&) = default;

private:
    int32_t FColumn = 0;
    std::string FCaption;
    std::string FAmountField;
    std::string FBaseField;
    bool FReadOnly = false;
    bool FVisible = true;
    int32_t FPropertyType = 0;
    std::string FFunc;
    std::string FFormula;
    std::string FRowFormulas;
    std::string FRowStyle;
    std::string FTotalsFormula;
    std::string FTotalsFieldName;
    bool FHideFooter = false;
    std::string FKeyName;
    std::string FKeyField;
    std::string FKeyDBField;
};

class TSSCoords {
public:
    TSSCoords() = default;
    TSSCoords(const TSSCoords& Other);
    TSSCoords& operator=(const TSSCoords& Other);
    TSSCoords(TSSCoords&&) noexcept = default;
    TSSCoords& operator=(TSSCoords&&) noexcept = default;

    // The host's Add forms; each appends and returns the new coordinate.
    TSSCoord& Add(int32_t Column);
    TSSCoord& Add(int32_t Column, const std::string& Caption);
    TSSCoord& Add(int32_t Column, const std::string& Caption, const std::string& AmountField,
                  const std::string& BaseField);
    TSSCoord& Add(int32_t Column, const std::string& Caption, const std::string& Formula,
                  const std::string& AmountField, const std::string& BaseField);
    // The flag forms take a bool only (a text must not turn into a flag).
    template <std::same_as<bool> B>
    TSSCoord& Add(int32_t Column, const std::string& Caption, B ReadOnly,
                  const std::string& AmountField, const std::string& BaseField) {
        TSSCoord& C = Add(Column, Caption, AmountField, BaseField);
        C.SetReadOnly(ReadOnly);
        return C;
    }
    // Extra-section values.
    TSSCoord& Add(int32_t Item, const std::string& AmountField, const std::string& BaseField);
    template <std::same_as<bool> B>
    TSSCoord& Add(int32_t Item, B ReadOnly, const std::string& AmountField) {
        TSSCoord& C = Add(Item, AmountField, std::string());
        C.SetReadOnly(ReadOnly);
        return C;
    }

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TSSCoord& Items(int32_t Index) const;
    // The first coordinate of that column; null when none.
    TSSCoord* getByColumn(int32_t Column) const;
    void Clear() { FItems.clear(); }
    // Other's coordinates laid over these (an owner's over a template's), by
    // column (or item), on this list's first coordinate of it: one with a
    // caption or a field takes its place; one with neither sets only the
    // properties it gives (those differing from their defaults), the
    // column's others stay; one of a column not here is appended. Columns
    // Other does not describe stay as they are.
    void Overlay(const TSSCoords& Other);

    // Writes the list's text into List under Name (replacing an entry of that name).
    void SaveToString(TStrings& List, const std::string& Name) const;
    // The list from the entry Name of a parameter list (comma text); an absent
    // or empty entry leaves the list empty and answers false. A text that is
    // not the package's raises Exception naming the entry.
    bool LoadFromString(const std::string& ParamText, const std::string& Name);
    bool LoadFromString(const TStrings& List, const std::string& Name);

    // The list's text alone, and back.
    std::string Text() const;
    void SetText(const std::string& Text, const std::string& What = "COORDS");

    // The COORD children of a stored sheet's element, and back.
    void WriteXml(pugi::xml_node Parent) const;
    void ReadXml(const pugi::xml_node& Parent);

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    TSSCoord& Append(TSSCoord Coord);

    std::vector<std::unique_ptr<TSSCoord>> FItems;
};
