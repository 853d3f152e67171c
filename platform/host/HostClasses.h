#pragma once
// The host's own classes that the system opens by name, as stand-ins a user
// (or a script) can work: the template picker "SP_DOC_TEMPLATE" and its
// categories "SP_CATEGORY", the expense documents "ASSREQUEST" and
// "ASSREFERENCE" made from a parent document, and the parameter dialogs of calculation methods (the
// CLIENTOBJECT_NAME of a method).
//
// Each runs modally when shown: the user's choice or confirmation is the
// result event (code 0) on the object's owner; closing without one is no
// event and the owner forgets the child's name (a document that was not
// saved tells its owner code 1).

#include "platform/db/DBCtrls.h"
#include "platform/host/Kernel.h"
#include "platform/host/Stdlistform.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/StdCtrls.h"

#include <string>
#include <vector>

namespace HostClasses {

// "SP_DOC_TEMPLATE" and "SP_CATEGORY" (pickers), "ASSREQUEST" and "ASSREFERENCE" (documents),
// "PLANINREF" (a list window).
void RegisterHostClasses(TKernel& Kernel);
// A calculation method's dialog under its client object name (picker).
void RegisterCalcMethodClass(TKernel& Kernel, const std::string& ClientObjectName);

} // namespace HostClasses

// The template records of the server reference "SP_DOC_TEMPLATE" (ID, NAME,
// CATEGORY_ID, SUBSYSTYPE, DESCRIPTION) to choose from. The opening's
// parameters: MULTISELECT=1; VIEW_CATEGORIES, a comma list of categories
// (only templates of those categories are listed); SUBSYSTYPE (templates
// of another subsystem are left out; a template without one is listed).
class TfrmSpDocTemplateList : public TStdListForm {
public:
    explicit TfrmSpDocTemplateList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmSpDocTemplateList"; }

    void Init(const std::string& AEditorName, IClientObject* AObj, const std::string& AEditParams,
              bool AIsReference) override;

private:
    void cdsFilterRecord(TDataSet* DataSet, bool& Accept);

    std::vector<std::string> FCategories;
    std::string FSubsystem;
};

// The template categories of the server reference "SP_CATEGORY" (ID,
// CAPTION, SUBSYSTYPE) to choose from. The opening's parameter SUBSYSTYPE
// leaves out the categories of another subsystem (one without a subsystem
// is listed).
class TfrmSpCategoryList : public TStdListForm {
public:
    explicit TfrmSpCategoryList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmSpCategoryList"; }

    void Init(const std::string& AEditorName, IClientObject* AObj, const std::string& AEditParams,
              bool AIsReference) override;

private:
    std::string FSubsystem;
};

// The reporting data and other information for the income forecast: the
// records of the server reference "PLANINREF" (ID, REFKIND_ID, REFSRC_ID,
// UNIT_ID, FSD_ID, KESD_CODE, KD_CODE, BUDGLEVEL_ID, PERIOD_DATE, AMOUNT),
// shown as a window of its own. The opening's parameters narrow the rows:
// REFKIND, REFSRC, UNIT_ID, REFFSD, REFKES and BUDGLEVEL_ID (";"-separated
// levels) by equality, REFKD (";"-separated codes) by membership, and
// DATE_FROM and DATE_TILL (the kernel's date text) bound PERIOD_DATE.
class TfrmPlanInRefList : public TStdListForm {
public:
    explicit TfrmPlanInRefList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmPlanInRefList"; }

private:
    void cdsFilterRecord(TDataSet* DataSet, bool& Accept);
};

// A new expense document made from a financing document: "Бюджетная заявка"
// (ASSREQUEST) or "Справка об ассигнованиях" (ASSREFERENCE). Its record,
// saved with the perform request of the class's server reference, carries
// the parent's context from the opening's parameters (PL_PARENT_ID,
// PL_PARENT_DOCUMENT_ID, PL_PARENT_DOCUMENTCLASS_ID, PL_PARENT_CALCMETHOD,
// PL_PARENT_VERTREE_ID, PL_PARENT_ESTIMATE_ID) and what the user enters:
// DOC_NUMBER (required), DOC_DATE, REMARK.
class TfrmAssDocument : public TStdSimpleDocDBForm {
public:
    explicit TfrmAssDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmAssDocument"; }

    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    void SetDefaultValues() override;

    TDBEdit* edtDocNumber;
    TDBDateEdit* edtDocDate;
    TDBEdit* edtRemark;
};

// The parameters of a calculation method as XML text (PARAMS_XML), for the
// method PL_CALCMETHOD_ID of the opening. Select("PARAMS_XML", Xml) hands
// it the stored parameters; the field values "PARAMS_XML" and
// "PL_CALCMETHOD_ID" are its result.
class TfrmCalcMethodParams : public TStdCustomForm, public IReferenceHandler {
public:
    explicit TfrmCalcMethodParams(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmCalcMethodParams"; }

    void Init(IClientObject* AObj, const std::string& AParams);

    void SetRefReadOnly(bool Value) override;
    void SetRefMultiSelect(bool) override {}
    bool Select() override { return true; }
    bool Select(const std::string& KeyFields, const Variant& KeyValues) override;
    std::string GetFieldNames() override { return "PARAMS_XML,PL_CALCMETHOD_ID"; }
    Variant GetFieldValues(const std::string& FieldName) override;

    TLabel* lblMethod;
    TMemo* memParams;
    TButton* btnOK;
    TButton* btnCancel;
};
