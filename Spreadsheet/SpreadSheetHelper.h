#pragma once
// TSpreadSheetHelper binds one calculation sheet of the host's spreadsheet
// package to the data of a module or document: it fetches the sheet from the
// server by its link (or starts it from a template), opens it in the host's
// sheet editor ("SPREADSHEETDOC") as a child of its owner, takes it back when
// the editor closes, lets the package write the sheet's results into the
// owner's data set, and keeps the edited sheet until the owner saves it.
//
// Three sheets are in play:
// - the local sheet (CalcBook): what a save carries under "CALCTABLES", as last
//   taken back from the editor or read from the server; none when not held;
// - the working copy: the sheet being edited, a document of its own whose root
//   is the "SPREADSHEET" element handed to the editor;
// - the saved text: the working sheet as it stood when editing began or when
//   the last edit was taken back; a cancel returns to it.
//
// How an owner drives it:
//   TSpreadSheetHelper Helper(GetObj(), Lines, "ZC_FFPGRANT:ARM_PART1_SUM");
//   Helper.SetLink("ZC_FFPGRANT=12;7;1;ARM_PART1_SUM");
//   Helper.SetFactTable("ZC_FFPGRANT");
//   Helper.GetMenuTemplates(R"(<ZC_FFPGRANTLIST SHEETNAME="ARM_PART1_SUM"/>)");  // its menu
//   Helper.XLEdit(Template, CellTemplates, true, CallContext);
//   // in the owner's NotifyEvent, for the sender named like the helper:
//   //   code 0: Helper.XLEditClosed(XmlElement()); code 1: Helper.CloseCancel();
//   // when saving: Helper.AddToCalcTables(CalcTables);
// A calculation without the user (AShow false) is XLEdit, XLEditClosed right
// away, then CalcBook and ClearChanges.
//
// Owns its sheets and texts. Obj (the owner's host object) and the data set
// are not owned and must outlive the helper; Obj must offer
// ISpreadSheetCallback when results are synchronised. User-interface thread
// only. Every server request is synchronous and its failure passes on.

#include "platform/db/DB.h"
#include "platform/host/Clientobj.h"
#include "platform/rtl/System.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

// Supplies the data set the sheet's results go to: called with the helper as
// Sender and DataSet pre-set to the helper's own; the handler may replace it.
using TGetDataSet = std::function<void(TObject* Sender, TDataSet*& DataSet)>;

class TSpreadSheetHelper : public TObject {
public:
    TSpreadSheetHelper(IClientObject* AObj, TDataSet* ADataSet, const std::string& ObjName);
    ~TSpreadSheetHelper() override;
    TSpreadSheetHelper(const TSpreadSheetHelper&) = delete;
    TSpreadSheetHelper& operator=(const TSpreadSheetHelper&) = delete;
    std::string ClassName() const override { return "TSpreadSheetHelper"; }

    // ---- Editing ----

    // Opens the sheet editor under the child name: an editor still open is
    // only shown (with AShow) and returned. Otherwise the working copy comes
    // from ATemplateName when given, else from the server by link, and is
    // handed over with AXLEditParams ("CELL_TEMPLATES", "PARAMFIELDS", ...)
    // and the data set; ACallContextParams become the editor's creation
    // parameters. Raises "Ошибка при открытии расчетного листа" without a
    // sheet to open; a failure while handing it over asks the user whether to
    // go on (No: silent abort). Null when the host made no editor.
    virtual ComPtr<IDocument> XLEdit(const std::string& ATemplateName,
                                     const std::string& AXLEditParams, bool AShow,
                                     const std::string& ACallContextParams);
    // Takes the edited sheet back: CalcBook, or the open editor's sheet when
    // CalcBook is null (nothing happens without either). Unless the sheet is
    // marked deleted, the package writes its results into DataSet() through
    // the owner's ISpreadSheetCallback (not in template or simple mode) and
    // the sheet is stored in the package's form; it becomes the local sheet,
    // stamped with the link (not in template mode), and the new working copy.
    // A failure puts the previous local sheet back.
    virtual void XLEditClosed(const XmlElement& CalcBook);
    // The editor closed without taking its changes: the working copy goes back
    // to the saved text (or goes when there is none).
    void CloseCancel();
    // Drops the local sheet and the working copy: the next use reads the
    // stored sheet again.
    void ClearChanges();
    // The open editor (the child named as the helper), null when none.
    ComPtr<IDocument> GetOpenedSpreadSheet();
    // Computes the open editor's sheet again; nothing without one.
    void ReCalculate();

    // ---- What exists ----

    // A local sheet not marked deleted, else whether the server holds one for
    // the link (one request).
    bool HasCalcBook();
    bool HasLocalCalcBook() const { return static_cast<bool>(FCalcBook); }
    // The local sheet, read from the server by link when none is held (null
    // when the server has none); stamped with the current link unless in
    // template mode, on every read.
    XmlElement GetCalcBook();
    XmlElement CalcBook() { return GetCalcBook(); }
    // Value becomes the local sheet and the working copy; a null value raises.
    void SetCalcBook(const XmlElement& Value);
    // The save rule: appends the local sheet, when one is held, to CalcTables
    // (the "CALCTABLES" element of the owner's save request).
    void AddToCalcTables(const XmlElement& CalcTables);

    // ---- Templates ----

    // The template menu for the owner's context XMLData (an element named
    // after the owner with its key attributes): comma text of kind=name,
    // "1" a standard template, with "2=Текущая расчетная таблица" first when
    // HasCalcBook.
    std::string GetMenuTemplates(const std::string& XMLData);
    // The menu of AXMLData lists ATemplateName under kind "1"; an empty name
    // is never standard (and asks nothing).
    bool IsStdTemplate(const std::string& ATemplateName, const std::string& AXMLData);
    // The working copy from the server's template (its "ID" becomes the parent
    // template identifier unless in template mode, and is removed). A failure
    // leaves no working copy and no parent template.
    void GetTemplateByServer(const std::string& ATemplateName);
    // The working copy from the server's sheet for the link. A failure, or an
    // answer without a sheet, leaves the working copy as it was.
    void RefreshCalcBookByServer(const std::string& Name);
    // The server's sheet for the link as XML text; empty when it has none.
    std::string GetLinkByServer();
    // The template the working sheet descends from; asks the server once
    // while it is not known.
    std::string getParentTemplate();

    // ---- The working sheet ----

    // Its "KEY_FIELDS" (comma text); empty without a working sheet.
    std::string getKeyFields() const;
    int32_t getKeyFieldsCount() const;
    // Key field i of the working sheet becomes the key field of column i of
    // the coordinates under "CELL_TEMPLATES" in Params, when that column is a
    // key column; fields are only replaced, never added.
    void ApplyCellTemplateKeys(const std::string& Params);
    // Copies the working sheet's attributes onto XML and appends a copy of the
    // first "SPREADSHEET" element below it; nothing without a working sheet.
    void SaveCalcBookToXML(const XmlElement& XML) const;

    // ---- Properties ----

    const std::string& Link() const { return FLink; }
    void SetLink(const std::string& Value) { FLink = Value; }
    const std::string& FactTable() const { return FFactTable; }
    void SetFactTable(const std::string& Value) { FFactTable = Value; }
    bool TemplateMode() const { return FTemplateMode; }
    void SetTemplateMode(bool Value) { FTemplateMode = Value; }
    bool AdminMode() const { return FAdminMode; }
    void SetAdminMode(bool Value) { FAdminMode = Value; }
    bool SimpleOpenMode() const { return FSimpleOpenMode; }
    void SetSimpleOpenMode(bool Value) { FSimpleOpenMode = Value; }
    // The helper's data set, or what OnGetDataSet hands back.
    TDataSet* DataSet();
    // The child name of the editor; the owner's NotifyEvent recognises it.
    const std::string& ObjName() const { return FObjName; }

    TGetDataSet OnGetDataSet;

private:
    bool HasCalcBookOnServer();
    // Builds the payload and hands it to the editor (the body of XLEdit).
    ComPtr<IDocument> OpenSpreadSheet();
    std::string PayloadParams() const;
    // The data-set text: none opened without data, the key fields alone for a template.
    std::string PayloadData(const std::string& KeyFields);

    XmlElement WorkingSheet() const;
    bool HasWorkingSheet() const;
    // The working copy becomes a new document holding Xml; the parent template
    // follows its root ("PARENTTEMPLATE", else "NAME").
    void LoadWorkingSheet(const std::string& Xml);
    void DropWorkingCopy() { FTempCalcBook = XmlDocument(); }

    XmlElement FCalcBook;
    // The working copy: its root element is the working sheet.
    XmlDocument FTempCalcBook;
    std::string FTempCalcBookSaved;
    IClientObject* Obj;
    std::string FObjName;
    TDataSet* FDataSet;
    std::string FLink;
    std::string FCallContextParams;
    std::string FParentTemplate;
    std::string FFactTable;
    bool FAdminMode = false;
    bool FTemplateMode = false;
    bool FSimpleOpenMode = false;
    std::string FParentTemplateID;
    std::string FXLEditParams;
};

namespace SpreadSheetHelper {

// The entry of the template menu that stands for the sheet already held.
inline constexpr const char* CurrentTableEntry = "2=Текущая расчетная таблица";
// The key of a document's link while the document has no identifier yet; the
// server puts the identifier in its place when it stores the document.
inline constexpr const char* DocumentIDPlaceholder = "%DOCUMENT_ID%";

// A link: the owner's server object name in upper case, "=" and its key
// values joined by ";" ("ZC_FFPGRANT=12;7;1;ARM_PART2_SUM",
// "ZCPARAMVAL=2;15;3;1;;INP" with an empty key before "INP").
std::string MakeLink(const std::string& ObjectName, std::initializer_list<std::string> Keys);
// The link of a document's sheet: its identifier, or the placeholder while it
// has none (ID 0).
std::string DocumentLink(const std::string& ObjectName, int64_t DocumentID);

} // namespace SpreadSheetHelper
