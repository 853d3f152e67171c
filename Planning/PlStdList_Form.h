#pragma once
// TPlStdListForm: the list form of the planning lists. A list that reloads on
// its own terms stops the framework's automatic refresh with FStopAutoRefresh,
// and writes its request parameters in FillDataStoreParams instead of the
// framework's parameter step.
//
// Owned as any framework list form (by its host object); owns nothing beyond
// what TStdListForm owns.

#include "platform/host/Stdlistform.h"

#include <string>

class TPlStdListForm : public TStdListForm {
public:
    explicit TPlStdListForm(TComponent* AOwner);
    std::string ClassName() const override { return "TPlStdListForm"; }

    // False while FStopAutoRefresh is set, else the framework's answer.
    bool GetFilterAutoRefresh() override;
    // Runs FillDataStoreParams only; the framework's own step does not run.
    void SetParamsDataStore() override;
    // A picker whose list is not open yet loads itself whatever the switch
    // says; otherwise only when the list opens by itself and filters
    // refresh it, and the framework agrees.
    bool GetIsAutoRefresh() override;

protected:
    // Writes the list data store's request parameters before each load.
    virtual void FillDataStoreParams() {}

    // Set by a subclass while the framework must not refresh the list.
    bool FStopAutoRefresh = false;
};
