/*
 * Tests row lookup and uniqueness checks that go through the indexes of a TNDataStore. The fixture
 * builds a small store with two indexes, and the tests pass in XML records whose attributes supply
 * the key values. FindIndexKey returns an index and a position within it, FindRowByIndexKey gives
 * the store row, and IsKeyUniqueInIndexes tries a record against the indexes of the store.
 */
#include "Planning/PlanningUtils.h"

#include "platform/db/NDataStore.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class IndexKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store = std::make_unique<TNDataStore>(nullptr);
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("CODE", ftString, 20);
        Store->AddFieldDef("BUDGET_ID", ftLargeint);
        Store->AddFieldDef("CAPTION", ftString, 100);
        Store->IndexDefs().Add("PK", "ID", true, true);
        // Rows with equal keys are possible in this index, which the tests of the first match and
        // of walking on rely on.
        Store->IndexDefs().Add("CODE_BUDGET", "CODE;BUDGET_ID");
        Store->SetActive(true);
        // Loaded out of ID order so that store rows and index positions differ: ID 20 is store row
        // 2 but second by ID. The last row's code differs from that of row 1 only in letter case,
        // and with the same budget the two count as equal keys.
        Store->PutXMLData(Xmlutils::LoadFromXML(
            R"(<ROWS><R ID="30" CODE="Б2" BUDGET_ID="7" CAPTION="Третья"/>)"
            R"(<R ID="10" CODE="А1" BUDGET_ID="7" CAPTION="Первая"/>)"
            R"(<R ID="20" CODE="А1" BUDGET_ID="8" CAPTION="Вторая"/>)"
            R"(<R ID="40" CODE="а1" BUDGET_ID="7" CAPTION="Дубликат кода"/></ROWS>)"));
    }

    static XmlElement Row(const std::string& Attributes) {
        return Xmlutils::LoadFromXML("<R " + Attributes + "/>");
    }

    std::unique_ptr<TNDataStore> Store;
};

TEST_F(IndexKeyTest, FindRowByIndexKey) {
    struct Case {
        const char* name;
        const char* fields;
        const char* record;
        int row;
    };
    // The expected numbers are store rows from 0. For code А1 and budget 7 both rows 1 and 3
    // match, and the lower one is returned. A record that lacks part of the key finds nothing; it
    // isn't matched on the remaining field. Blanks around the separator in the field list don't
    // prevent the index from being found.
    const Case cases[] = {
        {"single field", "ID", R"(ID="20")", 2},
        {"two fields", "CODE;BUDGET_ID", R"(CODE="А1" BUDGET_ID="8")", 2},
        {"equal keys: the first in store order", "CODE;BUDGET_ID", R"(CODE="А1" BUDGET_ID="7")", 1},
        {"extra attributes do not matter", "ID", R"(ID="30" CAPTION="x")", 0},
        {"key not held", "ID", R"(ID="99")", -1},
        {"a key attribute missing", "CODE;BUDGET_ID", R"(BUDGET_ID="8")", -1},
        {"no attributes", "ID", "", -1},
        {"no index on the fields", "CAPTION", R"(CAPTION="Первая")", -1},
        {"fields with blanks", "CODE ; BUDGET_ID", R"(CODE="Б2" BUDGET_ID="7")", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanningUtils::FindRowByIndexKey(Store.get(), c.fields, Row(c.record)), c.row);
    }
    EXPECT_EQ(PlanningUtils::FindRowByIndexKey(nullptr, "ID", Row(R"(ID="10")")), -1);
}

TEST_F(IndexKeyTest, FindIndexKeyGivesTheIndexAndThePosition) {
    // Starts at a value that is no valid answer here, so the -1 below must have been written by
    // the call.
    int Position = 5;
    EXPECT_EQ(PlanningUtils::FindIndexKey(Store.get(), "CAPTION", Row(""), Position), nullptr);
    EXPECT_EQ(Position, -1);

    TNIndexDef* Index = PlanningUtils::FindIndexKey(Store.get(), "CODE;BUDGET_ID",
                                                    Row(R"(CODE="А1" BUDGET_ID="7")"), Position);
    ASSERT_EQ(Index, Store->IndexDefs().Find("CODE_BUDGET"));
    ASSERT_GE(Position, 0);
    // Position counts within the index; Get turns it into a store row.
    EXPECT_EQ(Index->Get(Position), 1);
    // Walking on from the position reaches the other rows of the same key.
    ASSERT_LT(Position + 1, Index->Count());
    EXPECT_EQ(Index->Get(Position + 1), 3);

    Index = PlanningUtils::FindIndexKey(Store.get(), "ID", Row(R"(ID="11")"), Position);
    // The index exists but the key isn't held: the index is returned and only the position is -1.
    // A null result means there is no such index, or no store.
    EXPECT_NE(Index, nullptr);
    EXPECT_EQ(Position, -1);

    Position = 5;
    EXPECT_EQ(PlanningUtils::FindIndexKey(nullptr, "ID", Row(R"(ID="10")"), Position), nullptr);
    EXPECT_EQ(Position, -1);
}

TEST_F(IndexKeyTest, IsKeyUniqueInIndexes) {
    struct Case {
        const char* name;
        const char* record;
        bool unique;
    };
    // One index already holding the key is enough to fail. ID 50 is new, but code Б2 with budget 7
    // belongs to row 0; with budget 8 the same code passes.
    const Case cases[] = {
        {"new in every index", R"(ID="50" CODE="В3" BUDGET_ID="7")", true},
        {"identifier held", R"(ID="10" CODE="В3" BUDGET_ID="7")", false},
        {"code and budget held", R"(ID="50" CODE="Б2" BUDGET_ID="7")", false},
        {"code of another budget", R"(ID="50" CODE="Б2" BUDGET_ID="8")", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanningUtils::IsKeyUniqueInIndexes(Store.get(), Row(c.record)), c.unique);
    }
    EXPECT_FALSE(PlanningUtils::IsKeyUniqueInIndexes(nullptr, Row(R"(ID="50")")));
    // Without indexes there is nothing to clash with, so the answer is true, whereas a null store
    // gives false.
    TNDataStore NoIndexes(nullptr);
    EXPECT_TRUE(PlanningUtils::IsKeyUniqueInIndexes(&NoIndexes, Row(R"(ID="50")")));
}

} // namespace
