// The sheet object: the calculation-sheet XML document (reading with its
// synchronisation, writing) and copying one sheet into another.

#include "Analysis/CCCellData_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <string_view>
#include <utility>

namespace {

// The text of the CDATA section that is Element's first child; an empty
// element reads as empty text.
std::string CDataText(const XmlElement& Element) {
    // Only the first child counts. Any other kind of node there raises EInvalidCast, even when a
    // CDATA section follows it.
    const XmlNode First = Element.FirstChild();
    if (!First)
        return {};
    if (First.NodeType() != XmlNodeType::CData)
        throw EInvalidCast("Interface not supported: " + First.NodeName() + " inside " +
                           Element.TagName() + " is not a CDATA section");
    return First.NodeValue();
}

// The first child of E named Name; every child walked is taken as an element.
XmlElement FirstNamed(const XmlElement& E, std::string_view Name) {
    // The search stops at the first match and covers direct children only, never deeper levels.
    // With no match an empty element comes back, which ReadXML tests in each of its if conditions.
    for (XmlNode Node = E.FirstChild(); Node; Node = Node.NextSibling()) {
        const XmlElement Child = CCUtils::ChildAsElement(Node, E);
        if (Child.NodeName() == Name)
            return Child;
    }
    return {};
}

// Children with other names are passed over, and the cells are added in document order. The list
// is not cleared first, so the caller must hand in an empty one to get just the cells of this
// element.
void ReadCells(const XmlElement& List, TCCCells& Cells) {
    for (XmlNode Node = List.FirstChild(); Node; Node = Node.NextSibling()) {
        const XmlElement Child = CCUtils::ChildAsElement(Node, List);
        if (!Child.NodeNameIs("CELL"))
            continue;
        Cells.Add(TCCCell::CreateFromXML(Child));
    }
}

// The text goes in as CDATA because it can be XML itself, as with the PROPERTY rules. It is stored
// as text and not as child nodes, and CDataText reads it back that way.
void AppendCData(const XmlElement& Parent, std::string_view Name, const std::string& Text) {
    const XmlElement Element = Parent.AppendElement(Name);
    Element.AppendChild(Parent.OwnerDocument().CreateCDATASection(Text));
}

} // namespace

// Delegating first matters: SetXMLData copies from the members of this sheet, so they must exist
// before it runs. If the reading throws, the delegated constructor has already finished, so the
// destructor still runs and frees them.
TCCCellData::TCCCellData(const XmlElement& XML, IClientObject* AObj) : TCCCellData(AObj) {
    SetXMLData(XML);
}

// ---- Reading -----------------------------------------------------------------

void TCCCellData::SetXMLData(const XmlElement& E) {
    // Read into a fresh sheet and take its content only when all went well.
    // The relations and the parameter index start afresh: kept, they would
    // point at the cells the reload frees.
    TCCCellData Fresh(FDocumentClientObject);
    // What is carried over here is what ReadXML sets only when its attribute or element is
    // present, or does not read at all, such as the grid. A document without VERSION or SETTINGS
    // therefore leaves the current version and coordinates as they are.
    Fresh.FGrid = FGrid;
    Fresh.FGridExtraSection = FGridExtraSection;
    Fresh.FVersion = FVersion;
    Fresh.FHeaderCoords->Assign(FHeaderCoords.get());
    Fresh.FAmountCoords->Assign(FAmountCoords.get());
    Fresh.FParamsCoords->Assign(FParamsCoords.get());
    Fresh.FVirginCells->Assign(FVirginCells.get());
    Fresh.FProperties->Assign(FProperties.get());
    Fresh.FFrameworkRows = FFrameworkRows;
    Fresh.FFooterCellsRelations->Assign(FFooterCellsRelations.get());
    // An exception from here skips the swap and leaves this sheet as it was. After a swap, Fresh
    // holds the old content and releases it on return.
    Fresh.ReadXML(E);
    SwapContent(Fresh);
}

// The text is parsed in full before the sheet is touched, so malformed XML raises EConvertError
// with the parser's reason and changes nothing.
void TCCCellData::SetXMLText(const std::string& Text) {
    const XmlDocument Document = XmlDocument::Create();
    if (!Document.LoadXML(Text))
        throw EConvertError("Текст расчетной таблицы не является XML: " + Document.ParseError());
    SetXMLData(Document.DocumentElement());
}

// Reads attributes first, then the sections, then runs the sync steps over the result. It expects
// a newly built sheet: cells, patterns and dimensions are added to their lists without clearing
// them, so a second call on the same sheet would append to them.
void TCCCellData::ReadXML(const XmlElement& E) {
    // The element is not kept: nothing reads it again, and holding it would
    // keep the whole parsed document alive beside the sheet read from it.
    if (E.HasAttribute("VERSION"))
        FVersion = E.GetAttribute("VERSION");
    FIsTemplate = E.GetAttribute("ISTEMPLATE");
    FName = E.GetAttribute("NAME");
    FParentTemplate = E.GetAttribute("PARENTTEMPLATE");
    // A sheet that names no parent template counts as its own: NAME "A" without PARENTTEMPLATE
    // gives "A" for both. FName must already be read at this point.
    if (FParentTemplate.empty())
        FParentTemplate = FName;
    // Only the exact text "1" means true; a missing attribute or "true" reads as false.
    FDeleted = E.GetAttribute("deleted") == "1";
    FCaptionRule = E.GetAttribute("CAPTION_RULE");
    SetCaption(E.GetAttribute("CAPTION"));
    FAutoCaption = E.GetAttribute("AUTOCAPTION") == "1";
    FBudgetID = E.GetAttribute("BUDGET_ID");

    // The outer CELL element is the list and its CELL children are the cells. The two levels share
    // a name but do not mix, because FirstNamed looks at direct children only. DIMENSION below is
    // nested the same way.
    if (const XmlElement X = FirstNamed(E, "CELL"))
        ReadCells(X, *FCells);
    if (const XmlElement X = FirstNamed(E, "CELLPATTERN"))
        ReadCells(X, *FCellPatterns);
    if (const XmlElement X = FirstNamed(E, "DIMENSION")) {
        for (XmlNode Node = X.FirstChild(); Node; Node = Node.NextSibling()) {
            const XmlElement Child = CCUtils::ChildAsElement(Node, X);
            if (Child.NodeName() != "DIMENSION")
                continue;
            auto Dimension = std::make_unique<TCCDimension>();
            Dimension->loadFromXML(Child);
            FSheetDimensions->Add(std::move(Dimension));
        }
    }
    if (const XmlElement X = FirstNamed(E, "FUNCTION"))
        FFunctions->loadFromXML(X);
    if (const XmlElement X = FirstNamed(E, "FACT"))
        FFacts->loadFromXML(X);
    if (const XmlElement X = FirstNamed(E, "SETTINGS")) {
        const std::string Settings = CDataText(X);
        // An empty SETTINGS element differs from a missing one: empty clears the three coordinate
        // objects, while missing keeps what SetXMLData carried over.
        if (Settings.empty()) {
            FHeaderCoords->Clear();
            FAmountCoords->Clear();
            FParamsCoords->Clear();
        } else {
            CCCalcSheetCoord_Object::loadSettingsFromXML(Settings, *FHeaderCoords, *FAmountCoords,
                                                         *FParamsCoords);
        }
    }
    if (const XmlElement X = FirstNamed(E, "VIRGINXML"))
        FVirginCells->SetCommaText(CDataText(X));
    if (const XmlElement X = FirstNamed(E, "PROPERTY")) {
        // The rules are a complete XML document kept as text inside the section, so they need a
        // parser document of their own. CellDataToXML writes them in the same form.
        const XmlDocument Rules = XmlDocument::Create();
        Rules.LoadXML(CDataText(X));
        FProperties->loadFromXML(Rules.DocumentElement());
    }
    if (const XmlElement X = FirstNamed(E, "FRAMEWORK"))
        FFrameworkRows = getFrameworkRowsToString(X);

    // These steps work on the sheet as a whole, so they wait until the last section is read.
    // Called through SetXMLData they still run on the fresh sheet, so an exception from one of
    // them does not reach the live sheet.
    syncDimensions(nullptr, true);
    syncDimensions(FCellPatterns.get(), true);
    syncCells(nullptr);
    getCallBackDimensions();
    SetVirginValues();
    syncExtraSectionCells(nullptr);
    syncCellProperties(nullptr);
    syncCellRelations(nullptr);
}

// This is the commit step of a reload: it is noexcept and only exchanges members, so it cannot
// stop halfway. A field added to the sheet needs a line here, or a reload would leave its old
// value in place.
void TCCCellData::SwapContent(TCCCellData& Other) noexcept {
    using std::swap;
    swap(FVersion, Other.FVersion);
    swap(FCells, Other.FCells);
    swap(FSheetDimensions, Other.FSheetDimensions);
    swap(FGrid, Other.FGrid);
    swap(FIsTemplate, Other.FIsTemplate);
    swap(FBudgetID, Other.FBudgetID);
    swap(FName, Other.FName);
    swap(FDeleted, Other.FDeleted);
    swap(FFunctions, Other.FFunctions);
    swap(FRelations, Other.FRelations);
    swap(FVirginCells, Other.FVirginCells);
    swap(FFacts, Other.FFacts);
    swap(FCellProperties, Other.FCellProperties);
    swap(FProperties, Other.FProperties);
    swap(FDocumentClientObject, Other.FDocumentClientObject);
    swap(FCaptionRule, Other.FCaptionRule);
    swap(FCaption, Other.FCaption);
    swap(FParentTemplate, Other.FParentTemplate);
    swap(FCellPatterns, Other.FCellPatterns);
    swap(FGridExtraSection, Other.FGridExtraSection);
    swap(FHeaderCoords, Other.FHeaderCoords);
    swap(FAmountCoords, Other.FAmountCoords);
    swap(FParamsCoords, Other.FParamsCoords);
    swap(FAutoCaption, Other.FAutoCaption);
    swap(FFrameworkRows, Other.FFrameworkRows);
    swap(FCellRelations, Other.FCellRelations);
    swap(FFooterCellsRelations, Other.FFooterCellsRelations);
    swap(FExtraSectionHash, Other.FExtraSectionHash);
    swap(FIsExtraSectionOnly, Other.FIsExtraSectionOnly);
}

// ---- Writing -----------------------------------------------------------------

void TCCCellData::fillHeader(const XmlElement& Element) const {
    Element.SetAttribute("VERSION", FVersion);
    Element.SetAttribute("NAME", FName);
    // The attribute is removed and not just left out, because the caller's element may already
    // carry it from an earlier save.
    if (FDeleted)
        Element.SetAttribute("deleted", "1");
    else
        Element.RemoveAttribute("deleted");
    Element.SetAttribute("CAPTION_RULE", FCaptionRule);
    Element.SetAttribute("CAPTION", FCaption);
    Element.SetAttribute("AUTOCAPTION", CCUtils::BoolTo01(FAutoCaption));
    Element.SetAttribute("PARENTTEMPLATE", FParentTemplate);
    Element.SetAttribute("BUDGET_ID", FBudgetID);
}

// Writes the header, the cells and the other sections under Element. GridReturnAbsoluteRowCol adds
// row and column indexes to the cells, and GridReturnFramework adds the FRAMEWORK block; with both
// false the grid is not consulted.
void TCCCellData::CellDataToXML(const XmlElement& Element, bool GridReturnAbsoluteRowCol,
                                bool GridReturnFramework) const {
    fillHeader(Element);

    const bool FromGrid = FGrid && (GridReturnAbsoluteRowCol || GridReturnFramework);
    TStringList Framework;
    const XmlElement CellList = Element.AppendElement("CELL");
    for (int32_t I = 0; I < FCells->Count(); ++I) {
        const TCCCell* Cell = FCells->Get(I);
        const XmlElement Child = CellList.AppendElement("CELL");
        Cell->saveToXML(Child);
        // Without a grid, for an extra section cell or for a cell with no relation, the cell is
        // saved without a grid position and gets no framework entry.
        if (!FromGrid || Cell->IsExtraSectionCell() || !FRelations->findByCell(Cell))
            continue;
        std::string Row;
        std::string Col;
        // GridEntry returns the entry and also fills Row and Col, so one call serves both the
        // framework list and the index attributes.
        Framework.Add(Cell->CC_GUID() + "=" + GridEntry(*Cell, &Row, &Col));
        if (GridReturnAbsoluteRowCol) {
            Child.SetAttribute("COLUMN_INDEX", Col);
            Child.SetAttribute("ROW_INDEX", Row);
        }
    }

    const XmlElement PatternList = Element.AppendElement("CELLPATTERN");
    for (int32_t I = 0; I < FCellPatterns->Count(); ++I)
        FCellPatterns->Get(I)->saveToXML(PatternList.AppendElement("CELL"));

    FSheetDimensions->saveToXML(Element.AppendElement("DIMENSION"));
    FFunctions->saveToXML(Element);
    FFacts->saveToXML(Element);
    AppendCData(Element, "SETTINGS",
                CCCalcSheetCoord_Object::saveSettingsToXML(*FHeaderCoords, *FParamsCoords, *FAmountCoords));

    const XmlElement Rules = Xmlutils::CreateDocumentWithRoot("PROPERTY");
    FProperties->saveToXML(Rules);
    AppendCData(Element, "PROPERTY", Rules.Xml());

    if (!GridReturnFramework || (!FGrid && FFrameworkRows.empty()))
        return;
    const XmlElement Block = Element.AppendElement("FRAMEWORK");
    if (FGrid)
        getFrameworkHeaderToXML(Block);
    // With a grid the rows are those collected in the cell loop. Without one, the rows kept from
    // the last read are written back, so they survive a read and save with no grid attached.
    getFrameworkRowsToXML(Block, FGrid ? Framework.CommaText() : FFrameworkRows);
}

// The SHEET element is returned without being appended to its document. It carries neither grid
// indexes nor a framework block.
XmlElement TCCCellData::XMLData() const {
    const XmlDocument Document = XmlDocument::Create();
    const XmlElement Sheet = Document.CreateElement("SHEET");
    CellDataToXML(Sheet, false, false);
    return Sheet;
}

// ---- Copying -----------------------------------------------------------------

void TCCCellData::Assign(const TPersistent* Source) {
    // A null source or one that is not a sheet gives a null pointer here and is left to the base
    // class.
    const auto* Other = dynamic_cast<const TCCCellData*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    // Nothing may point at the cells the list assignments free.
    FRelations->Clear();
    FCellProperties->Clear();
    FExtraSectionHash->Clear();

    FVersion = Other->FVersion;
    FCells->Assign(Other->FCells.get());
    FCellPatterns->Assign(Other->FCellPatterns.get());
    FSheetDimensions->Assign(Other->FSheetDimensions.get());
    FGrid = Other->FGrid;
    FIsTemplate = Other->FIsTemplate;
    FParentTemplate = Other->FParentTemplate;
    FName = Other->FName;
    FDeleted = Other->FDeleted;
    FFunctions->Assign(Other->FFunctions.get());
    syncExtraSectionCells(FCells.get());
    // Relations and format bindings refer to cells, so both cell lists are passed to lead from a
    // cell of Other to its copy here. FCells must be assigned before this line. For the bindings,
    // cell 5 of Other becomes cell 5 of this sheet, and unequal counts throw.
    FRelations->Assign(*Other->FRelations, *Other->FCells, *FCells);
    FProperties->Assign(Other->FProperties.get());
    FCellProperties->Assign(*Other->FCellProperties, *Other->FCells, *FCells);
    FFacts->Assign(Other->FFacts.get());
    FVirginCells->SetText(Other->FVirginCells->Text());
    FCaptionRule = Other->FCaptionRule;
    FCaption = Other->FCaption;
    FAutoCaption = Other->FAutoCaption;
    FDocumentClientObject = Other->FDocumentClientObject;
    FFrameworkRows = Other->FFrameworkRows;
    FHeaderCoords->Assign(Other->FHeaderCoords.get());
    FAmountCoords->Assign(Other->FAmountCoords.get());
    FParamsCoords->Assign(Other->FParamsCoords.get());
    FGridExtraSection = Other->FGridExtraSection;
    FFooterCellsRelations->Assign(Other->FFooterCellsRelations.get());
}
