/*
 * Passes the given registry on to ExcelAddRef_Object, which registers the add-column classes in
 * it.
 */
#include "Spreadsheet/ZelcorSpreadsheet.h"

#include "Spreadsheet/ExcelAddRef_Object.h"

namespace ZelcorSpreadsheet {

void RegisterSpreadsheetClasses(ZelcorClasses::TClassRegistry& Registry) {
    ExcelAddRef_Object::RegisterExcelAddRefClasses(Registry);
}

} // namespace ZelcorSpreadsheet
