/*
 * Adapts the financing document editor to subsidies: its captions, its calculation sheet and the
 * treatment of an incoming record. The base class does the loading, and the overrides act just
 * before or after it. The sheet action depends on the lines frame, where showing the financing
 * object switches it off.
 */
#include "Transfers/ZCSubsidyFSSRDocument_Form.h"

#include "platform/xml/Xmlutils.h"

TfrmZCSubsidyFSSRDocument::TfrmZCSubsidyFSSRDocument(TComponent* AOwner)
    : TfrmZCSubFinDocDocument(AOwner) {
    SetName("frmZCSubsidyFSSRDocument");
    SetNewCaption("Новая субсидия");
    SetEditCaption("Редактирование субсидии № %s от %s");
    SetViewCaption("Просмотр субсидии № %s от %s");
    // The fourth letter is a Latin "c", as the users know the caption.
    actXLEdit->SetCaption("Расcчитать суммы");
    actXLEdit->SetHint("Расcчитать суммы");
    actXLEdit->OnUpdate = [this](TObject* Sender) { actXLEditUpdate(Sender); };
}

void TfrmZCSubsidyFSSRDocument::Init(const std::string& AProsessorName, IClientObject* AObj,
                                     int ClassNum) {
    TfrmZCSubFinDocDocument::Init(AProsessorName, AObj, ClassNum);
    SSHelper = std::make_unique<TSpreadSheetHelper>(GetObj(), frLines->cdsLines, "ZC_SUBSIDYFSSR");
}

void TfrmZCSubsidyFSSRDocument::XMLToForm(const XmlElement& Element) {
    // The clearing edits the element in place, so it has to precede the base call, which is given
    // that same element to load.
    ClearSubventionCalcData(Element);
    TfrmZCSubFinDocDocument::XMLToForm(Element);
}

void TfrmZCSubsidyFSSRDocument::FillDocumentHead(const std::string& Params, std::string& Result) {
    FillDocumentHeadNamed(Params, Result, "субсидия");
}

void TfrmZCSubsidyFSSRDocument::SetCalcSheetLink(TSpreadSheetHelper* Sheet) {
    SetDocumentSheetLink(Sheet);
}

void TfrmZCSubsidyFSSRDocument::actXLEditUpdate(TObject*) {
    actXLEdit->SetEnabled(!frLines->IsInvestmentProjectVisible());
}

void TfrmZCSubsidyFSSRDocument::ClearSubventionCalcData(const XmlElement& Element) {
    // An empty element, or a record with another root tag, passes through with its calculation
    // data intact.
    if (!Element || Element.TagName() != "ZC_SUBVENTIONFK")
        return;
    Element.RemoveAttribute("PL_CALCMETHOD_ID");
    for (const XmlElement& Line : Element.GetElementsByTagName("ZC_SUBFINLINE"))
        Line.RemoveAttribute("CALCSTR");
}
