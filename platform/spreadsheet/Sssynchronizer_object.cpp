/*
 * Turns a data set into a table of optional texts, writes such a table out as XML, and parses that
 * XML back into a table. The XML writer works from ReadDataSet's table, so a value has the same
 * form in the text as in a table read directly. Values are tied to fields by position alone:
 * attribute F0 belongs to the first FIELD element, so writer and reader must number fields alike.
 * Null is kept apart from an empty text all the way through, as a missing attribute against an
 * empty one.
 */
#include "platform/spreadsheet/Sssynchronizer_object.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/spreadsheet/SsDetail.h"
#include "platform/spreadsheet/Ssutils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

namespace {

// Bytes outside A to Z pass unchanged, so Cyrillic names that differ in case stay different names.
std::string LowerAscii(std::string S) {
    for (char& C : S)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return S;
}

// Dates and times count as numbers because ValueText reads them through AsFloat. Kinds not listed
// fall to text.
char TypeOf(const TField& Field) {
    switch (Field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
        return 'N';
    case ftBoolean:
        return 'B';
    default:
        return 'S';
    }
}

// Does not test for null itself: both callers check IsNull first. Type must be the letter TypeOf
// gave for this field.
std::string ValueText(const TField& Field, char Type) {
    if (Type == 'N')
        return Ssutils::NumberText(Field.AsFloat());
    if (Type == 'B')
        return Field.AsBoolean() ? "1" : "0";
    return Field.AsString();
}

// Prints the root element rather than the document, unindented and without line breaks.
std::string Serialise(const pugi::xml_document& Document) {
    std::ostringstream Out;
    Document.document_element().print(Out, "", pugi::format_raw);
    return Out.str();
}

} // namespace

// The index is built on the first lookup and again whenever its size differs from the number of
// fields, so fields appended later are found.
int32_t TSSDataTable::FieldIndex(const std::string& Name) const {
    if (FIndex.size() != Fields.size()) {
        FIndex.clear();
        // Runs from the last field to the first so that the earliest of equal names wins: with ID,
        // NAME, id the entry "id" is set to 2, then overwritten with 0.
        for (size_t I = Fields.size(); I-- > 0;)
            FIndex[LowerAscii(Fields[I].Name)] = static_cast<int32_t>(I);
    }
    const auto It = FIndex.find(LowerAscii(Name));
    return It == FIndex.end() ? -1 : It->second;
}

// The shared None lets a reference be returned for a position that does not exist, so the -1 of
// FieldIndex can be passed straight in.
const std::optional<std::string>& TSSDataTable::Value(size_t Row, int32_t Field) const {
    static const std::optional<std::string> None;
    if (Row >= Rows.size() || Field < 0 || static_cast<size_t>(Field) >= Rows[Row].size())
        return None;
    return Rows[Row][static_cast<size_t>(Field)];
}

TSSDataTable TSSSynchronizer::ReadDataSet(TDataSet& DataSet, const std::string& KeyFields,
                                          const std::vector<std::string>* Only,
                                          const std::vector<std::string>* ValuesOf) {
    // A null list admits every field, while an empty list admits none.
    auto Listed = [](const std::vector<std::string>* Names, const TField& Field) {
        const std::string Name = LowerAscii(Field.FieldName());
        return Names == nullptr || std::any_of(Names->begin(), Names->end(), [&](const std::string& N) {
                   return LowerAscii(N) == Name;
               });
    };
    TSSDataTable Table;
    Table.KeyFields = Ssutils::CommaItems(KeyFields);
    std::vector<TField*> Fields; // by position in Table.Fields; null when its values are not read
    for (TField* Field : DataSet.Fields()) {
        if (!Listed(Only, *Field))
            continue;
        // A field outside ValuesOf still takes a slot, which keeps this vector in step with
        // Table.Fields and leaves its values null.
        Fields.push_back(Listed(ValuesOf, *Field) ? Field : nullptr);
        Table.Fields.push_back({Field->FieldName(), TypeOf(*Field),
                                Field->DisplayLabel() != Field->FieldName() ? Field->DisplayLabel()
                                                                            : std::string()});
    }
    // A closed data set still gives its field list, only without rows.
    if (!DataSet.Active())
        return Table;
    // Made before First moves the current record and held until the return, because callers are
    // promised their position back.
    const TDataSetWalk Walk(DataSet);
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
        // The row starts with all values null, so the loop below sets only those that are read and
        // present.
        TSSDataTable::TRow& Row = Table.Rows.emplace_back(Fields.size());
        for (size_t I = 0; I < Fields.size(); ++I)
            if (Fields[I] != nullptr && !Fields[I]->IsNull())
                Row[I] = ValueText(*Fields[I], Table.Fields[I].Type);
    }
    return Table;
}

char TSSSynchronizer::FieldType(const TField& Field) {
    return TypeOf(Field);
}

// Here a null and an empty text give the same answer, unlike in a table.
std::string TSSSynchronizer::FieldText(const TField& Field) {
    return Field.IsNull() ? std::string() : ValueText(Field, TypeOf(Field));
}

// The direct join is a shortcut and must yield exactly what CommaText would, since keys are
// compared as texts. Values 101 and 2 give "101,2"; a value with a blank, comma or quote, or an
// empty one, sends the whole key through the list.
std::string TSSSynchronizer::KeyText(const std::vector<std::string>& Values) {
    // Plain values join as they are, as comma text writes them.
    bool Plain = !Values.empty();
    size_t Length = 0;
    for (const std::string& V : Values) {
        // The test for C >= 0 keeps bytes of non-ASCII letters, negative where char is signed,
        // from being taken for control characters.
        Plain = Plain && !V.empty() &&
                std::none_of(V.begin(), V.end(), [](char C) { return C == ',' || C == '"' || (C >= 0 && C <= ' '); });
        Length += V.size() + 1;
    }
    if (!Plain) {
        TStringList List;
        for (const std::string& V : Values)
            List.Add(V);
        return List.CommaText();
    }
    std::string Text;
    Text.reserve(Length);
    for (const std::string& V : Values) {
        // Text is empty only before the first value, because an empty value never reaches this
        // branch.
        if (!Text.empty())
            Text += ',';
        Text += V;
    }
    return Text;
}

std::string TSSSynchronizer::getDataSetAsString(TDataSet& DataSet, const std::string& KeyFields) {
    const TSSDataTable Table = ReadDataSet(DataSet, KeyFields);
    pugi::xml_document Document;
    pugi::xml_node Root = Document.append_child("DATASET");
    Root.append_attribute("KEY_FIELDS").set_value(KeyFields.c_str());
    pugi::xml_node FieldsNode = Root.append_child("FIELDS");
    for (const TSSDataTable::TFieldInfo& Info : Table.Fields) {
        pugi::xml_node F = FieldsNode.append_child("FIELD");
        F.append_attribute("NAME").set_value(Info.Name.c_str());
        F.append_attribute("TYPE").set_value(std::string(1, Info.Type).c_str());
        if (!Info.Caption.empty())
            F.append_attribute("CAPTION").set_value(Info.Caption.c_str());
    }
    pugi::xml_node RowsNode = Root.append_child("ROWS");
    // The attribute names are made once here rather than for every cell of every row.
    std::vector<std::string> Names;
    for (size_t I = 0; I < Table.Fields.size(); ++I)
        Names.push_back("F" + std::to_string(I));
    for (const TSSDataTable::TRow& Values : Table.Rows) {
        pugi::xml_node Row = RowsNode.append_child("ROW");
        for (size_t I = 0; I < Values.size(); ++I)
            if (Values[I])
                Row.append_attribute(Names[I].c_str()).set_value(Values[I]->c_str());
    }
    return Serialise(Document);
}

// With no data set to ask for kinds, each key field is declared as text. ROWS is written even
// though it is empty.
std::string TSSSynchronizer::getFictiveDataSetAsString(const std::string& KeyFields) {
    pugi::xml_document Document;
    pugi::xml_node Root = Document.append_child("DATASET");
    Root.append_attribute("KEY_FIELDS").set_value(KeyFields.c_str());
    pugi::xml_node FieldsNode = Root.append_child("FIELDS");
    for (const std::string& Key : Ssutils::CommaItems(KeyFields)) {
        pugi::xml_node F = FieldsNode.append_child("FIELD");
        F.append_attribute("NAME").set_value(Key.c_str());
        F.append_attribute("TYPE").set_value("S");
    }
    Root.append_child("ROWS");
    return Serialise(Document);
}

TSSDataTable TSSSynchronizer::ReadDataSetText(const std::string& Text) {
    TSSDataTable Table;
    if (Trim(Text).empty())
        return Table;
    pugi::xml_document Document;
    const pugi::xml_parse_result Parsed = Document.load_string(Text.c_str());
    const pugi::xml_node Root = Document.document_element();
    // A malformed text and a wrong root element both raise; only the first has a parser
    // description to report.
    if (!Parsed || std::string_view(Root.name()) != "DATASET")
        throw Exception("Данные расчетного листа не читаются: " +
                        (Parsed ? std::string("нет элемента DATASET") : std::string(Parsed.description())));
    Table.KeyFields = Ssutils::CommaItems(Root.attribute("KEY_FIELDS").value());
    for (const pugi::xml_node& F : Root.child("FIELDS").children("FIELD")) {
        const std::string_view Type = F.attribute("TYPE").value();
        // A missing TYPE reads as text, and of a longer one only the first character counts.
        Table.Fields.push_back({F.attribute("NAME").value(), Type.empty() ? 'S' : Type[0],
                                F.attribute("CAPTION").value()});
    }
    for (const pugi::xml_node& R : Root.child("ROWS").children("ROW")) {
        // The width comes from the fields read above, so FIELDS has to be processed before ROWS.
        TSSDataTable::TRow& Row = Table.Rows.emplace_back(Table.Fields.size());
        for (const pugi::xml_attribute& A : R.attributes()) {
            const std::string_view Name = A.name();
            if (Name.size() < 2 || Name[0] != 'F')
                continue;
            size_t Index = 0;
            bool Digits = true;
            // Builds the position digit by digit: F12 gives 1, then 1 * 10 + 2 = 12. A name with
            // any other character after the F is ignored.
            for (char C : Name.substr(1)) {
                if (C < '0' || C > '9') {
                    Digits = false;
                    break;
                }
                Index = Index * 10 + static_cast<size_t>(C - '0');
            }
            // A position beyond the declared fields is dropped, so a row never grows wider than
            // the field list.
            if (Digits && Index < Row.size())
                Row[Index] = std::string(A.value());
        }
    }
    return Table;
}
