#pragma once
// Sheet coordinates: what ties the fields of a sheet's document to the
// sheet's dimensions (header, parameter and amount coordinates), their XML
// and text forms, and the settings block that carries the three lists.

#include "Analysis/CCUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <memory>
#include <string>

// One coordinate: a document field (and its database name) and its dimension
// lines. No line, or one line without "=", names one sheet dimension (a
// header or parameter coordinate); otherwise each line is name=value (an
// amount coordinate). Owns its lines. Owned by its TCCCalcSheetCoords.
class TCCCalcSheetCoord : public TCCListItem {
public:
    TCCCalcSheetCoord();
    explicit TCCCalcSheetCoord(const std::string& FieldName);
    TCCCalcSheetCoord(const std::string& FieldName, const std::string& DimName);
    TCCCalcSheetCoord(const std::string& FieldName, bool Templated, const std::string& DimName);
    TCCCalcSheetCoord(const std::string& FieldName, const std::string& DBFieldName, bool Templated,
                      const std::string& DimName);
    ~TCCCalcSheetCoord() override;
    std::string ClassName() const override { return "TCCCalcSheetCoord"; }

    // Lines, field name, DB field name and templated flag.
    void Assign(const TPersistent* Source) override;
    std::string Info() const override;

    // Templated false, both names empty, no lines.
    void Clear();
    void ClearLines();
    void AddLine(const std::string& Name, const std::string& Value);
    void AddLine(const std::string& NameValue);
    bool IsAmountCoord() const;

    bool Templated() const { return FTemplated; }
    void SetTemplated(bool Value) { FTemplated = Value; }
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value) { FFieldName = Value; }
    const std::string& DBFieldName() const { return FDBFieldName; }
    void SetDBFieldName(const std::string& Value) { FDBFieldName = Value; }
    const TStringList& LineList() const { return *FLines; }

    // The comma text of the lines, or the one line itself when it holds no "=".
    std::string Lines() const;
    // Text with "=" is comma text, one line per entry; other text is lines of plain text.
    void SetLines(const std::string& Value);
    // "<Templated 1/0>;<FieldName>;<DBFieldName>=<Lines>".
    std::string AsString() const;
    void SetAsString(const std::string& Value);

    // Reads a "LINE" or "AMOUNT" element (its name is not looked at). A child
    // that is not an element raises EInvalidCast; the coordinate is then as it was.
    void loadFromXML(const XmlElement& XML);
    // Appends an "AMOUNT" element (amount coordinates) or a "LINE" element to XML.
    void saveToXML(const XmlElement& XML) const;

private:
    bool FTemplated = false;
    std::string FFieldName;
    std::string FDBFieldName;
    std::unique_ptr<TStringList> FLines;
};

// A list of coordinates keyed "0", "1", ... Owns its coordinates.
class TCCCalcSheetCoords : public TCCList {
public:
    TCCCalcSheetCoords();
    std::string ClassName() const override { return "TCCCalcSheetCoords"; }

    TCCCalcSheetCoord* Get(int32_t Index) const {
        return static_cast<TCCCalcSheetCoord*>(TCCList::Get(Index));
    }
    using TCCList::Add;
    int32_t Add(const std::string& FieldName);
    // Deletes every coordinate that is not templated.
    void ClearForTemplate();

    // Replaces the list by one coordinate per child of XML (whatever its
    // name); a null XML empties it. All or nothing: a child that is not an
    // element raises EInvalidCast and leaves the list as it was.
    void loadFromXML(const XmlElement& XML);
    // Appends an AttributeName element to XML holding the coordinates' elements.
    virtual void saveToXML(const XmlElement& XML, const std::string& AttributeName) const;

    // The comma text of the coordinates' AsString; writing replaces the list.
    std::string AsString() const;
    void SetAsString(const std::string& Value);

protected:
    void CheckItem(const TCCListItem* Item) const override;
};

// The three kinds, told apart by their list element's name. Each adds a
// coordinate made by the constructor of the same arguments.
class TCCHeaderCoords : public TCCCalcSheetCoords {
public:
    std::string ClassName() const override { return "TCCHeaderCoords"; }
    using TCCCalcSheetCoords::Add;
    using TCCCalcSheetCoords::saveToXML;
    int32_t Add(const std::string& FieldName, const std::string& DBFieldName, bool Templated,
                const std::string& DimName);
    int32_t Add(const std::string& FieldName, const std::string& DimName);
    int32_t Add(const std::string& FieldName, bool Templated, const std::string& DimName);
    // A "HEADER" element.
    void saveToXML(const XmlElement& XML) const { saveToXML(XML, "HEADER"); }
};

class TCCAmountCoords : public TCCCalcSheetCoords {
public:
    std::string ClassName() const override { return "TCCAmountCoords"; }
    using TCCCalcSheetCoords::Add;
    using TCCCalcSheetCoords::saveToXML;
    int32_t Add(const std::string& FieldName, const std::string& DBFieldName, bool Templated,
                const std::string& Lines);
    int32_t Add(const std::string& FieldName, const std::string& Lines);
    int32_t Add(const std::string& FieldName, bool Templated, const std::string& Lines);
    // An "AMOUNT" element.
    void saveToXML(const XmlElement& XML) const { saveToXML(XML, "AMOUNT"); }

    // Removes every line Name=Value (exactly), then every coordinate left without lines.
    void deleteByDimension(const std::string& Name, const std::string& Value);
};

class TCCParamsCoords : public TCCCalcSheetCoords {
public:
    std::string ClassName() const override { return "TCCParamsCoords"; }
    using TCCCalcSheetCoords::Add;
    using TCCCalcSheetCoords::saveToXML;
    int32_t Add(const std::string& FieldName, const std::string& DBFieldName, bool Templated,
                const std::string& DimName);
    int32_t Add(const std::string& FieldName, const std::string& DimName);
    int32_t Add(const std::string& FieldName, bool Templated, const std::string& DimName);
    // A "PARAMS" element.
    void saveToXML(const XmlElement& XML) const { saveToXML(XML, "PARAMS"); }
};

namespace CCCalcSheetCoord_Object {

// The settings block of a sheet: the XML text of a "SETTINGS" element holding
// the "HEADER", "PARAMS" and "AMOUNT" list elements, in this order.
std::string saveSettingsToXML(const TCCHeaderCoords& Header, const TCCParamsCoords& Params,
                              const TCCAmountCoords& Amount);
// Empties the three lists, then fills them from a settings text (the root's
// name is not looked at; a list element read twice keeps the second). Text
// that is not XML raises EConvertError, a child that is not an element
// EInvalidCast; the lists are then left empty.
void loadSettingsFromXML(const std::string& Settings, TCCHeaderCoords& Header,
                         TCCAmountCoords& Amount, TCCParamsCoords& Params);

} // namespace CCCalcSheetCoord_Object
