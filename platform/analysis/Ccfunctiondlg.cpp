/*
 * Builds the task text of a new function column as a small XML tree, a ROOT with one TASK, from
 * the comma text that setParams stored last. setParams therefore has to run before
 * getFunctionData, which returns empty text when it finds no caption. Interface lookup tries
 * ICustomCalcAddFunc first and leaves other ids to the base class.
 */
#include "platform/analysis/Ccfunctiondlg.h"

#include "platform/com/ComObject.h"
#include "platform/rtl/Classes.h"
#include "platform/xml/XmlDom.h"

std::string TCCFunctionDialog::getFunctionData() {
    TStringList Params;
    Params.SetCommaText(FParams);
    const std::string Caption = Params.Values("Заголовок формы");
    if (Caption.empty())
        return {};
    const XmlDocument Document = XmlDocument::Create();
    const XmlElement Root = Document.CreateElement("ROOT");
    Document.AppendChild(Root);
    const XmlElement Task = Document.CreateElement("TASK");
    Root.AppendChild(Task);
    Task.SetAttribute("INDEX", "1");
    Task.SetAttribute("Caption", Caption);
    Task.AppendChild(Document.CreateElement("FUNCPARAMS"));
    return Root.Xml();
}

void* TCCFunctionDialog::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<ICustomCalcAddFunc>(this, Iid))
        return P;
    return TStdAbstractReference::GetInterface(Iid);
}

namespace Ccfunctiondlg {

void RegisterHostClasses(TKernel& Kernel) {
    Kernel.RegisterClass(
        "CCFUNCTION", [] { return ComPtr<IClientObject>(MakeComObject<TCCFunctionDialog>()); }, kkReference);
}

} // namespace Ccfunctiondlg
