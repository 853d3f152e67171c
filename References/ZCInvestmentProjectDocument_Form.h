#pragma once
// TZCInvestmentProjectDocumentForm: the editor of one financing object or
// investment project ("ZC_INVESTMENT_PROJECT") with its criteria: values of
// object properties per financial year.

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Listframe.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

// Created without owner by its document object (TZCInvestmentProjectDocument),
// which sets FOwner and then calls Init; controls, fields and the line store
// belong to the form. The line store ndsLines holds the criteria of every
// year; cdsLines shows those of the year chosen in cbYear. Every line of
// every year is saved, and every one is checked before saving. A (property,
// year) pair is held once.
class TZCInvestmentProjectDocumentForm : public TStdSimpleDocDBForm {
public:
    explicit TZCInvestmentProjectDocumentForm(TComponent* AOwner);
    std::string ClassName() const override { return "TZCInvestmentProjectDocumentForm"; }

    // Lays the form out for FOwner, then the inherited Init and the criteria frame.
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    void XMLToForm(const XmlElement& Element) override;
    void FormToXML(const XmlElement& Element) override;
    void Validate() override;
    void FormShow(TObject* Sender) override;
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;

    void cbYearChange(TObject* Sender);
    void cdsLinesFilterRecord(TDataSet* DataSet, bool& Accept);
    void cdsLinesCalcFields(TDataSet* DataSet);
    void ndsLinesIndexViolation(TNDataStore* Sender, TNIndexDef* IndexDef);
    void edtProgramTypeChange(TObject* Sender);
    void edtOrgEditButtonClick(TObject* Sender);
    void edtPlDeptAffiliationEditButtonClick(TObject* Sender);
    void fr_ListNewActionExecute(TObject* Sender);
    void fr_ListNewCopyActionExecute(TObject* Sender);
    void nPrevYearClick(TObject* Sender);
    void nNextYearClick(TObject* Sender);

    // Adds a line of value 0 in Year for each property of the comma text
    // that has none in that year yet.
    void AddLines(const std::string& PropertyIDs, const std::string& Year);
    // The name of the object-property picker among the form's children.
    std::string PropertyPickerName() const;

    // "FIN_OBJECT" or "INVESTMENT_PROJECT"; any other value keeps the design layout.
    std::string FOwner;
    // The position of the working year in cbYear.
    int FCurBudgetYear = 0;

    TField* cds_Doc_ID;
    TField* cds_Doc_VERSION;
    TField* cds_Doc_BUDGET_ID;
    TField* cds_Doc_CAPTION;
    TField* cds_Doc_RELIZ_DATE;
    TField* cds_Doc_PROJECT_GROUP;
    TField* cds_Doc_PL_DEPTAFFILIATION_ID;
    TField* cds_Doc_ORG_ID;
    TField* cds_Doc_PROGRAM_TYPE;
    TField* cds_Doc_ZC_TARGET_PROGRAM_ID;
    TField* cds_Doc_ZC_BUDGET_ID;
    TField* cds_Doc_PROJECT_POWER;
    TField* cds_Doc_UNIT_ID;
    TField* cds_Doc_AMOUNT_ORDER;
    TField* cds_Doc_AMOUNT_DEP;
    TField* cds_Doc_AMOUNT_ORG;
    TField* cds_Doc_AMOUNT_DRVS;
    TField* cds_Doc_DESCRIPTION;
    TField* cds_Doc_OBJTYPE_ID;
    TField* cds_Doc_CODE;

    TTzFieldLabel* lblCode;
    TTzDBEdit* edtCode;
    TTzFieldLabel* lblCaption;
    TTzDBEdit* edtCaption;
    TTzFieldLabel* lblProjectGroup;
    TComboBox* edtProjectGroup;
    TTzFieldLabel* lblObjType;
    TDBReferenceEdit* edtObjType;
    TTzFieldLabel* lblRelizDate;
    TTzDBEdit* edtRelizDate;
    TTzFieldLabel* lblProgramType;
    TComboBox* edtProgramType;
    TTzFieldLabel* lblTargetProgram;
    TDBReferenceEdit* edtTargetProgram;
    TTzFieldLabel* lblZCBudget;
    TDBReferenceEdit* edtZCBudget;
    TTzFieldLabel* lblPlDeptAffiliation;
    TDBReferenceEdit* edtPlDeptAffiliation;
    TTzFieldLabel* lblOrg;
    TDBReferenceEdit* edtOrg;
    TTzFieldLabel* lblProjectPower;
    TTzDBEdit* edtProjectPower;
    TTzFieldLabel* lblUnit;
    TDBReferenceEdit* edtUnit;
    TTzFieldLabel* lblDescription;
    TDBMemo* edtDescription;
    TLabel* lblYear;
    TComboBox* cbYear;
    TPageControl* pcMain;
    TTabSheet* tsAmounts;
    TTabSheet* tsCriteria;
    TTzFieldLabel* lblAmountOrder;
    TTzDBEdit* edtAmountOrder;
    TTzFieldLabel* lblAmountDep;
    TTzDBEdit* edtAmountDep;
    TTzFieldLabel* lblAmountOrg;
    TTzDBEdit* edtAmountOrg;
    TTzFieldLabel* lblAmountDrvs;
    TTzDBEdit* edtAmountDrvs;
    Tfr_List* fr_List;
    TPopupMenu* pmCopy;
    TMenuItem* nPrevYear;
    TMenuItem* nNextYear;
    TNDataStore* ndsLines;
    TNDataSet* cdsLines;

private:
    void BuildLayout();
    void BuildCriteria();
    void ApplyOwner();
    // The properties of the marked lines, or of the current one.
    std::string ChosenProperties();
    void CopyToYears(int FirstYear, int LastYear);
    // The picker's parameter text becomes Params; a picker made with other
    // parameters is let go so the next opening uses these.
    void RestrictPicker(TCustomReferenceEdit* Edit, const std::string& Params);
};

namespace ZCInvestmentProjectDocument_Form {

inline constexpr const char* LineName = "ZC_INVESTMENT_PROJECT_LINE";

// The refusal of a save whose lines of Years (ascending) lack a value.
std::string EmptyValueMessage(const std::vector<std::string>& Years);

} // namespace ZCInvestmentProjectDocument_Form
