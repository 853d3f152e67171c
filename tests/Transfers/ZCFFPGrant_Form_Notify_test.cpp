// Results coming back to the grant workstation: the closed sheets, Excel
// books and calculation forms, each recognised by its name and handed to the
// helper or edit of its piece.

#include "GrantBookKit.h"

#include "platform/host/Clientobj.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace GrantBookKit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Feeds the form the notification that normally follows a closed child. What happened is then read
// from the shared Log and from the editor's modified flag, so a test has to reset both before each
// event it judges.
class GrantNotifyTest : public GrantBookTest {
protected:
    void Notify(IClientObject* Sender, int Code) {
        // NotifyEvent needs a variable for this out flag, but no test reads it; the outcome is
        // judged by the log and the form alone.
        bool Handled = false;
        Form().NotifyEvent(Sender, Code, Variant(), Handled);
    }
};

TEST_F(GrantNotifyTest, AClosedSheetGoesToItsHelper) {
    CustomCalc = true;
    Log.SheetExists["ZC_FFPGRANT:BUDGPROVISION"] = true;
    TfrmZCFFPGrantList& F = Open();
    struct Case {
        const char* Name;
        int Code;
        std::vector<std::string> Events;
        bool Modified;
    };
    // In the rows that name one of our sheets, hecResult logs "closed" and marks the grant
    // modified, while hecCancelled logs "cancelled" and leaves it unmodified. Traced for the name
    // with two colons: the prefix goes first, leaving X:Y_BUDGPROVISION, then everything through
    // the "_", leaving BUDGPROVISION. The name without a colon after ZC_FFPGRANT shows that the
    // colon belongs to the prefix.
    const Case cases[] = {
        {"ZC_FFPGRANT:ARM_PART1_SUM", hecResult, {"ZC_FFPGRANT:ARM_PART1_SUM closed"}, true},
        {"ZC_FFPGRANT:ARM_PART5_SUM", hecCancelled, {"ZC_FFPGRANT:ARM_PART5_SUM cancelled"}, false},
        {"ZC_FFPGRANT:ARM_ADITIONALNORM", hecResult, {"ZC_FFPGRANT:ARM_ADITIONALNORM closed"}, true},
        {"ZC_FFPGRANT:ARM_FUNDAMOUNT", hecResult, {"ZC_FFPGRANT:ARM_FUNDAMOUNT closed"}, true},
        {"ZC_FFPGRANT:ARM_NEGTRANSFERT", hecCancelled, {"ZC_FFPGRANT:ARM_NEGTRANSFERT cancelled"}, false},
        // A name that still holds a colon loses everything up to its first "_".
        {"ZC_FFPGRANT:X:Y_BUDGPROVISION", hecResult, {"ZC_FFPGRANT:BUDGPROVISION closed"}, true},
        // The corrections' sheets and foreign names are no sheet of ours.
        {"ZC_FFPGRANT:ARM_BUDGCORRECT2", hecResult, {}, false},
        {"ZC_FFPGRANTARM_PART1_SUM", hecResult, {}, false},
        {"OTHER:ARM_PART1_SUM", hecResult, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // One form and one log serve all rows. Without the two resets an event left by an earlier
        // row would spoil the whole-list comparison, and a flag set by a "closed" row would fail
        // the next row that expects false.
        Log.Events.clear();
        F.frEditor->SetModified(false);
        Notify(Child(c.Name).Get(), c.Code);
        EXPECT_EQ(Log.Events, c.Events);
        EXPECT_EQ(F.frEditor->Modified(), c.Modified);
    }
}

TEST_F(GrantNotifyTest, TheBudgProvisionSheetTellsWhetherItExistsOnBothCodes) {
    CustomCalc = true;
    TfrmZCFFPGrantList& F = Open();
    for (int Code : {hecResult, hecCancelled}) {
        SCOPED_TRACE(Code);
        Log.SheetExists["ZC_FFPGRANT:BUDGPROVISION"] = true;
        // Starting from false, the first event has to raise the flag; the second then starts from
        // true and has to lower it. Neither expectation can pass on a value left from before, and
        // since the loop runs both codes, a cancelled sheet refreshes the flag just as a closed
        // one does.
        F.FHasBudgProvisionCalcBook = false;
        Notify(Child("ZC_FFPGRANT:BUDGPROVISION").Get(), Code);
        EXPECT_TRUE(F.FHasBudgProvisionCalcBook);
        Log.SheetExists["ZC_FFPGRANT:BUDGPROVISION"] = false;
        Notify(Child("ZC_FFPGRANT:BUDGPROVISION").Get(), Code);
        EXPECT_FALSE(F.FHasBudgProvisionCalcBook);
    }
}

TEST_F(GrantNotifyTest, AClosedBookGoesToTheHelperItsParameterNames) {
    TfrmZCFFPGrantList& F = Open();
    struct Case {
        const char* Xml;
        const char* Helper; // the helper's parameter, or null for none
    };
    // The list of books differs from the list of sheets: ARM_BUDGCORRECT2 is refused as a sheet
    // name but has a helper as a book, while ARM_FUNDAMOUNT is the other way round. The last two
    // rows cover an answer without PARAM_ID and one that does not parse; neither may throw.
    const Case cases[] = {
        {R"(<ZC_PARAMVALCALC PARAM_ID="ARM_PART1_SUM"/>)", "ARM_PART1_SUM"},
        {R"(<ZC_PARAMVALCALC PARAM_ID="ARM_PART3_SUM"/>)", "ARM_PART3_SUM"},
        {R"(<ZC_PARAMVALCALC PARAM_ID="ARM_BUDGCORRECT2"/>)", "ARM_BUDGCORRECT2"},
        {R"(<ZC_PARAMVALCALC PARAM_ID="ARM_BUDGCORRECT3"/>)", "ARM_BUDGCORRECT3"},
        {R"(<ZC_PARAMVALCALC PARAM_ID="ARM_ADITIONALNORM"/>)", "ARM_ADITIONALNORM"},
        {R"(<ZC_PARAMVALCALC PARAM_ID="ARM_NEGTRANSFERT"/>)", "ARM_NEGTRANSFERT"},
        {R"(<ZC_PARAMVALCALC PARAM_ID="BUDGPROVISION"/>)", "BUDGPROVISION"},
        // A book of no piece of ours, or of none, changes nothing.
        {R"(<ZC_PARAMVALCALC PARAM_ID="ARM_FUNDAMOUNT"/>)", nullptr},
        {R"(<ZC_PARAMVALCALC/>)", nullptr},
        {"не XML", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Xml);
        Log.Events.clear();
        F.frEditor->SetModified(false);
        // The child's own name does not matter beyond its prefix.
        const ComPtr<TClosedChild> Book = Child("CalcBookBC1");
        Book->Answer = c.Xml;
        // Modified and Calc stay as Child set them. The rows with a helper rely on the book
        // counting as modified, since the next test shows that an unmodified one is ignored.
        Notify(Book.Get(), hecResult);
        if (c.Helper != nullptr) {
            // ElementsAre also demands that this is the only event, so a book handed to two
            // helpers would fail. The event carries the parameter from the answer and the name of
            // the child.
            EXPECT_THAT(Log.Events,
                        ElementsAre(std::string("XLEditClosed ") + c.Helper + " CalcBookBC1 checked"));
        } else {
            EXPECT_THAT(Log.Events, IsEmpty());
        }
        // The grant becomes modified exactly when a helper was found.
        EXPECT_EQ(F.frEditor->Modified(), c.Helper != nullptr);
    }
}

TEST_F(GrantNotifyTest, ABookUnchangedCancelledOrOfAnotherNameChangesNothing) {
    TfrmZCFFPGrantList& F = Open();
    struct Case {
        const char* name;
        const char* ChildName;
        bool Modified;
        int Code;
    };
    // Each row breaks one condition and keeps the other two: the book was modified, the code is
    // hecResult, the name starts as a calculation book does. A row that fails therefore points at
    // the check that was lost.
    const Case cases[] = {
        {"not modified", "CalcBookBC4", false, hecResult},
        {"cancelled", "CalcBookBC4", true, hecCancelled},
        {"another name", "ZC_EXCELDOC", true, hecResult},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        F.frEditor->SetModified(false);
        const ComPtr<TClosedChild> Book = Child(c.ChildName);
        // A parameter that has a helper, so that nothing but the broken condition can be the
        // reason for the silence.
        Book->Answer = R"(<ZC_PARAMVALCALC PARAM_ID="ARM_PART2_SUM"/>)";
        Book->Modified = c.Modified;
        Notify(Book.Get(), c.Code);
        EXPECT_THAT(Log.Events, IsEmpty());
        EXPECT_FALSE(F.frEditor->Modified());
    }
}

TEST_F(GrantNotifyTest, APartBookThatCannotCalculateResetsItsCriterionFirst) {
    TfrmZCFFPGrantList& F = Open();
    for (bool Calc : {true, false}) {
        SCOPED_TRACE(Calc);
        // Part N keeps its criterion at index N - 1, so ARM_PART2_SUM concerns index 1. Index 0
        // holds a different value to show that a neighbouring part is left alone.
        F.edtLevelling[1]->SetAsString("0,5");
        F.edtLevelling[0]->SetAsString("0,7");
        const ComPtr<TClosedChild> Book = Child("CalcBookBC4");
        Book->Answer = R"(<ZC_PARAMVALCALC PARAM_ID="ARM_PART2_SUM"/>)";
        Book->Calc = Calc;
        Notify(Book.Get(), hecResult);
        // A book that can calculate leaves 0,5 standing; one that cannot puts the criterion back
        // to 0.
        EXPECT_EQ(F.edtLevelling[1]->AsString(), Calc ? "0,5" : "0");
        EXPECT_EQ(F.edtLevelling[0]->AsString(), "0,7") << "only the part's own criterion";
    }
    // The other books have no criterion.
    F.edtLevelling[0]->SetAsString("0,7");
    const ComPtr<TClosedChild> Book = Child("CalcBookNeg");
    Book->Answer = R"(<ZC_PARAMVALCALC PARAM_ID="ARM_NEGTRANSFERT"/>)";
    // The same failing state as above, but on a parameter that belongs to no part, so no criterion
    // may be reset.
    Book->Calc = false;
    Notify(Book.Get(), hecResult);
    EXPECT_EQ(F.edtLevelling[0]->AsString(), "0,7");
}

TEST_F(GrantNotifyTest, ACalculationFormIsKnownByItsExactName) {
    TfrmZCFFPGrantList& F = Open();
    struct Case {
        const char* Name;
        bool Taken;
    };
    // The second row contains the whole valid name behind a prefix, which a search within the name
    // would wrongly accept. The last two have the right beginning but end in an edit that takes no
    // calculated amount.
    const Case cases[] = {
        {"pl_calcform_doc_edtFundAmount", true},
        {"x_pl_calcform_doc_edtFundAmount", false},
        {"pl_calcform_doc_edtLevelling1", false}, // no amount of a calculation form
        {"pl_calcform_doc_edtNothing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        F.frEditor->SetModified(false);
        // The starting 5 differs from the 12,5 in the answer, so an amount written by a form that
        // should be refused would show.
        F.edtFundAmount->SetAsString("5");
        const ComPtr<TClosedChild> Doc = Child(c.Name);
        Doc->Answer = R"(<PL_CALCFORM RES_AMOUNT="12,5"/>)";
        Notify(Doc.Get(), hecResult);
        EXPECT_EQ(F.frEditor->Modified(), c.Taken);
        if (!c.Taken) {
            EXPECT_EQ(F.edtFundAmount->AsString(), "5");
        }
    }
}

} // namespace
