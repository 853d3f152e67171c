/*
 * Sets up the list of budget groups over the shared planning store, showing code and name and
 * keeping the identifiers hidden. Loading and the list actions are left to the base form.
 */
#include "References/ZCBudgGroupList_Form.h"

#include "platform/db/Dbutils.h"
#include "platform/sys/Planning_dm.h"

TfrmZCBudgGroupList::TfrmZCBudgGroupList(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("frmZCBudgGroupList");
    SetCaption("Группы бюджетов");
    SetDataStore(PlanningDM().ndsZCBudgGroup);
    Dbutils::AddLargeintField(cds, "ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "VERSION")->SetVisible(false);
    Dbutils::AddStringField(cds, "CAPTION", 100, "Наименование");
    Dbutils::AddStringField(cds, "CODE", 50, "Код");
    Dbutils::AddLargeintField(cds, "BUDGET_ID")->SetVisible(false);
    Dbutils::AddColumn(Grid, "CODE")->SetWidth(133);
    Dbutils::AddColumn(Grid, "CAPTION")->SetWidth(383);
    // Makes the inherited action for creating a record by copying available in this list.
    NewCopyAction->SetVisible(true);
}
