// The ten classes of the auto-fill, target-program, investment-project and
// system-user areas served through their factories, each of its kind, and a
// user's session from the list of investment projects to a saved project.

#include "References/ZCRefBookClasses.h"

#include "RefBookTestKit.h"
#include "References/ZCInvestmentProjectDocument_Form.h"
#include "References/ZCInvestmentProjectList_Form.h"
#include "platform/com/ComServer.h"
#include "platform/sys/Planning_dm.h"
#include "support/Fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using namespace RefBookTestKit;

// Every test starts with the classes registered and their factories created in Com, so an object
// can be asked for by its class name from the first line. Registration has to come first because
// the factories are created from what the registry holds.
class RefBookClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystem();
        RegisterRefBookClasses(Registry);
        Registry.CreateFactories(Com);
    }
    void TearDown() override {
        // Objects go before data: the kernel is cleared and the released objects are processed
        // while the project store still holds its rows, and the stores are emptied after that.
        Kernel.Clear();
        Clientobject::ProcessReleased();
        PlanningDM().ndsZCInvestmentProject->Clear();
        SysDM().Reset();
    }

    ScriptedServer Server;
    ScriptedUser User;
    ZelcorClasses::TClassRegistry Registry;
    TComServer Com;
    // Declared after Com, whose address it takes. Members are destroyed in reverse order, so the
    // kernel goes while the server it points to still exists.
    TKernel Kernel{&Com};
};

TEST_F(RefBookClassesTest, EveryClassIsServedAsItsKind) {
    struct Case {
        const char* ClassName;
        const char* CoClass;
        ZelcorClasses::TZelcorClassKind Kind;
    };
    const Case Cases[] = {
        {"TZCDocAutoFillModule", "ZCDocAutoFillModule", ZelcorClasses::ckModule},
        {"TZCDocAutoFillReference", "ZCDocAutoFillReference", ZelcorClasses::ckListReference},
        {"TZCDocAutoFillDocument", "ZCDocAutoFillDocument", ZelcorClasses::ckDocument},
        {"TZCTargetProgramDocument", "ZCTargetProgramDocument", ZelcorClasses::ckDocument},
        {"TZCTargetProgramModule", "ZCTargetProgramModule", ZelcorClasses::ckModule},
        {"TZCTargetProgramReference", "ZCTargetProgramReference", ZelcorClasses::ckListReference},
        {"TZCInvestmentProjectModule", "ZCInvestmentProjectModule", ZelcorClasses::ckModule},
        {"TZCInvestmentProjectReference", "ZCInvestmentProjectReference", ZelcorClasses::ckListReference},
        {"TZCInvestmentProjectDocument", "ZCInvestmentProjectDocument", ZelcorClasses::ckDocument},
        {"TSysUserFilteredReference", "SysUserFilteredReference", ZelcorClasses::ckListReference},
    };
    // The loop below can only find a class missing from the registry; the count also catches one
    // registered without a row in this table.
    EXPECT_EQ(Registry.Count(), std::size(Cases));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ClassName);
        EXPECT_TRUE(Registry.IsRegistered(C.ClassName));
        const ZelcorClasses::TZelcorClassInfo* Info = ZelcorClasses::FindClass(C.ClassName);
        // Info is dereferenced on the next lines, so a missing class has to stop the test here.
        // That also ends the loop, leaving the later rows unchecked.
        ASSERT_NE(Info, nullptr);
        EXPECT_EQ(Info->Kind, C.Kind);
        EXPECT_EQ(Info->CoClassName, C.CoClass);
        ComPtr<IClientObject> Obj = Kernel.NewObject(C.CoClass);
        ASSERT_TRUE(Obj);
        // Both checks are two-sided: a module has to answer to neither interface, a list reference
        // only to IReference and a document only to IDocument.
        EXPECT_EQ(bool(Obj.As<IReference>()), C.Kind == ZelcorClasses::ckListReference);
        EXPECT_EQ(bool(Obj.As<IDocument>()), C.Kind == ZelcorClasses::ckDocument);
    }
}

TEST_F(RefBookClassesTest, AClassIsRegisteredOnce) {
    // SetUp has already registered the classes in this registry, so this call is the second one.
    EXPECT_THROW(RegisterRefBookClasses(Registry), Exception);
}

TEST_F(RefBookClassesTest, AProjectIsOpenedFromItsListEditedAndSaved) {
    // One alias serves two classes, told apart by kind: the top-level object created below is the
    // module, and the editor it opens is the document.
    Kernel.RegisterClassAlias("ZC_INVESTMENT_PROJECT", "ZCInvestmentProjectModule", kkAny);
    Kernel.RegisterClassAlias("ZC_INVESTMENT_PROJECT", "ZCInvestmentProjectDocument", kkDocument);
    // The row is placed in the store before the list is shown, so the list needs no server reply.
    // The check of request number 1 at the end relies on this.
    PlanningDM().ndsZCInvestmentProject->PutXMLData(Xmlutils::LoadFromXML(
        R"(<LIST><P ID="40" VERSION="3" CAPTION="Школа на 500 мест" PROJECT_GROUP="1" PL_DEPTAFFILIATION_ID="5" ORG_ID="20"/></LIST>)"));
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZC_INVESTMENT_PROJECT", "OWNER=INVESTMENT_PROJECT");
    Module->Show();
    auto* List = FormOf<TZCInvestmentProjectListForm>(Module.Get());
    ASSERT_NE(List, nullptr);
    ASSERT_EQ(List->cds->RecordCount(), 1);

    // The reply has to be in place before the edit command runs, because the editor reads its
    // record while opening.
    Server.On().Name("REFERENCE").Action("read").ReplyFixture("References/investment_project.xml");
    List->EditAction->Execute();
    // The child's name is the alias followed by the record's ID, here 40.
    ComPtr<IClientObject> Doc = Module->Get_Children("ZC_INVESTMENT_PROJECT_40");
    ASSERT_TRUE(Doc);
    // The owner given to the module has to reach the document unchanged; the editor then holds its
    // value without the "OWNER=" prefix.
    EXPECT_EQ(Doc->Params(), "OWNER=INVESTMENT_PROJECT");
    auto* Editor = FormOf<TZCInvestmentProjectDocumentForm>(Doc.Get());
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->FOwner, "INVESTMENT_PROJECT");
    EXPECT_EQ(Editor->ProcessorName(), "ZC_INVESTMENT_PROJECT");
    EXPECT_EQ(Editor->Caption(), "Редактирование инвестиционного проекта");

    ASSERT_TRUE(Editor->edtCaption->TypeByUser("Школа на 550 мест"));
    Server.On().Name("REFERENCE").Action("perform").Reply(R"(<ZC_INVESTMENT_PROJECT ID="40" VERSION="4"/>)");
    EXPECT_TRUE(ScriptedUser::Press(*Editor->btnOK));
    ASSERT_GE(Server.RequestCount(), 2u);
    // Request 0 is the read made on opening and request 1 is the save; the assertion above guards
    // this index.
    const XmlElement Saved = Xmlutils::LoadFromXML(Server.Requests()[1]).FirstChildElement();
    EXPECT_EQ(Saved.GetAttribute("CAPTION"), "Школа на 550 мест");
    EXPECT_EQ(Saved.GetAttribute("BUDGET_ID"), "70");
    // The lines sit one level below the record, inside its first child element, and are sent along
    // with the changed name.
    EXPECT_EQ(Saved.FirstChildElement().GetElementsByTagName("ZC_INVESTMENT_PROJECT_LINE").size(), 3u);
    EXPECT_TRUE(User.ShownTexts().empty());
}

} // namespace
