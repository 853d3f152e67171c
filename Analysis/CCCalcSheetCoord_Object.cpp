/*
 * Gives coordinates their behaviour: holding the dimension lines of a field, turning them into
 * text and XML and back, and gathering them in lists. The kind of a coordinate is not stored; it
 * is derived from the lines, and the XML element written depends on it. Lines enter and leave as
 * plain or comma text, chosen by whether they hold "=". Reading a list from XML builds the new
 * coordinates aside before the old ones go, while the settings functions carry three lists in one
 * document and leave them empty when reading fails.
 */
#include "Analysis/CCCalcSheetCoord_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Xmlutils.h"

#include <utility>
#include <vector>

// ---- TCCCalcSheetCoord -------------------------------------------------------

TCCCalcSheetCoord::TCCCalcSheetCoord() : FLines(std::make_unique<TStringList>()) {
    Clear();
}

// The DB field name stays empty here. saveToXML then writes none and loadFromXML puts the field
// name in its place, so a coordinate made with "SUM" alone has the DB name "SUM" after a save and
// a load.
TCCCalcSheetCoord::TCCCalcSheetCoord(const std::string& FieldName) : TCCCalcSheetCoord() {
    FFieldName = FieldName;
}

TCCCalcSheetCoord::TCCCalcSheetCoord(const std::string& FieldName, const std::string& DimName)
    : TCCCalcSheetCoord(FieldName) {
    SetLines(DimName);
}

TCCCalcSheetCoord::TCCCalcSheetCoord(const std::string& FieldName, bool Templated,
                                     const std::string& DimName)
    : TCCCalcSheetCoord(FieldName) {
    FTemplated = Templated;
    SetLines(DimName);
}

TCCCalcSheetCoord::TCCCalcSheetCoord(const std::string& FieldName, const std::string& DBFieldName,
                                     bool Templated, const std::string& DimName)
    : TCCCalcSheetCoord(FieldName) {
    FDBFieldName = DBFieldName;
    FTemplated = Templated;
    SetLines(DimName);
}

TCCCalcSheetCoord::~TCCCalcSheetCoord() = default;

void TCCCalcSheetCoord::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCCCalcSheetCoord*>(Source);
    // A source of another class, or a null one, is left to the base class.
    if (!Other) {
        TCCListItem::Assign(Source);
        return;
    }
    // Self-assignment has to stop here, since the clearing below would empty the very lines about
    // to be copied.
    if (Other == this)
        return;
    // Line by line: a dimension name may hold a line break of its own.
    FLines->Clear();
    FLines->AddStrings(*Other->FLines);
    FFieldName = Other->FFieldName;
    FDBFieldName = Other->FDBFieldName;
    FTemplated = Other->FTemplated;
}

std::string TCCCalcSheetCoord::Info() const {
    return CCUtils::InfoText(TCCListItem::Info(),
                             {"Templated: " + CCUtils::BoolTo01(FTemplated),
                              "FieldName: " + FFieldName, "DBFieldName: " + FDBFieldName,
                              "Lines: " + Lines()});
}

void TCCCalcSheetCoord::Clear() {
    FTemplated = false;
    FFieldName.clear();
    FDBFieldName.clear();
    FLines->Clear();
}

void TCCCalcSheetCoord::ClearLines() {
    FLines->Clear();
}

// Earlier lines of the same name are not looked for, so a repeated name gives a second line. A
// second line also turns a header coordinate into an amount coordinate.
void TCCCalcSheetCoord::AddLine(const std::string& Name, const std::string& Value) {
    FLines->Add(Name + "=" + Value);
}

void TCCCalcSheetCoord::AddLine(const std::string& NameValue) {
    FLines->Add(NameValue);
}

// No lines, or the one line "Region", gives false; "Region=5" gives true, and so do two lines even
// when neither holds "=".
bool TCCCalcSheetCoord::IsAmountCoord() const {
    return FLines->Count() > 1 ||
           (FLines->Count() == 1 && FLines->Strings(0).find('=') != std::string::npos);
}

std::string TCCCalcSheetCoord::Lines() const {
    // Comma text puts quotes round an entry with a blank, so "Cost centre" would come back quoted
    // and no longer equal the name of its dimension.
    std::string Text = FLines->CommaText();
    // One dimension name comes back as it is, blanks and all.
    if (FLines->Count() == 1 && Text.find('=') == std::string::npos)
        return FLines->Strings(0);
    return Text;
}

void TCCCalcSheetCoord::SetLines(const std::string& Value) {
    // "Region=5,Year=2" becomes two lines. "Cost centre" has to go in as plain text: read as comma
    // text it would break at the blank into two lines and count as an amount coordinate. An empty
    // value leaves no lines.
    if (Value.find('=') != std::string::npos)
        FLines->SetCommaText(Value);
    else
        FLines->SetText(Value);
}

std::string TCCCalcSheetCoord::AsString() const {
    // A templated coordinate SUM with the DB name DB_SUM and the line "Region=5" gives
    // "1;SUM;DB_SUM=Region=5".
    return CCUtils::BoolTo01(FTemplated) + ";" + FFieldName + ";" + FDBFieldName + "=" + Lines();
}

void TCCCalcSheetCoord::SetAsString(const std::string& Value) {
    // The first "=" ends the names, so later ones stay with the lines: "1;SUM;DB_SUM=Region=5"
    // leaves "Region=5" on the right. Without "=" the whole text is names and the coordinate gets
    // no lines.
    const std::size_t Equals = Value.find('=');
    std::string_view Left = std::string_view(Value).substr(0, Equals);
    const std::string Right =
        Equals == std::string::npos ? std::string() : Value.substr(Equals + 1);
    // Each part runs to the next ";"; without one it is empty and the rest goes on.
    auto TakePart = [&Left]() {
        const std::size_t Semicolon = Left.find(';');
        if (Semicolon == std::string_view::npos)
            return std::string();
        std::string Part = Trim(Left.substr(0, Semicolon));
        Left.remove_prefix(Semicolon + 1);
        return Part;
    };
    // The two calls must keep this order, as each cuts its part off the front of Left. What
    // remains is the DB field name: "1;SUM=Region" gives "1", then an empty field name, and "SUM"
    // as the DB field name.
    const std::string TemplatedText = TakePart();
    const std::string FieldName = TakePart();
    FTemplated = CCUtils::StrTo01Bool(TemplatedText);
    FFieldName = FieldName;
    FDBFieldName = Trim(Left);
    SetLines(Right);
}

void TCCCalcSheetCoord::loadFromXML(const XmlElement& XML) {
    const std::string DimensionName = XML.GetAttribute("SHEETDIMENSION_NAME");
    std::vector<std::string> Read;
    // A dimension name on the element itself decides for a header or parameter coordinate, and its
    // children are then not read. The children are gathered before a member changes, so that a
    // failing one leaves the coordinate intact.
    if (DimensionName.empty())
        for (XmlNode Node = XML.FirstChild(); Node; Node = Node.NextSibling()) {
            const XmlElement Line = CCUtils::ChildAsElement(Node, XML);
            Read.push_back(Line.GetAttribute("SHEETDIMENSION_NAME") + "=" +
                           Line.GetAttribute("DIMENSION_TEXT"));
        }
    FFieldName = XML.GetAttribute("FIELD_NAME");
    FDBFieldName = XML.GetAttribute("DB_FIELD_NAME");
    // Counterpart of saveToXML, which leaves this attribute out when both names are equal.
    if (FDBFieldName.empty())
        FDBFieldName = FFieldName;
    // A missing attribute means templated, whereas a newly constructed coordinate is not
    // templated.
    FTemplated =
        !XML.HasAttribute("TEMPLATED") || CCUtils::StrTo01Bool(XML.GetAttribute("TEMPLATED"));
    // This also drops the old lines when the name is empty. The lines read are then added one by
    // one, not as comma text, so blanks and commas in them do not split them.
    SetLines(DimensionName);
    for (const std::string& Line : Read)
        FLines->Add(Line);
}

void TCCCalcSheetCoord::saveToXML(const XmlElement& XML) const {
    // The lines decide the element: "LINE" carries its dimension as an attribute, "AMOUNT" as
    // children. A coordinate without lines gives a "LINE" with an empty name, which loads as no
    // lines again.
    const bool Amount = IsAmountCoord();
    const XmlElement Coord = XML.AppendElement(Amount ? "AMOUNT" : "LINE");
    Coord.SetAttribute("FIELD_NAME", FFieldName);
    if (!FDBFieldName.empty() && FDBFieldName != FFieldName)
        Coord.SetAttribute("DB_FIELD_NAME", FDBFieldName);
    Coord.SetAttribute("TEMPLATED", CCUtils::BoolTo01(FTemplated));
    if (!Amount) {
        Coord.SetAttribute("SHEETDIMENSION_NAME", Lines());
        return;
    }
    for (int I = 0; I < FLines->Count(); ++I) {
        const std::string& Line = FLines->Strings(I);
        // The split is at the first "=", so "Region=a=b" is stored as the name "Region" and the
        // text "a=b".
        const std::size_t Sep = Line.find('=');
        const XmlElement Element = Coord.AppendElement("LINE");
        // A line without "=" keeps its text as the name rather than vanish.
        Element.SetAttribute("SHEETDIMENSION_NAME", Line.substr(0, Sep));
        Element.SetAttribute("DIMENSION_TEXT",
                             Sep == std::string::npos ? std::string() : Line.substr(Sep + 1));
    }
}

// ---- TCCCalcSheetCoords ------------------------------------------------------

TCCCalcSheetCoords::TCCCalcSheetCoords() : TCCList(&CCListItemClass<TCCCalcSheetCoord>) {}

// Get casts its item without a check and depends on this test of what enters the list.
void TCCCalcSheetCoords::CheckItem(const TCCListItem* Item) const {
    CheckItemOf<TCCCalcSheetCoord>(Item, "A coordinate list holds coordinates only");
}

// The new coordinate has no lines and is not templated, so ClearForTemplate would remove it unless
// the flag is set first.
int32_t TCCCalcSheetCoords::Add(const std::string& FieldName) {
    return Add(std::make_unique<TCCCalcSheetCoord>(FieldName));
}

void TCCCalcSheetCoords::ClearForTemplate() {
    // Backwards, because a deletion shifts the items behind it.
    for (int32_t I = Count() - 1; I >= 0; --I)
        if (!Get(I)->Templated())
            Delete(I);
}

void TCCCalcSheetCoords::loadFromXML(const XmlElement& XML) {
    // The new coordinates are complete before Clear runs, so an exception from a child leaves the
    // old list in place.
    std::vector<std::unique_ptr<TCCCalcSheetCoord>> Read;
    for (XmlNode Node = XML.FirstChild(); Node; Node = Node.NextSibling()) {
        auto Coord = std::make_unique<TCCCalcSheetCoord>();
        Coord->loadFromXML(CCUtils::ChildAsElement(Node, XML));
        Read.push_back(std::move(Coord));
    }
    Clear();
    for (std::unique_ptr<TCCCalcSheetCoord>& Coord : Read)
        Add(std::move(Coord));
}

void TCCCalcSheetCoords::saveToXML(const XmlElement& XML, const std::string& AttributeName) const {
    // The list element is written even for an empty list.
    const XmlElement List = XML.AppendElement(AttributeName);
    for (int32_t I = 0; I < Count(); ++I)
        Get(I)->saveToXML(List);
}

std::string TCCCalcSheetCoords::AsString() const {
    TStringList Entries;
    for (int32_t I = 0; I < Count(); ++I)
        Entries.Add(Get(I)->AsString());
    // Comma text is nested here. An entry such as "0;SUM;SUM=A=1,B=2" has a comma of its own, so
    // the outer text quotes it whole, and SetAsString undoes the outer level before the coordinate
    // reads the inner one.
    return Entries.CommaText();
}

void TCCCalcSheetCoords::SetAsString(const std::string& Value) {
    TStringList Entries;
    Entries.SetCommaText(Value);
    Clear();
    for (int I = 0; I < Entries.Count(); ++I) {
        auto Coord = std::make_unique<TCCCalcSheetCoord>();
        Coord->SetAsString(Entries.Strings(I));
        Add(std::move(Coord));
    }
}

// ---- The three kinds ---------------------------------------------------------

namespace {

// The argument types select the constructor of the coordinate, so the Add overloads below need no
// logic of their own.
template <class... A> int32_t AddMade(TCCCalcSheetCoords& List, A&&... Args) {
    return List.Add(std::make_unique<TCCCalcSheetCoord>(std::forward<A>(Args)...));
}

} // namespace

int32_t TCCHeaderCoords::Add(const std::string& FieldName, const std::string& DBFieldName,
                             bool Templated, const std::string& DimName) {
    return AddMade(*this, FieldName, DBFieldName, Templated, DimName);
}

// Leaves the coordinate not templated and its DB field name empty.
int32_t TCCHeaderCoords::Add(const std::string& FieldName, const std::string& DimName) {
    return AddMade(*this, FieldName, DimName);
}

int32_t TCCHeaderCoords::Add(const std::string& FieldName, bool Templated,
                             const std::string& DimName) {
    return AddMade(*this, FieldName, Templated, DimName);
}

// Lines with "=" is comma text, one entry per dimension, as in "Region=5,Year=2".
int32_t TCCAmountCoords::Add(const std::string& FieldName, const std::string& DBFieldName,
                             bool Templated, const std::string& Lines) {
    return AddMade(*this, FieldName, DBFieldName, Templated, Lines);
}

int32_t TCCAmountCoords::Add(const std::string& FieldName, const std::string& Lines) {
    return AddMade(*this, FieldName, Lines);
}

int32_t TCCAmountCoords::Add(const std::string& FieldName, bool Templated,
                             const std::string& Lines) {
    return AddMade(*this, FieldName, Templated, Lines);
}

void TCCAmountCoords::deleteByDimension(const std::string& Name, const std::string& Value) {
    const std::string Line = Name + "=" + Value;
    for (int32_t I = 0; I < Count(); ++I) {
        TCCCalcSheetCoord* Coord = Get(I);
        TStringList Work;
        Work.SetCommaText(Coord->Lines());
        // Backwards for the sake of the indexes. The comparison is case-sensitive and covers the
        // whole line, so removing Region=5 leaves "Region=50" alone.
        for (int J = Work.Count() - 1; J >= 0; --J)
            if (Work.Strings(J) == Line)
                Work.Delete(J);
        Coord->SetLines(Work.CommaText());
    }
    // Coordinates that had no lines before the call go as well.
    for (int32_t I = Count() - 1; I >= 0; --I)
        if (Get(I)->Lines().empty())
            Delete(I);
}

int32_t TCCParamsCoords::Add(const std::string& FieldName, const std::string& DBFieldName,
                             bool Templated, const std::string& DimName) {
    return AddMade(*this, FieldName, DBFieldName, Templated, DimName);
}

int32_t TCCParamsCoords::Add(const std::string& FieldName, const std::string& DimName) {
    return AddMade(*this, FieldName, DimName);
}

int32_t TCCParamsCoords::Add(const std::string& FieldName, bool Templated,
                             const std::string& DimName) {
    return AddMade(*this, FieldName, Templated, DimName);
}

// ---- The settings block ------------------------------------------------------

namespace CCCalcSheetCoord_Object {

// The loading function takes its lists in another order. The three list types are distinct, so
// exchanged arguments do not compile.
std::string saveSettingsToXML(const TCCHeaderCoords& Header, const TCCParamsCoords& Params,
                              const TCCAmountCoords& Amount) {
    const XmlElement Settings = Xmlutils::CreateDocumentWithRoot("SETTINGS");
    Header.saveToXML(Settings);
    Params.saveToXML(Settings);
    Amount.saveToXML(Settings);
    return Settings.Xml();
}

void loadSettingsFromXML(const std::string& Settings, TCCHeaderCoords& Header,
                         TCCAmountCoords& Amount, TCCParamsCoords& Params) {
    // Emptied before the text is looked at, so an empty settings text means three empty lists.
    Header.Clear();
    Amount.Clear();
    Params.Clear();
    if (Settings.empty())
        return;
    const XmlDocument Document = XmlDocument::Create();
    // Coordinates silently dropped would be lost with the next save.
    if (!Document.LoadXML(Settings))
        throw EConvertError("Блок настроек расчетного листа не является документом XML: " +
                            Document.ParseError());
    const XmlElement Root = Document.DocumentElement();
    // Runs when an exception leaves the function. Without it a "HEADER" already read would stay
    // filled after a later "AMOUNT" failed, and the next save would store the half.
    TScopeFailure Forget([&] {
        Header.Clear();
        Amount.Clear();
        Params.Clear();
    });
    // Child elements of other names are passed over. "AMOUNT" here is the list; the single amount
    // coordinates inside it bear the same element name one level down.
    for (XmlNode Node = Root.FirstChild(); Node; Node = Node.NextSibling()) {
        const XmlElement Child = CCUtils::ChildAsElement(Node, Root);
        const std::string Name = Child.NodeName();
        if (Name == "HEADER")
            Header.loadFromXML(Child);
        else if (Name == "PARAMS")
            Params.loadFromXML(Child);
        else if (Name == "AMOUNT")
            Amount.loadFromXML(Child);
    }
}

} // namespace CCCalcSheetCoord_Object
