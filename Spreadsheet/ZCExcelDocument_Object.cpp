/*
 * Publishes the calculation-book form as a document object that can be created by class name.
 * Creation goes through the registered factory, and InternalInit then builds the form, on which
 * the other calls depend. One group of methods passes rows, ranges and values straight to the
 * form; the Editor group works on the workbook's cells directly, finding a sheet by its name on
 * each call. No state is held here: the book, its mode and its modified mark belong to the form.
 */
#include "Spreadsheet/ZCExcelDocument_Object.h"

#include "Spreadsheet/ZCExcelDocument_Form.h"
#include "platform/com/ComObject.h"
#include "platform/excel/ExcelMacros.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

namespace ZCExcelDocument_Object {

void RegisterExcelDocumentClasses(ZelcorClasses::TClassRegistry& Registry) {
    Registry.RegisterClassFactory("TZCExcelDocument",
                                  [] { return ComPtr<IUnknown>(MakeComObject<TZCExcelDocument>()); });
    RegisterStandardInitMacro();
}

// The macro body does nothing and returns an empty Variant, so running it under this name changes
// no cell.
void RegisterStandardInitMacro() {
    ExcelMacros::Register(StandardInitMacro, [](const ExcelMacros::TMacroCall&) { return Variant(); });
}

} // namespace ZCExcelDocument_Object

// The base initialisation runs first; the form then gets this object as its owner document along
// with the parameter text.
void TZCExcelDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCExcelDocument>()->Init("ZC_PARAMVALCALC", this, Params());
}

// The two interfaces added here are tried first; any other identifier falls through to the base
// class.
void* TZCExcelDocument::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<IPlanInCalcBook, ISpreadSheetEditor>(this, Iid))
        return P;
    return TStdDocument::GetInterface(Iid);
}

// The cast is unchecked and relies on InternalInit having created a TfrmZCExcelDocument; an
// override creating an unrelated form would break every caller.
TfrmZCExcelDocument* TZCExcelDocument::ExcelForm() const {
    return static_cast<TfrmZCExcelDocument*>(DocumentForm());
}

XmlElement TZCExcelDocument::GetRows() { return ExcelForm()->GetCalcSheetRows(); }

void TZCExcelDocument::SetRows(const XmlElement& aRows) {
    ExcelForm()->SetRowsInCalcSheet(aRows);
}

XmlElement TZCExcelDocument::GetRanges(const TStrings& Ranges) {
    return ExcelForm()->GetCalcSheetRanges(Ranges);
}

bool TZCExcelDocument::CanCalc() { return ExcelForm()->CanCalc(); }

bool TZCExcelDocument::IsModified() { return ExcelForm()->GetIsModified(); }

int64_t TZCExcelDocument::SpDocTemplateId() { return ExcelForm()->SpDocTemplateId(); }

Variant TZCExcelDocument::GetValue(const std::string& RangeName) {
    return ExcelForm()->GetValue(RangeName);
}

// ---- The user at the book ----

namespace {

// The book's sheets in their order; none while the container is empty.
std::vector<Excel::Worksheet> SheetsOf(const TfrmZCExcelDocument& Form) {
    std::vector<Excel::Worksheet> Pages;
    if (Form.IsContainerEmpty())
        return Pages;
    const Excel::Workbook Book = Form.XLContainer->OleObject();
    const Excel::Worksheets Sheets = Book.Worksheets();
    // Excel collections count from 1, so the last index equals Count.
    for (int32_t I = 1; I <= Sheets.Count(); ++I)
        Pages.push_back(Sheets.Item(I));
    return Pages;
}

// Raises instead of returning an empty sheet, with separate messages for an empty book and an
// unknown name. The name comparison is case-sensitive.
Excel::Worksheet PageOf(const TfrmZCExcelDocument& Form, const std::string& Page) {
    if (Form.IsContainerEmpty())
        throw Exception("Книга пуста");
    for (const Excel::Worksheet& Sheet : SheetsOf(Form))
        if (Sheet.Name() == Page)
            return Sheet;
    throw Exception("В книге нет листа \"" + Page + "\"");
}

// What a cell shows for Excel's error values.
std::string ErrorText(int32_t Code) {
    switch (Code) {
    case Excel::xlErrNull: return "#NULL!";
    case Excel::xlErrDiv0: return "#DIV/0!";
    case Excel::xlErrValue: return "#VALUE!";
    case Excel::xlErrRef: return "#REF!";
    case Excel::xlErrName: return "#NAME?";
    case Excel::xlErrNum: return "#NUM!";
    // Any code not listed above is also shown as #N/A.
    default: return "#N/A";
    }
}

// What Excel makes of the user's input: a formula, a number (with the
// user's decimal separator or a point), or text.
void EnterInput(const Excel::Range& Cell, const std::string& Input) {
    double Number = 0;
    if (Input.starts_with("="))
        Cell.SetFormula(Variant(Input));
    else if (TryStrToFloat(Input, Number) || TryStrToFloat(Input, Number, FormatSettingsWithPoint()))
        Cell.SetValue2(Variant(Number));
    else
        Cell.SetValue2(Variant(Input));
}

} // namespace

std::vector<std::string> TZCExcelDocument::EditorPages() {
    std::vector<std::string> Pages;
    for (const Excel::Worksheet& Sheet : SheetsOf(*ExcelForm()))
        Pages.push_back(Sheet.Name());
    return Pages;
}

std::string TZCExcelDocument::EditorCellText(const std::string& Page, const std::string& Cell) {
    const Variant Value = PageOf(*ExcelForm(), Page).Range(Cell).Value2();
    return ZCExcelDocument_Form::IsErrorValue(Value) ? ErrorText(Value.ErrorCode())
                                                     : ZCExcelDocument_Form::CellText(Value);
}

// An empty result means the cell may be changed. View mode is tested first, so it refuses even
// when the page does not exist.
std::string TZCExcelDocument::EditorCellRefusal(const std::string& Page, const std::string& Cell) {
    TfrmZCExcelDocument& Form = *ExcelForm();
    if (Form.GetCurMode() == cmView)
        return "Книга открыта только для просмотра";
    const Excel::Worksheet Sheet = PageOf(Form, Page);
    const Variant Locked = Sheet.Range(Cell).Locked();
    // A locked cell is refused only while its sheet is protected. Locked is Null for a range of
    // mixed cells, so that is tested before AsBoolean.
    if (Sheet.ProtectContents() && !VarIsNull(Locked) && Locked.AsBoolean())
        return "Ячейка " + Cell + " листа \"" + Page + "\" защищена от изменений";
    return std::string();
}

void TZCExcelDocument::EditorEnterCell(const std::string& Page, const std::string& Cell,
                                       const std::string& Input) {
    if (const std::string Refusal = EditorCellRefusal(Page, Cell); !Refusal.empty())
        throw Exception(Refusal);
    EnterInput(PageOf(*ExcelForm(), Page).Range(Cell), Input);
    // Set only after the write, so input that Excel rejects with an exception leaves the mark as
    // it was.
    ExcelForm()->SetIsModified(true);
}

std::string TZCExcelDocument::EditorCaption() { return ExcelForm()->Caption(); }

bool TZCExcelDocument::EditorShown() { return ExcelForm()->Visible(); }

// Closing goes through the form's own OK or Cancel action, so whatever is attached to them runs
// here too.
void TZCExcelDocument::EditorClose(bool TakeChanges) {
    (TakeChanges ? ExcelForm()->OKAction : ExcelForm()->CancelAction)->Execute();
}
