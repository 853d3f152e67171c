#pragma once
// TZCMeasureDocDateForm: the execution history of a measure document, the
// dates it was carried out on with the document status of each, read from
// the server ("ZC_MEASUREDOC_DATE"). A view only: nothing is saved.

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Stdobjectform.h"

#include <string>

// Owned by its document object, which creates it without owner in
// InternalInit. Owns its store, data set and grid; the rows are those the
// server gave for the opening's ZC_MEASUREDOC_ID when Init ran.
class TZCMeasureDocDateForm : public TStdDocumentForm {
public:
    explicit TZCMeasureDocDateForm(TComponent* AOwner);
    std::string ClassName() const override { return "TZCMeasureDocDateForm"; }

    // Loads the history of the form parameter ZC_MEASUREDOC_ID.
    void Init(const std::string& AEditorName, IClientObject* AObj,
              const std::string& AEditParams = std::string()) override;
    // The OK action stays hidden and disabled whatever the mode.
    void OkActionUpdate(TObject* Sender) override;

    // "dd.mm.yyyy hh:nn"; empty for no date (zero or less).
    void cdsEXECUTE_DATEGetText(TField* Sender, std::string& Text, bool DisplayText);

    TNDataStore* DataStore;
    TNDataSet* cds;
    TDataSource* ds;
    TNDBGrid* Grid;
    TField* cdsID;
    TField* cdsEXECUTE_DATE;
    TField* cdsDISPSTATUS_ID;

protected:
    void ApplyReadOnly(bool ReadOnly) override;
};
