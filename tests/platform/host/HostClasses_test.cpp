// The host's own classes the system opens by name, worked by the user as a
// session: the template picker, the expense documents made from a parent
// document, a calculation method's parameter dialog and the PLANINREF list.

#include "platform/host/HostClasses.h"

#include "HostSample.h"
#include "platform/host/Clientobject.h"
#include "platform/rtl/DateUtils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace HostSample;
using ::testing::ElementsAre;

// Shared setup for the tests below: a kernel with the host classes registered and an opener whose
// journal records the events its children send back. The scripted server and user stand in for the
// network and for the person at the form.
class HostClassesTest : public ::testing::Test {
protected:
    // The opener is created last, since the kernel can only make it once "OPENER" has a factory.
    // That factory hands out the address of Journal, so each opener writes to this fixture's own
    // journal.
    HostClassesTest() {
        HostClasses::RegisterHostClasses(Kernel);
        HostClasses::RegisterCalcMethodClass(Kernel, "PLCALCMETHODCOEFREFERENCE");
        Kernel.RegisterClass("OPENER",
                             [this] { return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Journal)); });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    ~HostClassesTest() override {
        // The fixture's reference goes first, then the kernel's, and only then are the postponed
        // releases carried out. Done here, all this happens while Journal, to which the opener
        // holds a plain pointer, still exists.
        Opener = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }

    // Declared ahead of Kernel and Opener, so it is destroyed after them.
    TJournal Journal;
    TKernel Kernel;
    ComPtr<IClientObject> Opener;
    ScriptedServer Server;
    ScriptedUser User;
};

// With SUBSYSTYPE=4 and categories 401,402 asked for, row 8 falls out by subsystem and row 10 by
// category 408. Row 9 names no subsystem and still counts as belonging to the one asked for.
const char* const Templates =
    R"(<LIST ref_name="SP_DOC_TEMPLATE" RECORD_COUNT="4">)"
    R"(<SP_DOC_TEMPLATE ID="7" NAME="Дотации" CATEGORY_ID="401" SUBSYSTYPE="4"/>)"
    R"(<SP_DOC_TEMPLATE ID="8" NAME="Чужая" CATEGORY_ID="401" SUBSYSTYPE="2"/>)"
    R"(<SP_DOC_TEMPLATE ID="9" NAME="ИБР" CATEGORY_ID="402"/>)"
    R"(<SP_DOC_TEMPLATE ID="10" NAME="Субсидии" CATEGORY_ID="408" SUBSYSTYPE="4"/></LIST>)";

TEST_F(HostClassesTest, TheTemplatePickerListsTheCategoriesAskedForAndHandsBackTheChoice) {
    Server.On().RefName("SP_DOC_TEMPLATE").Action("list").Reply(Templates);
    // The quotes surround the whole VIEW_CATEGORIES pair because its value contains a comma, which
    // would otherwise end the parameter after 401.
    ComPtr<IReference> Picker = Kernel.CreateChildObject(
        "SP_DOC_TEMPLATE", Opener.Get(), "TemplateRef",
        "SUBSYSTYPE=4, \"VIEW_CATEGORIES=401,402\",MULTISELECT=1");
    ASSERT_TRUE(Picker);
    std::vector<std::string> Listed;
    // The answer is scripted before Show, because the form is worked while Show is running. The
    // rows are read inside the handler, where the form is sure to exist.
    User.AnswerModal("TfrmSpDocTemplateList", [&](TCustomForm& F) {
        auto& List = dynamic_cast<TfrmSpDocTemplateList&>(F);
        for (List.cds->First(); !List.cds->Eof(); List.cds->Next())
            Listed.push_back(List.cds->FieldByName("NAME")->AsString());
        // One key value may name several rows: "7,9" marks both rows still listed.
        EXPECT_TRUE(List.Select("ID", Variant(std::string("7,9"))));
        // The form's own action makes the choice, so the handler returns mrNone and adds no modal
        // result of its own.
        List.SelectAction->Execute();
        return mrNone;
    });
    Picker->Show();
    EXPECT_THAT(Listed, ElementsAre("Дотации", "ИБР"));
    // A journal line holds the event code, the child's name and the data. Code 0 is hecResult, and
    // the data names the chosen key with its values.
    EXPECT_THAT(Journal.Events, ElementsAre("0 TemplateRef ID=7,9"));
    // With several rows chosen, a field value is the rows' values joined by commas.
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("NAME")), "Дотации,ИБР");
    // The request names neither subsystem nor categories, so the four rows were narrowed to two on
    // the client side.
    Server.ExpectRequests({R"(<REFERENCE ref_name="SP_DOC_TEMPLATE" action="list"/>)"});
}

TEST_F(HostClassesTest, TheCategoryPickerListsTheSubsystemsCategoriesAndHandsBackTheChoice) {
    Server.On().RefName("SP_CATEGORY").Action("list").Reply(
        R"(<LIST ref_name="SP_CATEGORY" RECORD_COUNT="3"><SP_CATEGORY ID="401" CAPTION="Общие"/>)"
        R"(<SP_CATEGORY ID="402" CAPTION="ИБР" SUBSYSTYPE="4"/><SP_CATEGORY ID="404" CAPTION="Дотации" SUBSYSTYPE="2"/></LIST>)");
    // SUBSYSTYPE=2 leaves 404, which matches, and 401, which names no subsystem; 402 belongs to
    // subsystem 4 and is dropped.
    ComPtr<IReference> Picker =
        Kernel.CreateChildObject("SP_CATEGORY", Opener.Get(), "refedit_edtCategory_SP_CATEGORY",
                                 "SUBSYSTYPE=2,SUBSYSTYPENOTENABLE=0");
    ASSERT_TRUE(Picker);
    std::vector<std::string> Listed;
    User.AnswerModal("TfrmSpCategoryList", [&](TCustomForm& F) {
        auto& List = dynamic_cast<TfrmSpCategoryList&>(F);
        for (List.cds->First(); !List.cds->Eof(); List.cds->Next())
            Listed.push_back(List.cds->FieldByName("CAPTION")->AsString());
        EXPECT_TRUE(List.Select("ID", Variant(std::string("404"))));
        List.SelectAction->Execute();
        return mrNone;
    });
    Picker->Show();
    EXPECT_THAT(Listed, ElementsAre("Общие", "Дотации"));
    EXPECT_THAT(Journal.Events, ElementsAre("0 refedit_edtCategory_SP_CATEGORY ID=404"));
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("CAPTION")), "Дотации");
}

TEST_F(HostClassesTest, ClosingThePickerWithoutAChoiceReleasesIt) {
    Server.On().RefName("SP_DOC_TEMPLATE").Action("list").Reply(Templates);
    ComPtr<IReference> Picker =
        Kernel.CreateChildObject("SP_DOC_TEMPLATE", Opener.Get(), "TemplateRef", "");
    User.AnswerModal("TfrmSpDocTemplateList", [](TCustomForm&) { return mrCancel; });
    Picker->Show();
    // A cancelled picker sends its opener no event at all, unlike a cancelled document, which
    // reports code 1.
    EXPECT_TRUE(Journal.Events.empty());
    // The local reference keeps the picker alive, so it can still be asked for its state after the
    // opener has dropped it from its children.
    EXPECT_FALSE(Picker->Get_Active());
    EXPECT_FALSE(Opener->Get_Children("TemplateRef"));
}

TEST_F(HostClassesTest, AnExpenseDocumentIsMadeFromItsParentAndSaved) {
    Server.On().RefName("ASSREQUEST").Action("perform").Reply(
        R"(<ASSREQUEST ID="501" VERSION="1"/>)");
    ComPtr<IClientObject> Owner = Kernel.GetClassOwner("ASSREQUEST");
    // The PL_PARENT_ values given here must come back unchanged, and in the same order, as
    // attributes of the save request checked below.
    ComPtr<IDocument> Doc = Kernel.CreateObject(
        "ASSREQUEST", Opener.Get(), "ASSREQUEST_InsertToZCDoc_31",
        "PL_PARENT_ID=31,PL_PARENT_DOCUMENT_ID=900,PL_PARENT_DOCUMENTCLASS_ID=121,"
        "PL_PARENT_CALCMETHOD=cmtOther,PL_PARENT_VERTREE_ID=141,PL_PARENT_ESTIMATE_ID=5");
    ASSERT_TRUE(Doc);
    std::string Caption;
    User.AnswerModal("TfrmAssDocument", [&](TCustomForm& F) {
        auto& Form = dynamic_cast<TfrmAssDocument&>(F);
        Caption = Form.Caption();
        // The date is typed day first: 01.02.2024 is the first of February and goes to the server
        // as 2024-02-01.
        Form.edtDocDate->TypeByUser("01.02.2024");
        Form.edtDocNumber->TypeByUser("15");
        Form.OKAction->Execute();
        return mrNone;
    });
    Doc->Show();
    EXPECT_EQ(Caption, "Бюджетная заявка (создание)");
    // The saved document reports code 0 under the name it was opened with, and the journal line
    // carries no data after the name.
    EXPECT_THAT(Journal.Events, ElementsAre("0 ASSREQUEST_InsertToZCDoc_31"));
    // ID and VERSION are sent empty because the record does not exist yet. REMARK was never typed
    // and is still sent, as an empty attribute.
    Server.ExpectRequests({
        R"(<REFERENCE ref_name="ASSREQUEST" action="perform"><ASSREQUEST ID="" VERSION="" )"
        R"(PL_PARENT_ID="31" PL_PARENT_DOCUMENT_ID="900" PL_PARENT_DOCUMENTCLASS_ID="121" )"
        R"(PL_PARENT_CALCMETHOD="cmtOther" PL_PARENT_VERTREE_ID="141" PL_PARENT_ESTIMATE_ID="5" )"
        R"(DOC_NUMBER="15" DOC_DATE="2024-02-01" REMARK=""/></REFERENCE>)",
    });
    // The new document takes its number from the server's reply, not from anything sent.
    EXPECT_EQ(Doc->Get_ID(), 501);
}

TEST_F(HostClassesTest, AnExpenseDocumentClosedWithoutSavingTellsItsOpener) {
    ComPtr<IDocument> Doc =
        Kernel.CreateObject("ASSREFERENCE", Opener.Get(), "ASSREFERENCE_1", "PL_PARENT_ID=1");
    std::string Caption;
    User.AnswerModal("TfrmAssDocument", [&](TCustomForm& F) {
        Caption = F.Caption();
        // Cancelling yields event code 1, so the opener learns that nothing was saved. The request
        // count of zero shows that opening a new document does not call the server either.
        return mrCancel;
    });
    Doc->Show();
    EXPECT_EQ(Caption, "Справка об ассигнованиях (создание)");
    EXPECT_THAT(Journal.Events, ElementsAre("1 ASSREFERENCE_1"));
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(HostClassesTest, AMethodDialogTakesTheStoredParametersAndHandsBackTheEdited) {
    ComPtr<IReference> Dialog = Kernel.CreateChildObject(
        "PLCALCMETHODCOEFREFERENCE", Opener.Get(), "CALCMETHOD_REF", "PL_CALCMETHOD_ID=242");
    ASSERT_TRUE(Dialog);
    // For this dialog Select picks no row: under the key PARAMS_XML it takes in the stored
    // parameter text. It must come before Show for the form to display that text. Another key,
    // such as ID, is refused with false.
    EXPECT_TRUE(Dialog->Select("PARAMS_XML", Variant(std::string("<PARAMS K=\"1\"/>"))));
    EXPECT_FALSE(Dialog->Select("ID", Variant(std::string("1"))));
    User.AnswerModal("TfrmCalcMethodParams", [](TCustomForm& F) {
        auto& Form = dynamic_cast<TfrmCalcMethodParams&>(F);
        EXPECT_EQ(Form.memParams->Text(), "<PARAMS K=\"1\"/>");
        Form.memParams->SetText("<PARAMS K=\"2\"/>");
        return mrOk;
    });
    Dialog->Show();
    ASSERT_EQ(Journal.Events.size(), 1u);
    // The first 17 characters are the code, the name and the space after it (1 + 1 + 14 + 1). The
    // data that follows is left unchecked here; the edited text is read through Get_FieldValues
    // instead.
    EXPECT_EQ(Journal.Events[0].substr(0, 17), "0 CALCMETHOD_REF ");
    EXPECT_EQ(VarToStr(Dialog->Get_FieldValues("PARAMS_XML")), "<PARAMS K=\"2\"/>");
    // A parameter from the opening text can be read back like a field, next to the edited one.
    EXPECT_EQ(VarToStr(Dialog->Get_FieldValues("PL_CALCMETHOD_ID")), "242");
}

TEST_F(HostClassesTest, ThePlanInRefListShowsTheRowsItsOpeningAsksFor) {
    // Always keeps the reply in force, since every case below opens the list anew.
    Server.On().RefName("PLANINREF").Action("list").Always().Reply(
        R"(<LIST ref_name="PLANINREF" RECORD_COUNT="4">)"
        R"(<PLANINREF ID="1" REFKIND_ID="2" UNIT_ID="1" KD_CODE="100" BUDGLEVEL_ID="2" PERIOD_DATE="2014-12-01"/>)"
        R"(<PLANINREF ID="2" REFKIND_ID="2" UNIT_ID="1" KD_CODE="200" BUDGLEVEL_ID="3" PERIOD_DATE="2015-01-01"/>)"
        R"(<PLANINREF ID="3" REFKIND_ID="2" UNIT_ID="1" KD_CODE="300" BUDGLEVEL_ID="5" PERIOD_DATE="2015-03-01"/>)"
        R"(<PLANINREF ID="4" REFKIND_ID="4" UNIT_ID="1" KD_CODE="100" BUDGLEVEL_ID="2" PERIOD_DATE="2015-01-01"/></LIST>)");
    struct Case {
        const char* Params;
        std::vector<std::string> IDs;
    };
    // Values within one parameter are separated by semicolons, as commas separate the parameters.
    // REFKD=100;300 keeps rows 1, 3 and 4. In the last case row 1 lies exactly on DATE_FROM and is
    // kept, row 3 is past DATE_TILL, and row 4 has a fitting date but the wrong REFKIND_ID.
    const Case Cases[] = {
        {"FROMEXCEL=1,CLEAR_FILTER=1", {"1", "2", "3", "4"}},
        {"FROMEXCEL=1,REFKIND=2", {"1", "2", "3"}},
        {"FROMEXCEL=1,REFKD=100;300", {"1", "3", "4"}},
        {"FROMEXCEL=1,BUDGLEVEL_ID=2;3,IS_CONSBUDGET=0", {"1", "2", "4"}},
        {"FROMEXCEL=1,REFKIND=2,DATE_FROM=2014-12-01,DATE_TILL=2015-01-31", {"1", "2"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Params);
        ComPtr<IClientObject> List = Kernel.CreateTopLevelObject("PLANINREF", C.Params);
        List->Show();
        auto* Form = FormOf<TfrmPlanInRefList>(List.Get());
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(Form->Caption(), "Отчетные данные и иные сведения для прогноза");
        std::vector<std::string> IDs;
        for (Form->cds->First(); !Form->cds->Eof(); Form->cds->Next())
            IDs.push_back(Form->cds->FieldByName("ID")->AsString());
        EXPECT_EQ(IDs, C.IDs);
        // Each case closes its own list, so the next one starts with no earlier list open in the
        // kernel.
        Kernel.CloseTopLevelObject(List.Get());
    }
}

} // namespace
