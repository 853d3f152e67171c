#pragma once
// The host classes of the spreadsheet package, registered with a kernel by
// the host (zchost) or a test: "SPREADSHEETDOC" and "CELLDATADOC" (the sheet
// editor, Spreadsheetdoc.h) and "PL_CALCFORM" (the calculation form,
// Calcformdoc.h), each a document.

#include "platform/host/Kernel.h"

namespace SpreadsheetHost {

void RegisterHostClasses(TKernel& Kernel);

} // namespace SpreadsheetHost
