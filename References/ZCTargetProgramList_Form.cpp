/*
 * Builds the list of target programs: it attaches the shared store, declares the fields and then
 * adds grid columns for three of them. The keys and the act reference are declared hidden and get
 * no column.
 */
#include "References/ZCTargetProgramList_Form.h"

#include "platform/db/Dbutils.h"
#include "platform/sys/Planning_dm.h"

TZCTargetProgramListForm::TZCTargetProgramListForm(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("ZCTargetProgramListForm");
    SetCaption("Справочник Целевых программ");
    SetDataStore(PlanningDM().ndsZCTargetProgram);
    Dbutils::AddLargeintField(cds, "ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "VERSION")->SetVisible(false);
    Dbutils::AddStringField(cds, "CAPTION", 512, "Наименование");
    // This is a text field and not a date, so no date format or date order may be assumed for it.
    Dbutils::AddStringField(cds, "RELIZ_DATE", 256, "Срок реализации");
    Dbutils::AddLargeintField(cds, "PL_LAWACT_ID", "Нормативно-правовой акт")->SetVisible(false);
    Dbutils::AddStringField(cds, "DESCRIPTION", 512, "Описание");
    Dbutils::AddColumn(Grid, "CAPTION")->SetWidth(300);
    Dbutils::AddColumn(Grid, "RELIZ_DATE")->SetWidth(120);
    Dbutils::AddColumn(Grid, "DESCRIPTION")->SetWidth(300);

    NewCopyAction->SetVisible(true);
    act_RestoreFilter->SetEnabled(false);
    FilterPnlAction->SetEnabled(false);
    pnl_StdListFilter->SetVisible(false);
}
