#pragma once
// What a conversion of a legacy book meets in the tests: the server that
// describes functions, the user, the host's kernel with its function dialogs
// ("CCFUNCTION", which offers ICustomCalcAddFunc and answers from a script,
// and "PLAINFUNC", which does not), the Excel document's host object, and
// the calculation sheets the owner supplies, written as engine XML with
// cell identifiers named after the old book's cells.

#include "Analysis/CCConversionResult.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ScriptedUser.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The identifier of the sheet cell that stands for the old book's cell
// (Column letters, sheet Row): "Z" and the digits and letters padded to 33.
std::string CellGUID(const std::string& Column, int Row);

// A sheet of the new template: one cell per row and column. Each row is its
// row dimension lines; each column its old letters and its column lines.
struct TSheetColumn {
    std::string Letters;
    std::vector<std::pair<std::string, std::string>> Lines;
};
struct TSheetSpec {
    std::vector<std::string> RowDimensions;
    // Sheet row number and its values, in the order of RowDimensions.
    std::vector<std::pair<int, std::vector<std::string>>> Rows;
    std::vector<TSheetColumn> Columns;
    // Column dimension names the sheet fills itself.
    std::set<std::string> ReadOnly;
};
std::string SheetXml(const TSheetSpec& Spec);

// The function dialog's part: what it is handed, and what it answers.
struct TDialogScript {
    // The answer to getFunctionData of function FuncID handed Params; may raise.
    std::function<std::string(const std::string& FuncID, const std::string& Params)> Answer;
    // "<child name>: <params>" per setParams, "<child name> closed" per Close.
    std::vector<std::string> Calls;
};

// A task text of one new column.
std::string ColumnTask(const std::string& Caption);

struct TConversionRig {
    TConversionRig();
    ~TConversionRig();

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    TDialogScript Dialogs;
    ComPtr<IClientObject> Host;
};
