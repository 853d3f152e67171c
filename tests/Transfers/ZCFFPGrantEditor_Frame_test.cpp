// The grant lines frame: its key and server request, the fields it looks up
// in the host's reference stores, and the number display of amounts.

#include "GrantTestKit.h"

#include "Transfers/ZCFFPGrantEditor_Frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace GrantTestKit;

// The form owns the frame, so Frame is a bare pointer that is good until Owner is reset. SetUp
// leaves the lines closed; a test calls Load to open them and Locate to choose the line its fields
// read.
class GrantEditorTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        Owner = std::make_unique<TStdCustomForm>(nullptr);
        Frame = NewControl<TfrZCFFPGrantEditor>(Owner.get());
        Frame->SetParent(Owner.get());
        Frame->Init(Owner.get(), nullptr, "");
    }
    void TearDown() override {
        // The form goes first, and the frame with it, before the base fixture takes down its own
        // set-up.
        Owner.reset();
        GrantTest::TearDown();
    }
    // The frame's lines of the fixture.
    void Load() { Frame->SetParams("ZC_FUND_ID=7,ZC_VER_ID=3,PERIOD=0"); }
    bool Locate(const std::string& Budget) {
        return Frame->cdsLines->Locate("ZC_BUDGET_ID", Variant(Budget));
    }

    std::unique_ptr<TStdCustomForm> Owner;
    TfrZCFFPGrantEditor* Frame = nullptr;
};

// SetParams names three values, yet the request also carries ESTIMATE_ID and PARENT_ESTIMATE_ID as
// empty attributes, and ZC_VER_ID comes before ZC_FUND_ID: neither the list of names nor their
// order is taken from the text.
TEST_F(GrantEditorTest, LinesAreReadWithEveryParameterOfTheStore) {
    Load();
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_FFPGRANT_LINE" action="list" ESTIMATE_ID="" )"
                           R"(PARENT_ESTIMATE_ID="" ZC_VER_ID="3" ZC_FUND_ID="7" PERIOD="0"/>)"});
    EXPECT_EQ(Frame->GetIndexFields(), "ZC_FFPGRANT_ID;ZC_BUDGET_ID");
    EXPECT_EQ(Frame->Grid->GetMainIndex(), "ZC_FFPGRANT_ID;ZC_BUDGET_ID");
    EXPECT_TRUE(Frame->DeltaEditMode());
    EXPECT_EQ(Frame->cdsLines->RecordCount(), 4);
    EXPECT_FALSE(Frame->ShowAssEditor->Visible());
    EXPECT_FALSE(Frame->N1->Visible());
}

TEST_F(GrantEditorTest, ReferenceFieldsComeFromTheHostsStores) {
    struct Case {
        const char* budget;
        std::string name, level, levelCaption, territory, district;
    };
    // A district, a settlement and a city. The settlement alone expects a district name: 103 has
    // level 6 and lies in Томский район, while 101 and 104 expect an empty text there.
    const Case cases[] = {
        {"101", "Бюджет Асиновского района", "4", "Бюджет муниципального района", "69608000", ""},
        {"103", "Бюджет Богашевского сельского поселения", "6", "Бюджет поселения", "69652404",
         "Томский район"},
        {"104", "Бюджет города Северска", "3", "Бюджет городского округа", "69541000", ""},
    };
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        ASSERT_TRUE(Locate(c.budget));
        EXPECT_EQ(Frame->cdsLinesZCBudget_LU->AsString(), c.name);
        EXPECT_EQ(Frame->cdsLinesBUDGET_LEVEL->AsString(), c.level);
        EXPECT_EQ(Frame->cdsLinesBudgLevelCaption_Calc->AsString(), c.levelCaption);
        EXPECT_EQ(Frame->cdsLinesTerritoryCode_Calc->AsString(), c.territory);
        EXPECT_EQ(Frame->cdsLinesMunicipalTerritory_Calc->AsString(), c.district);
    }
    // A hidden district column is not looked up.
    Frame->Grid->FindFieldColumn("MunicipalTerritory_Calc")->SetVisible(false);
    // The loop ended on 104, so going to 103 is a real move that works out its calculated fields
    // again, now with the column hidden. The same line gave Томский район in the loop.
    ASSERT_TRUE(Locate("104"));
    ASSERT_TRUE(Locate("103"));
    EXPECT_EQ(Frame->cdsLinesMunicipalTerritory_Calc->AsString(), "");
    // A budget the stores do not know has no level, territory or district.
    PlanningDM().ndsZCBudget->Clear();
    // The refresh has the lines read again with the store now empty. The district is not checked
    // below, because its column is still hidden and would be empty anyway.
    Frame->cdsLines->Refresh();
    ASSERT_TRUE(Locate("101"));
    EXPECT_EQ(Frame->cdsLinesBUDGET_LEVEL->AsString(), "");
    EXPECT_EQ(Frame->cdsLinesBudgLevelCaption_Calc->AsString(), "");
    EXPECT_EQ(Frame->cdsLinesTerritoryCode_Calc->AsString(), "");
}

TEST_F(GrantEditorTest, AmountsShowTheirExactDecimalsAndNullAsZero) {
    auto* Amount = dynamic_cast<TNumericField*>(Frame->cdsLinesNPAMOUNT);
    ASSERT_NE(Amount, nullptr);
    // The display format groups and shows two decimals, the edit format leaves zero decimals out:
    // 1000 is shown as 1 000,00 with a no-break space but edited as 1000.
    Amount->SetDisplayFormat(",0.00");
    Amount->SetEditFormat("#.##");
    EXPECT_EQ(Amount->DisplayText(), "") << "closed lines show the plain text";
    Load();
    ASSERT_TRUE(Locate("101"));
    EXPECT_EQ(Amount->DisplayText(), "1\u00A0000,00");
    EXPECT_EQ(Amount->Text(), "1000");
    Frame->cdsLines->Edit();
    // Clear needs the line in edit mode. Null on an open line shows as 0,00, unlike the empty text
    // of closed lines; Cancel then drops the change.
    Amount->Clear();
    EXPECT_EQ(Amount->DisplayText(), "0,00");
    Frame->cdsLines->Cancel();
}

// A handler knows its own field's kind; handed to another field it reads
// that one's, and format changes after it was set still show.
TEST_F(GrantEditorTest, AnAmountHandlerShowsWhicheverFieldRunsIt) {
    auto* Amount = dynamic_cast<TNumericField*>(Frame->cdsLinesNPAMOUNT);
    auto* Index = dynamic_cast<TNumericField*>(Frame->cdsLinesIBR);
    ASSERT_NE(Amount, nullptr);
    ASSERT_NE(Index, nullptr);
    // The amount's handler now serves the index and a text field too. The index must show its own
    // value 1 in its own format, so the handler has to work on the field that calls it.
    Index->OnGetText = Amount->OnGetText;
    Frame->cdsLinesZCBudget_LU->OnGetText = Amount->OnGetText;
    Load();
    ASSERT_TRUE(Locate("101"));
    const struct Case {
        const char* name;
        const char* amountFormat;
        const char* indexFormat;
        std::string amount;
        std::string index;
    } cases[] = {
        {"first formats", ",0.00", "0.0", "1\u00A0000,00", "1,0"},
        {"formats changed", "0", "0.000000", "1000", "1,000000"},
    };
    // The handlers are not set again between the rounds. The index 1 shows as 1,0 under 0.0 and
    // then as 1,000000, so a format remembered from an earlier call would fail here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Amount->SetDisplayFormat(c.amountFormat);
        Index->SetDisplayFormat(c.indexFormat);
        EXPECT_EQ(Amount->DisplayText(), c.amount);
        EXPECT_EQ(Index->DisplayText(), c.index);
    }
    EXPECT_EQ(Frame->cdsLinesZCBudget_LU->DisplayText(), "") << "not a number: no text";
}

TEST_F(GrantEditorTest, DecimalColumnsWithoutAHandlerTakeTheNumberDisplay) {
    Frame->BeginChangeColumns();
    Frame->AddDeltaColumn("PART1", "PART1_DELTA", "PART1_TOTAL", "", "", "", 6);
    Frame->EndChangeColumns();
    TField* Total = Frame->cdsLines->FieldByName("PART1_TOTAL");
    TField* Name = Frame->cdsLinesZCBudget_LU;
    Load();
    ASSERT_FALSE(Total->OnGetText);
    TFont Font;
    TColor Background = clWindow;
    // Asking for a cell's drawing parameters is what gives a decimal field its handler; opening
    // the lines does not, as the assertion before shows. The same call for a text column must
    // leave its field alone.
    Frame->Grid->GetCellParams(Frame->Grid->FindFieldColumn("PART1_TOTAL"), &Font, Background, {});
    Frame->Grid->GetCellParams(Frame->Grid->FindFieldColumn("ZCBudget_LU"), &Font, Background, {});
    EXPECT_TRUE(Total->OnGetText);
    EXPECT_FALSE(Name->OnGetText) << "text fields keep theirs";
    dynamic_cast<TNumericField*>(Total)->SetDisplayFormat(",0.0000");
    ASSERT_TRUE(Locate("101"));
    EXPECT_EQ(Total->DisplayText(), "100,0000");
}

} // namespace
