/*
 * Checks a list of relations, each tying a cell to a grid position made of cell type, Data_ID and
 * field name, along with the lookups that run in both directions. The tests build the cells first,
 * hand their raw pointers to the relations and compare results by address, so two blank cells
 * still count as different. After a deletion, a changed key, a clear or an assignment they ask the
 * lookups again, since those have to agree with the contents and order of the list at each point.
 */
#include "Analysis/CCRelation_Object.h"

#include "Analysis/CCErrors.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void AddCells(TCCCells& Cells, int N) {
    for (int I = 0; I < N; ++I)
        Cells.Add(std::make_unique<TCCCell>());
}

TEST(CCRelations, FindsByCellAndByGridPosition) {
    TCCCells Cells;
    AddCells(Cells, 3);
    TCCRelations Relations;
    // Add answers with the index of the new relation, here 0, 1 and 2. The first two share row "1"
    // and field "FC_A", so the cell type alone has to keep them apart.
    EXPECT_EQ(Relations.Add(Cells.Get(0), ctStandart, "1", "FC_A"), 0);
    EXPECT_EQ(Relations.Add(Cells.Get(1), ctTotal, "1", "FC_A"), 1);
    EXPECT_EQ(Relations.Add(Cells.Get(2), ctExtraSection, "3", ""), 2);

    EXPECT_EQ(Relations.findByCell(Cells.Get(1)), Relations.Get(1));
    EXPECT_EQ(Relations.findIndexByCell(Cells.Get(2)), 2);
    EXPECT_EQ(Relations.findCellByGrid(ctStandart, "1", "FC_A"), Cells.Get(0));
    EXPECT_EQ(Relations.findCellByGrid(ctTotal, "1", "FC_A"), Cells.Get(1));
    EXPECT_EQ(Relations.findCellByGrid(ctExtraSection, "3", ""), Cells.Get(2));

    struct Case {
        const char* name;
        TCellType type;
        std::string data, field;
    };
    // The first three rows each change one part of the first relation's position and the last
    // empties both texts. A hit would mean that a part is left out of the comparison or compared
    // too loosely.
    const Case Misses[] = {
        {"other cell type", ctExtraSection, "1", "FC_A"},
        {"other row", ctStandart, "2", "FC_A"},
        {"field differs in case", ctStandart, "1", "fc_a"},
        {"empty position", ctStandart, "", ""},
    };
    for (const Case& c : Misses) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Relations.findByGrid(c.type, c.data, c.field), nullptr);
    }
    // A live cell that was never added has to miss as cleanly as null does: nullptr from the
    // relation lookup and -1 from the index lookup, since 0 is a real position.
    TCCCell Stranger;
    EXPECT_EQ(Relations.findByCell(&Stranger), nullptr);
    EXPECT_EQ(Relations.findIndexByCell(&Stranger), -1);
    EXPECT_EQ(Relations.findByCell(nullptr), nullptr);
}

TEST(CCRelations, SemicolonsInsidePartsKeepPositionsApart) {
    TCCCells Cells;
    AddCells(Cells, 2);
    TCCRelations Relations;
    // Joined with ";" both would read "0;a;b;c".
    Relations.Add(Cells.Get(0), ctStandart, "a;b", "c");
    Relations.Add(Cells.Get(1), ctStandart, "a", "b;c");
    EXPECT_EQ(Relations.findCellByGrid(ctStandart, "a;b", "c"), Cells.Get(0));
    EXPECT_EQ(Relations.findCellByGrid(ctStandart, "a", "b;c"), Cells.Get(1));
    // The same characters split a third way, all of them in the data part with an empty field,
    // belong to neither relation.
    EXPECT_EQ(Relations.findCellByGrid(ctStandart, "a;b;c", ""), nullptr);
}

TEST(CCRelations, DeleteForgetsOnlyTheDeletedRelation) {
    TCCCells Cells;
    AddCells(Cells, 3);
    TCCRelations Relations;
    for (int I = 0; I < 3; ++I)
        Relations.Add(Cells.Get(I), ctStandart, std::to_string(I + 1), "FC_X");
    // Index 1 is the middle relation, row "2", so a neighbour remains on either side: row "1"
    // keeps index 0 and row "3" moves from 2 to 1.
    Relations.Delete(1);
    ASSERT_EQ(Relations.Count(), 2);
    EXPECT_EQ(Relations.findByCell(Cells.Get(1)), nullptr);
    EXPECT_EQ(Relations.findByGrid(ctStandart, "2", "FC_X"), nullptr);
    EXPECT_EQ(Relations.findCellByGrid(ctStandart, "1", "FC_X"), Cells.Get(0));
    EXPECT_EQ(Relations.findCellByGrid(ctStandart, "3", "FC_X"), Cells.Get(2));
    // Positions follow the deletion.
    EXPECT_EQ(Relations.findIndexByCell(Cells.Get(2)), 1);
    // Two relations are left, so 5 is out of range and has to raise an error rather than be
    // ignored.
    EXPECT_THROW(Relations.Delete(5), EListError);
}

// The list accepts two relations with the same cell and the same position. Deleting one must not
// drop everything filed under that key, or the survivor would sit in the list and no lookup would
// reach it.
TEST(CCRelations, DeletingOneOfTwoRelationsOfACellKeepsTheOther) {
    TCCCells Cells;
    AddCells(Cells, 1);
    TCCRelations Relations;
    Relations.Add(Cells.Get(0), ctStandart, "1", "FC_A");
    Relations.Add(Cells.Get(0), ctStandart, "1", "FC_A");
    Relations.Delete(0);
    ASSERT_EQ(Relations.Count(), 1);
    EXPECT_EQ(Relations.findByCell(Cells.Get(0)), Relations.Get(0));
    EXPECT_EQ(Relations.findByGrid(ctStandart, "1", "FC_A"), Relations.Get(0));
    EXPECT_EQ(Relations.findIndexByCell(Cells.Get(0)), 0);
}

TEST(CCRelations, ChangingARelationMovesItInTheIndexes) {
    TCCCells Cells;
    AddCells(Cells, 2);
    TCCRelations Relations;
    Relations.Add(Cells.Get(0), ctStandart, "1", "FC_A");
    Relations.Add(Cells.Get(1), ctStandart, "2", "FC_A");
    // The setters below act on a relation already in the list, so the list has to learn of each
    // change. Position (ctStandart, "1", "FC_A") becomes (ctTotal, "7", "FC_B"); the old one must
    // then find nothing and the new one must find the same object.
    TCCRelation* First = Relations.Get(0);
    First->SetData_ID("7");
    First->SetFieldName("FC_B");
    First->SetCellType(ctTotal);
    EXPECT_EQ(Relations.findByGrid(ctStandart, "1", "FC_A"), nullptr);
    EXPECT_EQ(Relations.findByGrid(ctTotal, "7", "FC_B"), First);
    // Both relations now point at the second cell, which leaves the first cell with none.
    First->SetCell(Cells.Get(1));
    EXPECT_EQ(Relations.findByCell(Cells.Get(0)), nullptr);
    // The first in list order wins, whichever was re-keyed last.
    EXPECT_EQ(Relations.findByCell(Cells.Get(1)), First);
    EXPECT_EQ(Relations.findIndexByCell(Cells.Get(1)), 0);
}

TEST(CCRelations, ClearAndPlainAssignKeepIndexesInStep) {
    TCCCells Cells;
    AddCells(Cells, 2);
    TCCRelations Source;
    Source.Add(Cells.Get(0), ctStandart, "1", "FC_A");
    Source.Add(Cells.Get(1), ctExtraSection, "1", "");
    TCCRelations Copy;
    // The copy starts with a relation of its own, so that Assign has something to discard. Its row
    // "9" must vanish from the lookups as well as from the list.
    Copy.Add(Cells.Get(1), ctStandart, "9", "FC_Z");
    Copy.Assign(&Source);
    ASSERT_EQ(Copy.Count(), 2);
    // Assign makes new relation objects, but they point at the same cells as the source, because
    // this form gets no cell lists to translate between.
    EXPECT_NE(Copy.Get(0), Source.Get(0));
    EXPECT_EQ(Copy.findByGrid(ctStandart, "9", "FC_Z"), nullptr);
    EXPECT_EQ(Copy.findCellByGrid(ctExtraSection, "1", ""), Cells.Get(1));
    EXPECT_EQ(Copy.findByCell(Cells.Get(0)), Copy.Get(0));
    Copy.Clear();
    EXPECT_EQ(Copy.Count(), 0);
    EXPECT_EQ(Copy.findByCell(Cells.Get(0)), nullptr);
    EXPECT_EQ(Copy.findByGrid(ctExtraSection, "1", ""), nullptr);
}

TEST(CCRelations, AssignCarriesRelationsToTheNewCells) {
    TCCCells OldCells;
    TCCCells NewCells;
    AddCells(OldCells, 3);
    AddCells(NewCells, 3);
    TCCRelations Source;
    Source.Add(OldCells.Get(1), ctTotal, "2", "FC_B");
    TCCRelations Target;
    // This form translates cells by position: the source relation points at index 1 of OldCells,
    // so its copy points at index 1 of NewCells. Type, row and field are carried over unchanged.
    Target.Assign(Source, OldCells, NewCells);
    ASSERT_EQ(Target.Count(), 1);
    const TCCRelation* R = Target.Get(0);
    EXPECT_EQ(R->Cell(), NewCells.Get(1));
    EXPECT_EQ(R->CellType(), ctTotal);
    EXPECT_EQ(R->Data_ID(), "2");
    EXPECT_EQ(R->FieldName(), "FC_B");
    EXPECT_EQ(Target.findByCell(OldCells.Get(1)), nullptr);
    EXPECT_EQ(Target.findCellByGrid(ctTotal, "2", "FC_B"), NewCells.Get(1));
    EXPECT_EQ(Target.findByCell(NewCells.Get(0)), nullptr);
}

TEST(CCRelations, AssignFollowsCellOrderAndKeepsEveryRelationOfACell) {
    TCCCells OldCells;
    TCCCells NewCells;
    AddCells(OldCells, 2);
    AddCells(NewCells, 2);
    TCCRelations Source;
    Source.Add(OldCells.Get(1), ctStandart, "1", "FC_B");
    Source.Add(OldCells.Get(0), ctStandart, "1", "FC_A");
    Source.Add(OldCells.Get(1), ctTotal, "1", "FC_B");
    TCCRelations Target;
    // The source lists cell 1, cell 0, cell 1. The result goes by cell index, and relations of one
    // cell keep their source order: cell 0 first, then cell 1 as ctStandart, then cell 1 as
    // ctTotal.
    Target.Assign(Source, OldCells, NewCells);
    ASSERT_EQ(Target.Count(), 3);
    EXPECT_EQ(Target.Get(0)->Cell(), NewCells.Get(0));
    EXPECT_EQ(Target.Get(1)->Cell(), NewCells.Get(1));
    EXPECT_EQ(Target.Get(1)->CellType(), ctStandart);
    EXPECT_EQ(Target.Get(2)->Cell(), NewCells.Get(1));
    EXPECT_EQ(Target.Get(2)->CellType(), ctTotal);
}

TEST(CCRelations, AssignFromItself) {
    TCCCells OldCells;
    TCCCells NewCells;
    AddCells(OldCells, 2);
    AddCells(NewCells, 2);
    TCCRelations Relations;
    Relations.Add(OldCells.Get(0), ctStandart, "1", "FC_A");
    // Source and target are one list here, so emptying the target before the source has been read
    // would lose the relation.
    Relations.Assign(Relations, OldCells, NewCells);
    ASSERT_EQ(Relations.Count(), 1);
    EXPECT_EQ(Relations.findCellByGrid(ctStandart, "1", "FC_A"), NewCells.Get(0));
}

TEST(CCRelations, AssignBetweenSheetsOfDifferentSizeFailsAndChangesNothing) {
    TCCCells OldCells;
    TCCCells NewCells;
    AddCells(OldCells, 2);
    AddCells(NewCells, 3);
    TCCRelations Source;
    Source.Add(OldCells.Get(0), ctStandart, "1", "FC_A");
    TCCRelations Target;
    // The target holds a relation beforehand to show that the size check, 2 cells against 3, comes
    // before anything is cleared.
    Target.Add(NewCells.Get(2), ctStandart, "5", "FC_E");
    try {
        Target.Assign(Source, OldCells, NewCells);
        // FAIL also returns from the test, so the checks after the catch block run only when
        // Assign has thrown.
        FAIL() << "no error";
    } catch (const TCCException& E) {
        EXPECT_EQ(E.ErrorCode(), 1021);
        EXPECT_EQ(E.ErrorType(), etError);
        EXPECT_EQ(E.Message(),
                  "Ошибка при попытке выполнить метод Assign для связей. Количество ячеек у "
                  "исходного объекта CellData не равно количеству ячеек у нового объекта "
                  "CellData.");
    }
    ASSERT_EQ(Target.Count(), 1);
    EXPECT_EQ(Target.findCellByGrid(ctStandart, "5", "FC_E"), NewCells.Get(2));
}

TEST(CCRelations, RefusesOtherItems) {
    TCCRelations Relations;
    // A plain base-class item and an empty pointer are both turned away with the same exception,
    // and neither leaves an entry behind.
    EXPECT_THROW(Relations.Add(std::make_unique<TCCListItem>()), EInvalidCast);
    EXPECT_THROW(Relations.Add(std::unique_ptr<TCCListItem>()), EInvalidCast);
    EXPECT_EQ(Relations.Count(), 0);
}

TEST(CCRelation, InfoAndAssign) {
    TCCCell Cell;
    // This relation is in no list, so its setters and Assign have to work without one to keep in
    // step.
    TCCRelation R;
    R.SetCell(&Cell);
    R.SetData_ID("4");
    R.SetFieldName("FC_Q");
    R.SetCellType(ctTotal);
    // Info prints the cell type as its number, 1 for ctTotal, and the cell as a dollar sign
    // followed by its identity text.
    EXPECT_EQ(R.Info(), "\"Data_ID: 4\",\"FieldName: FC_Q\",\"CellType: 1\",\"Cell: $" +
                            CCUtils::ObjectIdentity(&Cell) + "\"");
    TCCRelation Copy;
    Copy.Assign(&R);
    EXPECT_EQ(Copy.Cell(), &Cell);
    EXPECT_EQ(Copy.Data_ID(), "4");
    EXPECT_EQ(Copy.FieldName(), "FC_Q");
    EXPECT_EQ(Copy.CellType(), ctTotal);
    const TCCRelation Fresh;
    EXPECT_EQ(Fresh.Cell(), nullptr);
    EXPECT_EQ(Fresh.CellType(), ctStandart);
}

} // namespace
