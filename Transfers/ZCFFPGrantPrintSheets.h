#pragma once
// How the printed register reaches a part's calculation sheet: the
// workstation's sheet opening prepares the part's stored sheet without
// showing it, the register asks the opened document for its print data, and
// the helper then drops the sheet and its changes. The sheet opening
// belongs with the workstation's calculation sheets; until it is there the
// register is printed without the parts' sheets (an empty opening opens
// none). Filled once by the code that brings the opening (or by a test).

#include "Transfers/ZCFFPGrantHelpers.h"
#include "platform/host/Clientobj.h"

#include <functional>
#include <string>

class TfrmZCFFPGrantList;

struct TFFPGrantPrintSheets {
    // The sheet document Helper prepared (Show false) from TemplateName with
    // Params; null when none was opened.
    std::function<ComPtr<IDocument>(TfrmZCFFPGrantList& Form, const std::string& TemplateName,
                                    const std::string& Params, bool Show,
                                    IFFPGrantCalcSheet& Helper)>
        PrepareCalcSheet;
    // The helper drops the sheet it opened without keeping its changes.
    std::function<void(IFFPGrantCalcSheet& Helper)> CloseCancel;
    // The helper forgets its local sheet: the next use reads the stored one.
    std::function<void(IFFPGrantCalcSheet& Helper)> ClearChanges;
};

namespace ZCFFPGrantPrintSheets {

// The process's opening; lives as long as the process. Empty until filled.
TFFPGrantPrintSheets& PrintSheets();

} // namespace ZCFFPGrantPrintSheets
