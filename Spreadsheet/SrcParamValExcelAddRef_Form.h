#pragma once
// TfrmSrcParamValExcelAddRef: a calculation-book column of source data: the
// indicator group, the source, the kind of reference data and its unit, a
// period given by the date-kind frame and how territories are summed. The
// dialog also opens the source-data list filtered to what it describes.

#include "Planning/DateKind_Frame.h"
#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "platform/host/Referenceedit.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

// Made by TSrcParamValRefExcelReference, which owns it.
class TfrmSrcParamValExcelAddRef : public TfrmCommonExcelAddRef {
public:
    explicit TfrmSrcParamValExcelAddRef(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmSrcParamValExcelAddRef"; }

    std::string GetRefName() const override { return "SRCPARAMVAL_XL_REF"; }
    // "<kind> за <period> по данным <source>, <unit>."
    std::string GetAutoCaption() override;
    void ApplyRefParams(const XmlElement& RefElement) override;
    // DATE_KIND and, when one is chosen, FORM_TERRITORY.
    void FormToXML(const XmlElement& Element) override;
    void Validate() override;
    // The date frame's date and the caption's state besides the base's.
    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;
    // The kind "Число" and today's date when none is set.
    void SetDefaultValues() override;

    // The parameter text that opens the source-data list on this column's data.
    std::string SourceListParams() const;
    void act_ViewSourceExecute(TObject* Sender);

    TField* cds_Doc_SRC_DATE;
    TField* cds_Doc_PLANINREFSRC_ID;
    TField* cds_Doc_PLANINREFKIND_ID;
    TField* cds_Doc_UNIT_ID;
    TField* cds_Doc_ZC_SRCREFKIND_ID;
    TDBReferenceEdit* edtZCSrcRefKind;
    TDBReferenceEdit* edtPlanInRefSrc;
    TDBReferenceEdit* edtPlanInRefKind;
    TDBReferenceEdit* edtUnit;
    TfrDateKind* frDateKind1;
    TRadioGroup* rgTerritory;
    TActionList* alSource;
    TAction* act_ViewSource;
    TButton* btnViewSource;

private:
    // SRC_DATE as the date kind shows it.
    std::string FormatPeriodText() const;
    void SetSourceDate(TDateTime Value);
};

namespace SrcParamValExcelAddRef_Form {

// The first and last day of the period the source list shows for a date of
// that kind: the month, the day, the quarter or the year.
void PeriodBounds(int DateKind, TDateTime Date, TDateTime& From, TDateTime& Till);

} // namespace SrcParamValExcelAddRef_Form
