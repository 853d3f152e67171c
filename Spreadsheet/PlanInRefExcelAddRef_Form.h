#pragma once
// TfrmPlanInRefExcelAddRef: a calculation-book column from the reference book
// of reporting data and other information for the income forecast
// (PLANINREF): the kind and source of the data, the financing source, the
// KOSGU and KVD codes, a period and a date of state, a unit, and a budget
// level or a consolidation of levels. The dialog writes the caption itself
// from the choices and opens the PLANINREF list filtered by them.

#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/Referenceedit.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/StdCtrls.h"

// Made by TPlanInRefExcelReference, which owns it.
class TfrmPlanInRefExcelAddRef : public TfrmCommonExcelAddRef {
public:
    explicit TfrmPlanInRefExcelAddRef(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmPlanInRefExcelAddRef"; }

    std::string GetRefName() const override { return "PLANINREF_XL_REF"; }
    // "<kind>, источник: <source>, период с <from> по <till>": the caption a
    // reopened column shows until a choice recomposes it.
    std::string GetAutoCaption() override;
    void ApplyRefParams(const XmlElement& RefElement) override;
    // GROUP_KVD, KD_CODE (the given codes when none are chosen),
    // INCLUDECHILDTERRITORIES, VAULTBUDGLEVEL, BUDGLEVEL, IS_CONSBUDGET.
    void FormToXML(const XmlElement& Element) override;
    // The period's order, the budget level, the consolidation's validity
    // (asked; Cancel stops silently).
    void Validate() override;
    // The three dates besides the base's choices.
    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;
    // KD_CODE of the opening is kept before the host's Init.
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;

    // CAPTION := "<kind>, <source>, с <from> по <till>[ на дату <date>]".
    void ComposeCaption();
    // The parameter text that opens the PLANINREF list on these choices.
    std::string SourceListParams() const;
    void act_ViewSourceExecute(TObject* Sender);

    TField* cds_Doc_KD_CODE;
    TField* cds_Doc_REFKIND_ID;
    TField* cds_Doc_REFSRC_ID;
    TField* cds_Doc_FSD_ID;
    TField* cds_Doc_KESD_CODE;
    TField* cds_Doc_FROMDATE;
    TField* cds_Doc_TODATE;
    TField* cds_Doc_GROUP_KVD;
    TField* cds_Doc_ONDATE;
    TField* cds_Doc_UNIT_ID;
    TDBReferenceEdit* edtRefKind;
    TDBReferenceEdit* edtRefSrc;
    TDBReferenceEdit* ref_FSD;
    TDBReferenceEdit* ref_KES;
    TDBReferenceEdit* ref_KD;
    TCheckBox* chkGroupKESD;
    TDBDateEdit* edtPeriodFrom;
    TDBDateEdit* edtPeriodTill;
    TDBDateEdit* edtOnDate;
    TDBReferenceEdit* edtUnit;
    TCheckBox* chkIncludeChildTerritories;
    TReferenceEdit* edtVaultBudgLevel;
    TReferenceEdit* edtBudgLevel;
    TCheckBox* chkIsConsBudget;
    TButton* btnViewSource;
    TActionList* alPlanInRef;
    TAction* actCheckIsConsolid;
    TAction* act_ViewSource;

private:
    // Budget level and consolidation exclude each other: the one just
    // chosen is cleared again when the other has a value.
    void LevelChanged(TReferenceEdit* Changed, TReferenceEdit* Other);

    std::string FDefaultKD_Code;
    bool FApplying = false;
};
