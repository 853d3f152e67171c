// The editor of one version of inter-budget relations: captions, the copy
// group for new versions, the daughter-documents rule, the source-version
// check and the copy attributes written with the record.

#include "References/ZCVerDocument_Form.h"

#include "BudgetTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace BudgetTestKit;
using ::testing::ElementsAre;

// Has no BUDGET_ID on purpose: the editor adds it when it writes the record back.
const char* const StoredVersion =
    R"(<ZC_VER ID="1" VERSION="3" CAPTION="Основная версия 2024" DESCRIPTION="" EXPVER_ID="101" INCVER_ID="201"/>)";
// The tag is left open so that a test can append either the copy attributes or just the closing
// "/>". The empty ID and VERSION are those of a record not yet saved.
const char* const RecordPart =
    R"(<ZC_VER ID="" VERSION="" CAPTION="Проект на 2026" DESCRIPTION="" EXPVER_ID="103" INCVER_ID="203" BUDGET_ID="70")";

// Adds to the shared budget fixture a way to open the editor on a stored or a new version, and the
// list of controls that are switched together with the copy box.
class VerDocumentTest : public BudgetsTest {
protected:
    // The document is kept in Doc, so the returned form is valid until the next call of Open,
    // which replaces it. An empty record opens a new version.
    TfrmZCVerDocument& Open(const std::string& Record) {
        Doc = Kernel.CreateObject("ZC_VER", nullptr, "", "");
        Doc->SetXMLData(Record);
        Doc->Show();
        return *FormOf<TfrmZCVerDocument>(Doc.Get());
    }
    // A new version with its name and both versions filled in.
    TfrmZCVerDocument& OpenNew() {
        TfrmZCVerDocument& F = Open("");
        F.cds_Doc->Edit();
        F.cds_Doc_CAPTION->SetAsString("Проект на 2026");
        F.cds_Doc_EXPVER_ID->SetAsString("103");
        F.cds_Doc_INCVER_ID->SetAsString("203");
        return F;
    }
    // A fatal assertion leaves only the function it stands in, and that function has to return
    // void. A failed press is therefore reported, but the calling test goes on.
    static void Click(TCheckBox* Box) { ASSERT_TRUE(ScriptedUser::Press(*Box)); }
    // The controls that simply follow chkCopyDocs. The daughter-documents box is left out because
    // it has a rule of its own, and so is chkCopyDocs, which is the switch.
    static std::vector<TControl*> GroupControls(TfrmZCVerDocument& F) {
        return {F.lblFromVer, F.edtFromVer, F.lblFromFund, F.edtFromFund, F.chkAutoProcess,
                F.chkParamValType1, F.chkParamValType2, F.chkParamValType3, F.chkParamValType4,
                F.chkImportSubsidy, F.chkImportSubvention};
    }
};

TEST_F(VerDocumentTest, StoredVersionIsEditedWithTheCopyGroupOff) {
    TfrmZCVerDocument& F = Open(StoredVersion);
    EXPECT_EQ(F.Caption(), "Редактирование версии \"Основная версия 2024\"");
    EXPECT_FALSE(F.chkCopyDocs->Checked());
    // For a stored version the switch itself is locked, so copying cannot be turned on later.
    EXPECT_FALSE(F.chkCopyDocs->Enabled());
    for (TControl* Control : GroupControls(F)) {
        SCOPED_TRACE(Control->Name());
        EXPECT_FALSE(Control->Enabled());
    }
    EXPECT_FALSE(F.chkCopyDaughterly->Enabled());
    EXPECT_TRUE(F.edtFromVer->ReadOnly());
    EXPECT_TRUE(F.gbImportRefs->Enabled()) << "a nested group is walked, not switched";
    EXPECT_TRUE(F.gbImportDocs->Enabled());
    // The record comes back with the budget added and without a single copy attribute, because
    // copying is off.
    EXPECT_EQ(Doc->XMLData(),
              R"(<ZC_VER ID="1" VERSION="3" CAPTION="Основная версия 2024" DESCRIPTION="" EXPVER_ID="101" INCVER_ID="201" BUDGET_ID="70"/>)");
}

TEST_F(VerDocumentTest, NewVersionStartsWithTheCopyGroupOn) {
    TfrmZCVerDocument& F = Open("");
    EXPECT_EQ(F.Caption(), "Новая версия");
    EXPECT_TRUE(F.chkCopyDocs->Checked());
    EXPECT_TRUE(F.chkCopyDocs->Enabled());
    for (TControl* Control : GroupControls(F)) {
        SCOPED_TRACE(Control->Name());
        EXPECT_TRUE(Control->Enabled());
    }
    EXPECT_FALSE(F.chkCopyDaughterly->Enabled()) << "nothing is processed automatically yet";
    // Each picker is narrowed by its own parameters. MULTISELECT on the fund picker is what allows
    // a value such as "1,3", written later as FROMFUND_ID_LIST.
    EXPECT_EQ(F.edtExpVer->ReferenceParams(), "OWNER=EXPENSE,FULL_ACCESS_ONLY=1");
    EXPECT_EQ(F.edtIncVer->ReferenceParams(), "OWNER=INCOME");
    EXPECT_EQ(F.edtFromFund->ReferenceParams(), "MULTISELECT=1");
}

TEST_F(VerDocumentTest, CopyAttributesAreWrittenOnlyWhenCopying) {
    // Work acts on a freshly filled new version, and Tail is what has to follow RecordPart in the
    // written record.
    struct Case {
        const char* Name;
        std::function<void(TfrmZCVerDocument&)> Work;
        std::string Tail;
    };
    const std::vector<Case> Cases = {
        {"a source version and nothing ticked",
         [](TfrmZCVerDocument& F) { F.edtFromVer->SetValue(Variant("1")); },
         R"( COPY_DOCS="1" COPY_DAUGHTERLY="0" AUTOPROCESS="0" FROMVER_ID="1" FROMFUND_ID_LIST="")"
         R"( REFS_PARAMVALTYPE_1="0" REFS_PARAMVALTYPE_2="0" REFS_PARAMVALTYPE_3="0" REFS_PARAMVALTYPE_4="0")"
         R"( DOCS_SUBSIDY="0" DOCS_SUBVENTION="0"/>)"},
        {"everything ticked, two funds",
         [](TfrmZCVerDocument& F) {
             F.edtFromVer->SetValue(Variant("2"));
             F.edtFromFund->SetValue(Variant("1,3"));
             // The order matters: chkCopyDaughterly becomes enabled only after automatic
             // processing and at least one of subsidies or subventions are ticked, so it comes
             // after them.
             for (TCheckBox* Box : {F.chkAutoProcess, F.chkImportSubsidy, F.chkImportSubvention,
                                    F.chkCopyDaughterly, F.chkParamValType1, F.chkParamValType2,
                                    F.chkParamValType3, F.chkParamValType4})
                 Click(Box);
         },
         R"( COPY_DOCS="1" COPY_DAUGHTERLY="1" AUTOPROCESS="1" FROMVER_ID="2" FROMFUND_ID_LIST="1,3")"
         R"( REFS_PARAMVALTYPE_1="1" REFS_PARAMVALTYPE_2="1" REFS_PARAMVALTYPE_3="1" REFS_PARAMVALTYPE_4="1")"
         R"( DOCS_SUBSIDY="1" DOCS_SUBVENTION="1"/>)"},
        {"some ticked",
         [](TfrmZCVerDocument& F) {
             F.edtFromVer->SetValue(Variant("2"));
             Click(F.chkParamValType3);
             Click(F.chkImportSubvention);
         },
         R"( COPY_DOCS="1" COPY_DAUGHTERLY="0" AUTOPROCESS="0" FROMVER_ID="2" FROMFUND_ID_LIST="")"
         R"( REFS_PARAMVALTYPE_1="0" REFS_PARAMVALTYPE_2="0" REFS_PARAMVALTYPE_3="1" REFS_PARAMVALTYPE_4="0")"
         R"( DOCS_SUBSIDY="0" DOCS_SUBVENTION="1"/>)"},
        {"copying switched off",
         [](TfrmZCVerDocument& F) {
             F.edtFromVer->SetValue(Variant("2"));
             Click(F.chkParamValType1);
             // Copying is switched off last, after a source and a tick have been set, to show that
             // values still standing in the group are not written.
             Click(F.chkCopyDocs);
         },
         "/>"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new document for each case, so that ticks from one do not reach the next.
        TfrmZCVerDocument& F = OpenNew();
        C.Work(F);
        EXPECT_EQ(Doc->XMLData(), RecordPart + C.Tail);
    }
}

TEST_F(VerDocumentTest, CopyingNeedsASourceVersion) {
    TfrmZCVerDocument& F = OpenNew();
    // The check stops the save in the form: one message, no request, and the window stays open for
    // correction.
    EXPECT_FALSE(ScriptedUser::Press(*F.btnOK));
    EXPECT_THAT(User.ShownTexts(), ElementsAre("Поле \"Из версии\" является обязательным для заполнения."));
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_TRUE(F.Visible());

    Server.On().Name("REFERENCE").RefName("ZC_VER").Action("perform").Reply(R"(<ZC_VER ID="3" VERSION="1"/>)");
    // Same form, still without a source version. With copying off the check no longer applies, and
    // the record goes out closed right after RecordPart.
    Click(F.chkCopyDocs);
    ASSERT_TRUE(ScriptedUser::Press(*F.btnOK)) << "without copying no source is needed";
    Server.ExpectRequests({std::string(R"(<REFERENCE ref_name="ZC_VER" action="perform">)") + RecordPart +
                           "/></REFERENCE>"});
}

TEST_F(VerDocumentTest, RequiredFieldsComeBeforeTheSourceVersion) {
    TfrmZCVerDocument& F = Open("");
    // Both the name and the source version are missing here, yet only the message about the name
    // is shown: the required fields are checked first, and the first failure ends the check.
    EXPECT_FALSE(ScriptedUser::Press(*F.btnOK));
    EXPECT_THAT(User.ShownTexts(), ElementsAre("Поле \"Наименование\" должно быть заполнено"));
}

TEST_F(VerDocumentTest, DaughterDocumentsNeedAutomaticProcessingOfSubsidiesOrSubventions) {
    TfrmZCVerDocument& F = Open("");
    struct Step {
        const char* Name;
        TCheckBox* Box;
        bool Enabled;
        bool Checked;
    };
    // The steps build on each other in one form, since every click flips a box. The daughter box
    // is enabled while automatic processing is on together with subsidies or subventions. Losing
    // that condition also unticks it, and regaining it does not bring the tick back: in the last
    // step subventions are still ticked from step five, so the box is enabled but empty.
    const Step Steps[] = {
        {"automatic processing alone", F.chkAutoProcess, false, false},
        {"with subsidies", F.chkImportSubsidy, true, false},
        {"the user ticks the daughter box", F.chkCopyDaughterly, true, true},
        {"without subsidies", F.chkImportSubsidy, false, false},
        {"with subventions", F.chkImportSubvention, true, false},
        {"the user ticks it again", F.chkCopyDaughterly, true, true},
        {"automatic processing unticked", F.chkAutoProcess, false, false},
        {"ticked again: enabled but not ticked", F.chkAutoProcess, true, false},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Name);
        Click(S.Box);
        // Checked after every click, including those on the daughter box itself, where only its
        // tick may change.
        EXPECT_EQ(F.chkCopyDaughterly->Enabled(), S.Enabled);
        EXPECT_EQ(F.chkCopyDaughterly->Checked(), S.Checked);
    }
}

TEST_F(VerDocumentTest, CopyGroupSwitchKeepsTheDaughterRule) {
    TfrmZCVerDocument& F = Open("");
    // Subsidies are ticked without automatic processing, which is half of the daughter rule. A
    // switch that simply enabled everything on its return would wrongly enable the daughter box
    // too, and the last check would catch it.
    Click(F.chkImportSubsidy);
    Click(F.chkCopyDocs);
    for (TControl* Control : GroupControls(F)) {
        SCOPED_TRACE(Control->Name());
        EXPECT_FALSE(Control->Enabled());
    }
    // The fund field is made read-only as well as disabled, and both have to be undone when
    // copying is switched back on.
    EXPECT_TRUE(F.edtFromFund->ReadOnly());
    EXPECT_TRUE(F.chkImportSubsidy->Checked()) << "switching off keeps the ticks";

    Click(F.chkCopyDocs);
    for (TControl* Control : GroupControls(F)) {
        SCOPED_TRACE(Control->Name());
        EXPECT_TRUE(Control->Enabled());
    }
    EXPECT_FALSE(F.edtFromFund->ReadOnly());
    EXPECT_FALSE(F.chkCopyDaughterly->Enabled()) << "still nothing processed automatically";
}

TEST_F(VerDocumentTest, CopiedVersionMayCopyAgain) {
    // The ID and version are those of a stored record, but DocAction="InsertCopy" makes the editor
    // treat it as new: the caption changes and the copy group is available.
    TfrmZCVerDocument& F = Open(R"(<ZC_VER ID="1" VERSION="3" CAPTION="Основная версия 2024" DocAction="InsertCopy"/>)");
    EXPECT_EQ(F.Caption(), "Новая версия");
    EXPECT_TRUE(F.chkCopyDocs->Checked());
    EXPECT_TRUE(F.chkCopyDocs->Enabled());
    EXPECT_TRUE(F.edtFromVer->Enabled());
}

} // namespace
