#pragma once
// TFFPGrantSheetHelper: the calculation sheet of one piece of the grant, the
// spreadsheet layer's TSpreadSheetHelper as the workstation holds it
// (IFFPGrantCalcSheet). Owned by the workstation form; holds the form's host
// object and the lines data set by plain reference.

#include "Spreadsheet/SpreadSheetHelper.h"
#include "Transfers/ZCFFPGrantHelpers.h"

#include <functional>
#include <string>

class TFFPGrantSheetHelper : public TSpreadSheetHelper, public IFFPGrantCalcSheet {
public:
    using TSpreadSheetHelper::TSpreadSheetHelper;
    std::string ClassName() const override { return "TFFPGrantSheetHelper"; }

    const std::string& Link() const override { return TSpreadSheetHelper::Link(); }
    void SetLink(const std::string& Value) override { TSpreadSheetHelper::SetLink(Value); }
    bool HasCalcBook() override { return TSpreadSheetHelper::HasCalcBook(); }
    std::string GetMenuTemplates(const std::string& XMLData) override {
        return TSpreadSheetHelper::GetMenuTemplates(XMLData);
    }
    bool HasLocalCalcBook() const override { return TSpreadSheetHelper::HasLocalCalcBook(); }
    XmlElement CalcBook() override { return TSpreadSheetHelper::CalcBook(); }
    void SetFactTable(const std::string& Value) override { TSpreadSheetHelper::SetFactTable(Value); }
    bool IsStdTemplate(const std::string& TemplateName, const std::string& XMLData) override {
        return TSpreadSheetHelper::IsStdTemplate(TemplateName, XMLData);
    }
    ComPtr<IDocument> XLEdit(const std::string& TemplateName, const std::string& XLEditParams,
                             bool Show, const std::string& CallContext) override {
        return TSpreadSheetHelper::XLEdit(TemplateName, XLEditParams, Show, CallContext);
    }
    void XLEditClosed(const XmlElement& CalcBook) override {
        TSpreadSheetHelper::XLEditClosed(CalcBook);
    }
    void CloseCancel() override { TSpreadSheetHelper::CloseCancel(); }
    void ClearChanges() override { TSpreadSheetHelper::ClearChanges(); }
};

namespace ZCFFPGrantSheetHelper {

// The maker's sheets become TFFPGrantSheetHelper and legacy books find their
// templates through the old-template equalizer (the library's registration).
void InstallSheetHelpers();

// The calculation-sheet template that replaces the legacy Excel book of a
// piece, made from the book's range metadata and the document head; empty
// when none is known; empty: none.
using TLegacyTemplateFinder = std::function<std::string(
    TfrmZCFFPGrantList& Form, TFFPGrantPiece Piece, const std::string& DocumentHead)>;
TLegacyTemplateFinder& LegacyTemplateFinder();

} // namespace ZCFFPGrantSheetHelper
