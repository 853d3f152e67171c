/*
 * Ties a document, a list module and a picker to the record name "ZC_FUND", so that host tests can
 * work real forms over a small record. Each object builds its form during its own setup or on
 * request, then passes the record name and itself to the form's Init. One list form serves both
 * module and picker: the last argument of Init tells it which, and the picker's case switches row
 * filtering on. The sample XML at the end has the shape of a server's list reply and holds rows
 * for both sides of that filter.
 */
#pragma once
// A small sample area built the way the business areas are: the fund
// document (object and form) over the record "ZC_FUND" and the fund list,
// opened by the tests' opener (support/OpenerModule.h).

#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/db/DBCtrls.h"
#include "platform/db/Dbutils.h"
#include "platform/host/Stdcustomform.h"
#include "platform/host/Stdlistform.h"
#include "platform/host/Stdobjectform.h"
#include "platform/sys/Planning_dm.h"
#include "platform/rtl/SysUtils.h"
#include "support/OpenerModule.h"

#include <string>
#include <vector>

namespace HostSample {

using TJournal = TestOpener::TOpenerJournal;
using TestOpener::FormOf;
using TestOpener::TOpenerModule;

// The fund record: ID, VERSION, CAPTION (required), DESCRIPTION, NO_BUDGPROVISION.
class TSampleFundDocumentForm : public TStdSimpleDocDBForm {
public:
    // The record's fields are added before the edits that refer to them by name. Only CAPTION is
    // required; ID, VERSION and NO_BUDGPROVISION get no edit and are carried by the dataset alone.
    explicit TSampleFundDocumentForm(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
        SetName("frmSampleFundDocument");
        cds_Doc_ID = AddDocField(ftLargeint, "ID", 0, false, "Номер");
        cds_Doc_VERSION = AddDocField(ftLargeint, "VERSION");
        cds_Doc_CAPTION = AddDocField(ftString, "CAPTION", 100, true, "Наименование");
        cds_Doc_DESCRIPTION = AddDocField(ftString, "DESCRIPTION", 255, false, "Описание");
        cds_Doc_NO_BUDGPROVISION = AddDocField(ftLargeint, "NO_BUDGPROVISION");
        edtCaption = BoundEdit("edtCaption", "CAPTION");
        edtDescription = BoundEdit("edtDescription", "DESCRIPTION");
    }
    std::string ClassName() const override { return "TSampleFundDocumentForm"; }

    void FormCreate(TObject* Sender) override {
        // The base runs first, so the captions set below are the ones that stay. The edit and view
        // texts hold a %s that GetFormCaption fills in.
        TStdSimpleDocDBForm::FormCreate(Sender);
        SetCaption("Фонд");
        SetNewCaption("Новый фонд");
        SetEditCaption("Редактирование фонда \"%s\"");
        SetViewCaption("Просмотр фонда \"%s\"");
    }

    std::string GetFormCaption(const XmlElement& Element, int Mode) override {
        std::string Pattern = TStdSimpleDocDBForm::GetFormCaption(Element, Mode);
        // The record's CAPTION replaces %s in the pattern the base returned: for "Дорожный фонд"
        // the edit pattern becomes Редактирование фонда "Дорожный фонд". With no record element
        // the pattern is returned as it is.
        if (Element)
            Pattern = Format(Pattern, {Element.GetAttribute("CAPTION")});
        return Pattern;
    }

    // Sets a field as the user's edit would leave it.
    void SetField(const std::string& Name, const std::string& Value) {
        // A dataset accepts field values only in an editing state, so Edit has to come before the
        // assignment. Nothing is posted here.
        cds_Doc->Edit();
        cds_Doc->FieldByName(Name)->SetAsString(Value);
    }

    // Creates an edit owned by and placed on this form and binds it to one field of the document's
    // data source. The form keeps the returned pointer but never deletes it.
    TDBEdit* BoundEdit(const std::string& Name, const std::string& Field) {
        auto* Edit = NewControl<TDBEdit>(this);
        Edit->SetName(Name);
        Edit->SetParent(this);
        Edit->SetDataSource(ds_Doc);
        Edit->SetDataField(Field);
        return Edit;
    }

    TDBEdit* edtCaption;
    TDBEdit* edtDescription;
    // Set once in the constructor and used as plain pointers; this class does not free them.
    TField* cds_Doc_ID;
    TField* cds_Doc_VERSION;
    TField* cds_Doc_CAPTION;
    TField* cds_Doc_DESCRIPTION;
    TField* cds_Doc_NO_BUDGPROVISION;
};

class TSampleFundDocument : public TStdDocument {
protected:
    void InternalInit() override {
        TStdDocument::InternalInit();
        // The document passes itself along, which ties the form to the object it belongs to.
        CreateForm<TSampleFundDocumentForm>()->Init("ZC_FUND", this);
    }
};

// The list of funds, as the fund list is written: module and picker over one form.
class TSampleFundListForm : public TStdListForm {
public:
    explicit TSampleFundListForm(TComponent* AOwner) : TStdListForm(AOwner) {
        SetName("frmSampleFundList");
        SetCaption("Фонды");
        Dbutils::AddLargeintField(cds, "ID")->SetDisplayLabel("Номер");
        Dbutils::AddLargeintField(cds, "VERSION");
        Dbutils::AddStringField(cds, "CAPTION", 100)->SetDisplayLabel("Наименование");
        Dbutils::AddStringField(cds, "DESCRIPTION", 255)->SetDisplayLabel("Описание");
        // Kept in the dataset without a grid column, because the row filter below reads it.
        Dbutils::AddLargeintField(cds, "INVESTMENT_FINANCING");
        Dbutils::AddColumn(Grid, "CAPTION")->SetWidth(154);
        Dbutils::AddColumn(Grid, "DESCRIPTION")->SetWidth(422);
        NewCopyAction->SetVisible(true);
        // Only narrows: a row already rejected stays rejected, and an empty filter value lets
        // every other row through. Values are compared as text, so "1" keeps funds 2 and 3 of
        // FundsXML and drops fund 1. The handler reads the member at call time, so it may be
        // installed before Init sets the value.
        cds->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) {
            if (Accept && !FInvestmentFinancingFilter.empty())
                Accept = DataSet->FieldByName("INVESTMENT_FINANCING")->AsString() == FInvestmentFinancingFilter;
        };
    }
    std::string ClassName() const override { return "TSampleFundListForm"; }

    void Init(const std::string& AEditorName, IClientObject* AObj, const std::string& AEditParams,
              bool AIsReference) override {
        TStdListForm::Init(AEditorName, AObj, AEditParams, AIsReference);
        // Read after the base Init, which is the call that receives the parameter text.
        FInvestmentFinancingFilter = GetFormParamValue("INVESTMENT_FINANCING_FILTER");
        // The module's list does not switch filtering on here, even when the parameter is given.
        if (AIsReference)
            cds->SetFiltered(true);
    }

    void DeleteActionUpdate(TObject* Sender) override {
        TStdListForm::DeleteActionUpdate(Sender);
        // Adds a condition to the base's decision and never re-enables what the base disabled. An
        // ID of 0 counts as having no row to delete.
        DeleteAction->SetEnabled(DeleteAction->Enabled() && CurrentID() != 0);
    }

private:
    std::string FInvestmentFinancingFilter;
};

class TSampleFundModule : public TClientObject {
protected:
    void InternalInit() override {
        TClientObject::InternalInit();
        // False marks the form as a plain list, as opposed to a picker.
        CreateForm<TSampleFundListForm>()->Init("ZC_FUND", this, Params(), false);
    }
};

// The fund picker over the host's fund store.
class TSampleFundReference : public TStdReferenceObject {
protected:
    void InternalInit() override {
        // The store is set before the base setup, so it is already in place when that runs.
        SetDataStore(PlanningDM().ndsZCFund);
        TStdReferenceObject::InternalInit();
    }
    // Returns the form fully initialised and gives its ownership to the caller. True makes it a
    // picker and thereby turns the row filter on.
    std::unique_ptr<TStdCustomForm> CreateListForm() override {
        auto Form = MakeForm<TSampleFundListForm>();
        Form->Init("ZC_FUND", this, Params(), true);
        return Form;
    }
};

// Fund 2 has an empty DESCRIPTION and fund 3 has none, so both forms of a missing text occur.
inline const char* const FundsXML =
    R"(<LIST ref_name="ZC_FUND" RECORD_COUNT="3">)"
    R"(<ZC_FUND ID="1" VERSION="1" CAPTION="Фонд поддержки" DESCRIPTION="ФФПП" INVESTMENT_FINANCING="0"/>)"
    R"(<ZC_FUND ID="2" VERSION="4" CAPTION="Дорожный фонд" DESCRIPTION="" INVESTMENT_FINANCING="1"/>)"
    R"(<ZC_FUND ID="3" VERSION="1" CAPTION="Фонд объектов" INVESTMENT_FINANCING="1"/>)"
    R"(</LIST>)";


} // namespace HostSample
