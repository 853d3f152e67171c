/*
 * Checks the index that links a column's field name to the identifiers of its footer total cells,
 * in both directions. The index is built from a cell collection, by constructor or by sync, and
 * then answers from what it gathered. Each test makes its own small sheet, derives the field names
 * from the ordinary cells and expects the totals to be found under them.
 */
#include "Analysis/CCFooterRelations_Object.h"

#include "platform/rtl/Exceptions.h"
#include "tests/Analysis/CCSheetBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace sheet_test;

// Column A with two footer rows, column B with one, and two ordinary cells.
struct Footers {
    // Member order matters: the initializers run from top to bottom, so the collection must exist
    // before cells are added, and A1 and B1 before their field names are read.
    TCCCells Cells;
    TCCCell* A1 = AddCell(Cells, {Row("1"), Column("A")});
    TCCCell* TotalA1 = AddCell(Cells, {Column("A"), Total("1")});
    TCCCell* B1 = AddCell(Cells, {Row("1"), Column("B")});
    TCCCell* TotalB1 = AddCell(Cells, {Column("B"), Total("1")});
    TCCCell* TotalA2 = AddCell(Cells, {Column("A"), Total("2")});
    std::string FieldA = A1->Dimensions().ColDims().getFieldName();
    std::string FieldB = B1->Dimensions().ColDims().getFieldName();
};

TEST(CCFooterRelations, TotalsByFieldAndFieldByTotal) {
    Footers S;
    ASSERT_FALSE(S.FieldA.empty());
    ASSERT_NE(S.FieldA, S.FieldB);
    const TCCFooterRelations Index(&S.Cells);

    // Identifiers are joined by commas in the order the cells were added, although B's total was
    // added between the two of A.
    EXPECT_EQ(Index.getCellsByFieldName(S.FieldA), S.TotalA1->CC_GUID() + "," + S.TotalA2->CC_GUID());
    EXPECT_EQ(Index.getCellsByFieldName(S.FieldB), S.TotalB1->CC_GUID());
    EXPECT_EQ(Index.getCellsByFieldName("FC_UNKNOWN"), "");

    EXPECT_EQ(Index.getFieldNameByCell(S.TotalA2->CC_GUID()), S.FieldA);
    EXPECT_EQ(Index.getFieldNameByCell(*S.TotalB1), S.FieldB);
    // An ordinary cell is no footer, so it gives an empty name, just as an unknown identifier
    // does.
    EXPECT_EQ(Index.getFieldNameByCell(*S.A1), "");
    EXPECT_EQ(Index.getFieldNameByCell("Z00"), "");
}

TEST(CCFooterRelations, SyncStartsAfresh) {
    Footers S;
    TCCFooterRelations Index(&S.Cells);
    S.Cells.Delete(S.TotalA2);
    Index.sync(&S.Cells);
    EXPECT_EQ(Index.getCellsByFieldName(S.FieldA), S.TotalA1->CC_GUID());
    // Syncing with null empties both directions of the index instead of failing.
    Index.sync(nullptr);
    EXPECT_EQ(Index.getCellsByFieldName(S.FieldA), "");
    EXPECT_EQ(Index.getFieldNameByCell(*S.TotalA1), "");
}

TEST(CCFooterRelations, CopyOutlivesItsSource) {
    Footers S;
    TCCFooterRelations Copy;
    {
        auto Source = std::make_unique<TCCFooterRelations>(&S.Cells);
        Copy.Assign(Source.get());
    }
    // The source index is gone by now, so the copy must hold its own data; the cells themselves
    // still live in S.
    EXPECT_EQ(Copy.getCellsByFieldName(S.FieldA), S.TotalA1->CC_GUID() + "," + S.TotalA2->CC_GUID());
    EXPECT_EQ(Copy.getFieldNameByCell(*S.TotalB1), S.FieldB);
    TCCCells Other;
    EXPECT_THROW(Copy.Assign(&Other), Exception);
}

} // namespace
