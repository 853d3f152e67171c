#pragma once
// TfrmZCSubsidyFSSRDocument: the editor of a subsidy (server object
// "ZC_SUBSIDYFSSR", document class 122): the financing document editor with
// its calculation sheet, calculated while the fund finances no investment
// objects.

#include "Transfers/ZCSubFinDocDocument_Form.h"

#include <string>

// Made and owned as its base. A subvention's record opened here loses its
// calculation method and the lines' calculation texts.
class TfrmZCSubsidyFSSRDocument : public TfrmZCSubFinDocDocument {
public:
    explicit TfrmZCSubsidyFSSRDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCSubsidyFSSRDocument"; }

    using TfrmZCSubFinDocDocument::Init;
    void Init(const std::string& AProsessorName, IClientObject* AObj, int ClassNum) override;
    void XMLToForm(const XmlElement& Element) override;
    void FillDocumentHead(const std::string& Params, std::string& Result) override;
    void SetCalcSheetLink(TSpreadSheetHelper* Sheet) override;

    void actXLEditUpdate(TObject* Sender);
    // Element, when it is a subvention's record, without its calculation
    // method and its lines' CALCSTR.
    static void ClearSubventionCalcData(const XmlElement& Element);
};
