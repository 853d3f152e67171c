#include "Spreadsheet/ZelcorSpreadsheet.h"

#include "Spreadsheet/ZCExcelDocument_Object.h"

namespace ZelcorSpreadsheet {

void RegisterSpreadsheetClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCExcelDocument_Object::RegisterExcelDocumentClasses(Registry);
}

} // namespace ZelcorSpreadsheet
