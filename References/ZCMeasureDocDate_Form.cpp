/*
 * Shows rows from the server in a read-only grid. The constructor links store, data set, data
 * source and grid; Init gives the store the document's ID and loads it, so there is nothing to
 * show before Init. OK is switched off in the constructor and again in the two overrides that deal
 * with its state, which leaves closing as the user's way out.
 */
#include "References/ZCMeasureDocDate_Form.h"

#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/DateUtils.h"

TZCMeasureDocDateForm::TZCMeasureDocDateForm(TComponent* AOwner) : TStdDocumentForm(AOwner) {
    SetName("ZCMeasureDocDateForm");
    SetCaption("История исполнения");
    SetBounds(0, 0, 400, 300);
    CancelAction->SetCaption("Закрыть");
    OKAction->SetVisible(false);
    OKAction->SetEnabled(false);

    DataStore = NewComponent<TNDataStore>(this);
    DataStore->SetName("DataStore");
    DataStore->SetProviderName("ZC_MEASUREDOC_DATE");
    DataStore->SetPacketSize(100);
    DataStore->AddFieldDef("ID", ftLargeint);
    DataStore->AddFieldDef("EXECUTE_DATE", ftDateTime);
    DataStore->AddFieldDef("DISPSTATUS_ID", ftLargeint);
    DataStore->AddHeadFieldDef("RECORD_COUNT", ftLargeint);
    DataStore->IndexDefs().Add("ID", "ID", true, true);
    DataStore->SetIndexFields("ID");
    DataStore->SetKeyFields("ID");

    cds = NewComponent<TNDataSet>(this);
    cds->SetName("cds");
    cds->SetDataStore(DataStore);
    Dbutils::AddFields(cds, {{&cdsID, "ID", ftLargeint, 0, "", false, false},
                             {&cdsEXECUTE_DATE, "EXECUTE_DATE", ftDateTime, 0, "Дата выполнения"},
                             {&cdsDISPSTATUS_ID, "DISPSTATUS_ID", ftLargeint, 0, "Статус документа"}});
    cdsEXECUTE_DATE->OnGetText = [this](TField* Sender, std::string& Text, bool DisplayText) {
        cdsEXECUTE_DATEGetText(Sender, Text, DisplayText);
    };
    for (TField* Field : {cdsID, cdsEXECUTE_DATE, cdsDISPSTATUS_ID})
        Field->SetReadOnly(true);
    ds = NewComponent<TDataSource>(this);
    ds->SetName("ds");
    ds->SetDataSet(cds);

    TFormBuilder(this, this, ds).Rows(
        {{.Control = Grid, .Name = "Grid", .Align = alClient, .ReadOnly = true}});
    Dbutils::AddColumns(Grid, {{"EXECUTE_DATE"}, {"DISPSTATUS_ID"}});
}

void TZCMeasureDocDateForm::Init(const std::string& AEditorName, IClientObject* AObj,
                                 const std::string& AEditParams) {
    TStdDocumentForm::Init(AEditorName, AObj, AEditParams);
    // The ID has to be among the store's parameters before the load that uses it. The data set is
    // closed while the store is filled and opened on the new rows afterwards.
    DataStore->Params().SetValues("ZC_MEASUREDOC_ID", GetFormParamValue("ZC_MEASUREDOC_ID"));
    cds->Close();
    Stdlistform::LoadDataStore(DataStore);
    cds->Open();
}

void TZCMeasureDocDateForm::OkActionUpdate(TObject*) {
    // The base method is deliberately not called, so its own rule for enabling OK never runs.
    OKAction->SetEnabled(false);
}

void TZCMeasureDocDateForm::ApplyReadOnly(bool ReadOnly) {
    TStdDocumentForm::ApplyReadOnly(ReadOnly);
    // Comes after the base call so that it has the last word, also when ReadOnly is false.
    OKAction->SetEnabled(false);
}

void TZCMeasureDocDateForm::cdsEXECUTE_DATEGetText(TField* Sender, std::string& Text, bool) {
    // Null is read as the zero date, so both end in the empty text; formatted, zero would show as
    // 30.12.1899 00:00. In the format "nn" is minutes, as "mm" is the month.
    const TDateTime Value = Sender->IsNull() ? TDateTime() : Sender->AsDateTime();
    Text = double(Value) <= 0 ? std::string() : FormatDateTime("dd.mm.yyyy hh:nn", Value);
}
