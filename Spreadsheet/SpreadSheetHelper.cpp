/*
 * Moves one calculation sheet between the server, a working document and the host's editor.
 * Requests are small elements whose action attribute selects the operation, and a sheet that comes
 * back is parsed into FTempCalcBook by LoadWorkingSheet. XLEdit fills that document and
 * OpenSpreadSheet packs it with parameters and rows for the editor. XLEditClosed then brings the
 * result into FCalcBook and a fresh working document, while CloseCancel restores the text XLEdit
 * saved. The link, fact table and mode flags are read at the time of each call, so an owner sets
 * them first.
 */
#include "Spreadsheet/SpreadSheetHelper.h"

#include "Spreadsheet/ExcelUtils.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/spreadsheet/Spreadsheet_object.h"
#include "platform/spreadsheet/Spreadsheetdoc.h"
#include "platform/spreadsheet/Sscoord_object.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/spreadsheet/Sssynchronizer_object.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <utility>

namespace {

// One tag serves the requests, the editor's payload and the stored sheet, so a change here changes
// all three.
constexpr const char* SheetTag = "SPREADSHEET";

// A "SPREADSHEET" request of its own document, attributes in the order given.
XmlElement SheetRequest(std::initializer_list<std::pair<std::string_view, std::string_view>> Attributes) {
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot(SheetTag);
    Request.SetAttributes(Attributes);
    return Request;
}

// The root can be null, so callers that need a sheet test it before use.
XmlElement Send(const XmlElement& Request) {
    return Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
}

// A deleted sheet stays held with this mark: AddToCalcTables still sends it, while HasCalcBook
// answers false.
bool MarkedDeleted(const XmlElement& Sheet) {
    return Ssutils::SSStrToBool(Sheet.GetAttribute("DELETED"));
}

} // namespace

TSpreadSheetHelper::TSpreadSheetHelper(IClientObject* AObj, TDataSet* ADataSet,
                                       const std::string& ObjName)
    : Obj(AObj), FObjName(ObjName), FDataSet(ADataSet) {}

TSpreadSheetHelper::~TSpreadSheetHelper() = default;

// ---- The working sheet ----

XmlElement TSpreadSheetHelper::WorkingSheet() const {
    // Null before the first load and also after a text that gave no root, so a document in
    // FTempCalcBook alone does not prove there is a sheet.
    return FTempCalcBook ? FTempCalcBook.DocumentElement() : XmlElement();
}

bool TSpreadSheetHelper::HasWorkingSheet() const {
    return static_cast<bool>(WorkingSheet());
}

void TSpreadSheetHelper::LoadWorkingSheet(const std::string& Xml) {
    // Parsing goes into a new document that is assigned afterwards, so an exception from LoadXML
    // leaves the previous working copy in place.
    const XmlDocument Copy = XmlDocument::Create();
    Copy.LoadXML(Xml);
    FTempCalcBook = Copy;
    const XmlElement Root = Copy.DocumentElement();
    // Overwritten on every load. When the root has neither attribute the name ends up empty, and
    // getParentTemplate then asks the server.
    FParentTemplate = Root.GetAttribute("PARENTTEMPLATE");
    if (FParentTemplate.empty())
        FParentTemplate = Root.GetAttribute("NAME");
}

std::string TSpreadSheetHelper::getKeyFields() const {
    return WorkingSheet().GetAttribute("KEY_FIELDS");
}

int32_t TSpreadSheetHelper::getKeyFieldsCount() const {
    TStringList Keys;
    Keys.SetCommaText(getKeyFields());
    return Keys.Count();
}

void TSpreadSheetHelper::ApplyCellTemplateKeys(const std::string& Params) {
    const XmlElement Sheet = WorkingSheet();
    if (!Sheet)
        return;
    // Matching is by position. With KEY_FIELDS "A,B,C", a key column 0 named X and an ordinary
    // column 1, the result is "X,B,C" as long as column 2 is absent or no key column.
    TStringList Keys;
    Keys.SetCommaText(Sheet.GetAttribute("KEY_FIELDS"));
    TSSCoords Columns;
    Columns.LoadFromString(Params, "CELL_TEMPLATES");
    for (int I = 0; I < Keys.Count(); ++I)
        if (const TSSCoord* Column = Columns.getByColumn(I); Column && Column->GetIsKeyColumn())
            Keys.SetStrings(I, Column->GetKeyFieldName());
    Sheet.SetAttribute("KEY_FIELDS", Keys.CommaText());
}

void TSpreadSheetHelper::SaveCalcBookToXML(const XmlElement& XML) const {
    const XmlElement Sheet = WorkingSheet();
    if (!Sheet)
        return;
    // The inner sheet is cloned into XML's own document, so the working copy stays whole and can
    // still be edited or saved again.
    Xmlutils::CopyAttributes(Sheet, XML);
    if (const XmlElement Inner = Sheet.FirstElementByTagName(SheetTag))
        XML.AppendChild(Xmlutils::CloneXMLNodeToXMLDoc(Inner, XML.OwnerDocument()));
}

// ---- Server requests ----

bool TSpreadSheetHelper::HasCalcBookOnServer() {
    const XmlElement Reply = Send(SheetRequest({{"LINK", FLink}, {"action", "has_calcbook"}}));
    return Reply.GetAttribute("HAS_CALCBOOK") == "1";
}

std::string TSpreadSheetHelper::GetLinkByServer() {
    const XmlElement Reply = Send(SheetRequest({{"LINK", FLink}, {"action", "read_by_link_simple"}}));
    const std::string Text = Reply ? Reply.Xml() : std::string();
    // A bare root is how the server says there is no sheet. The comparison is by exact text, so a
    // root with even one attribute counts as a sheet.
    return Text == "<SPREADSHEET/>" ? std::string() : Text;
}

void TSpreadSheetHelper::GetTemplateByServer(const std::string& ATemplateName) {
    // Armed before the request, so a throw from sending, from the null check or from loading ends
    // in the same cleared state. A normal return leaves it idle.
    TScopeFailure Forget([this] {
        DropWorkingCopy();
        FParentTemplate.clear();
        FParentTemplateID.clear();
    });
    const XmlElement Reply = Send(SheetRequest({{"NAME", ATemplateName}, {"action", "read_template"}}));
    if (!Reply)
        throw Exception("Сервер не вернул шаблон расчетной таблицы \"" + ATemplateName + "\"");
    LoadWorkingSheet(Reply.Xml());
    const XmlElement Sheet = WorkingSheet();
    // Must be read before the attribute is removed below. It later travels to the editor as
    // PARENT_TEMPLATE_ID.
    if (!FTemplateMode)
        FParentTemplateID = Sheet.GetAttribute("ID");
    // Started from a template, the sheet is saved as a new one.
    Sheet.RemoveAttribute("ID");
}

void TSpreadSheetHelper::RefreshCalcBookByServer(const std::string& Name) {
    const XmlElement Reply =
        Send(SheetRequest({{"LINK", FLink}, {"NAME", Name}, {"action", "read_by_link"}}));
    // Taken only once the server answered with a sheet: a failed read must
    // not leave an empty sheet that a save would then store over the real one.
    if (Reply)
        LoadWorkingSheet(Reply.Xml());
}

std::string TSpreadSheetHelper::getParentTemplate() {
    // An empty answer is not remembered, so the next call sends the request again.
    if (FParentTemplate.empty())
        FParentTemplate =
            Send(SheetRequest({{"LINK", FLink}, {"action", "get_parenttemplate"}})).GetAttribute("PARENTTEMPLATE");
    return FParentTemplate;
}

// ---- What exists ----

bool TSpreadSheetHelper::HasCalcBook() {
    // The local sheet decides alone: one marked deleted answers false without a request, even if
    // the server still stores a sheet for the link.
    if (FCalcBook)
        return !MarkedDeleted(FCalcBook);
    return HasCalcBookOnServer();
}

XmlElement TSpreadSheetHelper::GetCalcBook() {
    // A null result is not remembered either, so each call asks the server while it has no sheet.
    if (!FCalcBook)
        FCalcBook = Xmlutils::LoadFromXML(GetLinkByServer());
    // The link may have changed since the sheet was taken, for example from the DocumentLink
    // placeholder to a real identifier, so the stamp is renewed here.
    if (FCalcBook && !FTemplateMode)
        FCalcBook.SetAttribute("LINK", FLink);
    return FCalcBook;
}

void TSpreadSheetHelper::SetCalcBook(const XmlElement& Value) {
    if (!Value)
        throw Exception("Расчетный лист не задан");
    FCalcBook = Value;
    // The working copy is built from text, so later edits to it do not reach FCalcBook.
    LoadWorkingSheet(Value.Xml());
}

void TSpreadSheetHelper::AddToCalcTables(const XmlElement& CalcTables) {
    // The check keeps GetCalcBook from reading the server here, so a sheet nobody touched is not
    // sent back. Going through GetCalcBook still renews the link stamp.
    if (HasLocalCalcBook())
        CalcTables.AppendChild(Xmlutils::CloneXMLNodeToXMLDoc(GetCalcBook(), CalcTables.OwnerDocument()));
}

TDataSet* TSpreadSheetHelper::DataSet() {
    TDataSet* Result = FDataSet;
    if (OnGetDataSet)
        OnGetDataSet(this, Result);
    return Result;
}

// ---- Templates ----

std::string TSpreadSheetHelper::GetMenuTemplates(const std::string& XMLData) {
    TStringList Menu;
    Menu.SetCommaText(Ssutils::GetListTemplates("read_templates_names", std::string(), XMLData));
    if (HasCalcBook())
        Menu.Insert(0, SpreadSheetHelper::CurrentTableEntry);
    return Menu.CommaText();
}

bool TSpreadSheetHelper::IsStdTemplate(const std::string& ATemplateName, const std::string& AXMLData) {
    if (ATemplateName.empty())
        return false;
    TStringList Menu;
    Menu.SetCommaText(GetMenuTemplates(AXMLData));
    // Entries have the form kind=name, so "1=A" matches the name "A". The current table's entry
    // has kind "2" and never matches.
    for (int I = 0; I < Menu.Count(); ++I)
        if (Menu.Names(I) == "1" && Menu.ValueFromIndex(I) == ATemplateName)
            return true;
    return false;
}

// ---- Editing ----

ComPtr<IDocument> TSpreadSheetHelper::GetOpenedSpreadSheet() {
    if (Obj == nullptr)
        return nullptr;
    return Obj->Get_Children(FObjName).As<IDocument>();
}

ComPtr<IDocument> TSpreadSheetHelper::XLEdit(const std::string& ATemplateName,
                                             const std::string& AXLEditParams, bool AShow,
                                             const std::string& ACallContextParams) {
    // With an editor already open, the template name and both parameter texts of this call are
    // ignored.
    if (ComPtr<IDocument> Opened = GetOpenedSpreadSheet()) {
        if (AShow)
            Opened->Show();
        return Opened;
    }
    FXLEditParams = AXLEditParams;
    FCallContextParams = ACallContextParams;
    // Done before the text is saved below, so neither the editor nor a later cancel brings the
    // deleted sheet back.
    if (FCalcBook && MarkedDeleted(FCalcBook))
        DropWorkingCopy();
    // Taken before a template replaces the working copy, so a cancel returns to the sheet that
    // stood there. On a first opening it is empty, and a cancel drops the copy.
    FTempCalcBookSaved = HasWorkingSheet() ? WorkingSheet().Xml() : std::string();
    if (!ATemplateName.empty())
        GetTemplateByServer(ATemplateName);
    // Reached with no document only when no template was asked for and none is left from an
    // earlier edit. A sheet already edited therefore reopens as it is, not as the server has it.
    if (!FTempCalcBook)
        RefreshCalcBookByServer(std::string());

    ComPtr<IDocument> Editor = OpenSpreadSheet();
    if (Editor && AShow)
        Editor->Show();
    return Editor;
}

std::string TSpreadSheetHelper::PayloadParams() const {
    TStringList Params;
    Params.SetCommaText(FXLEditParams);
    // An empty value removes the entry, also one the caller gave.
    Params.SetValues("FACT_TABLE", FFactTable);
    Params.SetValues("PARENT_TEMPLATE_ID", FParentTemplateID);
    Params.SetValues("ADMIN_MODE", FAdminMode ? "1" : "");
    // The helper's flags win over the caller's text: "TEMPLATE_MODE=1" given in FXLEditParams
    // disappears while FTemplateMode is false.
    Params.SetValues("TEMPLATE_MODE", FTemplateMode ? "1" : "");
    Params.SetValues("SIMPLEOPEN_MODE", FSimpleOpenMode ? "1" : "");
    return Params.CommaText();
}

std::string TSpreadSheetHelper::PayloadData(const std::string& KeyFields) {
    // Simple mode wins when both modes are set. Neither mode touches the data set, so only an
    // ordinary opening requires one.
    if (FSimpleOpenMode)
        return std::string();
    if (FTemplateMode)
        return TSSSynchronizer::getFictiveDataSetAsString(KeyFields);
    TDataSet* Rows = DataSet();
    if (Rows == nullptr)
        throw Exception("Не задан набор данных расчетного листа");
    return TSSSynchronizer::getDataSetAsString(*Rows, KeyFields);
}

ComPtr<IDocument> TSpreadSheetHelper::OpenSpreadSheet() {
    // A working copy whose text did not load holds no sheet to open either.
    if (!HasWorkingSheet())
        throw Exception("Ошибка при открытии расчетного листа");
    if (Obj == nullptr)
        return nullptr;
    // The child gets the name FObjName, by which GetOpenedSpreadSheet finds it later.
    ComPtr<IDocument> Editor = Obj->Kernel().CreateObject("SPREADSHEETDOC", Obj, FObjName, FCallContextParams);
    if (!Editor)
        return nullptr;
    ExcelUtils::HandOverToChild(*Obj, FObjName, [&] {
        const XmlElement Payload = Xmlutils::CreateDocumentWithRoot(SheetTag);
        // Must come before PayloadData, because the rows are written for the key fields this call
        // may replace.
        ApplyCellTemplateKeys(FXLEditParams);
        if (FFactTable.empty() && !FTemplateMode)
            throw Exception("Не задана таблица фактов");
        const std::string Params = PayloadParams();
        const std::string Data = PayloadData(getKeyFields());
        // The DOM splits a CDATA section at any "]]>" inside it, so no text
        // of the owner can end the section early.
        Xmlutils::AppendCDATA(Payload.AppendElement("PARAMS"), Params);
        Xmlutils::AppendCDATA(Payload.AppendElement("DATASET"), Data);
        Payload.AppendElement("SHEET").AppendChild(WorkingSheet());
        Editor->SetXMLData(Payload.Xml());
    });
    return Editor;
}

void TSpreadSheetHelper::XLEditClosed(const XmlElement& CalcBook) {
    // Either source is reduced to text and parsed again, so the caller's element is not altered by
    // the steps below.
    std::string Text;
    if (CalcBook) {
        Text = CalcBook.Xml();
    } else {
        const ComPtr<IDocument> Editor = GetOpenedSpreadSheet();
        if (!Editor)
            return;
        Text = Editor->XMLData();
    }

    // FCalcBook is replaced near the end, so the guard matters for a failure while the new working
    // copy is loaded.
    const XmlElement Previous = FCalcBook;
    TScopeFailure PutBack([this, &Previous] { FCalcBook = Previous; });

    XmlElement Sheet = Xmlutils::LoadFromXML(Text);
    if (!Sheet)
        throw Exception("Расчетный лист не прочитан: его текст пуст или не является XML");
    // A deleted sheet skips the package: no results reach the data set and the mark stays as
    // received.
    if (!MarkedDeleted(Sheet)) {
        TSpreadSheet Package(nullptr, true);
        Package.LoadFromXML(Sheet);
        if (!FTemplateMode && !FSimpleOpenMode) {
            const ComPtr<ISpreadSheetCallback> Callback =
                ComPtr<IClientObject>(Obj).As<ISpreadSheetCallback>();
            if (!Callback)
                throw EInvalidCast("Владелец расчетного листа \"" + FObjName +
                                   "\" не принимает его результаты (ISpreadSheetCallback)");
            Package.syncToDataSet(DataSet(), Callback.Get());
        }
        // The package writes its form under a new root, and reading that back from text gives the
        // sheet a document of its own.
        const XmlElement Stored = Xmlutils::CreateDocumentWithRoot(SheetTag);
        std::string Unused;
        Package.SaveToXML(Stored, Unused);
        Sheet = Xmlutils::LoadFromXML(Stored.Xml());
    }
    if (!FTemplateMode)
        Sheet.SetAttribute("LINK", FLink);

    FCalcBook = Sheet;
    LoadWorkingSheet(FCalcBook.Xml());
    // The accepted edit becomes the point of return, so a cancel of the next edit stops here and
    // not at an older state.
    FTempCalcBookSaved = HasWorkingSheet() ? WorkingSheet().Xml() : std::string();
}

void TSpreadSheetHelper::CloseCancel() {
    // Only the working copy is restored; the local sheet in FCalcBook stays as the last accepted
    // edit left it.
    if (!FTempCalcBookSaved.empty())
        LoadWorkingSheet(FTempCalcBookSaved);
    else
        DropWorkingCopy();
    FCallContextParams.clear();
}

void TSpreadSheetHelper::ClearChanges() {
    // The link, modes and parent template stay, so the helper can be used again for the same
    // sheet.
    FCalcBook = XmlElement();
    DropWorkingCopy();
    FCallContextParams.clear();
}

void TSpreadSheetHelper::ReCalculate() {
    const ComPtr<IDocument> Editor = GetOpenedSpreadSheet();
    if (!Editor)
        return;
    // An editor that does not offer ISpreadSheetDocument is left alone.
    if (const ComPtr<ISpreadSheetDocument> Sheet = ComPtr<IClientObject>(Editor.Get()).As<ISpreadSheetDocument>())
        Sheet->ReCalculate();
}

namespace SpreadSheetHelper {

std::string MakeLink(const std::string& ObjectName, std::initializer_list<std::string> Keys) {
    std::string Link = UpperCase(ObjectName) + "=";
    // A flag marks the first key because an empty key must keep its separator: "zc_a" with the
    // keys "12", "" and "INP" gives "ZC_A=12;;INP".
    bool First = true;
    for (const std::string& Key : Keys) {
        if (!First)
            Link += ";";
        Link += Key;
        First = false;
    }
    return Link;
}

std::string DocumentLink(const std::string& ObjectName, int64_t DocumentID) {
    // For "zcdoc", identifier 15 gives "ZCDOC=15" and 0 gives "ZCDOC=%DOCUMENT_ID%".
    return MakeLink(ObjectName, {DocumentID == 0 ? std::string(DocumentIDPlaceholder) : IntToStr(DocumentID)});
}

} // namespace SpreadSheetHelper
