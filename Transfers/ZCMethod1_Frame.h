#pragma once
// TfrZCMethod1: one parameter block of calculation method 1, a factor of the
// calculation ("Множитель") that names a source-data indicator: its group,
// unit of measure, source, kind of reference data, a date with its kind, and
// how budgets are treated. Writes the block's attributes into an element
// (GetParamsXML, checking that every value is given) and reads them back
// (SetParamsXML). A locked block is switched off: all its controls are
// read-only and disabled.
//
// Owned by its dialog; owns its controls, its date frame and its one-record
// data set (the block's date), which the date frame's edit shows.

#include "Planning/DateKind_Frame.h"
#include "platform/db/DB.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdframe.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <string>

class TfrZCMethod1 : public TStdFrame {
public:
    explicit TfrZCMethod1(TComponent* AOwner);
    std::string ClassName() const override { return "TfrZCMethod1"; }

    void AfterConstruction() override;

    // Opens the block's data set on its one record.
    void OpenDataSet();
    // Empty references, the date kind's defaults and the working date; the
    // budgets choice stays.
    void SetDefaultValues();
    // Checks the block (the first empty value is focused and named in the
    // error) and writes its attributes into Element; nothing for null.
    void GetParamsXML(const XmlElement& Element);
    // Reads the attributes back; nothing for null. BLOCK_NAME is not read.
    void SetParamsXML(const XmlElement& Element);

    // The host object the reference edits open their pickers on.
    void SetReferencesObj(IClientObject* AObj);

    const std::string& BlockName() const { return FBlockName; }
    void SetBlockName(const std::string& Value) { FBlockName = Value; }
    bool LockControls() const { return FLockControls; }
    void SetLockControls(bool Value);

    TLabel* lblZCSrcRefKind = nullptr;
    TReferenceEdit* edtZCSrcRefKind = nullptr;
    TLabel* lblUnit = nullptr;
    TReferenceEdit* edtUnit = nullptr;
    TLabel* lblPlanInRefSrc = nullptr;
    TReferenceEdit* edtPlanInRefSrc = nullptr;
    TLabel* lblPlanInRefKind = nullptr;
    TReferenceEdit* edtPlanInRefKind = nullptr;
    TfrDateKind* frDateKind = nullptr;
    TRadioGroup* rgBudgets = nullptr;

    TNDataStore* ndsDataStore = nullptr;
    TNDataSet* cdsDataSet = nullptr;
    TDataSource* dsDataSet = nullptr;
    TField* cdsDataSetSRC_DATE = nullptr;

private:
    // Raises the block's "fill in" message naming Caption, focusing Control.
    [[noreturn]] void Missing(TWinControl* Control, const std::string& Caption);

    std::string FBlockName;
    bool FLockControls = false;
};
