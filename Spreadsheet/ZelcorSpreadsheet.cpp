#include "Spreadsheet/ZelcorSpreadsheet.h"

#include "Spreadsheet/ExcelAddRef_Object.h"
#include "Spreadsheet/ZCExcelDocument_Object.h"

namespace ZelcorSpreadsheet {

void RegisterSpreadsheetClasses(ZelcorClasses::TClassRegistry& Registry) {
    ExcelAddRef_Object::RegisterExcelAddRefClasses(Registry);
    ZCExcelDocument_Object::RegisterExcelDocumentClasses(Registry);
}

} // namespace ZelcorSpreadsheet
