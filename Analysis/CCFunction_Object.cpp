/*
 * Ties a sheet's dimensions to the parameters of server functions and keeps those ties as XML. A
 * function is read from its saved item first and then asks the server for its parameters, because
 * the request needs the identifier that the item supplies. Groups of dimensions are then matched
 * against these parameters to fill the pair and constant lists of the input and output mappings,
 * so the parameters must be present before the matching runs. List replacements follow one
 * pattern: new items are built aside, the list is cleared, and the finished items are moved in, so
 * an exception while building leaves the old list in place.
 */
#include "Analysis/CCFunction_Object.h"

#include "Analysis/CCErrors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

// Marks a member object by identity instead of by content, so the Info texts stay short and show
// whether two owners hold the same object.
std::string Identity(const void* Object) {
    return "$" + CCUtils::ObjectIdentity(Object);
}

// "0" or a digit other than 0 followed by digits, within 0..2147483647: the
// order numbers the server writes; anything else names no parameter.
bool ReadPlainOrder(std::string_view S, int32_t& Order) {
    // A leading zero is refused so that each number has one spelling: "7" is read, "07" is not,
    // and "0" passes because its length is 1. Order is written only on success.
    if (S.empty() || (S.size() > 1 && S.front() == '0'))
        return false;
    int64_t Value = 0;
    for (const char C : S) {
        if (C < '0' || C > '9')
            return false;
        Value = Value * 10 + (C - '0');
        // Checking after every digit keeps Value within the int32_t range before the next
        // multiplication, so the 64-bit sum cannot overflow however long the text is. "2147483647"
        // passes, while "2147483648" fails at its last digit.
        if (Value > std::numeric_limits<int32_t>::max())
            return false;
    }
    Order = static_cast<int32_t>(Value);
    return true;
}

// Lets the setters accept null while the owning pointers stay non-null, which the accessors rely
// on because they dereference without a check.
template <class T> std::unique_ptr<T> OrNew(std::unique_ptr<T> Value) {
    return Value ? std::move(Value) : std::make_unique<T>();
}

} // namespace

// ---- TCCFuncParam ------------------------------------------------------------

TCCFuncParam::TCCFuncParam() : FFuncDimension(std::make_unique<TCCDimension>()) {}

TCCFuncParam::TCCFuncParam(const std::string& AName) : TCCFuncParam() {
    if (!AName.empty())
        FName = AName;
}

void TCCFuncParam::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCCFuncParam*>(Source);
    // The cast gives null both for a null Source and for an object of another type; either case is
    // left to the base class.
    if (!Other) {
        TCCListItem::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    FName = Other->FName;
    loadFromDimension(*Other->FFuncDimension);
}

std::string TCCFuncParam::Info() const {
    return CCUtils::InfoText(
        TCCListItem::Info(),
        {"Name: " + FName, "FuncDimension: " + Identity(FFuncDimension.get())});
}

void TCCFuncParam::SetFuncDimension(std::unique_ptr<TCCDimension> Value) {
    FFuncDimension = OrNew(std::move(Value));
}

// The copy is finished before the old dimension is released, so Dimension may be this parameter's
// own, and an Assign that throws changes nothing.
void TCCFuncParam::loadFromDimension(const TCCDimension& Dimension) {
    auto Copy = std::make_unique<TCCDimension>();
    Copy->Assign(&Dimension);
    FFuncDimension = std::move(Copy);
}

void TCCFuncParam::loadFromXML(const XmlElement& Element) {
    const XmlElement DimensionElement = Element.FirstChildElement("DIMENSION");
    if (DimensionElement) {
        // Read aside first: a bad dimension leaves the parameter whole.
        auto Dimension = std::make_unique<TCCDimension>();
        Dimension->loadFromXML(DimensionElement);
        FFuncDimension = std::move(Dimension);
    }
    // The name is set last because reading the dimension can throw; set earlier, it could end up
    // beside the dimension of a different parameter.
    FName = Element.GetAttribute("NAME");
}

void TCCFuncParam::saveToXML(const XmlElement& Element) const {
    Element.SetAttribute("NAME", FName);
    FFuncDimension->saveToXML(Element.AppendElement("DIMENSION"));
}

// The XML text of the dimension contains quotes and may contain commas, so its entry has to be
// quoted as a whole within the comma text, with inner quotes doubled. Otherwise SetCommaText would
// split it into several entries.
void TCCFuncParam::loadFromString(const std::string& AValue) {
    TStringList Values;
    Values.SetCommaText(AValue);
    const XmlElement DimensionElement = Xmlutils::LoadFromXML(Values.Values("Dimension"));
    if (DimensionElement) {
        auto Dimension = std::make_unique<TCCDimension>();
        Dimension->loadFromXML(DimensionElement);
        FFuncDimension = std::move(Dimension);
    }
    FName = Values.Values("ParamName");
}

// ---- TCCFuncParams -----------------------------------------------------------

TCCFuncParams::TCCFuncParams() : TCCList(&CCListItemClass<TCCFuncParam>) {}

// Get(Index) downcasts with static_cast and no runtime check, so this list must never hold an item
// of another type.
void TCCFuncParams::CheckItem(const TCCListItem* Item) const {
    CheckItemOf<TCCFuncParam>(Item, "A parameter list holds parameters only");
}

// A linear scan: with duplicate names the later parameter can be reached by index but not by name.
TCCFuncParam* TCCFuncParams::Get(std::string_view Name) const {
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I)->Name() == Name)
            return Get(I);
    return nullptr;
}

// The text is read before Add, so a failing read appends nothing.
int32_t TCCFuncParams::AddWithString(const std::string& AValue) {
    auto Param = std::make_unique<TCCFuncParam>();
    Param->loadFromString(AValue);
    return Add(std::move(Param));
}

// The text is nested: every outer entry is itself the comma text of one parameter. An entry with
// both a name and a dimension therefore needs quoting at the outer level too, or its two halves
// would be read as two parameters.
void TCCFuncParams::loadFromString(const std::string& AValue) {
    TStringList Entries;
    Entries.SetCommaText(AValue);
    std::vector<std::unique_ptr<TCCFuncParam>> Read;
    for (int I = 0; I < Entries.Count(); ++I) {
        auto Param = std::make_unique<TCCFuncParam>();
        Param->loadFromString(Entries.Strings(I));
        Read.push_back(std::move(Param));
    }
    // Nothing is cleared until every entry has been read, so an exception above leaves the former
    // parameters in place. A text without entries empties the list.
    Clear();
    for (std::unique_ptr<TCCFuncParam>& Param : Read)
        Add(std::move(Param));
}

void TCCFuncParams::loadFromXML(const XmlElement& Element) {
    if (!Element || Element.NodeName() != "FUNCPARAMS")
        return;
    std::vector<std::unique_ptr<TCCFuncParam>> Read;
    for (XmlElement Child = Element.FirstChildElement("FUNCPARAM"); Child;
         Child = Child.NextSiblingElement("FUNCPARAM")) {
        auto Param = std::make_unique<TCCFuncParam>();
        Param->loadFromXML(Child);
        Read.push_back(std::move(Param));
    }
    Clear();
    for (std::unique_ptr<TCCFuncParam>& Param : Read)
        Add(std::move(Param));
}

// Element is the parent here, whereas loadFromXML expects the "FUNCPARAMS" element itself. Each
// call appends another such element and does not replace an earlier one.
void TCCFuncParams::saveToXML(const XmlElement& Element) const {
    const XmlElement Params = Element.AppendElement("FUNCPARAMS");
    for (int32_t I = 0; I < Count(); ++I)
        Get(I)->saveToXML(Params.AppendElement("FUNCPARAM"));
}

// ---- TCCCorrelation ----------------------------------------------------------

TCCCorrelation::TCCCorrelation()
    : FDimensions(std::make_unique<TCCDimensions>()), FFuncParam(std::make_unique<TCCFuncParam>()) {
}

// Both members are filled in place, so references taken earlier from FuncParam() and Dimensions()
// stay valid. SetFuncParam and SetDimensions, by contrast, destroy the former object.
void TCCCorrelation::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCCCorrelation*>(Source);
    if (!Other) {
        TCCListItem::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    FFuncParam->Assign(Other->FFuncParam.get());
    FDimensions->Assign(Other->FDimensions.get());
}

std::string TCCCorrelation::Info() const {
    return CCUtils::InfoText(TCCListItem::Info(), {"Dimensions: " + Identity(FDimensions.get()),
                                                   "FuncParam: " + Identity(FFuncParam.get())});
}

void TCCCorrelation::SetDimensions(std::unique_ptr<TCCDimensions> Value) {
    FDimensions = OrNew(std::move(Value));
}

void TCCCorrelation::SetFuncParam(std::unique_ptr<TCCFuncParam> Value) {
    FFuncParam = OrNew(std::move(Value));
}

void TCCCorrelation::loadFromXML(const XmlElement& Element) {
    const std::string Kind = Element.NodeName();
    std::string ParamName;
    // The parameter name and the dimension are gathered in locals, so a lookup that throws in
    // loadByName leaves the correlation untouched.
    std::unique_ptr<TCCDimension> Dimension;
    if (Kind == "DIM") {
        ParamName = Element.GetAttribute("FUNC_DIM");
        Dimension = std::make_unique<TCCDimension>();
        Dimension->loadByName(Element.GetAttribute("CT_DIM"));
    } else if (Kind == "DIMCONST") {
        ParamName = Element.GetAttribute("FUNC_DIM");
        // The name "1" only fills the place of a dimension name: an input constant is identified
        // by its parameter, and saveToXML writes just the value of this dimension for "DIMCONST".
        Dimension = std::make_unique<TCCDimension>("1");
        Dimension->SetValue(Element.GetAttribute("FUNCDIM_VALUE"));
    } else if (Kind == "OUTCONST") {
        Dimension = std::make_unique<TCCDimension>(Element.GetAttribute("CT_DIM"));
        Dimension->SetValue(Element.GetAttribute("CTDIM_VALUE"));
    } else {
        return;
    }
    // Only the name is replaced; the function dimension inside FFuncParam stays as it was, because
    // the element does not carry one. Code that needs that dimension must look the name up among
    // the function's parameters.
    FFuncParam->SetName(ParamName);
    FDimensions->Clear();
    FDimensions->Add(std::move(Dimension));
}

// The grouping of dimensions is not saved. One correlation holding A=1 and B=2 writes two
// "OUTCONST" elements, and reading them back gives two correlations of one dimension each. A
// correlation without dimensions writes nothing.
void TCCCorrelation::saveToXML(const XmlElement& Element, const std::string& NodeName) const {
    const std::string Kind = NodeName.empty() ? std::string("DIMCONST") : NodeName;
    for (int32_t I = 0; I < FDimensions->Count(); ++I) {
        const TCCDimension* Dimension = FDimensions->Get(I);
        const XmlElement Node = Element.AppendElement(Kind);
        if (Kind == "DIM") {
            Node.SetAttribute("CT_DIM", Dimension->Name());
            Node.SetAttribute("FUNC_DIM", FFuncParam->Name());
        } else if (Kind == "DIMCONST") {
            Node.SetAttribute("FUNC_DIM", FFuncParam->Name());
            Node.SetAttribute("FUNCDIM_VALUE", Dimension->Value());
        } else if (Kind == "OUTCONST") {
            Node.SetAttribute("CT_DIM", Dimension->Name());
            Node.SetAttribute("CTDIM_VALUE", Dimension->Value());
        }
    }
}

// ---- TCCCorrelations ---------------------------------------------------------

TCCCorrelations::TCCCorrelations() : TCCList(&CCListItemClass<TCCCorrelation>) {}

void TCCCorrelations::CheckItem(const TCCListItem* Item) const {
    CheckItemOf<TCCCorrelation>(Item, "A correlation list holds correlations only");
}

// Matching compares the names of function dimensions, not of parameters. For a group Region, Year
// the parameter is looked up by Year, yet the correlation receives copies of both dimensions.
void TCCCorrelations::loadFromParams(const TCCFuncParams& FuncParams,
                                     const TStrings& DimensionsList, TMappingType MappingType,
                                     bool ConstStr) {
    std::vector<std::unique_ptr<TCCCorrelation>> Made;
    for (int I = 0; I < DimensionsList.Count(); ++I) {
        const auto* Group = dynamic_cast<const TCCDimensions*>(DimensionsList.Objects(I));
        // The list stores plain object pointers, so null or foreign objects are filtered out here.
        // An empty group must be skipped as well, since it has no last dimension to look up.
        if (!Group || Group->Count() == 0)
            continue;
        auto Correlation = std::make_unique<TCCCorrelation>();
        Correlation->Dimensions().Add(*Group);
        const TCCDimension* Last = Group->Get(Group->Count() - 1);
        for (int32_t P = 0; P < FuncParams.Count(); ++P) {
            const TCCFuncParam* Param = FuncParams.Get(P);
            if (Param->FuncDimension().Name() == Last->Name()) {
                Correlation->FuncParam().Assign(Param);
                break;
            }
        }
        // An empty parameter name is the sign that the loop found nothing, as a new correlation
        // starts with an unnamed parameter. A matched parameter whose own name is empty is
        // therefore treated the same way.
        if (Correlation->FuncParam().Name().empty() && !ConstStr) {
            // With ConstStr off and no parameter for Year, an input dimension Year with value "5"
            // raises the error, since its value could not reach the function. The same dimension
            // without a value, or on the output side, is silently dropped.
            if (MappingType == mtInput && !Last->Value().empty())
                throw CCErrors::InputMappingParamNotFound(Last->Name(), Last->Value());
            continue;
        }
        Made.push_back(std::move(Correlation));
    }
    // The list is emptied only after the last point where an unmatched dimension can raise, so a
    // failed mapping keeps the previous correlations.
    Clear();
    for (std::unique_ptr<TCCCorrelation>& Correlation : Made)
        Add(std::move(Correlation));
}

void TCCCorrelations::loadFromXML(const XmlElement& Element, const std::string& NodeName) {
    if (Element.NodeName() != "MAP")
        return;
    std::vector<std::unique_ptr<TCCCorrelation>> Read;
    for (XmlElement Child = Element.FirstChildElement(); Child;
         Child = Child.NextSiblingElement()) {
        // A "MAP" element holds pairs and constants side by side; the filter lets each of the two
        // lists pick out its own kind.
        if (!NodeName.empty() && Child.NodeName() != NodeName)
            continue;
        auto Correlation = std::make_unique<TCCCorrelation>();
        Correlation->loadFromXML(Child);
        Read.push_back(std::move(Correlation));
    }
    // There is no Clear before this, so the correlations are added to those already present, and
    // reading the same element twice doubles them.
    for (std::unique_ptr<TCCCorrelation>& Correlation : Read)
        Add(std::move(Correlation));
}

void TCCCorrelations::saveToXML(const XmlElement& Element, const std::string& NodeName) const {
    if (Element.NodeName() != "MAP")
        return;
    for (int32_t I = 0; I < Count(); ++I)
        Get(I)->saveToXML(Element, NodeName);
}

// ---- TCCMapping --------------------------------------------------------------

TCCMapping::TCCMapping(TMappingType AMappingType)
    : FCorrs(std::make_unique<TCCCorrelations>()), FCorrConsts(std::make_unique<TCCCorrelations>()),
      FMappingType(AMappingType) {}

// The mapping type travels with the lists because it decides the element name under which the
// constants are saved and read.
void TCCMapping::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCCMapping*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    FMappingType = Other->FMappingType;
    FCorrs->Assign(Other->FCorrs.get());
    FCorrConsts->Assign(Other->FCorrConsts.get());
}

std::string TCCMapping::Info() const {
    return CCUtils::InfoText({}, {"MappingType: " + IntToStr(FMappingType),
                                  "Corrs: " + Identity(FCorrs.get()),
                                  "CorrConsts: " + Identity(FCorrConsts.get())});
}

void TCCMapping::SetCorrs(std::unique_ptr<TCCCorrelations> Value) {
    FCorrs = OrNew(std::move(Value));
}

void TCCMapping::SetCorrConsts(std::unique_ptr<TCCCorrelations> Value) {
    FCorrConsts = OrNew(std::move(Value));
}

void TCCMapping::loadFromXML(const XmlElement& Element) {
    if (!Element || Element.NodeName() != "MAP")
        return;
    // The pairs are appended before the constants are read, so the all-or-nothing rule holds for
    // each list and not for the mapping as a whole.
    FCorrs->loadFromXML(Element, "DIM");
    // The type must be set before loading: an input mapping passes over "OUTCONST" children and an
    // output mapping passes over "DIMCONST" children. saveToXML makes the same choice, so the two
    // must be changed together.
    FCorrConsts->loadFromXML(Element, FMappingType == mtInput ? "DIMCONST" : "OUTCONST");
}

void TCCMapping::saveToXML(const XmlElement& Element) const {
    FCorrs->saveToXML(Element, "DIM");
    FCorrConsts->saveToXML(Element, FMappingType == mtInput ? "DIMCONST" : "OUTCONST");
}

void TCCMapping::loadFromString(const std::string& Value) {
    // Text that does not parse arrives as a null element, which loadFromXML turns away.
    loadFromXML(Xmlutils::LoadFromXML(Value));
}

// A mapping with no entries still gives the text of a childless "MAP" element, not an empty
// string.
std::string TCCMapping::saveToString() const {
    const XmlElement Map = Xmlutils::CreateDocumentWithRoot("MAP");
    saveToXML(Map);
    return Map.Xml();
}

// ---- TCCFunction -------------------------------------------------------------

TCCFunction::TCCFunction()
    : FMapIn(std::make_unique<TCCMapping>(mtInput)), FFuncParams(std::make_unique<TCCFuncParams>()),
      FMapOut(std::make_unique<TCCMapping>(mtOutput)) {}

void TCCFunction::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCCFunction*>(Source);
    if (!Other) {
        TCCListItem::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    FName = Other->FName;
    FFuncID = Other->FFuncID;
    FFuncParams->Assign(Other->FFuncParams.get());
    FMapIn->Assign(Other->FMapIn.get());
    FMapOut->Assign(Other->FMapOut.get());
}

// The order matters: Assign brings in the parameters that addConstsToMapOut matches against, and
// it would overwrite the new output constants if it ran second. The output pairs of newFunc are
// kept; only its output constants are replaced.
void TCCFunction::AssignWithNewMappingout(const TCCFunction& newFunc,
                                          const TCCDimensions& Dimensions) {
    Assign(&newFunc);
    addConstsToMapOut(Dimensions);
}

std::string TCCFunction::Info() const {
    return CCUtils::InfoText(TCCListItem::Info(), {"Name: " + FName, "FuncID: " + FFuncID,
                                                   "FuncParams: " + Identity(FFuncParams.get()),
                                                   "MapIn: " + Identity(FMapIn.get()),
                                                   "MapOut: " + Identity(FMapOut.get())});
}

// OrNew cannot serve here because a mapping has no default constructor and needs its direction. A
// mapping that is handed in keeps its own type, whatever it is.
void TCCFunction::SetMapIn(std::unique_ptr<TCCMapping> Value) {
    FMapIn = Value ? std::move(Value) : std::make_unique<TCCMapping>(mtInput);
}

void TCCFunction::SetFuncParams(std::unique_ptr<TCCFuncParams> Value) {
    FFuncParams = OrNew(std::move(Value));
}

void TCCFunction::SetMapOut(std::unique_ptr<TCCMapping> Value) {
    FMapOut = Value ? std::move(Value) : std::make_unique<TCCMapping>(mtOutput);
}

void TCCFunction::SetVersion(const std::string& Value) {
    FVersion = Value.empty() ? std::string("0") : Value;
}

// The parameters are not part of the item, so the function keeps its former ones until
// loadFromServer is called, which uses the FUNC_ID read here.
void TCCFunction::loadFromXML(const XmlElement& Element) {
    if (Element.NodeName() != "FUNCTION")
        return;
    FName = Element.GetAttribute("NAME");
    SetVersion(Element.GetAttribute("CC_VERSION"));
    FFuncID = Element.GetAttribute("FUNC_ID");
    // Mappings append when they load, so a second load into the same function adds its
    // correlations to the first ones.
    FMapIn->loadFromString(Element.GetAttribute("MAPPING"));
    FMapOut->loadFromString(Element.GetAttribute("MAPPINGOUT"));
}

// Each mapping is stored as a whole XML text inside one attribute. The parameters are left out, as
// they are fetched from the server again after loading.
void TCCFunction::saveToXML(const XmlElement& Element) const {
    const XmlElement Item = Element.AppendElement("FUNCTION");
    Item.SetAttribute("NAME", FName);
    Item.SetAttribute("CC_VERSION", FVersion);
    Item.SetAttribute("FUNC_ID", FFuncID);
    Item.SetAttribute("MAPPING", FMapIn->saveToString());
    Item.SetAttribute("MAPPINGOUT", FMapOut->saveToString());
}

void TCCFunction::loadFromServer() {
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot("FUNCTION");
    Request.SetAttribute("FUNC_ID", FFuncID);
    Request.SetAttribute("action", "getFuncDims");
    const XmlDocument Answer = Servintf::ParseResult(Servintf::ExecXML(Request));

    // The first answer element of each order number, by ascending number.
    std::map<int32_t, XmlElement> ByOrder;
    if (const XmlElement Root = Answer.DocumentElement()) {
        for (XmlElement E = Root.FirstChildElement("FUNCDIMENSION"); E;
             E = E.NextSiblingElement("FUNCDIMENSION")) {
            int32_t Order = 0;
            // try_emplace keeps the element already stored for a number. Orders "2", "0", "2",
            // "01" leave 0 and the first 2, which become the parameters at positions 0 and 1: the
            // list position is the rank, not the order number itself.
            if (ReadPlainOrder(E.GetAttribute("ORDER"), Order))
                ByOrder.try_emplace(Order, E);
        }
    }
    // The answer is rebuilt as a "FUNCPARAMS" element so that the parameter list can replace
    // itself through its own loader. An answer with no usable element gives an empty one, which
    // clears the parameters.
    const XmlElement Params = Xmlutils::CreateDocumentWithRoot("FUNCPARAMS");
    for (const auto& [Order, E] : ByOrder) {
        const XmlElement Param = Params.AppendElement("FUNCPARAM");
        Param.SetAttribute("NAME", E.GetAttribute("NAME"));
        TCCDimension Dimension;
        // This lookup can throw, but FFuncParams is not touched until the loop has ended, so the
        // old parameters survive.
        Dimension.loadByID(E.GetAttribute("ID"));
        Dimension.SetValue(E.GetAttribute("CAPTION"));
        Dimension.saveToXML(Param.AppendElement("DIMENSION"));
    }
    FFuncParams->loadFromXML(Params);
}

namespace {

// Groups of dimensions for TCCCorrelations::loadFromParams, keyed "1", "2",
// ...; they live as long as the holder.
class TDimensionGroups {
public:
    // One group per dimension, a copy of it.
    static void EachOwn(const TCCDimensions& Dimensions, TDimensionGroups& Groups) {
        for (int32_t I = 0; I < Dimensions.Count(); ++I) {
            auto Group = std::make_unique<TCCDimensions>();
            auto Copy = std::make_unique<TCCDimension>();
            Copy->Assign(Dimensions.Get(I));
            Group->Add(std::move(Copy));
            Groups.AddGroup(std::move(Group));
        }
    }
    // One group of copies of all of them.
    static void AllInOne(const TCCDimensions& Dimensions, TDimensionGroups& Groups) {
        // With no dimensions this makes one empty group, which loadFromParams skips, so the target
        // list ends up empty.
        auto Group = std::make_unique<TCCDimensions>();
        Group->Add(Dimensions);
        Groups.AddGroup(std::move(Group));
    }

    const TStringList& List() const { return FList; }

private:
    void AddGroup(std::unique_ptr<TCCDimensions> Group) {
        // The pointer is stored before the move, because Group is null afterwards. The key is also
        // taken before FGroups grows, so the first group gets "1".
        FList.AddObject(IntToStr(static_cast<int64_t>(FGroups.size()) + 1), Group.get());
        FGroups.push_back(std::move(Group));
    }

    // Holds bare pointers to the groups, which FGroups owns. Growth of the vector moves the owning
    // pointers and not the groups, so the stored addresses stay good while the holder lives.
    TStringList FList;
    std::vector<std::unique_ptr<TCCDimensions>> FGroups;
};

} // namespace

// Every dimension forms its own group and so looks for its own parameter; one that has a value but
// no parameter raises the error of loadFromParams.
void TCCFunction::addCorrsToMapIn(const TCCDimensions& Dimensions) {
    TDimensionGroups Groups;
    TDimensionGroups::EachOwn(Dimensions, Groups);
    FMapIn->Corrs().loadFromParams(*FFuncParams, Groups.List(), mtInput, false);
}

// As constants, dimensions are kept even when no parameter matches; the parameter of such a
// correlation then has an empty name, and no error is raised.
void TCCFunction::addConstsToMapIn(const TCCDimensions& Dimensions) {
    TDimensionGroups Groups;
    TDimensionGroups::EachOwn(Dimensions, Groups);
    FMapIn->CorrConsts().loadFromParams(*FFuncParams, Groups.List(), mtInput, true);
}

// On the output side a dimension without a matching parameter is left out without an error, even
// when it has a value.
void TCCFunction::addCorrsToMapOut(const TCCDimensions& Dimensions) {
    TDimensionGroups Groups;
    TDimensionGroups::EachOwn(Dimensions, Groups);
    FMapOut->Corrs().loadFromParams(*FFuncParams, Groups.List(), mtOutput, false);
}

// The dimensions stay together in one correlation, whose parameter is sought by the last of them.
// That parameter may stay unnamed, since saving an output constant does not write it.
void TCCFunction::addConstsToMapOut(const TCCDimensions& Dimensions) {
    TDimensionGroups Groups;
    TDimensionGroups::AllInOne(Dimensions, Groups);
    FMapOut->CorrConsts().loadFromParams(*FFuncParams, Groups.List(), mtOutput, true);
}

// Matching here goes by parameter name, unlike loadFromParams, which goes by the name of the
// function dimension. The dimension and its value come from Given, while the parameter copy comes
// from this function. Given parameters without a namesake are skipped and none raises an error;
// two given ones of the same name yield two correlations.
void TCCFunction::FromParams(TCCCorrelations& Target, const TCCFuncParams& Given) const {
    std::vector<std::unique_ptr<TCCCorrelation>> Made;
    for (int32_t I = 0; I < Given.Count(); ++I) {
        const TCCFuncParam* Param = Given.Get(I);
        const TCCFuncParam* Own = FFuncParams->Get(std::string_view(Param->Name()));
        if (!Own)
            continue;
        auto Correlation = std::make_unique<TCCCorrelation>();
        auto Dimension = std::make_unique<TCCDimension>();
        Dimension->Assign(&Param->FuncDimension());
        Correlation->Dimensions().Add(std::move(Dimension));
        Correlation->FuncParam().Assign(Own);
        Made.push_back(std::move(Correlation));
    }
    Target.Clear();
    for (std::unique_ptr<TCCCorrelation>& Correlation : Made)
        Target.Add(std::move(Correlation));
}

void TCCFunction::addCorrsToMapIn(const TCCFuncParams& FuncParams) {
    FromParams(FMapIn->Corrs(), FuncParams);
}

void TCCFunction::addConstsToMapIn(const TCCFuncParams& FuncParams) {
    FromParams(FMapIn->CorrConsts(), FuncParams);
}

void TCCFunction::addCorrsToMapOut(const TCCFuncParams& FuncParams) {
    FromParams(FMapOut->Corrs(), FuncParams);
}

std::string TCCFunction::getDimensionNameByFuncParamName(std::string_view fname) const {
    const TCCFuncParam* Param = FFuncParams->Get(fname);
    return Param ? Param->FuncDimension().Name() : std::string();
}

// ---- TCCFunctions ------------------------------------------------------------

TCCFunctions::TCCFunctions() : TCCList(&CCListItemClass<TCCFunction>) {}

// As with parameters, Get(Index) casts without a check and depends on every item being a function.
void TCCFunctions::CheckItem(const TCCListItem* Item) const {
    CheckItemOf<TCCFunction>(Item, "A function list holds functions only");
}

TCCFunction* TCCFunctions::Get(std::string_view Name) const {
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I)->Name() == Name)
            return Get(I);
    return nullptr;
}

TCCFunction* TCCFunctions::findByFuncID(std::string_view FuncID) const {
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I)->FuncID() == FuncID)
            return Get(I);
    return nullptr;
}

// One equal value is enough, and a later difference does not undo it. With constants A=1 and B=2,
// the dimensions A=1, B=3 match through A. The dimensions B=2 alone do not match, because A is
// missing and ends the scan before B is reached.
TCCFunction* TCCFunctions::findByMappingout(const TCCDimensions& Dimensions) const {
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCCorrelations& Consts = Get(I)->MapOut().CorrConsts();
        bool Matching = false;
        for (int32_t C = 0; C < Consts.Count(); ++C) {
            // Only the first dimension of each constant takes part; a constant with no dimensions
            // gives null and ends the scan like a missing name.
            const TCCDimension* Constant = Consts.Get(C)->Dimensions().Get(0);
            const TCCDimension* Found =
                Constant ? Dimensions.findByName(Constant->Name()) : nullptr;
            if (!Found)
                break;
            if (Found->Value() == Constant->Value())
                Matching = true;
        }
        if (Matching)
            return Get(I);
    }
    return nullptr;
}

// Element must be the list element itself. The list and its items share the name "FUNCTION", so
// passing the parent would read the list as if it were a single function.
void TCCFunctions::loadFromXML(const XmlElement& Element) {
    for (XmlElement Child = Element.FirstChildElement("FUNCTION"); Child;
         Child = Child.NextSiblingElement("FUNCTION")) {
        auto Function = std::make_unique<TCCFunction>();
        Function->loadFromXML(Child);
        // Has to follow loadFromXML, which supplies the identifier for the request. If the request
        // fails, this function is not added, while those added in earlier rounds stay.
        Function->loadFromServer();
        Add(std::move(Function));
    }
}

void TCCFunctions::saveToXML(const XmlElement& Element) const {
    // The list element is appended even when there are no functions.
    const XmlElement List = Element.AppendElement("FUNCTION");
    for (int32_t I = 0; I < Count(); ++I)
        Get(I)->saveToXML(List);
}
