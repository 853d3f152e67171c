/*
 * Turns a sheet model into its stored XML and back, and merges an opening payload into it.
 * ReadStored resets the description, rows and typed values and fills them from a sheet element;
 * ApplyParams lays the owner's coordinates and parameters over that. ReadPayload runs the two in
 * this order and then attaches stored and typed values to the new data rows by key. The readers
 * only fill members, while WriteStored takes its cell values from the calculated pages. Typed is
 * keyed by page, row and column, with page 0 the main page and 2 the extra section.
 */
#include "platform/spreadsheet/SpreadsheetModel.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Xmlutils.h"

#include <cmath>
#include <unordered_map>

namespace {

std::string JoinComma(const std::vector<std::string>& Items) {
    TStringList List;
    // Going through a string list quotes a name that holds a comma, so that CommaItems can take
    // the text apart again when the sheet is read.
    for (const std::string& I : Items)
        List.Add(I);
    return List.CommaText();
}

void ReadCoords(const XmlElement& Sheet, const char* Name, TSSCoords& Coords) {
    const XmlElement E = Sheet.FirstChildElement(Name);
    // Without the element the coordinates are left as they are, which is why ReadStored clears
    // them first. The COORD children are put under a COORDS root of their own because SetText is
    // given a whole XML text.
    if (E)
        Coords.SetText("<COORDS>" + [&] {
            std::string Inner;
            for (const XmlElement& C : Xmlutils::GetChildElements(E, "COORD"))
                Inner += C.Xml();
            return Inner;
        }() + "</COORDS>", Name);
}

void WriteCoords(const XmlElement& Sheet, const char* Name, const TSSCoords& Coords) {
    const XmlElement E = Sheet.AppendElement(Name);
    const XmlElement Parsed = Xmlutils::LoadFromXML(Coords.Text());
    for (const XmlElement& C : Xmlutils::GetChildElements(Parsed, "COORD"))
        E.AppendChild(Xmlutils::CloneXMLNodeToXMLDoc(C, E.OwnerDocument()));
}

calc::Value StoredCellValue(const XmlElement& C) {
    const std::string Type = C.GetAttribute("T");
    // A missing T means a number, matching WriteValue, which leaves T out when the type is empty;
    // of a longer T only the first letter counts.
    return SsValue::FromText(C.GetAttribute("V"), Type.empty() ? 'N' : Type[0]);
}

void WriteValue(const XmlElement& E, const calc::Value& V) {
    const auto [Text, Type] = SsValue::ToText(V);
    E.SetAttribute("V", Text);
    if (!Type.empty())
        E.SetAttribute("T", Type);
}

} // namespace

void TSpreadSheetModel::ApplyParams(const std::string& ParamsText) {
    TStringList Given;
    Given.SetCommaText(ParamsText);
    // The owner's templates lie over the sheet's own (its template's): what
    // they say of a column or value is theirs, the rest stays, such as the
    // template's budget column beside the owner's amount columns.
    for (const auto& [Entry, Coords] :
         {std::pair{"CELL_TEMPLATES", &Columns}, std::pair{"EXTRASECTION_TEMPLATES", &Extra}}) {
        TSSCoords Owner;
        if (Owner.LoadFromString(Given, Entry))
            Coords->Overlay(Owner);
    }
    for (int I = 0; I < Given.Count(); ++I) {
        const std::string Name = Given.Names(I);
        if (Name.empty() || Name == "CELL_TEMPLATES" || Name == "EXTRASECTION_TEMPLATES")
            continue;
        Params.SetValues(Name, Given.ValueFromIndex(I));
    }
}

void TSpreadSheetModel::ReadStored(const XmlElement& Sheet) {
    Attributes = Sheet.Attributes();
    KeyFields = Ssutils::CommaItems(Sheet.GetAttribute("KEY_FIELDS"));
    Columns.Clear();
    Extra.Clear();
    ReadCoords(Sheet, "CELL_TEMPLATES", Columns);
    ReadCoords(Sheet, "EXTRASECTION_TEMPLATES", Extra);
    Params.Clear();
    if (const XmlElement P = Sheet.FirstChildElement("PARAMS"))
        Params.SetCommaText(P.Text());
    // Unlike the members around it, the call context is not cleared first: a sheet without this
    // element keeps the one set before.
    if (const XmlElement C = Sheet.FirstChildElement("CALL_CONTEXT"))
        CallContext = C.Text();
    Caption = Sheet.GetAttribute("CAPTION");

    Rows.clear();
    StoredMain.clear();
    StoredExtra.clear();
    Typed.clear();
    for (const XmlElement& R : Xmlutils::GetChildElements(Sheet.FirstChildElement("ROWS"), "ROW")) {
        const int32_t Index = static_cast<int32_t>(Rows.size());
        TRow Row;
        Row.KeyText = R.GetAttribute("KEY");
        Row.Keys = Ssutils::CommaItems(Row.KeyText);
        Rows.push_back(std::move(Row));
        // Each row's cells are a flat list of alternating column and value: columns 2 and 3
        // holding 12.5 and 7 give 2, 12.5, 3, 7. The list exists even for a row without cells,
        // which keeps StoredMain parallel to Rows.
        std::vector<calc::Value>& Cells = StoredMain.emplace_back();
        for (const XmlElement& C : Xmlutils::GetChildElements(R, "C")) {
            // A column no slot can have (a fraction, out of the grid) is read as no cell.
            const auto Column = Ssutils::ReadNumber(C.GetAttribute("COL"));
            if (!Column || *Column < 0 || *Column >= calc::MaxColumns || *Column != std::floor(*Column))
                continue;
            const calc::Value V = StoredCellValue(C);
            Cells.push_back(calc::Value::FromNumber(*Column));
            Cells.push_back(V);
            // Typing nothing clears a typed value: an empty one is none.
            if (C.GetAttribute("U") == "1" && !V.IsEmpty())
                Typed[{0, Index, static_cast<int32_t>(*Column)}] = V;
        }
    }
    for (const XmlElement& I : Xmlutils::GetChildElements(Sheet.FirstChildElement("EXTRA"), "ITEM")) {
        const auto Position = Ssutils::ReadNumber(I.GetAttribute("POS"));
        if (!Position || *Position < 0 || *Position >= calc::MaxRows)
            continue;
        const size_t P = static_cast<size_t>(*Position);
        // Positions may come with gaps or out of order: POS 4 on an empty list makes five entries,
        // the skipped ones being empty values.
        if (StoredExtra.size() <= P)
            StoredExtra.resize(P + 1);
        StoredExtra[P] = StoredCellValue(I);
        if (I.GetAttribute("U") == "1" && !StoredExtra[P].IsEmpty())
            Typed[{2, static_cast<int32_t>(P), 1}] = StoredExtra[P];
    }
}

void TSpreadSheetModel::ReadPayload(const XmlElement& Payload) {
    if (const XmlElement Holder = Payload.FirstChildElement("SHEET"))
        if (const XmlElement Sheet = Holder.FirstChildElement())
            ReadStored(Sheet);
    if (const XmlElement P = Payload.FirstChildElement("PARAMS"))
        ApplyParams(P.Text());
    // Without a data set the sheet keeps the rows it was stored with.
    Data = TSSDataTable();
    const XmlElement DataElement = Payload.FirstChildElement("DATASET");
    // SIMPLEOPEN_MODE may come from the stored sheet or from the payload's PARAMS, so both are
    // read before this. In that mode Data stays empty and a DATASET element is ignored.
    const bool Simple = Ssutils::SSStrToBool(Params.Values("SIMPLEOPEN_MODE"));
    if (!DataElement && !Simple)
        return;
    if (!Simple)
        Data = TSSSynchronizer::ReadDataSetText(DataElement.Text());
    if (KeyFields.empty())
        KeyFields = Data.KeyFields;

    // The stored rows' values and the user's values follow their rows by key.
    std::unordered_map<std::string, size_t> OldRows;
    // Taken before RowsFromData replaces the rows; running backwards makes the first row win a
    // repeated key.
    for (size_t R = Rows.size(); R-- > 0;)
        OldRows[Rows[R].KeyText] = R;
    const auto OldStored = std::move(StoredMain);
    const auto OldTyped = std::move(Typed);
    RowsFromData();
    StoredMain.assign(Rows.size(), {});
    Typed.clear();
    std::unordered_map<size_t, int32_t> NewIndex;
    for (size_t R = 0; R < Rows.size(); ++R) {
        const auto It = OldRows.find(Rows[R].KeyText);
        if (It == OldRows.end())
            continue;
        if (It->second < OldStored.size())
            StoredMain[R] = OldStored[It->second];
        // Maps old index to new: old keys 101, 102 against new 102, 101 give 1 to 0 and 0 to 1, so
        // a value typed in row 0 moves to row 1. When a key repeats in the new rows, emplace keeps
        // the first, so a typed value lands once, while the stored cells above go to each such
        // row.
        NewIndex.emplace(It->second, static_cast<int32_t>(R));
    }
    for (const auto& [Key, V] : OldTyped) {
        const auto [Page, Row, Column] = Key;
        if (Page != 0) {
            Typed[Key] = V;
            continue;
        }
        // A typed value whose row has no successor in the new data is dropped.
        const auto It = NewIndex.find(static_cast<size_t>(Row));
        if (It != NewIndex.end())
            Typed[{Page, It->second, Column}] = V;
    }
}

void TSpreadSheetModel::WriteStored(const XmlElement& Element) const {
    // These two are written from the current members below; copying the old attributes would bring
    // back a caption or key list that is now empty.
    for (const auto& [Name, Value] : Attributes)
        if (Name != "CAPTION" && Name != "KEY_FIELDS")
            Element.SetAttribute(Name, Value);
    if (!KeyFields.empty())
        Element.SetAttribute("KEY_FIELDS", JoinComma(KeyFields));
    if (!Caption.empty())
        Element.SetAttribute("CAPTION", Caption);
    WriteCoords(Element, "CELL_TEMPLATES", Columns);
    WriteCoords(Element, "EXTRASECTION_TEMPLATES", Extra);
    Xmlutils::AppendCDATA(Element.AppendElement("PARAMS"), Params.CommaText());
    if (!CallContext.empty())
        Element.AppendElement("CALL_CONTEXT").SetText(CallContext);

    const XmlElement RowsElement = Element.AppendElement("ROWS");
    for (size_t R = 0; R < Rows.size(); ++R) {
        const XmlElement Row = RowsElement.AppendElement("ROW");
        Row.SetAttribute("KEY", Rows[R].KeyText);
        for (const TSlot& S : Slots) {
            // The value comes from the calculated page, not from StoredMain, so the model must
            // have been built before it is saved.
            const calc::Value V = Main->GetValue({static_cast<int32_t>(R), S.Position});
            if (V.IsEmpty())
                continue;
            const XmlElement C = Row.AppendElement("C");
            C.SetAttribute("COL", std::to_string(S.Position));
            WriteValue(C, V);
            if (Typed.contains({0, static_cast<int32_t>(R), S.Position}))
                C.SetAttribute("U", "1");
        }
    }
    const XmlElement ExtraElement = Element.AppendElement("EXTRA");
    for (const TItem& I : Items) {
        const calc::Value V = ExtraSheet->GetValue({I.Position, 1});
        if (V.IsEmpty())
            continue;
        const XmlElement Item = ExtraElement.AppendElement("ITEM");
        Item.SetAttribute("POS", std::to_string(I.Position));
        WriteValue(Item, V);
        if (Typed.contains({2, I.Position, 1}))
            Item.SetAttribute("U", "1");
    }
    // ReadStored does not take the totals back; unlike an empty cell, an empty total is still
    // written.
    const XmlElement TotalsElement = Element.AppendElement("TOTALS");
    for (const TSlot& S : Slots) {
        if (!HasTotal(S))
            continue;
        const XmlElement C = TotalsElement.AppendElement("C");
        C.SetAttribute("COL", std::to_string(S.Position));
        WriteValue(C, TotalOf(S));
    }
}
