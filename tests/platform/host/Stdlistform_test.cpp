/*
 * Checks list forms in their three uses: as a picker of funds, as a module's list of records, and
 * as a list of documents with filters. Tests open an object, reach its form through FormOf, press
 * its buttons with ScriptedUser, and then read the field values, the journal or the requests that
 * ScriptedServer recorded. The fund picker shows the store held by PlanningDM() and sends no
 * request, whereas modules load their lists from the server. PlanningDM() and SysDM() are shared
 * between tests, so a test that fills them also empties them.
 */
#include "platform/host/Stdlistform.h"

#include "HostSample.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace HostSample;
using ::testing::ElementsAre;

class ListFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pickers show this store directly, so it has to be filled before one is opened. Modules
        // get the same FundsXML through a scripted reply instead.
        PlanningDM().ndsZCFund->PutXMLData(Xmlutils::LoadFromXML(FundsXML));
        Kernel.RegisterClass("OPENER", [this] { return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Journal)); });
        Kernel.RegisterClass("ZC_FUND", [] { return ComPtr<IClientObject>(MakeComObject<TSampleFundReference>()); },
                             kkReference);
        Kernel.RegisterClass("ZC_FUND", [] { return ComPtr<IClientObject>(MakeComObject<TSampleFundDocument>()); },
                             kkDocument);
        Kernel.RegisterClass("ZCFundModule", [] { return ComPtr<IClientObject>(MakeComObject<TSampleFundModule>()); });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    void TearDown() override {
        // The opener and the kernel's objects go first, and the store that the pickers show is
        // emptied after them.
        Opener = nullptr;
        Kernel.Clear();
        PlanningDM().ndsZCFund->Clear();
    }

    // The opener's picker of funds, created as the opener's forms do it.
    ComPtr<IReference> OpenPicker(const std::string& Params) {
        // A picker still held under this name is shown again as it is, and Params then has no
        // effect; it counts just when a new picker is created.
        ComPtr<IReference> Ref = Opener->Get_Children("fund_ref").As<IReference>();
        if (!Ref)
            Ref = Opener->Kernel().CreateChildObject("ZC_FUND", Opener.Get(), "fund_ref", Params);
        Ref->Show();
        // A picker that is no longer active after Show gives up its name, so the next opening
        // creates a new one.
        if (!Ref->Get_Active())
            Opener->Set_Children("fund_ref", nullptr);
        return Ref;
    }
    static TSampleFundListForm& Form(IClientObject* Obj) { return *FormOf<TSampleFundListForm>(Obj); }
    // Leaves cds on the marked record, so a test that needs another current row has to locate it
    // afterwards. A failed assertion here ends this helper alone, and the calling test runs on.
    static void Mark(TSampleFundListForm& F, int64_t ID) {
        ASSERT_TRUE(F.cds->Locate("ID", Variant(ID)));
        F.Grid->SelectedRows().SetCurrentRowSelected(true);
    }
    static std::vector<std::string> Captions(TSampleFundListForm& F) {
        std::vector<std::string> Result;
        // Walks cds itself, so records hidden by a filter are missing from the result, and the
        // cursor is left past the last record.
        for (F.cds->First(); !F.cds->Eof(); F.cds->Next())
            Result.push_back(F.cds->FieldByName("CAPTION")->AsString());
        return Result;
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    TJournal Journal;
    ComPtr<IClientObject> Opener;
};

TEST_F(ListFormTest, PickerWithMultipleChoiceHandsTheOpenerEveryChosenID) {
    ComPtr<IReference> Ref = OpenPicker("MULTISELECT=1");
    TSampleFundListForm& F = Form(Ref.Get());
    ASSERT_TRUE(F.Visible());
    EXPECT_TRUE(F.pnlReference->Visible());
    EXPECT_EQ(F.cds->RecordCount(), 3);
    EXPECT_EQ(Server.RequestCount(), 0u) << "the host's store is shown as it is";

    Mark(F, 1);
    Mark(F, 2);
    EXPECT_TRUE(ScriptedUser::Press(*F.btnSelect));

    EXPECT_THAT(Journal.Events, ElementsAre("0 fund_ref ID=1,2"));
    // With several records chosen, a field's value is a comma-separated list in the order of the
    // marks; the captions contain spaces and are therefore quoted.
    EXPECT_EQ(VarToStr(Ref->Get_FieldValues("CAPTION")), "\"Фонд поддержки\",\"Дорожный фонд\"");
    EXPECT_EQ(Ref->Get_FieldNames(), "ID,VERSION,CAPTION,DESCRIPTION,INVESTMENT_FINANCING");
    EXPECT_FALSE(F.Visible());
    // Choosing hides the form but leaves the reference active, which is what lets its result be
    // read and its name be kept.
    EXPECT_TRUE(Ref->Get_Active());
    EXPECT_EQ(Opener->Get_Children("fund_ref").Get(), static_cast<IClientObject*>(Ref.Get()))
        << "a picker that chose stays for the next opening";
}

TEST_F(ListFormTest, CancelledPickerReleasesItsName) {
    ComPtr<IReference> Ref = OpenPicker("MULTISELECT=1");
    TSampleFundListForm& F = Form(Ref.Get());
    Mark(F, 3);
    EXPECT_TRUE(ScriptedUser::Press(*F.btnCancel));

    EXPECT_TRUE(Journal.Events.empty());
    // Cancelling drops the mark on record 3: nothing is announced, the values are null, and the
    // opener no longer holds the name.
    EXPECT_FALSE(Ref->Get_Active());
    EXPECT_TRUE(VarIsNull(Ref->Get_FieldValues("ID")));
    EXPECT_FALSE(Opener->Get_Children("fund_ref"));
    // Released objects are finished off in this call. Ref still keeps the object alive, so its
    // cleared owner can be checked.
    Clientobject::ProcessReleased();
    EXPECT_EQ(Ref->Owner(), nullptr);
}

TEST_F(ListFormTest, PickerShownAgainStartsWithoutAResult) {
    ComPtr<IReference> Ref = OpenPicker("");
    TSampleFundListForm& F = Form(Ref.Get());
    ASSERT_TRUE(F.cds->Locate("ID", Variant(3)));
    ASSERT_TRUE(ScriptedUser::Press(*F.btnSelect));
    ASSERT_EQ(VarToStr(Ref->Get_FieldValues("ID")), "3");

    // The first choice left the picker under fund_ref, so the same object comes back. Showing it
    // must clear the old ID 3, or the opener could read a stale choice before a new one is made.
    ComPtr<IReference> Again = OpenPicker("");
    EXPECT_EQ(Again.Get(), Ref.Get());
    EXPECT_TRUE(VarIsNull(Ref->Get_FieldValues("ID")));
    ASSERT_TRUE(F.cds->Locate("ID", Variant(1)));
    ASSERT_TRUE(ScriptedUser::Press(*F.btnSelect));
    EXPECT_THAT(Journal.Events, ElementsAre("0 fund_ref ID=3", "0 fund_ref ID=1"));
}

TEST_F(ListFormTest, ChosenRecordsFollowTheChoiceMode) {
    struct Case {
        const char* Name;
        std::string Params;
        std::vector<int64_t> Marked;
        int64_t Current;
        std::string IDs;
    };
    // In the single-choice case records 1 and 2 are marked, yet the current row 3 is the result.
    // In the third case the marks 3 and 1 win, and the current row 2 is not added. The last case
    // marks 2 and 3 because the investment filter leaves just these two in the list.
    const std::vector<Case> Cases = {
        {"single choice takes the current row", "", {1, 2}, 3, "3"},
        {"multiple choice without marks takes the current row", "MULTISELECT=1", {}, 2, "2"},
        {"marks in the order they were made", "MULTISELECT=1", {3, 1}, 2, "3,1"},
        {"a filter text before the choice mode", "INVESTMENT_FINANCING_FILTER=1,MULTISELECT=1", {2, 3}, 2, "2,3"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ComPtr<IReference> Ref = OpenPicker(C.Params);
        TSampleFundListForm& F = Form(Ref.Get());
        for (int64_t ID : C.Marked)
            Mark(F, ID);
        // Has to follow the marking, since each Mark moves the cursor to the row it marks.
        ASSERT_TRUE(F.cds->Locate("ID", Variant(C.Current)));
        ASSERT_TRUE(ScriptedUser::Press(*F.btnSelect));
        EXPECT_EQ(VarToStr(Ref->Get_FieldValues("ID")), C.IDs);
        // Frees the name so that the next case gets a new picker with its own Params; OpenPicker
        // would otherwise show this one again.
        Opener->Set_Children("fund_ref", nullptr);
        Clientobject::ProcessReleased();
    }
}

TEST_F(ListFormTest, InvestmentFilterHidesOtherFundsOnlyInThePicker) {
    ComPtr<IReference> Ref = OpenPicker("INVESTMENT_FINANCING_FILTER=1");
    EXPECT_THAT(Captions(Form(Ref.Get())), ElementsAre("Дорожный фонд", "Фонд объектов"));

    // Given the same parameter, the module still lists all three funds, so the filter belongs to
    // the picker role and not to the form in general.
    Server.On().Name("REFERENCE").RefName("ZC_FUND").Action("list").Reply(FundsXML);
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZCFundModule", "INVESTMENT_FINANCING_FILTER=1");
    Module->Show();
    EXPECT_THAT(Captions(Form(Module.Get())), ElementsAre("Фонд поддержки", "Дорожный фонд", "Фонд объектов"));
}

TEST_F(ListFormTest, SelectRunsThePickerModallyForTheUser) {
    ComPtr<IReference> Ref = Kernel.CreateChildObject("ZC_FUND", Opener.Get(), "fund_ref", "");
    // The handler plays the user while Select runs the form modally. It returns mrNone because
    // pressing btnSelect already ends the choice; the second handler presses nothing and returns
    // mrCancel itself.
    User.AnswerModal("TSampleFundListForm", [](TCustomForm& Form) {
        auto& F = dynamic_cast<TSampleFundListForm&>(Form);
        EXPECT_TRUE(F.cds->Locate("ID", Variant(2)));
        EXPECT_TRUE(ScriptedUser::Press(*F.btnSelect));
        return mrNone;
    });
    EXPECT_TRUE(Ref->Select());
    EXPECT_EQ(VarToStr(Ref->Get_FieldValues("ID")), "2");
    EXPECT_EQ(VarToStr(Ref->Get_FieldValues("DESCRIPTION")), "");
    EXPECT_TRUE(Journal.Events.empty()) << "a modal choice is read, not announced";

    User.AnswerModal("TSampleFundListForm", [](TCustomForm&) { return mrCancel; });
    EXPECT_FALSE(Ref->Select());
}

TEST_F(ListFormTest, ReferenceFindsRecordsOfItsStoreWithoutAForm) {
    ComPtr<IReference> Ref = Kernel.CreateChildObject("ZC_FUND", Opener.Get(), "fund_lookup", "");
    auto* Obj = dynamic_cast<TStdReferenceObject*>(Ref.Get());
    ASSERT_NE(Obj, nullptr);
    EXPECT_EQ(Obj->Form(), nullptr);
    // Without a form the reference searches the host's store directly. Record 2 is followed by one
    // more, so HasNext holds until SelectNext reaches the third fund.
    ASSERT_TRUE(Obj->FindRecord("ID", Variant(2)));
    EXPECT_EQ(VarToStr(Ref->Get_FieldValues("CAPTION")), "Дорожный фонд");
    EXPECT_TRUE(Obj->HasNext());
    ASSERT_TRUE(Obj->SelectNext());
    EXPECT_EQ(VarToStr(Ref->Get_FieldValues("CAPTION")), "Фонд объектов");
    EXPECT_FALSE(Obj->HasNext());
    // An unknown ID and an unknown field name both give false instead of an error, and the record
    // found earlier is dropped, so CAPTION reads as null.
    EXPECT_FALSE(Obj->FindRecord("ID", Variant(99)));
    EXPECT_FALSE(Obj->FindRecord("NO_FIELD", Variant(1)));
    EXPECT_TRUE(VarIsNull(Ref->Get_FieldValues("CAPTION")));
}

TEST_F(ListFormTest, ModuleListLoadsThroughTheServerAndEditsThroughDocuments) {
    Server.On().Name("REFERENCE").RefName("ZC_FUND").Action("list").Reply(FundsXML);
    Server.On().Name("REFERENCE").RefName("ZC_FUND").Action("perform").Reply(
        R"(<ZC_FUND ID="4" VERSION="1" CAPTION="Новый"/>)");
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZCFundModule", "");
    Module->Show();
    TSampleFundListForm& F = Form(Module.Get());
    EXPECT_EQ(F.cds->RecordCount(), 3);
    EXPECT_FALSE(F.pnlReference->Visible());
    EXPECT_EQ(F.Grid->Columns().Count(), 2);

    ASSERT_TRUE(ScriptedUser::Press(*F.NewButton));
    // A new record's document is a child of the module, named after the reference with _new at the
    // end.
    ComPtr<IDocument> Doc = Module->Get_Children("ZC_FUND_new").As<IDocument>();
    ASSERT_TRUE(Doc);
    auto& D = *FormOf<TSampleFundDocumentForm>(Doc.Get());
    EXPECT_EQ(D.DocAction(), "Insert");
    D.SetField("CAPTION", "Новый");
    ASSERT_TRUE(ScriptedUser::Press(*D.btnOK));

    // The new record goes out with empty ID and VERSION, and the list is requested again once it
    // is saved. Closing the document also frees its child name.
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)",
                           R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" VERSION="" CAPTION="Новый" DESCRIPTION="" NO_BUDGPROVISION=""/></REFERENCE>)",
                           R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)"});
    EXPECT_FALSE(Module->Get_Children("ZC_FUND_new"));
}

TEST_F(ListFormTest, EditOpensTheCurrentRecordsDocument) {
    Server.On().Name("REFERENCE").Action("list").Reply(FundsXML);
    Server.On().Name("REFERENCE").Action("read").Reply(R"(<ZC_FUND ID="2" VERSION="4" CAPTION="Дорожный фонд"/>)");
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZCFundModule", "");
    Module->Show();
    TSampleFundListForm& F = Form(Module.Get());
    ASSERT_TRUE(F.cds->Locate("ID", Variant(2)));
    ASSERT_TRUE(ScriptedUser::Press(*F.EditButton));

    // The child name ends in the record's ID. The document reads the record from the server by
    // that ID instead of taking the list's row, and its caption uses the fund's name.
    ComPtr<IDocument> Doc = Module->Get_Children("ZC_FUND_2").As<IDocument>();
    ASSERT_TRUE(Doc);
    EXPECT_EQ(Doc->Get_ID(), 2);
    EXPECT_EQ(FormOf<TSampleFundDocumentForm>(Doc.Get())->Caption(), "Редактирование фонда \"Дорожный фонд\"");
    EXPECT_EQ(Server.LastRequest(), R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="2"/>)");
}

TEST_F(ListFormTest, DeleteAsksThenSendsTheRecordAndReloads) {
    Server.On().Name("REFERENCE").Action("list").Reply(FundsXML);
    Server.On().Name("REFERENCE").Action("delete").Reply(R"(<DELETED ref_name="ZC_FUND" ID="2"/>)");
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZCFundModule", "");
    Module->Show();
    TSampleFundListForm& F = Form(Module.Get());
    ASSERT_TRUE(F.cds->Locate("ID", Variant(2)));

    // The answer is set up before the press because the question is asked while the button is
    // being handled. After a refusal the count is still 1, the request from Show.
    User.AnswerMessage(IDNO, "Удалить");
    ASSERT_TRUE(ScriptedUser::Press(*F.DeleteButton));
    EXPECT_EQ(Server.RequestCount(), 1u);

    User.AnswerMessage(IDYES, "Удалить");
    ASSERT_TRUE(ScriptedUser::Press(*F.DeleteButton));
    // The delete request carries VERSION as well as ID, and the list is loaded again after it.
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)",
                           R"(<REFERENCE ref_name="ZC_FUND" action="delete" ID="2" VERSION="4"/>)",
                           R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)"});
}

TEST_F(ListFormTest, DeleteIsEnabledOnlyOnARealRecord) {
    struct Case {
        const char* Name;
        std::string Reply;
        bool Enabled;
    };
    // ID 0 counts as no record: a row is present, yet deleting is disabled just as on an empty
    // list.
    const std::vector<Case> Cases = {
        {"a record", R"(<LIST><ZC_FUND ID="5" CAPTION="Ф"/></LIST>)", true},
        {"the record of ID 0", R"(<LIST><ZC_FUND ID="0" CAPTION="Ф"/></LIST>)", false},
        {"an empty list", R"(<LIST/>)", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case has its own server with a single list reply, and the module is closed before
        // that server goes out of scope.
        ScriptedServer Own;
        Own.On().Name("REFERENCE").Action("list").Reply(C.Reply);
        ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZCFundModule", "");
        Module->Show();
        TSampleFundListForm& F = Form(Module.Get());
        F.ActionList->UpdateAll();
        EXPECT_EQ(F.DeleteAction->Enabled(), C.Enabled);
        EXPECT_TRUE(F.NewCopyAction->Visible());
        Kernel.CloseTopLevelObject(Module.Get());
    }
}

TEST_F(ListFormTest, ListRequestCarriesTheStoresParametersInOrder) {
    TNDataStore Store(nullptr);
    Store.SetProviderName("ZC_DOCAUTOFILL");
    Store.Params().Add("BUDGET_ID=12");
    Store.Params().Add("NAME=Фонд \"А\"");
    // The store's provider name takes precedence over the name passed in, so OTHER does not
    // appear; the second store has no provider and uses ZC_VER. Parameters become attributes in
    // the order they were added, with quotes escaped.
    EXPECT_EQ(Stdlistform::ListRequest(Store, "OTHER").Xml(),
              R"(<REFERENCE ref_name="ZC_DOCAUTOFILL" action="list" BUDGET_ID="12" NAME="Фонд &quot;А&quot;"/>)");
    TNDataStore Plain(nullptr);
    EXPECT_EQ(Stdlistform::ListRequest(Plain, "ZC_VER").Xml(), R"(<REFERENCE ref_name="ZC_VER" action="list"/>)");
}

} // namespace

namespace {

class TSampleDocListForm : public TStdDocListForm {
public:
    explicit TSampleDocListForm(TComponent* AOwner) : TStdDocListForm(AOwner) {
        Dbutils::AddLargeintField(cds, "ID");
        Dbutils::AddStringField(cds, "DOC_NUMBER", 20, "Номер");
        Dbutils::AddColumn(Grid, "DOC_NUMBER");
    }
    std::string ClassName() const override { return "TSampleDocListForm"; }
    void SetDataStoreParams() override {
        // The base class writes its own parameters first. On the first load ZC_FUND_ID is
        // therefore appended after BUDGET_ID.
        TStdDocListForm::SetDataStoreParams();
        DataStore()->Params().SetValues("ZC_FUND_ID", "5");
    }
};

class TSampleDocListModule : public TClientObject {
protected:
    void InternalInit() override {
        TClientObject::InternalInit();
        // The list covers both document classes, and new documents take the first one, 121, until
        // SetDocumentClass picks another.
        CreateForm<TSampleDocListForm>()->Init("ZC_SUBFINDOC", this, Params(), {121, 122});
    }
};

TEST(DocListForm, ListsTheDocumentsOfItsClassesAndCreatesOfTheFirst) {
    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    Server.On().Name("REFERENCE").Action("list").Reply(
        R"(<LIST><ZC_SUBFINDOC ID="1" DOC_NUMBER="1-С"/><ZC_SUBFINDOC ID="2" DOC_NUMBER="2-С"/></LIST>)");
    Kernel.RegisterClass("ZC_SUBFINDOC", [] { return ComPtr<IClientObject>(MakeComObject<TSampleFundDocument>()); });
    // The module is created directly and initialized by hand, so its class needs no registration;
    // the document class does, because NewButton creates that through the kernel.
    ComPtr<IClientObject> Module(MakeComObject<TSampleDocListModule>());
    Module->Initialize(&Kernel, nullptr, "ZCSubventionFKModule", "", "");
    Module->Show();
    auto& F = *FormOf<TSampleDocListForm>(Module.Get());

    Server.ExpectRequests(
        {R"(<REFERENCE ref_name="ZC_SUBFINDOC" action="list" DOCUMENTCLASS_ID_LIST="121,122" BUDGET_ID="0" ZC_FUND_ID="5"/>)"});
    EXPECT_EQ(F.Grid->GetFooterValue(0, F.Grid->Columns()[0]), "Документов: 2");
    EXPECT_EQ(F.GetEditParams(), "DOCUMENTCLASS_ID=121");
    // Changes the class that new documents receive: the document opened below gets 122, followed
    // by the insert action.
    F.SetDocumentClass(122);
    EXPECT_EQ(F.GetEditParams(), "DOCUMENTCLASS_ID=122");

    ASSERT_TRUE(ScriptedUser::Press(*F.NewButton));
    ComPtr<IClientObject> Doc = Module->Get_Children("ZC_SUBFINDOC_new");
    ASSERT_TRUE(Doc);
    EXPECT_EQ(Doc->Params(), "DOCUMENTCLASS_ID=122,DocAction=Insert");
    // Closes the document and finishes its release while the module and kernel still exist.
    Doc->Close(true);
    Clientobject::ProcessReleased();
}

// A document list whose rows carry their status.
class TStatusDocListForm : public TSampleDocListForm {
public:
    explicit TStatusDocListForm(TComponent* AOwner) : TSampleDocListForm(AOwner) {
        // The store needs definitions for the fields it loads, DISPSTATUS_ID among them, which is
        // shown through its name from ndsDispStatus.
        for (const char* Name : {"ID", "DOC_NUMBER", "DISPSTATUS_ID"})
            OwnDataStore->AddFieldDef(Name, std::string(Name) == "DOC_NUMBER" ? ftString : ftLargeint);
        Dbutils::AddLargeintField(cds, "DISPSTATUS_ID");
    }
};

class TStatusDocListModule : public TClientObject {
protected:
    void InternalInit() override {
        TClientObject::InternalInit();
        CreateForm<TStatusDocListForm>()->Init("ZC_SUBFINDOC", this, Params(), {121, 122});
    }
};

TEST(DocListForm, ItsCreationDateAndStatusFiltersGoIntoTheRequest) {
    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    SysDM().SetBudgetID(70);
    // The status names have to be in place before the list is shown: row 1 has status 68, which
    // appears as its caption in the first column, ahead of the number column added by the
    // constructor.
    PlanningDM().ndsDispStatus->PutXMLData(Xmlutils::LoadFromXML(
        R"(<DISPSTATUS><R ID="9" CAPTION="Исполнен"/><R ID="68" CAPTION="Черновик"/></DISPSTATUS>)"));
    PlanningDM().ndsDispStatus->SetActive(true);
    Server.On().Name("REFERENCE").Action("list").Reply(
        R"(<LIST><ZC_SUBFINDOC ID="1" DOC_NUMBER="1-С" DISPSTATUS_ID="68"/></LIST>)");
    ComPtr<IClientObject> Module(MakeComObject<TStatusDocListModule>());
    Module->Initialize(&Kernel, nullptr, "ZCSubventionFKModule", "", "");
    Module->Show();
    auto& F = *FormOf<TStatusDocListForm>(Module.Get());
    EXPECT_EQ(F.Grid->Columns()[0]->FieldName(), "DocStatus_Name");
    EXPECT_EQ(F.cdsDocStatus_Name->AsString(), "Черновик");

    Server.Clear();
    F.pnl_StdListFilter->SetVisible(true);
    F.edtDocDateTo->TypeByUser("10.01.2024");
    F.edtDocDateFrom->TypeByUser("15.01.2024");
    // The start, 15.01, lies after the end, 10.01, so the end is moved up to 15.01. The request
    // then carries 2024-01-15 for both dates.
    F.CheckDateEdits(F.edtDocDateFrom, F.edtDocDateTo, true);
    EXPECT_EQ(F.edtDocDateTo->Text(), "15.01.2024") << "the range stays ordered";
    F.edtDocStatus->SetValue(Variant(std::string("9,68")));
    // ZC_FUND_ID now stands before BUDGET_ID, unlike on a first load. The list puts its own
    // parameters at the end again, while ZC_FUND_ID already exists and keeps its place when
    // SetValues writes it.
    EXPECT_EQ(Server.LastRequest(),
              R"(<REFERENCE ref_name="ZC_SUBFINDOC" action="list" DOCUMENTCLASS_ID_LIST="121,122" )"
              R"(ZC_FUND_ID="5" BUDGET_ID="70" DATE_FROM="2024-01-15" DATE_TO="2024-01-15" )"
              R"(DISPSTATUS_ID="9,68"/>)")
        << "the list's own parameters are put last in their order on every load";
    PlanningDM().ndsDispStatus->Clear();
    // The budget would otherwise stay 70 for later tests, and the test above expects BUDGET_ID 0.
    SysDM().Reset();
}


// A register of document lines that offers the heads-only view.
class TLinesDocListForm : public TSampleDocListForm {
public:
    explicit TLinesDocListForm(TComponent* AOwner) : TSampleDocListForm(AOwner) {
        for (const char* Name : {"ID", "LINE_NUMBER"})
            OwnDataStore->AddFieldDef(Name, ftLargeint);
        OwnDataStore->AddFieldDef("DOC_NUMBER", ftString);
        Dbutils::AddLargeintField(cds, "LINE_NUMBER");
        // The form itself switches the action on, showing and enabling it in its constructor.
        act_HeadersMode->SetVisible(true);
        act_HeadersMode->SetEnabled(true);
    }
};

class TLinesDocListModule : public TClientObject {
protected:
    void InternalInit() override {
        TClientObject::InternalInit();
        // The vector type is spelled out because a lone {121} could also initialize a single
        // number, which {121, 122} cannot.
        CreateForm<TLinesDocListForm>()->Init("ZC_SUBFINDOC", this, Params(), std::vector<int64_t>{121});
    }
};

TEST(DocListForm, HeadersModeShowsTheFirstLineOfEachDocument) {
    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    Server.On().Name("REFERENCE").Action("list").Reply(
        R"(<LIST><ZC_SUBFINDOC ID="1" LINE_NUMBER="1"/><ZC_SUBFINDOC ID="1" LINE_NUMBER="2"/>)"
        R"(<ZC_SUBFINDOC ID="2" LINE_NUMBER="0"/></LIST>)");
    ComPtr<IClientObject> Module(MakeComObject<TLinesDocListModule>());
    Module->Initialize(&Kernel, nullptr, "ZCSubventionFKModule", "", "");
    Module->Show();
    auto& F = *FormOf<TLinesDocListForm>(Module.Get());
    EXPECT_EQ(F.cds->RecordCount(), 3);
    EXPECT_TRUE(F.cdsLineState->IsNull());
    // The two rows with ID 1 shrink to one and ID 2 keeps its row, although its LINE_NUMBER is 0,
    // which gives two rows. Executing the action again brings back all three.
    F.act_HeadersMode->Execute();
    EXPECT_TRUE(F.HeadersMode());
    EXPECT_TRUE(F.act_HeadersMode->Checked());
    EXPECT_EQ(F.cds->RecordCount(), 2);
    F.act_HeadersMode->Execute();
    EXPECT_EQ(F.cds->RecordCount(), 3);
}

} // namespace

namespace {

// A list whose filter is one year edit: it writes the request parameter and
// can stop the reload on filter changes.
class TFilteredListForm : public TStdListForm {
public:
    explicit TFilteredListForm(TComponent* AOwner) : TStdListForm(AOwner) {
        Dbutils::AddLargeintField(cds, "ID");
        edtYear = NewControl<TEdit>(this);
        edtYear->SetName("edtYear");
        edtYear->SetParent(pnl_StdListFilter);
        // Typing in the edit goes to FilterControlClick, which reloads the list if
        // GetFilterAutoRefresh allows it.
        edtYear->OnChange = [this](TObject* Sender) { FilterControlClick(Sender); };
    }
    void SetParamsDataStore() override {
        TStdListForm::SetParamsDataStore();
        // Copies the year into the request parameters when they are prepared for a load, so the
        // request has the edit's current text.
        DataStore()->Params().SetValues("FINYEAR", edtYear->Text());
    }
    void InitFilterParams() override {
        TStdListForm::InitFilterParams();
        Calls.push_back("init filter");
        // The handler is detached while the default year is set, so that setting it does not count
        // as a user's change and cause a reload of its own.
        edtYear->OnChange = nullptr;
        edtYear->SetText("2025");
        edtYear->OnChange = [this](TObject* Sender) { FilterControlClick(Sender); };
    }
    bool GetFilterAutoRefresh() override { return AutoRefresh; }

    TEdit* edtYear;
    bool AutoRefresh = true;
    std::vector<std::string> Calls;
};

TEST(ListFormFilter, FilterChangesReloadAnOpenListWithTheirParameters) {
    ScriptedServer Server;
    ScriptedUser User;
    Server.On().Name("REFERENCE").Action("list").Reply(R"(<LIST><ZC_VER ID="1"/></LIST>)");
    auto F = MakeForm<TFilteredListForm>();
    // Init already sets the filter to 2025, but nothing is requested until Show.
    F->Init("ZC_VER", nullptr, "", false);
    EXPECT_THAT(F->Calls, ElementsAre("init filter"));
    EXPECT_EQ(Server.RequestCount(), 0u) << "a list that is not shown loads nothing";

    F->Show();
    F->pnl_StdListFilter->SetVisible(true);
    F->edtYear->TypeByUser("2026");
    // With refreshing off, 2027 reaches the edit but no request. Restoring the filter runs
    // InitFilterParams again and reloads once, so the third request has 2025.
    F->AutoRefresh = false;
    F->edtYear->TypeByUser("2027");
    F->AutoRefresh = true;
    F->act_RestoreFilter->Execute();

    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_VER" action="list" FINYEAR="2025"/>)",
                           R"(<REFERENCE ref_name="ZC_VER" action="list" FINYEAR="2026"/>)",
                           R"(<REFERENCE ref_name="ZC_VER" action="list" FINYEAR="2025"/>)"});
    EXPECT_THAT(F->Calls, ElementsAre("init filter", "init filter"));
}

} // namespace
