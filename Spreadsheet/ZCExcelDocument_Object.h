#pragma once
// TZCExcelDocument: the calculation-book document, opened by a module as its
// child "ZC_EXCELDOC". Its form (TfrmZCExcelDocument) keeps the workbook;
// the module exchanges data with it through IPlanInCalcBook, and the user
// (a script, a test) reads and types its cells through ISpreadSheetEditor.

#include "Planning/ZelcorClasses.h"
#include "Spreadsheet/ExcelUtils.h"
#include "platform/host/Clientobject.h"
#include "platform/spreadsheet/Spreadsheetdoc.h"

class TfrmZCExcelDocument;

// Owns the form it creates once in InternalInit; every IPlanInCalcBook call
// goes to that form. As an editor its pages are the workbook's worksheets;
// a cell shows its value as the rows carry it (an error value as Excel
// writes it); typing is what the user does in Excel: refused in a book
// opened for viewing and in a locked cell of a protected sheet, a formula
// when it starts with "=", a number when it reads as one, else text.
class TZCExcelDocument : public TStdDocument, public IPlanInCalcBook, public ISpreadSheetEditor {
public:
    // ---- IPlanInCalcBook ----
    XmlElement GetRows() override;
    void SetRows(const XmlElement& aRows) override;
    XmlElement GetRanges(const TStrings& Ranges) override;
    bool CanCalc() override;
    bool IsModified() override;
    int64_t SpDocTemplateId() override;
    Variant GetValue(const std::string& RangeName) override;

    // ---- ISpreadSheetEditor ----
    std::vector<std::string> EditorPages() override;
    std::string EditorCellText(const std::string& Page, const std::string& Cell) override;
    std::string EditorCellRefusal(const std::string& Page, const std::string& Cell) override;
    void EditorEnterCell(const std::string& Page, const std::string& Cell, const std::string& Input) override;
    std::string EditorCaption() override;
    bool EditorShown() override;
    // OK or Cancel of the document's form.
    void EditorClose(bool TakeChanges) override;

    TfrmZCExcelDocument* ExcelForm() const;

protected:
    void InternalInit() override;
    void* GetInterface(const TGUID& Iid) override;
};

namespace ZCExcelDocument_Object {

// Registers TZCExcelDocument with the class registry, and the standard
// calc sheet Init behaviour.
void RegisterExcelDocumentClasses(ZelcorClasses::TClassRegistry& Registry);

// The behaviour the Init of the default templates' calc sheets is bound to:
// such a sheet has nothing to prepare, its formulas compute by themselves.
inline constexpr const char* StandardInitMacro = "ZelcorCalcSheetInit";
void RegisterStandardInitMacro();

} // namespace ZCExcelDocument_Object
