#pragma once
// The COM document objects of the financing documents: the subsidy
// (TZCSubsidyFSSRDocument, coclass ZCSubsidyFSSRDocument, "ZC_SUBSIDYFSSR",
// class 122) and the subvention (TZCSubventionFKDocument, coclass
// ZCSubventionFKDocument, "ZC_SUBVENTIONFK", class 121). Both hand the legacy
// conversion and the calculation sheets' callback to their editor.

#include "Analysis/CCConversionResult.h"
#include "platform/host/Clientobject.h"
#include "platform/spreadsheet/Ssutils.h"

#include <cstdint>
#include <string>

class TfrmZCSubFinDocDocument;

// Held by the host; owns the editor it creates in InternalInit. Editor is
// the kind's editor class.
template <class Editor>
class TZCSubFinDocDocumentObject : public TStdDocument,
                                   public ICustomCalcConversionResult,
                                   public ISpreadSheetCallback {
public:
    // ---- ICustomCalcConversionResult ----
    // The sheet of Template computed over the lines without being shown; its
    // results are in the lines, no local sheet stays.
    std::string getCalcBook(const std::string& Template, const std::string& Params) override;
    void setCalcBook(const std::string& CalcBook, const std::string& Params) override;
    std::string getTemplate(const std::string& Params) override;
    // The name of the document's own host object.
    std::string getDocumentHead() override;
    // ---- ISpreadSheetCallback ----
    // The document head of Params with the kind's "ED_NAME".
    std::string GetCustomParams(const std::string& Params) override;
    // The documents give a sheet no values of their own and take none.
    std::string getCustomValues(int32_t RowID, const std::string& FieldName) override;
    void setCustomValues(const std::string& FieldName, const std::string& Value) override;

    // The editor; null before InternalInit.
    TfrmZCSubFinDocDocument* DocumentEditor() const;

protected:
    void* GetInterface(const TGUID& Iid) override;
    // The host's set-up, then the editor for ServerObject and ClassNum.
    void InitEditor(const std::string& ServerObject, int ClassNum);
};

class TfrmZCSubsidyFSSRDocument;
class TfrmZCSubventionFKDocument;

class TZCSubsidyFSSRDocument : public TZCSubFinDocDocumentObject<TfrmZCSubsidyFSSRDocument> {
protected:
    void InternalInit() override;
};

class TZCSubventionFKDocument : public TZCSubFinDocDocumentObject<TfrmZCSubventionFKDocument> {
protected:
    void InternalInit() override;
};
