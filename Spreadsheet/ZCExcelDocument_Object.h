#pragma once
// TZCExcelDocument: the calculation-book document, opened by a module as its
// child "ZC_EXCELDOC". Its form (TfrmZCExcelDocument) keeps the workbook;
// the module exchanges data with it through IPlanInCalcBook.

#include "Planning/ZelcorClasses.h"
#include "Spreadsheet/ExcelUtils.h"
#include "platform/host/Clientobject.h"

class TfrmZCExcelDocument;

// Owns the form it creates once in InternalInit; every IPlanInCalcBook call
// goes to that form.
class TZCExcelDocument : public TStdDocument, public IPlanInCalcBook {
public:
    // ---- IPlanInCalcBook ----
    XmlElement GetRows() override;
    void SetRows(const XmlElement& aRows) override;
    XmlElement GetRanges(const TStrings& Ranges) override;
    bool CanCalc() override;
    bool IsModified() override;
    int64_t SpDocTemplateId() override;
    Variant GetValue(const std::string& RangeName) override;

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
