#pragma once
// TfrmZCSubventionFKDocument: the editor of a subvention (server object
// "ZC_SUBVENTIONFK", document class 121): the financing document editor with
// its calculation method, by which the lines are calculated either on the
// server ("Расчитать строки") or, for a method of unknown type, through the
// calculation sheet ("Рассчитать суммы").

#include "Planning/PlanningUtils.h"
#include "Transfers/ZCSubFinDocDocument_Form.h"

#include <string>

// Made and owned as its base. The method's parameter dialog is the child
// "CALCMETHOD_REF" of the editor's object, made anew on every run (the one
// before is closed first): it gets the stored parameters through
// Select("PARAMS_XML", ...) and its confirmation (event 0) hands back its
// "PARAMS_XML", which the document keeps and calculates with at once. Only
// the dialog made last is heard.
class TfrmZCSubventionFKDocument : public TfrmZCSubFinDocDocument {
public:
    explicit TfrmZCSubventionFKDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCSubventionFKDocument"; }

    using TfrmZCSubFinDocDocument::Init;
    void Init(const std::string& AProsessorName, IClientObject* AObj, int ClassNum) override;
    void FillDocumentHead(const std::string& Params, std::string& Result) override;
    void SetCalcSheetLink(TSpreadSheetHelper* Sheet) override;
    // Subventions finance no investment objects.
    bool IsInvestmentFinancing() override { return false; }
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;

    void FormShow(TObject* Sender) override;
    void actCalcExecute(TObject* Sender);
    void actCalcUpdate(TObject* Sender);
    void actXLEditUpdate(TObject* Sender);

    // Sends the document and ParamsXML to the server's calculation of the
    // method class ClassName and takes the lines and REMARK it answers; the
    // server's messages are shown in every case. A failed request leaves the
    // document as it was.
    void CalcByMethod(const std::string& ParamsXML, const std::string& ClassName);
    // The chosen method's CLIENTOBJECT_NAME and JAVACLASS_NAME; empty when
    // there is none.
    std::string GetCalcMethodClientObject() const;
    std::string GetCalcMethodClassName() const;

    TDBReferenceEdit* edtCalcMethod;
    TAction* actCalc;

private:
    // The chosen method's description (not loaded without a method).
    TCalcMethodInfo CalcMethodInfo() const;
    int64_t CalcMethodID() const;
};

namespace ZCSubventionFKDocument_Form {

inline constexpr const char* CalcMethodRefName = "CALCMETHOD_REF";

} // namespace ZCSubventionFKDocument_Form
