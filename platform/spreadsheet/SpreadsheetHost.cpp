/*
 * Gives a kernel the factories for the spreadsheet documents: a factory makes a new object per
 * call, and the two sheet editor names share one, differing in name alone.
 */
#include "platform/spreadsheet/SpreadsheetHost.h"

#include "platform/spreadsheet/Calcformdoc.h"
#include "platform/spreadsheet/Spreadsheetdoc.h"

namespace SpreadsheetHost {

void RegisterHostClasses(TKernel& Kernel) {
    const auto Editor = [] { return ComPtr<IClientObject>(MakeComObject<TSpreadSheetDocument>()); };
    Kernel.RegisterClass("SPREADSHEETDOC", Editor, kkDocument);
    Kernel.RegisterClass("CELLDATADOC", Editor, kkDocument);
    Kernel.RegisterClass(
        "PL_CALCFORM", [] { return ComPtr<IClientObject>(MakeComObject<TCalcFormDocument>()); },
        kkDocument);
}

} // namespace SpreadsheetHost
