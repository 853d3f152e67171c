/*
 * Creates the CCFUNCTION dialog under a plain host object through the kernel and checks the
 * function XML that its parameter text alone yields.
 */
#include "platform/analysis/Ccfunctiondlg.h"

#include "platform/com/ComObject.h"

#include <gtest/gtest.h>

namespace {

TEST(Ccfunctiondlg, TheDialogConfirmedAsItOpenedGivesOneColumnOfItsCaption) {
    TKernel Kernel;
    Ccfunctiondlg::RegisterHostClasses(Kernel);
    Kernel.RegisterClass("HOST", [] { return ComPtr<IClientObject>(MakeComObject<TClientObject>()); });
    const ComPtr<IClientObject> Host = Kernel.CreateTopLevelObject("HOST", "");
    const ComPtr<IReference> Dialog =
        Kernel.CreateChildObject("CCFUNCTION", Host.Get(), "FunctionID_2", "<ROOT FUNC_ID=\"2\"/>");
    const ComPtr<ICustomCalcAddFunc> AddFunc = Dialog.As<ICustomCalcAddFunc>();
    ASSERT_TRUE(AddFunc);
    // A doubled quote inside a quoted entry stands for one quote, which the Caption attribute then
    // writes as &quot;.
    AddFunc->setParams("\"Период с Параметр=01.01.2025\",\"Заголовок формы=Факт \"\"прошлого\"\" года\"");
    EXPECT_EQ(AddFunc->getFunctionData(),
              "<ROOT><TASK INDEX=\"1\" Caption=\"Факт &quot;прошлого&quot; года\"><FUNCPARAMS/></TASK></ROOT>");
    // This text replaces the earlier one: without a caption entry the answer is empty, not the old
    // caption.
    AddFunc->setParams("\"Период с Параметр=01.01.2025\"");
    EXPECT_EQ(AddFunc->getFunctionData(), "");
    Kernel.Clear();
}

} // namespace
