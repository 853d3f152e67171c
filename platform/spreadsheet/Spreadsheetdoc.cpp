/*
 * Keeps one calculation sheet open for an opener, either as a computed TSpreadSheet in FSheet or
 * as a plain XML tree in FCellData. SetXMLData picks the form from the root element and clears the
 * other one; the reading and typing methods ask FSheet first and fall back to the tree. FGiven
 * holds the text that Closing restores when the user cancels. EditorClose drives the end: it
 * settles the changes, reports the event to the opener and then gives up the child name through
 * Close.
 */
#include "platform/spreadsheet/Spreadsheetdoc.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Xmlutils.h"

namespace {

constexpr const char* CellsPage = "CELLS";

// One of the three children is enough to make a SPREADSHEET root a payload to compute; a root with
// none of them is opened as a stored sheet.
bool IsPayload(const XmlElement& Root) {
    return Root.FirstChildElement("PARAMS") || Root.FirstChildElement("DATASET") ||
           Root.FirstChildElement("SHEET");
}

std::string StoredText(const TSpreadSheet& Sheet) {
    const XmlElement Element = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    std::string Text;
    Sheet.SaveToXML(Element, Text);
    return Text;
}

} // namespace

// ---- THostEditorDocument ----

void* THostEditorDocument::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<IDocument, ISpreadSheetEditor>(this, Iid))
        return P;
    return TClientObject::GetInterface(Iid);
}

void THostEditorDocument::Show() {
    FShown = true;
    FClosed = false;
}

void THostEditorDocument::Close(bool AReleaseName) {
    FShown = false;
    // The name is cleared only while it still leads to this object, so another child that has
    // taken the same name stays in place.
    if (AReleaseName && Owner() != nullptr && Owner()->Get_Children(Name()).Get() == this)
        Owner()->Set_Children(Name(), nullptr);
}

void THostEditorDocument::EditorClose(bool TakeChanges) {
    // A repeated call returns here without a second event. A document that was prepared but never
    // shown passes, because FClosed starts out false.
    if (FClosed && !FShown)
        return;
    // Closing runs before the flags change: if it throws, the editor stays as it was and no event
    // goes out.
    Closing(TakeChanges);
    FShown = false;
    FClosed = true;
    // The opener reads the document in its event; the name goes afterwards.
    const ComPtr<IClientObject> Self(this);
    // Self holds a reference until the function ends, since the handler or Close may drop the
    // opener's. The flags are already set, so an EditorClose called from the handler returns at
    // once.
    DispatchEvent(TakeChanges ? hecResult : hecCancelled);
    Close(true);
}

// ---- TSpreadSheetDocument ----

TSpreadSheetDocument::TSpreadSheetDocument() = default;
TSpreadSheetDocument::~TSpreadSheetDocument() = default;

void* TSpreadSheetDocument::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<ISpreadSheetDocument>(this, Iid))
        return P;
    return THostEditorDocument::GetInterface(Iid);
}

ComPtr<ISpreadSheetCallback> TSpreadSheetDocument::OwnerCallback() {
    return ComPtr<IClientObject>(Owner()).As<ISpreadSheetCallback>();
}

void TSpreadSheetDocument::Load(int64_t) {
    throw EInvalidOperation("Расчетный лист открывается по данным, а не по идентификатору");
}

std::string TSpreadSheetDocument::XMLData() {
    if (FSheet)
        return StoredText(*FSheet);
    if (FCellData && FCellData.DocumentElement())
        return FCellData.DocumentElement().Xml();
    return std::string();
}

void TSpreadSheetDocument::SetXMLData(const std::string& Value) {
    const XmlElement Root = Xmlutils::LoadFromXML(Value);
    // Checked before a field is touched, so unreadable text leaves the current sheet in place.
    if (!Root)
        throw Exception("Расчетный лист не читается: данные не являются XML");
    FGiven = Value;
    if (Root.TagName() != "SPREADSHEET") {
        FSheet.reset();
        FCellData = XmlDocument::Create();
        FCellData.AppendChild(FCellData.ImportNode(Root, true));
        return;
    }
    auto Sheet = std::make_unique<TSpreadSheet>(nullptr, true);
    if (IsPayload(Root)) {
        const ComPtr<ISpreadSheetCallback> Callback = OwnerCallback();
        Sheet->LoadPayload(Root, Callback.Get(), Params());
    } else {
        Sheet->LoadFromXML(Root);
    }
    FSheet = std::move(Sheet);
    FCellData = XmlDocument();
    // What a cancel returns to: the sheet as computed for the user.
    FGiven = StoredText(*FSheet);
}

std::string TSpreadSheetDocument::GetPrintData(bool WithTotals) {
    return FSheet ? FSheet->GetPrintData(WithTotals) : std::string();
}

void TSpreadSheetDocument::ReCalculate() {
    if (!FSheet)
        return;
    const ComPtr<ISpreadSheetCallback> Callback = OwnerCallback();
    FSheet->ReCalculate(Callback.Get());
}

std::vector<std::string> TSpreadSheetDocument::EditorPages() {
    if (FSheet)
        return FSheet->PageNames();
    if (FCellData)
        return {CellsPage};
    return {};
}

// Scans the CELL elements in document order, so the first one wins when a GUID repeats. The result
// is an empty element when none matches or no tree is held.
XmlElement TSpreadSheetDocument::FindCell(const std::string& Guid) const {
    if (!FCellData)
        return XmlElement();
    for (const XmlElement& Cell : FCellData.GetElementsByTagName("CELL"))
        if (Cell.GetAttribute("CC_GUID") == Guid)
            return Cell;
    return XmlElement();
}

std::string TSpreadSheetDocument::EditorCellText(const std::string& Page, const std::string& Cell) {
    if (FSheet)
        return FSheet->CellText(Page, Cell);
    const XmlElement E = Page == CellsPage ? FindCell(Cell) : XmlElement();
    return E ? E.GetAttribute("AMOUNT") : std::string();
}

std::string TSpreadSheetDocument::EditorCellRefusal(const std::string& Page, const std::string& Cell) {
    if (FSheet)
        return FSheet->CellRefusal(Page, Cell);
    if (!FCellData)
        return "Расчетный лист не открыт";
    if (Page != CellsPage)
        return "Страницы \"" + Page + "\" нет в расчетном листе";
    const XmlElement E = FindCell(Cell);
    if (!E)
        return "Ячейки " + Cell + " нет в расчетном листе";
    if (!E.GetAttribute("FORMULA").empty())
        return "Ячейка " + Cell + " считается по формуле";
    return std::string();
}

void TSpreadSheetDocument::EditorEnterCell(const std::string& Page, const std::string& Cell,
                                           const std::string& Input) {
    if (FSheet) {
        FSheet->EnterCell(Page, Cell, Input);
        return;
    }
    // An empty refusal also proves that the cell exists, so FindCell below cannot return an empty
    // element.
    const std::string Why = EditorCellRefusal(Page, Cell);
    if (!Why.empty())
        throw Exception(Why);
    FindCell(Cell).SetAttribute("AMOUNT", Input);
}

std::string TSpreadSheetDocument::EditorCaption() {
    if (FSheet && !FSheet->Caption().empty())
        return FSheet->Caption();
    return Name();
}

void TSpreadSheetDocument::Closing(bool TakeChanges) {
    if (TakeChanges || FGiven.empty())
        return;
    if (FSheet) {
        auto Sheet = std::make_unique<TSpreadSheet>(nullptr, false);
        // FGiven is by now the stored form of the computed sheet, so its root goes straight to
        // LoadFromXML and the opener's callback is not needed again.
        Sheet->LoadFromXML(Xmlutils::LoadFromXML(FGiven));
        FSheet = std::move(Sheet);
    } else {
        FCellData = XmlDocument::Create();
        FCellData.LoadXML(FGiven);
    }
}

namespace Spreadsheetdoc {

ComPtr<ISpreadSheetEditor> EditorOf(IClientObject* Obj) {
    return ComPtr<IClientObject>(Obj).As<ISpreadSheetEditor>();
}

} // namespace Spreadsheetdoc
