#include "Spreadsheet/ZCExcelDocument_Object.h"

#include "Spreadsheet/ZCExcelDocument_Form.h"
#include "platform/com/ComObject.h"
#include "platform/excel/ExcelMacros.h"

namespace ZCExcelDocument_Object {

void RegisterExcelDocumentClasses(ZelcorClasses::TClassRegistry& Registry) {
    Registry.RegisterClassFactory("TZCExcelDocument",
                                  [] { return ComPtr<IUnknown>(MakeComObject<TZCExcelDocument>()); });
    RegisterStandardInitMacro();
}

void RegisterStandardInitMacro() {
    ExcelMacros::Register(StandardInitMacro, [](const ExcelMacros::TMacroCall&) { return Variant(); });
}

} // namespace ZCExcelDocument_Object

void TZCExcelDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCExcelDocument>()->Init("ZC_PARAMVALCALC", this, Params());
}

void* TZCExcelDocument::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<IPlanInCalcBook>(this, Iid))
        return P;
    return TStdDocument::GetInterface(Iid);
}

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
