// Target programs: the list over the planning data module's store, and the
// editor whose details line is built from the legal act and the act type the
// server reads.

#include "References/ZCTargetProgramDocument_Form.h"

#include "RefBookTestKit.h"
#include "References/ZCTargetProgramList_Form.h"
#include "References/ZCTargetProgram_Object.h"
#include "platform/sys/Planning_dm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace RefBookTestKit;

// The same text serves as the rule for the reply and as the expected request, so both have to
// match to the letter. ID 4 is the type of act 1 in the store.
const char* const ActTypeRequest = R"(<REFERENCE ref_name="PL_LAWACTTYPE" action="read" ID="4"/>)";

// Two legal acts drive these tests: act 1 has a type, which makes the editor ask the server for
// it, and act 2 has none, so its details come from the store alone.
class TargetProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystem();
        // The spaces around the number and the name of act 1 are deliberate: the details line has
        // to come out without them.
        PlanningDM().ndsPlLawAct->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><A ID="1" PL_LAWACTTYPE_ID="4" ACT_DATE="2015-03-12" ACT_NUMBER="  125-п " CAPTION=" О программе развития "/>)"
            R"(<A ID="2" ACT_DATE="2014-12-30" ACT_NUMBER="17" CAPTION="Об утверждении"/></LIST>)"));
        PlanningDM().ndsZCTargetProgram->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><ZC_TARGET_PROGRAM ID="1" VERSION="1" CAPTION="Развитие дорог" RELIZ_DATE="2015-2020" PL_LAWACT_ID="1" DESCRIPTION="Дороги"/>)"
            R"(</LIST>)"));
        // All three classes share one alias and differ by kind. The tests reach them by different
        // calls: CreateTopLevelObject for the module, CreateChildObject for the picker and
        // CreateObject for the document.
        Serve<TZCTargetProgramModule>(Kernel, "ZC_TARGET_PROGRAM", kkAny);
        Serve<TZCTargetProgramReference>(Kernel, "ZC_TARGET_PROGRAM", kkReference);
        Serve<TZCTargetProgramDocument>(Kernel, "ZC_TARGET_PROGRAM", kkDocument);
    }
    void TearDown() override {
        // The fixture holds its own reference to the document, so it is dropped before the kernel
        // is cleared and before the stores are emptied.
        Doc = nullptr;
        Kernel.Clear();
        PlanningDM().ndsPlLawAct->Clear();
        PlanningDM().ndsZCTargetProgram->Clear();
        SysDM().Reset();
    }

    // Opens the editor on a record; an empty string gives a new program. The returned form belongs
    // to the object kept in Doc, so a second call replaces the document behind an earlier
    // reference.
    TZCTargetProgramDocumentForm& OpenDocument(const std::string& Record) {
        Doc = Kernel.CreateObject("ZC_TARGET_PROGRAM", nullptr, "", "");
        Doc->SetXMLData(Record);
        return *FormOf<TZCTargetProgramDocumentForm>(Doc.Get());
    }
    // Left out of SetUp so that each test decides whether the type request is answered, refused or
    // not expected at all.
    void ReplyActType() {
        Server.On().Text(ActTypeRequest).Reply(
            R"(<PL_LAWACTTYPE ID="4" CAPTION="Постановление" PL_LAWWRITER_CAPTION_LIST="Правительство области, Губернатор"/>)");
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IDocument> Doc;
};

TEST_F(TargetProgramTest, TheListShowsNameRealisationAndDescription) {
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZC_TARGET_PROGRAM", "");
    auto* Form = FormOf<TZCTargetProgramListForm>(Module.Get());
    ASSERT_NE(Form, nullptr);
    Module->Show();
    EXPECT_EQ(Form->Caption(), "Справочник Целевых программ");
    EXPECT_EQ(Form->DataStore(), PlanningDM().ndsZCTargetProgram);
    std::vector<std::string> Columns;
    for (TColumnEh* Column : Form->Grid->VisibleColumns())
        Columns.push_back(Column->FieldName());
    EXPECT_THAT(Columns, ::testing::ElementsAre("CAPTION", "RELIZ_DATE", "DESCRIPTION"));
    EXPECT_EQ(Form->cds->RecordCount(), 1);
    EXPECT_TRUE(Form->NewCopyAction->Visible());
    // The list has no filter: its commands are off and its panel is hidden.
    EXPECT_FALSE(Form->act_RestoreFilter->Enabled());
    EXPECT_FALSE(Form->FilterPnlAction->Enabled());
    EXPECT_FALSE(Form->pnl_StdListFilter->Visible());
    // The store was filled in SetUp, so showing the list has nothing to ask the server for.
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(TargetProgramTest, ThePickerOpensTheListInSelectionMode) {
    // The same form class as in the module's list, but created through the reference, which is
    // what puts it in selection mode.
    ComPtr<IReference> Picker = Kernel.CreateChildObject("ZC_TARGET_PROGRAM", nullptr, "", "");
    auto* Form = FormOf<TZCTargetProgramListForm>(Picker.Get());
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->IsReference());
    EXPECT_EQ(Form->EditorName(), "ZC_TARGET_PROGRAM");
}

TEST_F(TargetProgramTest, ActDetailsPutTheTypeAndItsIssuersFirst) {
    // Scripted before the document is opened, because loading a record with act 1 sends the type
    // request at once.
    ReplyActType();
    TZCTargetProgramDocumentForm& Form = OpenDocument(
        R"(<ZC_TARGET_PROGRAM ID="1" VERSION="1" CAPTION="Развитие дорог" PL_LAWACT_ID="1"/>)");
    Server.ExpectRequests({ActTypeRequest});
    // The parts in order are the type, its issuers, the number with the date, and the act's name.
    // The stored number "  125-п " and date 2015-03-12 become "№125-п от 12.03.2015г.".
    EXPECT_EQ(Form.edtAct->Text(),
              "Постановление; Правительство области, Губернатор; №125-п от 12.03.2015г., О программе развития");
    EXPECT_EQ(Form.ProcessorName(), "ZC_TARGET_PROGRAM");
    EXPECT_EQ(Form.Caption(), "Редактирование целевой программы");
}

TEST_F(TargetProgramTest, AnActWithoutTypeSendsNothing) {
    TZCTargetProgramDocumentForm& Form = OpenDocument(
        R"(<ZC_TARGET_PROGRAM ID="1" VERSION="1" CAPTION="Развитие дорог" PL_LAWACT_ID="2"/>)");
    // Without a type the line starts straight at the number, with no empty parts or stray
    // separators in front.
    EXPECT_EQ(Form.edtAct->Text(), "№17 от 30.12.2014г., Об утверждении");
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(TargetProgramTest, ChangingAndClearingTheActRebuildsTheLine) {
    TZCTargetProgramDocumentForm& Form = OpenDocument(
        R"(<ZC_TARGET_PROGRAM ID="1" VERSION="1" CAPTION="Развитие дорог" PL_LAWACT_ID="2"/>)");
    // The reply can wait until after opening, since act 2 has no type to ask for.
    ReplyActType();
    Form.edtLawAct->SetValue(Variant("1"));
    EXPECT_EQ(Form.edtAct->Text(),
              "Постановление; Правительство области, Губернатор; №125-п от 12.03.2015г., О программе развития");
    // Act 99 is not in the store: the line becomes empty instead of keeping the text of act 1.
    Form.edtLawAct->SetValue(Variant("99"));
    EXPECT_EQ(Form.edtAct->Text(), "");
    // Act 2 is set first so that the line has text again; after act 99 it was already empty, and
    // clearing would prove nothing.
    Form.edtLawAct->SetValue(Variant("2"));
    Form.edtLawAct->Clear();
    EXPECT_EQ(Form.edtAct->Text(), "");
}

TEST_F(TargetProgramTest, AFailedTypeRequestLeavesTheLineEmpty) {
    TZCTargetProgramDocumentForm& Form = OpenDocument(
        R"(<ZC_TARGET_PROGRAM ID="1" VERSION="1" CAPTION="Развитие дорог" PL_LAWACT_ID="2"/>)");
    Server.On().Text(ActTypeRequest).Fail(3001, "3001 Нет доступа к справочнику");
    // The server's error reaches the caller of SetValue. The line showed act 2 until then and has
    // to be emptied, or it would describe an act that is no longer the chosen one.
    EXPECT_THROW(Form.edtLawAct->SetValue(Variant("1")), ENError);
    EXPECT_EQ(Form.edtAct->Text(), "");
}

TEST_F(TargetProgramTest, TheDetailsLineIsReadOnly) {
    TZCTargetProgramDocumentForm& Form = OpenDocument("");
    EXPECT_EQ(Form.Caption(), "Новая целевая программа");
    EXPECT_TRUE(Form.edtAct->ReadOnly());
    EXPECT_FALSE(Form.edtAct->TabStop());
    EXPECT_EQ(Form.edtAct->Color(), clBtnFace);
    EXPECT_EQ(Form.lblAct->Caption(), "Реквизиты НПА утверждающего программу: ");
}

TEST_F(TargetProgramTest, NameAndActAreRequired) {
    TZCTargetProgramDocumentForm& Form = OpenDocument("");
    struct Case {
        const char* Caption;
        const char* Act;
        const char* Message;
    };
    // Each of the first two rows leaves one required field empty, and the last fills both. An
    // empty Message means that validation has to pass.
    const Case Cases[] = {
        {"", "2", "Поле \"Наименование\" должно быть заполнено"},
        {"Программа", "", "Поле \"Нормативно-правовой акт утверждающий программу\" должно быть заполнено"},
        {"Программа", "2", ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Message);
        Form.cds_Doc->Edit();
        // One form serves all the rows, so both fields are set on each pass and nothing is left
        // over from the previous row.
        Form.cds_Doc_CAPTION->SetAsString(C.Caption);
        Form.cds_Doc_PL_LAWACT_ID->SetAsString(C.Act);
        std::string Message;
        // The exception is caught by hand so that its text can be compared; when nothing is thrown
        // Message stays empty, which is what the last row expects.
        try {
            Form.Validate();
        } catch (const Exception& E) {
            Message = E.Message();
        }
        EXPECT_EQ(Message, C.Message);
    }
}

TEST_F(TargetProgramTest, TheProgramIsSavedWithItsFields) {
    TZCTargetProgramDocumentForm& Form = OpenDocument(
        R"(<ZC_TARGET_PROGRAM ID="1" VERSION="1" CAPTION="Развитие дорог" RELIZ_DATE="2015-2020" PL_LAWACT_ID="2" DESCRIPTION="Дороги"/>)");
    // The reply carries the next version number, while the request below still has to send version
    // 1, the one that was read.
    Server.On().Action("perform").Reply(R"(<ZC_TARGET_PROGRAM ID="1" VERSION="2"/>)");
    Form.Save();
    // This is the full list of requests: act 2 has no type, so no type request comes before the
    // save.
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_TARGET_PROGRAM" action="perform">)"
                           R"(<ZC_TARGET_PROGRAM ID="1" VERSION="1" CAPTION="Развитие дорог" RELIZ_DATE="2015-2020")"
                           R"( PL_LAWACT_ID="2" DESCRIPTION="Дороги"/></REFERENCE>)"});
}

} // namespace
