#pragma once
// The host's calculation-sheet documents: the sheet editor (host classes
// "SPREADSHEETDOC" and "CELLDATADOC"). An opener creates one as its child
// (IKernel::CreateObject), hands it a sheet with SetXMLData and shows it (or
// not); the editor reports its closing to the opener as a host event: 0 when
// the user took the changes, 1 when they were dropped. It lets the child
// name go after either.
//
// What SetXMLData takes:
// - the SPREADSHEETDOC payload (a "SPREADSHEET" root holding PARAMS, DATASET
//   and SHEET, Spreadsheet_object.h): the sheet is computed at once, shown
//   or not, through the server's functions and the opener's
//   ISpreadSheetCallback (when the opener offers it); the editor's creation
//   parameters are the sheet's call context;
// - a stored sheet (a bare "SPREADSHEET"): opened as it was stored and
//   calculated again;
// - a calculation sheet of the analysis engine (any other root, such as its
//   "SHEET"): held as it is; its cells are the "CELL" elements, named by
//   their CC_GUID, whose AMOUNT the user reads and types.
// XMLData answers the sheet as it stands (the stored form for a sheet, the
// engine's text for a calculation sheet); empty before anything was given.
//
// Owned by its references (the opener's children, the host). The user works
// it through ISpreadSheetEditor (the scripted user of the tests, zchost).

#include "platform/host/Clientobject.h"
#include "platform/spreadsheet/Spreadsheet_object.h"
#include "platform/xml/XmlDom.h"

#include <memory>
#include <string>
#include <vector>

// The opened sheet as its openers reach it.
struct ISpreadSheetDocument : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{5829E985-1683-4C18-9A62-68631043E629}");

    // The sheet's print data as CALCTABLE text (Spreadsheet_object.h,
    // GetPrintData); empty for a calculation sheet of the engine.
    virtual std::string GetPrintData(bool WithTotals) = 0;
    // Computes the sheet again: functions, the opener's custom values, formulas.
    virtual void ReCalculate() = 0;

protected:
    ~ISpreadSheetDocument() = default;
};

// What the user does in the editor.
struct ISpreadSheetEditor : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{CC79A876-E205-40D3-A440-6EEFA2E1006A}");

    // The sheet's pages; for a calculation sheet of the engine the one page "CELLS".
    virtual std::vector<std::string> EditorPages() = 0;
    // A cell's text by page and A1 address ("C5"); on "CELLS" by CC_GUID.
    virtual std::string EditorCellText(const std::string& Page, const std::string& Cell) = 0;
    // Why the user may not type into the cell; empty when they may.
    virtual std::string EditorCellRefusal(const std::string& Page, const std::string& Cell) = 0;
    // Types Input into the cell (Exception with the refusal's text when not allowed).
    virtual void EditorEnterCell(const std::string& Page, const std::string& Cell,
                                 const std::string& Input) = 0;
    // The editor's window caption.
    virtual std::string EditorCaption() = 0;
    virtual bool EditorShown() = 0;
    // Closes the editor: TakeChanges reports host event 0, else 1 (the
    // changes are dropped: XMLData is the sheet as it was handed over).
    virtual void EditorClose(bool TakeChanges) = 0;

protected:
    ~ISpreadSheetEditor() = default;
};

// What the host's editor documents share: shown (or only prepared), and
// closed by the user taking the changes (host event 0) or dropping them
// (event 1), after which the opener's child name goes.
class THostEditorDocument : public TClientObject,
                            public virtual IDocument,
                            public virtual ISpreadSheetEditor {
public:
    // ---- IClientObject ----
    void Show() override;
    // Closed by its host: no event; AReleaseName lets the child name go.
    void Close(bool AReleaseName) override;

    // ---- ISpreadSheetEditor ----
    bool EditorShown() override { return FShown; }
    void EditorClose(bool TakeChanges) override;

protected:
    void* GetInterface(const TGUID& Iid) override;
    // Before the event: the changes taken (raise to refuse the closing) or dropped.
    virtual void Closing(bool TakeChanges) = 0;

private:
    bool FShown = false;
    bool FClosed = false;
};

class TSpreadSheetDocument : public THostEditorDocument, public virtual ISpreadSheetDocument {
public:
    TSpreadSheetDocument();
    ~TSpreadSheetDocument() override;

    // ---- IDocument ----
    // Sheets are handed over, not loaded by identifier: raises EInvalidOperation.
    void Load(int64_t ID) override;
    int64_t Get_ID() override { return 0; }
    std::string XMLData() override;
    void SetXMLData(const std::string& Value) override;

    // ---- ISpreadSheetDocument ----
    std::string GetPrintData(bool WithTotals) override;
    void ReCalculate() override;

    // ---- ISpreadSheetEditor ----
    std::vector<std::string> EditorPages() override;
    std::string EditorCellText(const std::string& Page, const std::string& Cell) override;
    std::string EditorCellRefusal(const std::string& Page, const std::string& Cell) override;
    void EditorEnterCell(const std::string& Page, const std::string& Cell,
                         const std::string& Input) override;
    std::string EditorCaption() override;

    // The sheet; null before one was given or for a calculation sheet of the engine.
    TSpreadSheet* Sheet() const { return FSheet.get(); }

protected:
    void* GetInterface(const TGUID& Iid) override;
    void Closing(bool TakeChanges) override;

private:
    ComPtr<ISpreadSheetCallback> OwnerCallback();
    XmlElement FindCell(const std::string& Guid) const;

    std::unique_ptr<TSpreadSheet> FSheet;
    XmlDocument FCellData; // a calculation sheet of the engine
    std::string FGiven;    // what a cancel returns to
};

namespace Spreadsheetdoc {

// The editor of a child (null when Obj is not one).
ComPtr<ISpreadSheetEditor> EditorOf(IClientObject* Obj);

} // namespace Spreadsheetdoc
