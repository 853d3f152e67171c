#include "platform/host/Stdobjectform.h"

#include "HostSample.h"
#include "platform/sys/Planning_dm.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace HostSample;
using ::testing::ElementsAre;

// EXTRA is no field of the form and DESCRIPTION is absent, so this one record shows both what is
// dropped and what stays null.
const std::string FundRecord =
    R"(<ZC_FUND ID="5" VERSION="3" CAPTION="Фонд поддержки" NO_BUDGPROVISION="0" EXTRA="x"/>)";

// The opener module holds a pointer to Journal, so TearDown lets the opener go and clears the
// kernel while the journal still exists. Server and User are declared first and therefore outlive
// the kernel and the forms it made.
class DocumentFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory captures the fixture, so it may run only while this fixture lives.
        Kernel.RegisterClass("OPENER", [this] { return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Journal)); });
        Kernel.RegisterClass("ZC_FUND", [] { return ComPtr<IClientObject>(MakeComObject<TSampleFundDocument>()); },
                             kkDocument);
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    void TearDown() override {
        // The fixture's own reference goes first; otherwise it would still hold the opener after
        // the kernel is cleared.
        Opener = nullptr;
        Kernel.Clear();
    }

    // The fund document opened by the opener as its child "fund_doc".
    ComPtr<IDocument> Open(const std::string& Params) {
        // The name matters beyond lookup: it is what the opener's journal entries carry, as in "0
        // fund_doc".
        ComPtr<IDocument> Doc = Kernel.CreateObject("ZC_FUND", Opener.Get(), "fund_doc", Params);
        EXPECT_TRUE(Doc);
        return Doc;
    }
    // The reference is into the object behind Doc, so the caller keeps Doc alive for as long as it
    // uses the form.
    static TSampleFundDocumentForm& Form(const ComPtr<IDocument>& Doc) {
        return *FormOf<TSampleFundDocumentForm>(Doc.Get());
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    TJournal Journal;
    ComPtr<IClientObject> Opener;
};

TEST_F(DocumentFormTest, LoadReadsTheRecordAndFormToXMLWritesItBack) {
    // The rule does not name the ID, so it is the request check below that proves 5 was asked for.
    Server.On().Name("REFERENCE").RefName("ZC_FUND").Action("read").Reply(FundRecord);
    ComPtr<IDocument> Doc = Open("");
    Doc->Load(5);

    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="5"/>)"});
    TSampleFundDocumentForm& F = Form(Doc);
    EXPECT_EQ(F.cds_Doc_CAPTION->AsString(), "Фонд поддержки");
    // A missing attribute leaves the field null, while the editor shows an empty text and the
    // written record still carries an empty DESCRIPTION.
    EXPECT_TRUE(F.cds_Doc_DESCRIPTION->IsNull());
    EXPECT_EQ(Doc->Get_ID(), 5);
    EXPECT_EQ(F.Version(), 3);
    EXPECT_FALSE(F.GetIsNew());
    EXPECT_EQ(F.Caption(), "Редактирование фонда \"Фонд поддержки\"");
    EXPECT_EQ(F.edtCaption->Text(), "Фонд поддержки");
    EXPECT_EQ(F.edtDescription->Text(), "");
    // The whole text is compared, so the order of attributes counts too, and EXTRA must be gone.
    EXPECT_EQ(Doc->XMLData(),
              R"(<ZC_FUND ID="5" VERSION="3" CAPTION="Фонд поддержки" DESCRIPTION="" NO_BUDGPROVISION="0"/>)");
}

TEST_F(DocumentFormTest, XMLDataRoundTripsThroughTheStore) {
    struct Case {
        const char* Name;
        std::string In;
        std::string Out;
    };
    // The third record arrives with ID 3, but its DocAction of Insert makes it a new one: the
    // caption stays, the ID is written empty, and DocAction itself is not written back.
    const std::vector<Case> Cases = {
        {"every field", R"(<ZC_FUND ID="9" VERSION="2" CAPTION="Дорожный фонд" DESCRIPTION="на 2025 год" NO_BUDGPROVISION="1"/>)",
         R"(<ZC_FUND ID="9" VERSION="2" CAPTION="Дорожный фонд" DESCRIPTION="на 2025 год" NO_BUDGPROVISION="1"/>)"},
        {"attributes in another order, unknown ones dropped",
         R"(<ZC_FUND CAPTION="А &amp; Б &quot;В&quot;" OTHER="1" ID="3"/>)",
         R"(<ZC_FUND ID="3" VERSION="" CAPTION="А &amp; Б &quot;В&quot;" DESCRIPTION="" NO_BUDGPROVISION=""/>)"},
        {"new record", R"(<ZC_FUND DocAction="Insert" CAPTION="Копия" ID="3"/>)",
         R"(<ZC_FUND ID="" VERSION="" CAPTION="Копия" DESCRIPTION="" NO_BUDGPROVISION=""/>)"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ComPtr<IDocument> Doc = Open("");
        Doc->SetXMLData(C.In);
        EXPECT_EQ(Doc->XMLData(), C.Out);
    }
}

TEST_F(DocumentFormTest, MissingRequiredFieldRefusesTheSaveWithTheHostsMessage) {
    ComPtr<IDocument> Doc = Open("DocAction=Insert");
    Doc->SetXMLData("");
    Doc->Show();
    TSampleFundDocumentForm& F = Form(Doc);
    // Only the description is filled. The caption, which the message calls "Наименование", is left
    // out on purpose.
    F.SetField("DESCRIPTION", "без названия");

    // The refusal does not leave Press as a C++ exception; it comes back as false and is recorded
    // as an exception shown to the user.
    EXPECT_FALSE(ScriptedUser::Press(*F.btnOK));

    // Fatal, since the next checks index the first entry.
    ASSERT_EQ(User.Shown().size(), 1u);
    EXPECT_EQ(User.Shown()[0].Kind, ScriptedUser::ShownKind::Exception);
    EXPECT_EQ(User.Shown()[0].Text, "Поле \"Наименование\" должно быть заполнено");
    // The required field is checked before anything is sent, hence no request at all.
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_TRUE(F.Visible());
    EXPECT_TRUE(Journal.Events.empty());
}

TEST_F(DocumentFormTest, OkSavesThroughTheServerNotifiesTheOpenerAndCloses) {
    // The reply brings the ID and version given by the server; the checks after the save expect
    // them in the document and in its fields.
    Server.On().Name("REFERENCE").Action("perform").Reply(
        R"(<ZC_FUND ID="7" VERSION="1" CAPTION="Новый фонд"/>)");
    ComPtr<IDocument> Doc = Open("DocAction=Insert");
    Doc->SetXMLData("");
    Doc->Show();
    TSampleFundDocumentForm& F = Form(Doc);
    EXPECT_EQ(F.Caption(), "Новый фонд");
    ASSERT_TRUE(F.edtCaption->TypeByUser("Новый фонд"));
    ASSERT_TRUE(F.edtDescription->TypeByUser("Описание, с запятой"));

    EXPECT_TRUE(ScriptedUser::Press(*F.btnOK));

    // The adjacent literals join into one request. ID and VERSION go out empty because the record
    // has not been stored yet.
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_FUND" action="perform">)"
                           R"(<ZC_FUND ID="" VERSION="" CAPTION="Новый фонд" DESCRIPTION="Описание, с запятой" NO_BUDGPROVISION=""/>)"
                           R"(</REFERENCE>)"});
    EXPECT_EQ(Doc->Get_ID(), 7);
    EXPECT_EQ(F.cds_Doc_ID->AsString(), "7");
    EXPECT_EQ(F.cds_Doc_VERSION->AsString(), "1");
    EXPECT_FALSE(F.Visible());
    // The leading number tells the opener how the document ended: 0 after a save here, 1 after a
    // cancel in the cancel test.
    EXPECT_THAT(Journal.Events, ElementsAre("0 fund_doc"));
    // Doc still holds the document at this point, so the name is released by closing and not by
    // destruction.
    EXPECT_FALSE(Opener->Get_Children("fund_doc")) << "a closed document releases its name";
    EXPECT_TRUE(User.Shown().empty());
}

TEST_F(DocumentFormTest, ServerRefusalIsShownAndTheFormStaysOpen) {
    Server.On().Name("REFERENCE").Action("read").Reply(FundRecord);
    // Reading succeeds and only the save fails, so the form is already loaded and visible when the
    // refusal comes.
    Server.On().Name("REFERENCE").Action("perform").Fail("0409 Запись изменена другим пользователем");
    ComPtr<IDocument> Doc = Open("");
    Doc->Load(5);
    Doc->Show();

    EXPECT_FALSE(ScriptedUser::Press(*Form(Doc).btnOK));

    // The server's text reaches the user unchanged, its leading number included.
    EXPECT_THAT(User.ShownTexts(), ElementsAre("0409 Запись изменена другим пользователем"));
    EXPECT_TRUE(Form(Doc).Visible());
    EXPECT_TRUE(Journal.Events.empty());
}

TEST_F(DocumentFormTest, CancelClosesWithoutSavingAndTellsTheOpener) {
    ComPtr<IDocument> Doc = Open("DocAction=Insert");
    Doc->SetXMLData("");
    Doc->Show();
    // Cancelling counts as a completed press and gives true, unlike an OK that was refused.
    EXPECT_TRUE(ScriptedUser::Press(*Form(Doc).btnCancel));
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_THAT(Journal.Events, ElementsAre("1 fund_doc"));
    EXPECT_FALSE(Opener->Get_Children("fund_doc"));
}

TEST_F(DocumentFormTest, DocActionChoosesTheMode) {
    Server.On().Name("REFERENCE").Action("read").Reply(FundRecord);
    struct Case {
        const char* Name;
        std::string Params;
        int Mode;
        bool IsNew;
        int64_t ID;
        std::string Caption;
        std::string IDText;
    };
    // Every case loads the same record 5. A copy keeps none of its identity: Get_ID gives 0 and
    // the written ID is empty. The value of DocAction is case-sensitive, so "view" falls through
    // to the edit mode.
    const std::vector<Case> Cases = {
        {"edit", "", cmEdit, false, 5, "Редактирование фонда \"Фонд поддержки\"", "5"},
        {"view", "DocAction=View", cmView, false, 5, "Просмотр фонда \"Фонд поддержки\"", "5"},
        {"copy", "DocAction=InsertCopy", cmInsert, true, 0, "Новый фонд", ""},
        {"lower-case view is not the view mode", "DocAction=view", cmEdit, false, 5,
         "Редактирование фонда \"Фонд поддержки\"", "5"},
    };
    // Doc is released at the end of each pass, before the next document is opened under the same
    // name.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ComPtr<IDocument> Doc = Open(C.Params);
        Doc->Load(5);
        TSampleFundDocumentForm& F = Form(Doc);
        EXPECT_EQ(F.GetCurMode(), C.Mode);
        EXPECT_EQ(F.GetIsNew(), C.IsNew);
        EXPECT_EQ(Doc->Get_ID(), C.ID);
        EXPECT_EQ(F.Caption(), C.Caption);
        XmlElement Record = Xmlutils::LoadFromXML(Doc->XMLData());
        EXPECT_EQ(Record.GetAttribute("ID"), C.IDText);
        // The form's own record element carries DocAction, although the text from XMLData leaves
        // it out.
        EXPECT_EQ(F.RecordElement().GetAttribute("DocAction"), F.DocAction());
    }
}

TEST_F(DocumentFormTest, ViewModeAndDisabledInputKeepTheRecordFromChange) {
    Server.On().Name("REFERENCE").Action("read").Reply(FundRecord);
    ComPtr<IDocument> Doc = Open("DocAction=View");
    TSampleFundDocumentForm& F = Form(Doc);
    TDBEdit* Edit = F.edtCaption;
    // A plain editor beside the data-bound one shows that the mode reaches controls that have no
    // field.
    auto* Plain = NewControl<TEdit>(&F);
    Plain->SetName("edtPlain");
    Plain->SetParent(&F);
    auto* Locked = NewControl<TEdit>(&F);
    Locked->SetName("edtLocked");
    Locked->SetParent(&F);
    // Set before the load, so the form meets this editor already read-only and has to tell that
    // state from a lock of its own.
    Locked->SetReadOnly(true);
    Doc->Load(5);

    EXPECT_TRUE(Edit->ReadOnly());
    EXPECT_TRUE(Plain->ReadOnly());
    // Leaving the view mode lifts only the locks that the mode had put on.
    F.SetCurMode(cmEdit);
    EXPECT_FALSE(Edit->ReadOnly());
    EXPECT_FALSE(Plain->ReadOnly());
    EXPECT_TRUE(Locked->ReadOnly()) << "read-only by design stays so";
    F.SetCurMode(cmView);
    EXPECT_TRUE(Edit->ReadOnly());
    // Typing into a locked editor throws; it does not merely return false.
    EXPECT_THROW(Edit->TypeByUser("x"), EInvalidOperation);
    // The action is updated first, because its enabled state is expected to follow the mode only
    // after Update.
    F.OKAction->Update();
    EXPECT_FALSE(F.OKAction->Enabled());
    F.SetCurMode(cmEdit);
    EXPECT_FALSE(Edit->ReadOnly());
    EXPECT_TRUE(Locked->ReadOnly());
    // Called in the edit mode, this gives the same result as viewing: the editor is locked and OK
    // is disabled.
    F.DisableInput();
    EXPECT_TRUE(Edit->ReadOnly());
    F.OKAction->Update();
    EXPECT_FALSE(F.OKAction->Enabled());
}

// Overrides read and write beside the inherited step, which runs first.
class TFundWithLinesForm : public TSampleFundDocumentForm {
public:
    using TSampleFundDocumentForm::TSampleFundDocumentForm;
    // The inherited step fills the fields, so reading the caption before it would not show the new
    // record's value.
    void XMLToForm(const XmlElement& Element) override {
        TSampleFundDocumentForm::XMLToForm(Element);
        CaptionSeen = cds_Doc_CAPTION->AsString();
        Lines = Element.FirstElementByTagName("ZC_FUND_LINE1").ChildCount();
    }
    // Element is a handle, so a const reference still lets the node change. What is added here
    // lands after the inherited attributes, which fixes the order in the expected text.
    void FormToXML(const XmlElement& Element) override {
        TSampleFundDocumentForm::FormToXML(Element);
        Element.SetAttribute("BUDGET_ID", "12");
        Element.AppendElement("ZC_FUND_LINE1");
    }
    std::string CaptionSeen;
    int Lines = 0;
};

TEST_F(DocumentFormTest, OverridesRunAfterTheInheritedStep) {
    auto F = MakeForm<TFundWithLinesForm>();
    F->Init("ZC_FUND", Opener.Get(), "Z=1");
    // The outer ZC_FUND_LINE1 is the list and the nested one of the same name is its only line,
    // hence a count of 1.
    F->SetXMLData(R"(<ZC_FUND ID="5" CAPTION="Ф"><ZC_FUND_LINE1><ZC_FUND_LINE1 KD_CODE="1"/></ZC_FUND_LINE1></ZC_FUND>)");
    EXPECT_EQ(F->CaptionSeen, "Ф");
    EXPECT_EQ(F->Lines, 1);
    // The line that was read is not carried over: the override appends a fresh, empty
    // ZC_FUND_LINE1.
    EXPECT_EQ(F->GetXMLData(),
              R"(<ZC_FUND ID="5" VERSION="" CAPTION="Ф" DESCRIPTION="" NO_BUDGPROVISION="" BUDGET_ID="12"><ZC_FUND_LINE1/></ZC_FUND>)");
    EXPECT_EQ(F->GetFormParamValue("Z"), "1");
}


// A numbered document with its status, counting the mode changes it heard of.
class TStatusDocumentForm : public TStdDocDBForm {
public:
    // The order of the AddDocField calls is the order of attributes in the written record: ID,
    // DISPSTATUS_ID, DOC_NUMBER.
    explicit TStatusDocumentForm(TComponent* AOwner) : TStdDocDBForm(AOwner) {
        AddDocField(ftLargeint, "ID");
        AddDocField(ftLargeint, "DISPSTATUS_ID");
        AddDocField(ftString, "DOC_NUMBER", 20);
        edtNumber = NewControl<TEdit>(this);
        edtNumber->SetName("edtNumber");
        edtNumber->SetParent(this);
        edtKept = NewControl<TEdit>(this);
        edtKept->SetName("edtKept");
        edtKept->SetParent(this);
        // Takes this editor out of the locking by mode, so it stays writable when the form is
        // switched to view.
        AddIgnoreEditor(edtKept);
    }
    // GetCurMode already gives the new mode here, so Modes lists the modes in the order they were
    // entered.
    void AfterEnabledChange() override { Modes.push_back(GetCurMode()); }

    TEdit* edtNumber;
    TEdit* edtKept;
    std::vector<int> Modes;
};

TEST_F(DocumentFormTest, NumberedDocumentShowsItsStatusAndKnowsACopy) {
    // The status list is filled before the record is set, since the caption of StatusAction is
    // looked up in it: DISPSTATUS_ID 10 gives "Обработка завершена".
    PlanningDM().ndsDispStatus->PutXMLData(Xmlutils::LoadFromXML(
        R"(<DISPSTATUS><R ID="10" CAPTION="Обработка завершена"/></DISPSTATUS>)"));
    PlanningDM().ndsDispStatus->SetActive(true);
    auto F = MakeForm<TStatusDocumentForm>();
    F->Init("ZC_SUBFINDOC", Opener.Get(), 121);
    EXPECT_EQ(F->DocumentClass(), 121);
    F->SetXMLData(R"(<ZC_SUBFINDOC ID="5" DISPSTATUS_ID="10" DOC_NUMBER="1"/>)");
    EXPECT_EQ(F->DispStatus(), 10);
    EXPECT_EQ(F->StatusAction->Caption(), "Обработка завершена");
    EXPECT_FALSE(F->CopyFlag());

    F->SetCurMode(cmView);
    EXPECT_TRUE(F->edtNumber->ReadOnly());
    EXPECT_FALSE(F->edtKept->ReadOnly()) << "an ignored editor stays as it is";
    // The insert and edit modes were both heard before the explicit switch to view, which adds the
    // third entry.
    EXPECT_THAT(F->Modes, ElementsAre(cmInsert, cmEdit, cmView));

    // A copy keeps the number and loses the ID. With no status in the record, DispStatus is 0 and
    // the action goes back to its general caption.
    F->SetXMLData(R"(<ZC_SUBFINDOC ID="5" DocAction="InsertCopy" DOC_NUMBER="1"/>)");
    EXPECT_TRUE(F->CopyFlag());
    EXPECT_EQ(F->DispStatus(), 0);
    EXPECT_EQ(F->StatusAction->Caption(), "Состояние");
    EXPECT_EQ(F->GetXMLData(), R"(<ZC_SUBFINDOC ID="" DISPSTATUS_ID="" DOC_NUMBER="1"/>)");
    // The status list belongs to the planning data module and not to the fixture, so its rows are
    // removed here to keep them out of other tests.
    PlanningDM().ndsDispStatus->Clear();
}

} // namespace
