// The sheet object: merging cell patterns, format rules and functions given
// as task XML, and the names of user columns.

#include "Analysis/CCCellData_Object.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"

#include <unordered_set>
#include <utility>

namespace {

// The numeric order of index texts: padded to six digits they sort as numbers.
std::string PaddedIndex(const std::string& Index) {
    // An index of "12" becomes "000012", so that "000003" sorts ahead of it although "12" comes
    // before "3" as text. Texts of six or more characters are returned as they are.
    return Index.size() < 6 ? std::string(6 - Index.size(), '0') + Index : Index;
}

// Undoes the padding: "000120" gives "120". A text of nothing but zeros has no first significant
// digit and gives "0" instead of an empty text.
std::string StrippedIndex(const std::string& Padded) {
    const std::size_t First = Padded.find_first_not_of('0');
    return First == std::string::npos ? std::string("0") : Padded.substr(First);
}

} // namespace

// Collects the INDEX of each TASK element at any depth, sorts the padded texts and strips them
// again. Indexes 10, 3, 1, 3 come back as "1", "3", "10", which is the order in which callers run
// the tasks.
std::vector<std::string> TCCCellData::getTaskIndexes(const XmlNode& Document) {
    TStringList Padded;
    for (const XmlElement& Task : Document.GetElementsByTagName("TASK"))
        Padded.Add(PaddedIndex(Task.GetAttribute("INDEX")));
    Padded.Sort();
    // A repeated index would select its first task twice and the others never.
    std::vector<std::string> Result;
    std::unordered_set<std::string> Seen;
    for (int I = 0; I < Padded.Count(); ++I)
        if (std::string Index = StrippedIndex(Padded.Strings(I)); Seen.insert(Index).second)
            Result.push_back(std::move(Index));
    return Result;
}

std::vector<XmlElement> TCCCellData::getTasksByIndex(const XmlNode& Document, std::string_view Path,
                                                     const std::string& Index) {
    // Compared as a value: an index text must not become part of a query.
    return Xmlutils::SelectChildrenByAttribute(Document, Path, "INDEX", Index);
}

// Splits the task's parameters in two. A parameter without a value becomes a correlation and goes
// into both the input and the output map; one with a value becomes a constant of the input map
// only. Constants for the output map are added by the callers.
void TCCCellData::addTaskParamsToFunction(TCCFunction& Function, const XmlElement& Task,
                                          bool ReadOnlyIsConstant) {
    TCCFuncParams Params;
    Params.loadFromXML(Task.FirstElementByTagName("FUNCPARAMS"));
    TCCFuncParams Correlations;
    TCCFuncParams Constants;
    for (int32_t I = 0; I < Params.Count(); ++I) {
        // The target list takes ownership of what it is given, while Params keeps its own
        // elements, so a copy is handed over.
        auto Copy = std::make_unique<TCCFuncParam>();
        Copy->Assign(Params.Get(I));
        const TCCDimension& D = Copy->FuncDimension();
        // An empty read-only parameter is the case the flag decides: with ReadOnlyIsConstant it
        // goes to Constants, without it to Correlations. D refers into Copy, so this is worked out
        // before Copy is moved away.
        const bool Follows = D.Value().empty() && !(ReadOnlyIsConstant && D.ReadOnlyDimension());
        (Follows ? Correlations : Constants).Add(std::move(Copy));
    }
    Function.addCorrsToMapIn(Correlations);
    Function.addConstsToMapIn(Constants);
    Function.addCorrsToMapOut(Correlations);
}

// ---- Cell patterns -------------------------------------------------------------

void TCCCellData::LoadCellPatternToCellData(const std::string& CellPatternXML) {
    // Merges in three passes: read all patterns, add or overwrite them in FCellPatterns, then
    // rewrite the formulas that name an overwritten pattern by its old GUID. Empty text or a
    // missing root element leaves the sheet as it is.
    if (CellPatternXML.empty())
        return;
    const XmlElement Root = Xmlutils::LoadFromXML(CellPatternXML);
    if (!Root)
        return;

    // Every child is read before anything merges, so a bad one changes nothing.
    struct TLoaded {
        std::unique_ptr<TCCCell> Cell;
        TCellType CellType;
    };
    std::vector<TLoaded> Loaded;
    for (XmlNode Node = Root.FirstChild(); Node; Node = Node.NextSibling()) {
        auto Cell = std::make_unique<TCCCell>();
        Cell->loadFromXML(CCUtils::ChildAsElement(Node, Root));
        // Read while Cell still owns the pattern; after the move below the pointer is null.
        const TCellType CellType = Cell->getCellType();
        Loaded.push_back({std::move(Cell), CellType});
    }

    std::vector<std::pair<std::string, std::string>> Replaced;
    for (TLoaded& Item : Loaded) {
        // A pattern counts as the same when both dimensions and cell type match. Patterns added
        // earlier in this loop are searched too, so a second similar one in the same XML can merge
        // into the first.
        TCCCell* Found = FCellPatterns->getSimilarCellByDimensions(Item.Cell->Dimensions(), Item.CellType);
        if (!Found) {
            FCellPatterns->Add(std::move(Item.Cell));
            continue;
        }
        // The pair is noted before Assign overwrites Found, as the old GUID is needed for the
        // formulas below.
        Replaced.emplace_back(Found->CC_GUID(), Item.Cell->CC_GUID());
        Found->Assign(Item.Cell.get());
    }
    if (Replaced.empty())
        return;

    // Every occurrence: a formula may name the replaced pattern more than once.
    for (int32_t I = 0; I < FCellPatterns->Count(); ++I) {
        TCCCell* Pattern = FCellPatterns->Get(I);
        if (Pattern->Formula().empty())
            continue;
        std::string Formula = Pattern->Formula();
        // The pairs are applied in merge order, each to the result of the one before. With the
        // pair G1 and G2, the formula "G1+G1" becomes "G2+G2".
        for (const auto& [Old, New] : Replaced)
            Formula = StringReplace(Formula, Old, New, rfReplaceAll);
        Pattern->SetFormula(Formula);
    }
}

// ---- Format rules --------------------------------------------------------------

void TCCCellData::LoadCellPropertyToCellData(const std::string& CellPropertyXML) {
    if (CellPropertyXML.empty())
        return;
    TCCProperties Loaded;
    Loaded.loadFromXML(Xmlutils::LoadFromXML(CellPropertyXML));

    // In a template each loaded rule is appended, even if one with the same dimensions exists.
    // Elsewhere the existing rule is looked up first and updated.
    const bool Template = FIsTemplate == "1";
    for (int32_t I = 0; I < Loaded.Count(); ++I) {
        const TCCProperty* Rule = Loaded.Get(I);
        TCCProperty* Found = Template ? nullptr : FProperties->GetByDimensions(Rule->Dimensions(), "");
        if (!Found) {
            auto Copy = std::make_unique<TCCProperty>();
            Copy->Assign(Rule);
            FProperties->Add(std::move(Copy));
            continue;
        }
        // A rule that already exists takes over only READONLY from the loaded one, and only when
        // it is given; an empty value keeps the present setting.
        if (const std::string ReadOnly = Rule->PropertyRec().getCustomParameter("READONLY"); !ReadOnly.empty())
            Found->PropertyRec().setCustomParameter("READONLY", ReadOnly);
    }
}

// ---- Functions -----------------------------------------------------------------

void TCCCellData::LoadFunctionToCellData(const std::string& FunctionXML) {
    if (FunctionXML.empty())
        return;
    const XmlElement Root = Xmlutils::LoadFromXML(FunctionXML);
    if (!Root)
        return;
    const XmlDocument Document = Root.OwnerDocument();

    // Tasks run in numeric index order, whatever their order in the XML. The index list covers
    // TASK elements anywhere in the document, but only those under FUNCTIONS are turned into
    // functions here.
    for (const std::string& Index : getTaskIndexes(Document))
        for (const XmlElement& Task : getTasksByIndex(Document, "FUNCTIONS/TASK", Index)) {
            auto Function = std::make_unique<TCCFunction>();
            // The identifier is set before loading, since loadFromServer takes no argument to say
            // which function is meant. The name follows the load, so the task's FUNC_NAME is the
            // one that stays.
            Function->SetFuncID(Task.GetAttribute("FUNC_ID"));
            Function->loadFromServer();
            Function->SetName(Task.GetAttribute("FUNC_NAME"));
            addTaskParamsToFunction(*Function, Task, false);

            TCCDimensions Output;
            Output.loadFromXML(Task.FirstElementByTagName("DIMENSIONS"));
            // The task's DIMENSIONS become constants of the output map, next to the correlations
            // added above. The function joins the sheet only once it is complete.
            Function->addConstsToMapOut(Output);
            FFunctions->Add(std::move(Function));
        }
}

// ---- User column names ---------------------------------------------------------

std::string TCCCellData::getUserDimensionNameByID(const std::string& id) {
    return "Произвольная колонка " + id;
}

// Tries 1, 2, 3 and so on until FSheetDimensions lacks the name, so gaps are reused: with prefix
// "X" and existing "X 1" and "X 3" the result is "X 2". The name is not reserved, so a second call
// before it is added returns the same one.
std::string TCCCellData::getNewUserDimensionName(const std::string& namePrefix) const {
    for (int64_t N = 1;; ++N) {
        const std::string Number = IntToStr(N);
        std::string Candidate = namePrefix.empty() ? getUserDimensionNameByID(Number) : namePrefix + " " + Number;
        if (FSheetDimensions->IndexOf(Candidate) < 0)
            return Candidate;
    }
}

std::string TCCCellData::getCellDirectRelations(const std::string& guid) const {
    return FCellRelations->getDirectRelations(guid);
}
