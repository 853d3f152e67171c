// The execution history of a measure: the request for the measure's rows,
// the grid over them, the date display and the view-only buttons.

#include "References/ZCMeasureDocDate_Form.h"

#include "MeasureDocTestKit.h"
#include "References/ZCMeasureDoc_Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace MeasureDocTestKit;

// Scripts one answer to the history's list request and lets each test supply its rows. Open stores
// the reply, creates the document and shows it; Shown then reads the grid back as text.
class HistoryTest : public MeasureDocTest {
protected:
    void SetUp() override {
        MeasureDocTest::SetUp();
        // The lambda reads HistoryReply when the request arrives, not when the script is set up. A
        // test can therefore call Open repeatedly with different rows without scripting the server
        // again.
        Server.On()
            .Name("REFERENCE")
            .RefName("ZC_MEASUREDOC_DATE")
            .Action("list")
            .ReplyWith([this](const XmlElement&) { return HistoryReply; });
    }
    TZCMeasureDocDateForm& Open(const std::string& Params, const std::string& Reply) {
        // Must be set before the document is created and shown, because the rows are requested in
        // the course of opening.
        HistoryReply = Reply;
        Doc =
            Kernel.CreateObject("ZCMeasureDocDateDocument", nullptr, "zc_measuredoc_date", Params);
        Doc->Show();
        return *FormOf<TZCMeasureDocDateForm>(Doc.Get());
    }
    // Takes the cell texts of the first two columns, so formatting and row order are both checked,
    // for example "05.03.2016 14:07 | 9".
    static std::vector<std::string> Shown(TZCMeasureDocDateForm& F) {
        std::vector<std::string> Rows;
        for (F.cds->First(); !F.cds->Eof(); F.cds->Next())
            Rows.push_back(F.Grid->GetCellText(F.Grid->Columns()[0]) + " | " +
                           F.Grid->GetCellText(F.Grid->Columns()[1]));
        return Rows;
    }

    std::string HistoryReply;
};

TEST_F(HistoryTest, TheMeasuresRowsAreAskedForAndShown) {
    TZCMeasureDocDateForm& F =
        Open("ZC_MEASUREDOC_ID=41",
             R"(<LIST RECORD_COUNT="2">)"
             R"(<ZC_MEASUREDOC_DATE ID="2" EXECUTE_DATE="2016-04-01T09:00:00" DISPSTATUS_ID="66"/>)"
             R"(<ZC_MEASUREDOC_DATE ID="1" EXECUTE_DATE="2016-03-05T14:07:00" DISPSTATUS_ID="9"/>)"
             R"(</LIST>)");
    Server.ExpectRequests(
        {R"(<REFERENCE ref_name="ZC_MEASUREDOC_DATE" action="list" ZC_MEASUREDOC_ID="41"/>)"});
    EXPECT_EQ(F.ProcessorName(), "zc_measuredoc_date") << "the form takes the object's own name";
    EXPECT_EQ(F.Caption(), "История исполнения");
    EXPECT_EQ(F.DataStore->GetHeadValue("RECORD_COUNT"), "2");
    // The reply lists April before March, and the grid shows March first, so the rows are ordered
    // by execution date and not by arrival.
    EXPECT_EQ(Shown(F),
              (std::vector<std::string>{"05.03.2016 14:07 | 9", "01.04.2016 09:00 | 66"}));
    ASSERT_EQ(F.Grid->Columns().Count(), 2);
    EXPECT_EQ(F.Grid->Columns()[0]->Title()->Caption(), "Дата выполнения");
    EXPECT_EQ(F.Grid->Columns()[1]->Title()->Caption(), "Статус документа");
    EXPECT_FALSE(F.cdsID->Visible());
}

TEST_F(HistoryTest, TheExecutionDateDisplay) {
    struct Case {
        const char* Name;
        std::string Attribute;
        std::string Text;
    };
    // A date without a time shows 00:00, so midnight is not treated as a lack of time. Day zero of
    // TDateTime, 30 December 1899, and anything before it show as empty, just like an empty or
    // absent attribute.
    const std::vector<Case> Cases = {
        {"a date and a time", R"(EXECUTE_DATE="2016-03-05T14:07:00")", "05.03.2016 14:07"},
        {"seconds are not shown", R"(EXECUTE_DATE="2016-12-31T23:59:59")", "31.12.2016 23:59"},
        {"midnight", R"(EXECUTE_DATE="2016-03-05")", "05.03.2016 00:00"},
        {"the zero date", R"(EXECUTE_DATE="1899-12-30")", ""},
        {"before the zero date", R"(EXECUTE_DATE="1899-12-29T12:00:00")", ""},
        {"an empty value", R"(EXECUTE_DATE="")", ""},
        {"no value", "", ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TZCMeasureDocDateForm& F =
            Open("ZC_MEASUREDOC_ID=41", "<LIST><ZC_MEASUREDOC_DATE ID=\"1\" " + C.Attribute +
                                            " DISPSTATUS_ID=\"9\"/></LIST>");
        // Makes sure the row was loaded; otherwise an empty text could come from an empty data
        // set.
        ASSERT_EQ(F.cds->RecordCount(), 1);
        EXPECT_EQ(F.cdsEXECUTE_DATE->DisplayText(), C.Text);
    }
}

TEST_F(HistoryTest, AHistoryWithoutRowsShowsAnEmptyGrid) {
    TZCMeasureDocDateForm& F = Open("ZC_MEASUREDOC_ID=41", R"(<LIST RECORD_COUNT="0"/>)");
    // An empty history still opens the data set, so both conditions are needed: a closed one would
    // not do.
    EXPECT_TRUE(F.cds->Active());
    EXPECT_TRUE(F.cds->IsEmpty());
}

TEST_F(HistoryTest, OnlyClosingIsOffered) {
    TZCMeasureDocDateForm& F = Open("ZC_MEASUREDOC_ID=41,DocAction=View", "<LIST/>");
    EXPECT_EQ(F.btnCancel->Caption(), "Закрыть");
    F.ActionList->UpdateAll();
    EXPECT_FALSE(F.OKAction->Visible());
    EXPECT_FALSE(F.OKAction->Enabled());
    EXPECT_FALSE(F.btnOK->Visible());
    // Edit mode is forced and the actions are updated again, since that update is where a mode
    // could switch OK back on.
    F.SetCurMode(cmEdit);
    F.ActionList->UpdateAll();
    EXPECT_FALSE(F.OKAction->Enabled());
    ASSERT_TRUE(ScriptedUser::Press(*F.btnCancel));
    EXPECT_FALSE(F.Visible());
    // The single request is the list request made on opening.
    EXPECT_EQ(Server.RequestCount(), 1u) << "nothing is saved";
}

} // namespace
