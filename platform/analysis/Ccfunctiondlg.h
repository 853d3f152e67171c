#pragma once
// The analysis package's function dialog, host class "CCFUNCTION": the
// object through which a calculation sheet gains a function column. An
// opener creates it as its child with the function's task text (a "ROOT"
// with FUNC_ID and the sheet's DIMENSIONS) as parameter text, hands it the
// starting values (ICustomCalcAddFunc::setParams) and takes the task text of
// the completed function (getFunctionData).
//
// Headless, the dialog is confirmed as it opened: the task is one new column
// captioned by "Заголовок формы", without parameter bindings; no caption,
// no task. Owned by its references (the opener's children, the host).

#include "platform/analysis/Cccustomcalc.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"

#include <string>

class TCCFunctionDialog : public TStdAbstractReference, public virtual ICustomCalcAddFunc {
public:
    void setParams(const std::string& Params) override { FParams = Params; }
    std::string getFunctionData() override;

protected:
    void* GetInterface(const TGUID& Iid) override;

private:
    std::string FParams;
};

namespace Ccfunctiondlg {

// Registers "CCFUNCTION".
void RegisterHostClasses(TKernel& Kernel);

} // namespace Ccfunctiondlg
