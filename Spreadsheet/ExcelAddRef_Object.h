#pragma once
// The COM objects of the calculation-book columns: one dialog reference per
// source of reference data (each owns its add-column dialog), the template
// record document and the column list.

#include "Planning/ZelcorClasses.h"
#include "Spreadsheet/ARMFFPExcelAddRef_Form.h"
#include "Spreadsheet/AssExcelAddRef_Form.h"
#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "Spreadsheet/ParamValExcelAddRef_Form.h"
#include "Spreadsheet/PlanInDocExcelAddRef_Form.h"
#include "Spreadsheet/PlanInProgDocExcelAddRef_Form.h"
#include "Spreadsheet/PlanInRefExcelAddRef_Form.h"
#include "Spreadsheet/SrcParamValExcelAddRef_Form.h"
#include "Spreadsheet/ZCInvProjExcelAddRef_Form.h"
#include "Spreadsheet/ZCSubFinDocExcelAddRef_Form.h"
#include "platform/host/Clientobject.h"

class TParamValRefExcelReference : public TExcelAddRefReference<TfrmParamValExcelAddRef> {};
class TSrcParamValRefExcelReference : public TExcelAddRefReference<TfrmSrcParamValExcelAddRef> {};
class TARMFFPRefExcelReference : public TExcelAddRefReference<TfrmARMFFPExcelAddRef> {};
class TPlanInRefExcelReference : public TExcelAddRefReference<TfrmPlanInRefExcelAddRef> {};
class TPlanInDocRefExcelReference : public TExcelAddRefReference<TfrmPlanInDocExcelAddRef> {};
class TPlanInProgDocRefExcelReference : public TExcelAddRefReference<TfrmPlanInProgDocExcelAddRef> {};
class TZCSubventionExcelAddRefReference : public TExcelAddRefReference<TfrmZCSubFinDocExcelAddRef, 121> {};
class TZCSubsidyExcelAddRefReference : public TExcelAddRefReference<TfrmZCSubFinDocExcelAddRef, 122> {};
class TAssReqExcelAddRefReference : public TExcelAddRefReference<TfrmAssExcelAddRef, 8> {};
class TAssRefExcelAddRefReference : public TExcelAddRefReference<TfrmAssExcelAddRef, 9> {};
class TZCInvProjRefExcelReference : public TExcelAddRefReference<TZCInvProjExcelAddRefForm> {};

// The template record ("ZC_EXCELTEMPLATEDOC"): owns the record form it
// creates in InternalInit.
class TZCExcelTemplateDocument : public TStdDocument {
public:
    void InternalInit() override;
};

// The column list ("ZCEXCELREFREFERENCE"): a list picker over the form's own
// store, which it fills from the parameter ROWS in InternalInit.
class TZCExcelRefReference : public TStdReferenceObject {
public:
    void InternalInit() override;
};

namespace ExcelAddRef_Object {

// The thirteen classes above.
void RegisterExcelAddRefClasses(ZelcorClasses::TClassRegistry& Registry);

} // namespace ExcelAddRef_Object
