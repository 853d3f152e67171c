#pragma once
// TfrmARMDirectorList: the director workstation ("Ведение и контроль
// комплекса мероприятий"), the measure documents and the tasks made from
// them in the user's budget ("ARMDIRECTOR"), with the due-date, owner,
// executor, date-type and task filters, rows coloured by document status,
// and the creation of measure documents and of tasks bound to a measure.

#include "platform/db/DB.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/HashedStringList.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <string>
#include <vector>

// The document class of measure documents.
inline constexpr int64_t MeasureDocClass = 180;

// Owned by its module, which creates it without owner. Owns its store (the
// rows the last load brought) and the executor-name cache, which the
// refresh action empties. Holds the module's object by plain reference.
class TfrmARMDirectorList : public TStdDocListForm {
public:
    explicit TfrmARMDirectorList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmARMDirectorList"; }

    using TStdDocListForm::Init;
    void Init(const std::string& AEditorName, IClientObject* AObj, const std::string& AEditParams,
              const std::vector<int64_t>& AUsedClasses) override;

    // ---- Loading and showing ----
    void SetDataStoreParams() override;
    void InitFooters() override;
    TNIndexDef* DataStoreGetPrimaryIndex(TNDataStore* Sender);
    void cdsDOC_NUMBERGetText(TField* Sender, std::string& Text, bool DisplayText);
    // The names of the row's executors, cached by their identifiers.
    void cdsEXECUTERS_LISTGetText(TField* Sender, std::string& Text, bool DisplayText);
    void GridGetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                           TGridDrawState State) override;
    // The owner and executor filter, on the client.
    void cdsFilterRecord(TDataSet* DataSet, bool& Accept);
    // Keep the due-date range ordered, then reload.
    void edtStartDateClick(TObject* Sender);
    void edtFinishDateClick(TObject* Sender);
    void RefreshActionExecute(TObject* Sender) override;

    // ---- Editing ----
    void EditActionUpdate(TObject* Sender) override;
    void NewCopyActionUpdate(TObject* Sender) override;
    void NewCopyActionExecute(TObject* Sender) override;
    // The host's parameters and the measure context of the row.
    std::string GetEditParams() override;
    void actCreateMeasureDocExecute(TObject* Sender);
    void actCreateTaskDocUpdate(TObject* Sender);
    // Opens (or shows again) the task of the row's measure.
    void actCreateTaskDocExecute(TObject* Sender);
    void mnu_popupPopup(TObject* Sender) override;

    // The parameter text of a task made for the current row.
    std::string TaskDocParams() const;
    // The child name of that task.
    std::string TaskDocChildName() const;
    const THashedStringList& ExecutersMap() const { return executersMap; }

    // ---- Components ----
    TField* cdsLINE_NUMBER;
    TField* cdsDOC_NUMBER;
    TField* cdsID;
    TField* cdsDOCUMENT_ID;
    TField* cdsDOCUMENTCLASS_ID;
    TField* cdsDISPSTATUS_ID;
    TField* cdsOWNER_ID;
    TField* cdsEXECUTERS_LIST;
    TField* cdsPARENT_ID;
    TField* cdsGROUP_ID;
    TField* cdsMEASURE_ID;
    TField* cdsPARENT_MEASURE_ID;

    TZCDateEdit* edtStartDate;
    TZCDateEdit* edtFinishDate;
    TReferenceEdit* edtOwner;
    TReferenceEdit* edtExecuters;
    TReferenceEdit* edtDateName;
    TCheckBox* chkDisableTaskDoc;

    TAction* actCreateMeasureDoc;
    TAction* actCreateTaskDoc;
    TPopupMenu* pmNew;
    TMenuItem* mnuCreateMeasureDoc;
    TMenuItem* mnuCreateTaskDoc;

private:
    bool HasRows() const;
    // The row has a document (measure rows may have none yet).
    bool RowHasDocument() const;
    bool RowIsMeasureDoc() const;
    // Runs the host's filter handler once per user change.
    void FilterChanged(TObject* Sender);
    void BuildFields();
    void BuildFilters();
    void BuildCommands();
    // The four measure-context entries, each "Name=<decimal>".
    static void AddContext(TStrings& Params, int64_t MeasureDocID, int64_t DocumentID,
                           int64_t GroupID);

    THashedStringList executersMap;
    // The separator and item the popup gets for task creation.
    TMenuItem* FPopupSeparator;
    TMenuItem* FPopupTaskItem;
};
