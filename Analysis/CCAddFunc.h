#pragma once
// ICustomCalcAddFunc: what a function dialog of the host offers the
// conversion of a legacy calculation book: the starting parameter values,
// then the task text of the function the user completed (the text
// TCCCellData::createUserFunction reads). No object of this library offers it.

#include "platform/com/ComInterfaces.h"

#include <string>

struct ICustomCalcAddFunc : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{CF69A65D-DE18-49DB-9802-032246B6A14B}");

    // Comma text of parameter caption = value pairs, "Заголовок формы" = the
    // column caption among them.
    virtual void setParams(const std::string& Params) = 0;
    // The task text ("ROOT" of "TASK" elements); empty when nothing is to be
    // added. May raise TCCException 1071 (mandatory parameters missing; Data
    // names them as the values of its comma text) or 1081 (parameters filled
    // wrongly; Data as for 1071, Text the details).
    virtual std::string getFunctionData() = 0;

protected:
    ~ICustomCalcAddFunc() = default;
};
