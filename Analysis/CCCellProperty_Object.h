#pragma once
// Cell formats: how a cell's amount text is shown (TCCCellPropertyFormat),
// the format record that adds font, alignments and custom parameters
// (TCCPropertyRec), and the format bindings that give a cell its resolved
// record (TCCCellProperty, TCCCellProperties).

#include "Analysis/CCCell_Object.h"
#include "Analysis/CCItemIndex.h"
#include "Analysis/CCUtils.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Controls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <memory>
#include <string>

// The display format of a value. A value; owned by its format record. A new
// format takes its defaults from the user's regional settings
// (FormatSettings()) as they are when it is made.
class TCCCellPropertyFormat : public TPersistent {
public:
    TCCCellPropertyFormat();
    TCCCellPropertyFormat(const TCCCellPropertyFormat&) = delete;
    TCCCellPropertyFormat& operator=(const TCCCellPropertyFormat&) = delete;
    std::string ClassName() const override { return "TCCCellPropertyFormat"; }

    void Assign(const TPersistent* Source) override;
    // Type, decimal places, Dot, Splitter, Sufix, SufixFormat and ExType.
    bool Equals(const TCCCellPropertyFormat* Source) const;
    std::string Info() const;

    bool Splitter() const { return FSplitter; }
    void SetSplitter(bool Value) { FSplitter = Value; }
    // 0 general, 1 number, 2 money, 3 text, 4 percent.
    int32_t PropertyType() const { return FPropertyType; }
    void SetPropertyType(int32_t Value) { FPropertyType = Value; }
    // Decimal places; -1 keeps the fraction as it is.
    int32_t DigitCount() const { return FDigitCount; }
    void SetDigitCount(int32_t Value) { FDigitCount = Value; }
    const std::string& ExType() const { return FExType; }
    void SetExType(const std::string& Value) { FExType = Value; }
    const std::string& Sufix() const { return FSufix; }
    void SetSufix(const std::string& Value) { FSufix = Value; }
    // One character (UTF-8), the decimal mark written into formatted values.
    const std::string& Dot() const { return FDot; }
    void SetDot(const std::string& Value) { FDot = Value; }
    // Where Sufix goes: 0 "S1", 1 "1S", 2 "S 1", 3 "1 S"; others as 1.
    int32_t SufixFormat() const { return FSufixFormat; }
    void SetSufixFormat(int32_t Value) { FSufixFormat = Value; }

    // The display text of an amount text. General, text and unknown types
    // give Value unchanged; number, money and percent read it (blanks
    // removed, "." or "," or the user's separator as decimal mark), round
    // half up to DigitCount places, group by threes (always for money) and
    // add the currency text or "%". A negative amount keeps its minus in
    // front of the whole layout ("-1 234,50", "-р.1 500,00"); one that
    // rounds to zero loses it. Text that is not an amount gives as many "#"
    // as Value has characters.
    std::string FormatString(const std::string& Value) const;
    std::string UnformatString(const std::string&) const { return {}; }

    static std::string GetNameByType(int32_t PropertyType);
    static int32_t GetTypeByName(const std::string& Name);

    // The attributes of a "CELLFORMAT" element.
    void loadFromXML(const XmlElement& XML);
    // Appends a "CELLFORMAT" element to XML.
    void saveToXML(const XmlElement& XML) const;

private:
    bool FSplitter = false;
    int32_t FPropertyType = 0;
    int32_t FDigitCount = 0;
    std::string FExType;
    std::string FSufix;
    std::string FDot;
    int32_t FSufixFormat = 0;
};

// A format record: font, display format, custom parameters (comma text of
// Name=Value) and the two alignment texts. Owns its font and format. Owned
// by a format rule or a format binding.
class TCCPropertyRec : public TPersistent {
public:
    TCCPropertyRec();
    TCCPropertyRec(const TCCPropertyRec&) = delete;
    TCCPropertyRec& operator=(const TCCPropertyRec&) = delete;
    ~TCCPropertyRec() override;
    std::string ClassName() const override { return "TCCPropertyRec"; }

    // Font values, format, custom parameters and both alignments.
    void Assign(const TPersistent* Source) override;
    // Format, font values, custom parameters (the same names with the same
    // values, in any order) and alignments.
    bool Equals(const TCCPropertyRec* Source) const;
    std::string Info() const;

    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    TCCCellPropertyFormat& CellFormat() { return FCellFormat; }
    const TCCCellPropertyFormat& CellFormat() const { return FCellFormat; }
    const std::string& CustomParams() const { return FCustomParams; }
    void SetCustomParams(const std::string& Value) { FCustomParams = Value; }
    const std::string& HorizontalAlignment() const { return FHorizontalAlignment; }
    void SetHorizontalAlignment(const std::string& Value) { FHorizontalAlignment = Value; }
    const std::string& VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(const std::string& Value) { FVerticalAlignment = Value; }

    // The value of the first entry of that name; empty for an empty name.
    std::string getCustomParameter(const std::string& Name) const;
    // Sets (or adds at the end) the entry; an empty value removes it; an empty name does nothing.
    void setCustomParameter(const std::string& Name, const std::string& Value);
    // ParamsBase with every entry of ParamsAdd set on it in order.
    static std::string MergeCustomParams(const std::string& ParamsBase,
                                         const std::string& ParamsAdd);

    // The children of a record element (its own name is not looked at).
    void loadFromXML(const XmlElement& XML);
    // Appends a "PROPERTY" element to XML. Custom parameters without a name
    // or value, or whose name cannot be an XML attribute name, are not written.
    void saveToXML(const XmlElement& XML) const;

private:
    // Held in the record itself: a sheet has a record for every formatted cell.
    TFont FFont;
    TCCCellPropertyFormat FCellFormat;
    std::string FCustomParams;
    std::string FHorizontalAlignment;
    std::string FVerticalAlignment;
};

class TCCCellProperties;

// A format binding: a cell (referred to, not owned) and its resolved record
// (owned). Owned by its TCCCellProperties, which hears of every change of
// the cell and keeps its index in step.
class TCCCellProperty : public TCCListItem {
public:
    TCCCellProperty();
    std::string ClassName() const override { return "TCCCellProperty"; }

    // The same cell and a copy of the record.
    void Assign(const TPersistent* Source) override;
    std::string Info() const override;

    TCCCell* Cell() const { return FCell; }
    void SetCell(TCCCell* Value);
    // The binding's own record: one shared with other bindings is copied first.
    TCCPropertyRec& PropertyRec();
    const TCCPropertyRec& PropertyRec() const { return *FPropertyRec; }
    // The record becomes what Value holds; null gives a new record's values.
    void SetPropertyRec(std::unique_ptr<TCCPropertyRec> Value);
    // The record becomes Shared, held with the other bindings given it until
    // one of them is changed. Shared must be a record only bindings hold.
    void SharePropertyRec(std::shared_ptr<TCCPropertyRec> Shared);

private:
    friend class TCCCellProperties;

    TCCCell* FCell = nullptr;
    // A sheet has a binding for every formatted cell, most bound by one rule
    // and never changed: they share that rule's record.
    std::shared_ptr<TCCPropertyRec> FPropertyRec;
    TCCCellProperties* FOwner = nullptr;
    uint64_t FSequence = 0;
};

// The format bindings of a sheet, keyed "0", "1", ... Owns its bindings and
// a hashed index from the cell object to its bindings, in step with every
// append, delete, clear, assignment and change of a binding's cell. Keys are
// the cells' addresses: clear or rebuild the bindings before the cells they
// name are freed. Pointers to bindings are invalidated by Delete, Clear,
// Assign and destruction.
class TCCCellProperties : public TCCList {
public:
    TCCCellProperties();
    ~TCCCellProperties() override;
    std::string ClassName() const override { return "TCCCellProperties"; }

    void Clear() override;
    void Delete(int32_t Index) override;

    TCCCellProperty* Get(int32_t Index) const {
        return static_cast<TCCCellProperty*>(TCCList::Get(Index));
    }
    // The cell's first binding in list order, or null.
    TCCCellProperty* findByCell(const TCCCell* Cell) const;
    // Room for Count bindings in all, in the list and its index.
    void Reserve(int32_t Count);

    using TCCList::Assign;
    // A copy of CellProperties whose bindings of each cell of OldCells are
    // bound to the cell at the same position of NewCells; bindings of other
    // cells keep their cell. CellProperties may be this list. Different cell
    // counts raise TCCException 1031 and leave this list as it was.
    void Assign(const TCCCellProperties& CellProperties, const TCCCells& OldCells,
                const TCCCells& NewCells);

protected:
    void Appended(int32_t Index) override;
    void CheckItem(const TCCListItem* Item) const override;

private:
    friend class TCCCellProperty;

    TCCItemIndex<const TCCCell*, TCCCellProperty> FCells;
    uint64_t FNextSequence = 0;
};
