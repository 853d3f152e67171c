/*
 * Sets up one list form for two hosts: the module passes false as the last Init argument, the
 * reference passes true. The constructor attaches the store, adds the fields and then the grid
 * columns that name them. The update handlers keep creating, copying and deleting disabled.
 */
#include "Indicators/ZCParamValTypeList_Form.h"

#include "platform/db/Dbutils.h"
#include "platform/sys/Planning_dm.h"

TfrmParamValTypeList::TfrmParamValTypeList(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("frmParamValTypeList");
    SetCaption("Типы справочников показателей");
    SetDataStore(PlanningDM().ndsZCParamValType);
    // ID and VERSION stay in the data set but are hidden, and they get no grid column.
    Dbutils::AddFields(cds, {{.FieldName = "ID", .DataType = ftLargeint, .Visible = false},
                             {.FieldName = "VERSION", .DataType = ftLargeint, .Visible = false},
                             {.FieldName = "CAPTION", .Size = 100, .DisplayLabel = "Название"},
                             {.FieldName = "DESCRIPTION", .Size = 255, .DisplayLabel = "Описание"}});
    // This limits the display only; the fields still hold up to 100 and 255 characters.
    for (const char* Name : {"CAPTION", "DESCRIPTION"})
        cds->FieldByName(Name)->SetDisplayWidth(40);
    Dbutils::AddColumns(Grid, {{.FieldName = "CAPTION"}, {.FieldName = "DESCRIPTION"}});
    NewAction->SetVisible(false);
    DeleteAction->SetVisible(false);
}

void TfrmParamValTypeList::NewActionUpdate(TObject*) {
    NewAction->SetEnabled(false);
}

void TfrmParamValTypeList::NewCopyActionUpdate(TObject*) {
    NewCopyAction->SetEnabled(false);
}

void TfrmParamValTypeList::DeleteActionUpdate(TObject*) {
    DeleteAction->SetEnabled(false);
}

void TZCParamValTypeModule::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmParamValTypeList>()->Init(ClassName(), ClientObject(), Params(), false);
}

void TZCParamValTypeReference::InternalInit() {
    TStdReferenceObject::InternalInit();
    CreateForm<TfrmParamValTypeList>()->Init(ClassName(), ClientObject(), Params(), true);
}
