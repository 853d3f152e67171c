#pragma once
// TfrmZCVerList: the list of versions of inter-budget relations ("ZC_VER")
// over the planning data module's version store; the actual version is drawn
// bold and any other can be made the actual one.

#include "platform/db/DBGridEh.h"
#include "platform/host/Stdlistform.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"

#include <string>

// Owned by its host object (the module, or the picker in selection mode),
// which creates it without owner. The data set lies over
// PlanningDM().ndsZCVer, which outlives the form; which row is actual is
// the server's to say, so the list is reloaded after every change of it.
class TfrmZCVerList : public TStdListForm {
public:
    explicit TfrmZCVerList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCVerList"; }

    void GridGetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                           TGridDrawState State) override;
    // "Сделать актуальной": enabled on a row that is not the actual version.
    void actMakeActualUpdate(TObject* Sender);
    // Sends "set_actual" for the current row and reloads the list.
    void actMakeActualExecute(TObject* Sender);

    TAction* actMakeActual;
    TToolButton* btnMakeActual;

private:
    bool CurrentIsActual() const;
};
