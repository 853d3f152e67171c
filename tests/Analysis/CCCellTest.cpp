/*
 * Tests a cell of an analysis sheet and the list that owns such cells. A cell carries amounts,
 * formulas, an identifier and named dimensions, and its kind follows from the dimensions that have
 * a value. The tests build cells from short tables or from XML and check how they copy, compare,
 * load and save. For the list they look cells up by identifier and by dimensions, then change
 * cells in place or delete them, since the lookups must follow such changes with no further call.
 */
#include "Analysis/CCCell_Object.h"
#include "CCFixtures.h"

#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A function that returns a value cannot use the fatal ASSERT form, so a text that fails to parse
// is reported here and the null element still goes back to the caller.
XmlElement Root(const std::string& Text) {
    XmlElement E = Xmlutils::LoadFromXML(Text);
    EXPECT_FALSE(E.IsNull()) << Text;
    return E;
}

// One row of a test table. Queries often leave the ID empty, and the record number stays 0 where
// the order of captions plays no part.
struct Dim {
    std::string Name;
    std::string ID;
    std::string Value;
    int32_t RecordNumber = 0;
};

// Appends in table order and hands ownership of each new dimension to the list. Dimensions already
// there stay, so a test can use it to extend a list as well as to fill one.
void AddDims(TCCDimensions& List, const std::vector<Dim>& Dims) {
    for (const Dim& D : Dims) {
        auto New = std::make_unique<TCCDimension>(D.Name);
        New->SetDimensionID(D.ID);
        New->SetValue(D.Value);
        New->SetRecordNumber(D.RecordNumber);
        List.Add(std::move(New));
    }
}

std::unique_ptr<TCCCell> MakeCell(const std::vector<Dim>& Dims, const std::string& Amount = "") {
    auto Cell = std::make_unique<TCCCell>();
    AddDims(Cell->Dimensions(), Dims);
    Cell->SetAmount(Amount);
    return Cell;
}

// The list takes the cell over and reports its position, which is turned back into a pointer. That
// pointer does not own the cell and is dead once the list deletes it or is destroyed.
TCCCell* AddCell(TCCCells& Cells, const std::vector<Dim>& Dims, const std::string& Amount = "") {
    return Cells.Get(Cells.Add(MakeCell(Dims, Amount)));
}

// Reduces a list to name and value in list order, so a comparison also checks the order. IDs and
// record numbers are left out and need checks of their own.
std::vector<std::pair<std::string, std::string>> Pairs(const TCCDimensions& Dims) {
    std::vector<std::pair<std::string, std::string>> Result;
    for (int I = 0; I < Dims.Count(); ++I)
        Result.emplace_back(Dims.Get(I)->Name(), Dims.Get(I)->Value());
    return Result;
}

using PairList = std::vector<std::pair<std::string, std::string>>;

// ---- TCCCell -----------------------------------------------------------------

TEST(CCCell, NewIdentifiers) {
    std::set<std::string> Seen;
    for (int I = 0; I < 1000; ++I) {
        const TCCCell Cell;
        const std::string& GUID = Cell.CC_GUID();
        // A fresh identifier is the letter Z and 32 upper-case hexadecimal digits, 33 characters
        // in all. The search below starts at position 1 to skip the Z, and npos means it met no
        // other character.
        ASSERT_EQ(GUID.size(), 33u);
        ASSERT_EQ(GUID[0], 'Z');
        ASSERT_EQ(GUID.find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << GUID;
        Seen.insert(GUID);
    }
    EXPECT_EQ(Seen.size(), 1000u);
    TCCCell Cell;
    const std::string Old = Cell.CC_GUID();
    Cell.regenGUID();
    EXPECT_NE(Cell.CC_GUID(), Old);
}

// Identifiers of every form read back as they were written, whether held
// packed or as text, and compare by their text.
TEST(CCCell, IdentifiersOfEveryFormKeepTheirText) {
    const std::string Packed = "Z0123456789ABCDEF0123456789ABCDEF";
    // Around the regular form stand near misses: another first character, lower-case digits, one
    // digit too few, one too many, and a G among the digits. Braced, very short and non-Latin
    // texts follow. A form that was normalised on the way in would come back changed and fail.
    const std::vector<std::string> Texts = {
        Packed,
        "S00000002000000000000000000000017",
        "Z0123456789abcdef0123456789abcdef",
        "z0123456789ABCDEF0123456789ABCDEF",
        "10123456789ABCDEF0123456789ABCDEF",
        "Z0123456789ABCDEF0123456789ABCDE",
        "Z0123456789ABCDEF0123456789ABCDEF0",
        "Z0123456789ABCDEF0123456789ABCDEG",
        "{8F1C2E30-6B0A-4C1D-9E2F-3A4B5C6D7E8F}",
        "ZA",
        "Ячейка",
    };
    TCCCells Cells;
    for (const std::string& Text : Texts) {
        SCOPED_TRACE(Text);
        auto Owned = std::make_unique<TCCCell>();
        TCCCell* Cell = Owned.get();
        Cells.Add(std::move(Owned));
        Cell->SetCC_GUID(Text);
        EXPECT_EQ(Cell->CC_GUID(), Text);
        TCCCell Copy;
        Copy.Assign(Cell);
        EXPECT_EQ(Copy.CC_GUID(), Text);
        EXPECT_TRUE(Copy.CellID() == Cell->CellID());
        const XmlElement E = Xmlutils::CreateDocumentWithRoot("CELL");
        Cell->saveToXML(E);
        EXPECT_EQ(E.GetAttribute("CC_GUID"), Text);
    }
    for (int32_t I = 0; I < Cells.Count(); ++I)
        EXPECT_EQ(Cells.findByGUID(Texts[static_cast<std::size_t>(I)]), Cells.Get(I));
    // Differs from the first text in the last digit alone, so a lookup that compared only part of
    // the identifier would find a cell here.
    EXPECT_EQ(Cells.findByGUID("Z0123456789ABCDEF0123456789ABCDE0"), nullptr);
    EXPECT_FALSE(TCCCellID(Packed) == TCCCellID("Z0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(TCCCellID("") == TCCCellID());
    TCCCellID Source("Ячейка");
    TCCCellID Moved(std::move(Source));
    EXPECT_EQ(Moved.Text(), "Ячейка");
    // An identifier that was moved from must read as empty instead of keeping its old text.
    EXPECT_EQ(Source.Text(), "");
    Moved = TCCCellID(Packed);
    EXPECT_EQ(Moved.Text(), Packed);
}

TEST(CCCell, KindFromDimensions) {
    struct Case {
        const char* name;
        std::vector<Dim> dims;
        TCellType type;
        std::string totalRow;
    };
    // A dimension with ID 5 makes an extra section cell and one with ID 6 a total cell, but only
    // if it has a value. The total row is the value of the first such total: with "Итог" empty and
    // "Итог 2" set to 3 it is 3. Without one it is -1.
    const std::vector<Case> cases = {
        {"no dimensions", {}, ctStandart, "-1"},
        {"extra section without value", {{"Блок констант", "5", ""}}, ctStandart, "-1"},
        {"extra section", {{"Бюджет", "1020", "1"}, {"Блок констант", "5", "П1"}}, ctExtraSection, "-1"},
        {"total", {{"Итог", "6", "2"}}, ctTotal, "2"},
        {"first valued total row", {{"Итог", "6", ""}, {"Итог 2", "6", "3"}}, ctTotal, "3"},
        {"total without value", {{"Итог", "6", ""}, {"Колонка", "0", "Сумма"}}, ctStandart, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto Cell = MakeCell(c.dims);
        EXPECT_EQ(Cell->getCellType(), c.type);
        EXPECT_EQ(Cell->IsExtraSectionCell(), c.type == ctExtraSection);
        EXPECT_EQ(Cell->IsTotalCell(), c.type == ctTotal);
        // Exactly one of the three questions is answered with yes in each case, so a new cell type
        // would need its place in this set.
        EXPECT_EQ(Cell->IsMainGroupCell(), c.type == ctStandart);
        EXPECT_EQ(Cell->getTotalRow(), c.totalRow);
    }
}

TEST(CCCell, ExtraSectionAndTotalTogetherFailTheAssertion) {
    const auto Cell = MakeCell({{"Блок констант", "5", "П1"}, {"Итог", "6", "1"}});
    // The four questions are put separately because each one has to notice the conflict by itself,
    // whichever is asked first.
    for (const auto& Ask : std::vector<std::function<void()>>{
             [&] { (void)Cell->getCellType(); }, [&] { (void)Cell->IsExtraSectionCell(); },
             [&] { (void)Cell->IsTotalCell(); }, [&] { (void)Cell->IsMainGroupCell(); }}) {
        try {
            Ask();
            FAIL() << "no error";
        } catch (const EAssertionFailed& E) {
            // Finding the text at position 0 is a test for a prefix. The prefix stops before the
            // line number, so that edits which shift lines in the tested unit do not break the
            // test.
            EXPECT_EQ(std::string(E.what()).rfind("Ячейка не может содержать измерения \"Блок констант\" и "
                                                  "\"Итог\" одновременно! (Analysis\\CCCell_Object, line ",
                                                  0),
                      0u)
                << E.what();
            EXPECT_EQ(E.File(), "Analysis\\CCCell_Object");
        }
    }
}

TEST(CCCell, AssignAndInfo) {
    const auto Source = MakeCell({{"Бюджет", "1020", "17"}}, "5");
    // The amounts and formulas all get different texts, so a copy that swapped two fields or left
    // one out would show.
    Source->SetFormula("=1");
    Source->SetVirginFormula("=2");
    Source->SetVirginAmount("4");
    Source->SetCalculatedValue("6");
    TCCCell Copy;
    Copy.Assign(Source.get());
    EXPECT_EQ(Copy.CC_GUID(), Source->CC_GUID());
    EXPECT_EQ(Copy.Amount(), "5");
    EXPECT_EQ(Copy.Formula(), "=1");
    EXPECT_EQ(Copy.VirginFormula(), "=2");
    EXPECT_EQ(Copy.VirginAmount(), "4");
    EXPECT_EQ(Copy.CalculatedValue(), "6");
    EXPECT_EQ(Pairs(Copy.Dimensions()), (PairList{{"Бюджет", "17"}}));
    EXPECT_NE(&Copy.Dimensions(), &Source->Dimensions());
    EXPECT_EQ(Copy.Dimensions().Get(0)->DimensionID(), "1020");
    // Changes to the copy's dimension must not reach the source: the copy needs dimension objects
    // of its own, not just a list of its own that points to shared ones.
    Copy.Dimensions().Get(0)->SetValue("18");
    Copy.Dimensions().Get(0)->SetDimensionID("0");
    EXPECT_EQ(Pairs(Source->Dimensions()), (PairList{{"Бюджет", "17"}}));
    EXPECT_EQ(Source->Dimensions().Get(0)->DimensionID(), "1020");
    EXPECT_EQ(Source->Dimensions().Get(0)->DimensionType(), dtRow);

    // A dimension is an object the cell cannot be assigned from, and the attempt raises a
    // conversion error. The checks that follow still read the earlier copy.
    TCCDimension NotACell;
    EXPECT_THROW(Copy.Assign(&NotACell), EConvertError);

    const std::string Info = Copy.Info();
    // Only the start of the text is compared, up to the $ that opens the dimensions. Of the rest,
    // the closing quote alone is checked.
    EXPECT_EQ(Info.rfind("\"GUID: " + Copy.CC_GUID() + "\",\"Formula: =1\",\"VirginFormula: =2\",\"Amount: 5\","
                         "\"VirginAmount: 4\",\"Dimensions: $",
                         0),
              0u)
        << Info;
    EXPECT_EQ(Info.back(), '"');
}

TEST(CCCell, Similarity) {
    const auto Cell = MakeCell({{"a", "1020", "1"}, {"b", "0", "2"}, {"c", "1001", ""}});
    struct Case {
        const char* name;
        std::vector<Dim> query;
        bool similar;
    };
    // A query matches if each of its name and value pairs is found in the cell; the cell may have
    // more. Pairs are not used up, so naming a=1 twice still matches a single dimension. An empty
    // query matches nothing, although by the plain rule it would match any cell. IDs play no part,
    // as the queries leave them empty.
    const std::vector<Case> cases = {
        {"empty query", {}, false},
        {"subset", {{"a", "", "1"}}, true},
        {"all", {{"b", "", "2"}, {"a", "", "1"}, {"c", "", ""}}, true},
        {"other value", {{"a", "", "2"}}, false},
        {"empty value matches empty value", {{"c", "", ""}}, true},
        {"unknown name", {{"z", "", "1"}}, false},
        {"repeated", {{"a", "", "1"}, {"a", "", "1"}}, true},
        {"case matters", {{"A", "", "1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCDimensions Query;
        AddDims(Query, c.query);
        EXPECT_EQ(Cell->IsSimilarDimensions(Query), c.similar);
    }
}

TEST(CCCell, ColumnCaptionsInRecordOrder) {
    // The record numbers 3, 1 and 2 differ from the list order, so captions sorted by record give
    // "Колонка" before "Вид". The row dimension is left out although its number is lowest, and the
    // entry with a space in it comes out quoted.
    const auto Cell = MakeCell({{"Вид", "0", "б", 3}, {"Бюджет", "1020", "17", 1}, {"Колонка", "0", "Сумма 1", 2}});
    EXPECT_EQ(Cell->getColumnCaptions(), "\"Колонка=Сумма 1\",Вид=б");
}

TEST(CCCell, SaveWritesValuedDimensionsInTheirForm) {
    struct Case {
        const char* name;
        std::vector<Dim> dims;
        std::string dimXml;
    };
    // The ID decides the attribute: 1020 writes VAL, while 0, 5 and 6 write TEXT. A dimension
    // without a value is dropped, but the DIM container is written even when nothing is left to
    // put in it.
    const std::vector<Case> cases = {
        {"row dimension as VAL", {{"Бюджет", "1020", "17"}}, R"(<DIM><DIM NAME="Бюджет" VAL="17"/></DIM>)"},
        {"column dimension as TEXT", {{"Колонка", "0", "17"}}, R"(<DIM><DIM NAME="Колонка" TEXT="17"/></DIM>)"},
        {"extra section and total as TEXT", {{"Блок", "5", "П"}, {"Итог", "6", "1"}},
         R"(<DIM><DIM NAME="Блок" TEXT="П"/><DIM NAME="Итог" TEXT="1"/></DIM>)"},
        {"dimension without value not written", {{"Бюджет", "1020", ""}}, "<DIM/>"},
        {"no dimensions", {}, "<DIM/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto Cell = MakeCell(c.dims, "1,5");
        const XmlElement E = Root("<CELL/>");
        Cell->saveToXML(E);
        // The whole text is compared, which also fixes the order of the attributes and that CALC
        // and FORMULA are written when empty.
        EXPECT_EQ(E.Xml(), "<CELL AMOUNT=\"1,5\" CALC=\"\" CC_GUID=\"" + Cell->CC_GUID() + "\" FORMULA=\"\">" +
                               c.dimXml + "</CELL>");
    }
}

TEST(CCCell, XMLRoundTrip) {
    const std::string Text = AnalysisFixture("cell_row_and_column.xml");
    TCCCell Cell;
    Cell.loadFromXML(Root(Text));
    EXPECT_EQ(Cell.Amount(), "1,5");
    EXPECT_EQ(Cell.CalculatedValue(), "1,5");
    EXPECT_EQ(Cell.CC_GUID(), "Z0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(Cell.Formula(), "=Z0123456789ABCDEF0123456789ABCDE0*2");
    EXPECT_EQ(Cell.VirginAmount(), "");
    ASSERT_EQ(Pairs(Cell.Dimensions()),
              (PairList{{"Бюджет", "17"}, {"Колонка", "Сумма \"итого\""}, {"Блок констант", "П1"}}));
    // Loading leaves the ID at 0 for the three dimensions, whichever attribute their value came
    // from, so the kind of a cell cannot be relied on straight after a load.
    for (int I = 0; I < Cell.Dimensions().Count(); ++I)
        EXPECT_EQ(Cell.Dimensions().Get(I)->DimensionID(), "0");  // until the sheet synchronises them

    // Saving picks the attribute by ID. Left at 0, "Бюджет" would be written as TEXT instead of
    // VAL and the output would no longer equal the input.
    Cell.Dimensions().findByName("Бюджет")->SetDimensionID("1020");
    Cell.Dimensions().findByName("Блок констант")->SetDimensionID("5");
    const XmlElement Out = Root("<CELL/>");
    Cell.saveToXML(Out);
    EXPECT_EQ(Out.Xml(), Text);
}

TEST(CCCell, LegacyFormReadsAndSavesInTheCurrentForm) {
    TCCCell Cell;
    Cell.loadFromXML(Root(AnalysisFixture("cell_legacy.xml")));
    ASSERT_EQ(Pairs(Cell.Dimensions()), (PairList{{"Бюджет", "17"}, {"Колонка", "Сумма"}}));
    // As in the round trip, the ID must be set before saving. The result is compared with a second
    // fixture because the old form is read but not written back.
    Cell.Dimensions().findByName("Бюджет")->SetDimensionID("1020");
    const XmlElement Out = Root("<CELL/>");
    Cell.saveToXML(Out);
    EXPECT_EQ(Out.Xml(), AnalysisFixture("cell_legacy_saved.xml"));
}

TEST(CCCell, LoadForms) {
    struct Case {
        const char* name;
        std::string xml;
        PairList dims;
    };
    // Where several attributes could supply a value, VAL and DIMENSIONVALUE win over TEXT, and an
    // empty attribute counts as missing: VAL="" with DIMENSION_TEXT="4" gives 4. The same holds
    // for names, so NAME="" falls back to SHEETDIMENSION_NAME. A dimension left without a value is
    // skipped.
    const std::vector<Case> cases = {
        {"VAL before TEXT", R"(<CELL><DIM><DIM NAME="a" VAL="1" TEXT="2"/></DIM></CELL>)", {{"a", "1"}}},
        {"DIMENSIONVALUE before TEXT", R"(<CELL><DIM><DIM NAME="a" DIMENSIONVALUE="3" TEXT="2"/></DIM></CELL>)",
         {{"a", "3"}}},
        {"empty VAL falls through", R"(<CELL><DIM><DIM NAME="a" VAL="" DIMENSION_TEXT="4"/></DIM></CELL>)", {{"a", "4"}}},
        {"no value: skipped", R"(<CELL><DIM><DIM NAME="a"/><DIM NAME="b" TEXT="x"/></DIM></CELL>)", {{"b", "x"}}},
        {"NAME before SHEETDIMENSION_NAME",
         R"(<CELL><DIM><DIM NAME="a" SHEETDIMENSION_NAME="b" VAL="1"/><DIM NAME="" SHEETDIMENSION_NAME="c" VAL="2"/></DIM></CELL>)",
         {{"a", "1"}, {"c", "2"}}},
        {"other element names skipped", R"(<CELL><DIM><X NAME="a" VAL="1"/><CELLDIMENSION NAME="b" VAL="2"/></DIM></CELL>)",
         {{"b", "2"}}},
        {"no children", R"(<CELL AMOUNT="1"/>)", {}},
        {"empty container", R"(<CELL><DIM/></CELL>)", {}},
        {"dimensions straight under CELL", R"(<CELL><DIM NAME="a" VAL="1"/><DIM NAME="b" TEXT="2"/></CELL>)",
         {{"a", "1"}, {"b", "2"}}},
        {"siblings of the container are not read",
         R"(<CELL><DIM><DIM NAME="a" VAL="1"/></DIM><DIM NAME="b" VAL="2"/></CELL>)", {{"a", "1"}}},
        {"attribute names are case sensitive", R"(<CELL><DIM><DIM name="a" val="1"/></DIM></CELL>)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCCell Cell;
        // The cell starts with a dimension of its own, so the cases that expect an empty list also
        // show that loading replaces the old dimensions instead of adding to them.
        AddDims(Cell.Dimensions(), {{"old", "1020", "x"}});
        Cell.loadFromXML(Root(c.xml));
        EXPECT_EQ(Pairs(Cell.Dimensions()), c.dims);
    }
}

TEST(CCCell, MissingIdentifierGetsANewOne) {
    // A missing attribute and an empty one must act alike. The new cell already has an identifier;
    // keeping it after the load would go unnoticed without the comparison below.
    for (const std::string Xml : {R"(<CELL AMOUNT="1"/>)", R"(<CELL CC_GUID=""/>)"}) {
        SCOPED_TRACE(Xml);
        TCCCell Cell;
        const std::string Before = Cell.CC_GUID();
        Cell.loadFromXML(Root(Xml));
        EXPECT_NE(Cell.CC_GUID(), Before);
        EXPECT_EQ(Cell.CC_GUID().size(), 33u);
    }
}

TEST(CCCell, MalformedCellLeavesTheCellUnchanged) {
    // Text or a comment stands where an element is expected, once after a good dimension and once
    // before one. Since AMOUNT and CC_GUID are well formed here, a loader that stored them before
    // walking the children would leave the cell half changed.
    const std::vector<std::string> cases = {
        R"(<CELL AMOUNT="9" CC_GUID="ZNEW"><DIM><DIM NAME="a" VAL="1"/><!-- note --></DIM></CELL>)",
        R"(<CELL AMOUNT="9" CC_GUID="ZNEW">text<DIM NAME="a" VAL="1"/></CELL>)",
        R"(<CELL AMOUNT="9" CC_GUID="ZNEW"><CELLDIMENSION NAME="a" VAL="1"/>text</CELL>)",
        R"(<CELL AMOUNT="9" CC_GUID="ZNEW"><!-- first --></CELL>)",
    };
    for (const std::string& Xml : cases) {
        SCOPED_TRACE(Xml);
        TCCCells Cells;
        TCCCell* Cell = AddCell(Cells, {{"keep", "1020", "1"}}, "5");
        const std::string GUID = Cell->CC_GUID();
        const TCCDimension* Kept = Cell->Dimensions().Get(0);
        EXPECT_THROW(Cell->loadFromXML(Root(Xml)), EInvalidCast);
        EXPECT_EQ(Cell->Amount(), "5");
        EXPECT_EQ(Cell->CC_GUID(), GUID);
        ASSERT_EQ(Cell->Dimensions().Count(), 1);
        // Comparing pointers shows that the dimension was left alone, not removed and built again
        // with the same content.
        EXPECT_EQ(Cell->Dimensions().Get(0), Kept);
        EXPECT_EQ(Cells.findByGUID(GUID), Cell);
        EXPECT_EQ(Cells.findByGUID("ZNEW"), nullptr);
    }
}

// ---- TCCCells ----------------------------------------------------------------

TEST(CCCells, RefusesItemsThatAreNotCells) {
    TCCCells Cells;
    // Other objects and null are refused with the same error, and a refused item must leave no
    // entry behind.
    EXPECT_THROW(Cells.Add(std::make_unique<TCCDimension>()), EInvalidCast);
    EXPECT_THROW(Cells.Add(nullptr), EInvalidCast);
    EXPECT_EQ(Cells.Count(), 0);
}

TEST(CCCells, FindByGUIDAfterDeleting) {
    TCCCells Cells;
    TCCCell* First = AddCell(Cells, {});
    AddCell(Cells, {});
    TCCCell* Third = AddCell(Cells, {});
    const std::string FirstGUID = First->CC_GUID();
    // The text the list gives for an item is its position, here 2 for the third cell.
    EXPECT_EQ(Cells.Strings(2), "2");
    // The cells behind the deleted one move up, so the third is now at position 1 and a lookup
    // that remembered old positions would return the wrong cell or none. The deleted cell's
    // identifier was copied beforehand because the cell is gone by now.
    Cells.Delete(0);
    EXPECT_EQ(Cells.findByGUID(Third->CC_GUID()), Cells.Get(1));
    EXPECT_EQ(Cells.findByGUID(FirstGUID), nullptr);
    EXPECT_EQ(Cells.findByGUID("Z"), nullptr);
    Cells.Delete(Third);
    EXPECT_EQ(Cells.Count(), 1);
    TCCCell Stranger;
    // Deleting a cell the list does not hold changes nothing and raises no error.
    Cells.Delete(&Stranger);
    EXPECT_EQ(Cells.Count(), 1);
    Cells.Clear();
    EXPECT_EQ(Cells.Count(), 0);
    EXPECT_EQ(Cells.findByGUID(FirstGUID), nullptr);
}

TEST(CCCells, IdentifierChangesKeepTheIndexRight) {
    TCCCells Cells;
    TCCCell* A = AddCell(Cells, {});
    TCCCell* B = AddCell(Cells, {});
    const std::string OldA = A->CC_GUID();
    EXPECT_EQ(Cells.findByGUID(OldA), A);  // index built
    A->regenGUID();
    EXPECT_EQ(Cells.findByGUID(A->CC_GUID()), A);
    EXPECT_EQ(Cells.findByGUID(OldA), nullptr);
    A->SetCC_GUID(B->CC_GUID());  // now repeated: the first in list order wins
    EXPECT_EQ(Cells.findByGUID(B->CC_GUID()), A);
    // A and B share an identifier at this point. Deleting A must not remove that identifier from
    // the lookup altogether, because B has to be found under it from now on.
    Cells.Delete(A);
    EXPECT_EQ(Cells.findByGUID(B->CC_GUID()), B);

    std::vector<std::string> Old;
    for (int I = 0; I < 5; ++I)
        AddCell(Cells, {});
    for (int I = 0; I < Cells.Count(); ++I)
        Old.push_back(Cells.Get(I)->CC_GUID());
    // The old identifiers were collected first, so the loop below can check both sides for six
    // cells: the new identifier finds its cell and the old one finds nothing.
    Cells.regenerateGUIDs();
    for (int I = 0; I < Cells.Count(); ++I) {
        EXPECT_EQ(Cells.findByGUID(Cells.Get(I)->CC_GUID()), Cells.Get(I));
        EXPECT_EQ(Cells.findByGUID(Old[I]), nullptr);
    }
}

TEST(CCCells, DeletingARepeatedIdentifierDeletesThatCell) {
    TCCCells Cells;
    TCCCell* A = AddCell(Cells, {}, "a");
    TCCCell* B = AddCell(Cells, {}, "b");
    B->SetCC_GUID(A->CC_GUID());
    // Both cells answer to the same identifier, and a lookup by it would give A. The deletion has
    // to go by the pointer, which the amount "a" of the remaining cell confirms.
    Cells.Delete(B);
    ASSERT_EQ(Cells.Count(), 1);
    EXPECT_EQ(Cells.Get(0)->Amount(), "a");
}

TEST(CCCells, AssignKeepsIdentifiersAndIndexes) {
    TCCCells Source, Target;
    AddCell(Source, {{"a", "1020", "1"}}, "1");
    AddCell(Source, {{"a", "1020", "2"}}, "2");
    // The target holds a cell beforehand, so the count of 2 after the assignment shows that old
    // content is replaced.
    AddCell(Target, {{"x", "0", "1"}});
    Target.Assign(&Source);
    ASSERT_EQ(Target.Count(), 2);
    EXPECT_EQ(Target.Strings(1), "1");
    for (int I = 0; I < 2; ++I) {
        EXPECT_NE(Target.Get(I), Source.Get(I));
        EXPECT_EQ(Target.findByGUID(Source.Get(I)->CC_GUID()), Target.Get(I));
    }
    TCCDimensions Query;
    AddDims(Query, {{"a", "1020", "2"}});
    EXPECT_EQ(Target.getSimilarCellByDimensions(Query, ctStandart), Target.Get(1));
    EXPECT_TRUE(Target.Equals(&Source));
    // Assigning a list to itself must keep its cells; clearing the target before copying would
    // leave nothing to copy.
    Target.Assign(&Target);
    EXPECT_EQ(Target.Count(), 2);
    EXPECT_EQ(Target.findByGUID(Source.Get(0)->CC_GUID()), Target.Get(0));
}

TEST(CCCells, Equals) {
    struct Case {
        const char* name;
        std::string amountA, amountB, formulaA, formulaB;
        bool sameGUID;
        bool expected;
    };
    // Amounts compare as numbers, so 1,5 equals 1,50000, and two texts that are not numbers count
    // as equal even if one is empty. Formulas compare as text with case, and cells with different
    // identifiers are unequal whatever else agrees.
    const std::vector<Case> cases = {
        {"equal amounts at four decimals", "1,5", "1,50000", "=A1", "=A1", true, true},
        {"formula case differs", "1", "1", "=A1", "=a1", true, false},
        {"amount differs", "1", "2", "", "", true, false},
        {"texts that are not numbers", "abc", "", "", "", true, true},
        {"other identifiers", "1", "1", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCCells A, B;
        TCCCell* CA = AddCell(A, {}, c.amountA);
        TCCCell* CB = AddCell(B, {}, c.amountB);
        CA->SetFormula(c.formulaA);
        CB->SetFormula(c.formulaB);
        // New cells get identifiers of their own, so one has to be copied over wherever the case
        // is about amounts or formulas.
        if (c.sameGUID)
            CB->SetCC_GUID(CA->CC_GUID());
        EXPECT_EQ(A.Equals(&B), c.expected);
    }
    TCCCells Empty1, Empty2, One;
    EXPECT_TRUE(Empty1.Equals(&Empty2));
    AddCell(One, {});
    EXPECT_FALSE(Empty1.Equals(&One));
    // A list of another type is unequal even though both are empty, so the type counts and not
    // just the number of items.
    TCCDimensions NotCells;
    EXPECT_FALSE(Empty1.Equals(&NotCells));
}

TEST(CCCells, SetCalculatedValues) {
    struct Case {
        const char* name;
        bool templateSheet;
        std::string amount, calculated, expected;
    };
    // The calculated value ends up as the amount, except on a template sheet where the two differ:
    // 10 against 12 gives "-". Elsewhere the 12 is overwritten with 10.
    const std::vector<Case> cases = {
        {"template, equal", true, "10", "10", "10"},
        {"template, different", true, "10", "12", "-"},
        {"not a template", false, "10", "12", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCCells Cells;
        TCCCell* Cell = AddCell(Cells, {}, c.amount);
        Cell->SetCalculatedValue(c.calculated);
        Cells.setCalculatedValues(c.templateSheet);
        EXPECT_EQ(Cell->CalculatedValue(), c.expected);
    }
}

TEST(CCCells, UniqueCells) {
    TCCCells Cells;
    AddCell(Cells, {{"Бюджет", "1020", "1", 1}, {"Колонка", "0", "A", 2}}, "first");
    AddCell(Cells, {{"Бюджет", "1020", "1", 1}, {"Колонка", "0", "B", 2}}, "second");
    AddCell(Cells, {{"Бюджет", "1020", "2", 1}, {"Колонка", "0", "A", 2}}, "third");
    AddCell(Cells, {{"Бюджет", "1020", "3", 1}, {"Блок", "5", "П1", 3}}, "extra");
    AddCell(Cells, {{"Бюджет", "1020", "4", 1}, {"Итог", "6", "1", 3}}, "total");

    // The first two cells have the same row dimension and differ only by column, so the earlier
    // one stands for both. The extra section and total cells are left out although their "Бюджет"
    // values are new. The results are copies that keep the identifiers.
    const auto Rows = Cells.getUniqueCells(dtRow);
    ASSERT_EQ(Rows->Count(), 2);
    EXPECT_EQ(Rows->Get(0)->Amount(), "first");
    EXPECT_EQ(Rows->Get(1)->Amount(), "third");
    EXPECT_EQ(Rows->Get(0)->CC_GUID(), Cells.Get(0)->CC_GUID());
    EXPECT_NE(Rows->Get(0), Cells.Get(0));

    // By column the first and third cells coincide under A, which leaves "second" for B.
    const auto Columns = Cells.getUniqueCells(dtColumn);
    ASSERT_EQ(Columns->Count(), 2);
    EXPECT_EQ(Columns->Get(1)->Amount(), "second");

    // Sets whose full-key texts coincide are still told apart.
    TCCCells Tricky;
    // Name and value are joined with an underscore, so a with b_c and a_b with c give the same
    // key. Telling them apart takes a comparison of the names and values themselves.
    AddCell(Tricky, {{"a", "1020", "b_c", 1}});
    AddCell(Tricky, {{"a_b", "1020", "c", 1}});
    EXPECT_EQ(Tricky.Get(0)->Dimensions().getFullKey(), Tricky.Get(1)->Dimensions().getFullKey());
    EXPECT_EQ(Tricky.getUniqueCells(dtRow)->Count(), 2);
}

TEST(CCCells, UniqueDimensions) {
    TCCCells Cells;
    AddCell(Cells, {{"Бюджет", "1020", "1"}, {"Колонка", "0", "1"}});
    AddCell(Cells, {{"Год", "1020", "1"}, {"Колонка", "0", "2"}});
    AddCell(Cells, {{"Блок", "5", "П1"}});
    const auto Dims = Cells.getUniqueDimensions();
    // "Год" has the ID and value of "Бюджет" and does not appear, so a different name alone does
    // not make a dimension unique here. The dimension of the extra section cell is missing as
    // well.
    EXPECT_EQ(Pairs(*Dims), (PairList{{"Бюджет", "1"}, {"Колонка", "1"}, {"Колонка", "2"}}));
}

TEST(CCCells, CellsTableLookup) {
    TCCCells Cells;
    TCCCell* A = AddCell(Cells, {{"Бюджет", "1020", "1"}, {"Колонка", "0", "Сумма"}});
    TCCCell* B = AddCell(Cells, {{"Бюджет", "1020", "2"}, {"Колонка", "0", "Сумма"}});
    TCCCell* E = AddCell(Cells, {{"Блок", "5", "П1"}});
    TCCCell* X = AddCell(Cells, {{"a_b", "1020", "c"}});
    TCCCell* Y = AddCell(Cells, {{"a", "1020", "b_c"}});
    const auto Table = Cells.getCellsTable();
    // The table is keyed by name and value joined with an underscore. Behind a key is a list of
    // identifiers in cell order, here those of A and B, which share the column.
    const int Column = Table->IndexOf("Колонка_Сумма");
    ASSERT_GE(Column, 0);
    const auto* Sub = dynamic_cast<TIndexStringList*>(Table->Objects(Column));
    ASSERT_NE(Sub, nullptr);
    EXPECT_EQ(Sub->Count(), 2);
    EXPECT_EQ(Sub->Strings(0), A->CC_GUID());

    struct Case {
        const char* name;
        std::vector<Dim> query;
        TCCCell* expected;
    };
    // A query with two dimensions has to satisfy both: the column alone fits A and B, and "Бюджет"
    // 2 narrows it to B. The last two cases share the key a_b_c, so an entry found in the table
    // must still be checked against the cell's own dimensions.
    const std::vector<Case> cases = {
        {"both dimensions", {{"Колонка", "0", "Сумма"}, {"Бюджет", "1020", "2"}}, B},
        {"one dimension, first in order", {{"Колонка", "0", "Сумма"}}, A},
        {"any type", {{"Блок", "5", "П1"}}, E},
        {"missing key", {{"Колонка", "0", "Нет"}}, nullptr},
        {"no dimensions", {}, nullptr},
        {"coinciding keys resolved", {{"a", "1020", "b_c"}}, Y},
        {"coinciding keys resolved, other", {{"a_b", "1020", "c"}}, X},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCDimensions Query;
        AddDims(Query, c.query);
        EXPECT_EQ(Cells.getSimilarCellByDimensions(Query, *Table), c.expected);
    }
}

TEST(CCCells, SimilarCellByDimensionsAndType) {
    TCCCells Cells;
    TCCCell* A = AddCell(Cells, {{"Бюджет", "1020", "1"}, {"Колонка", "0", "Сумма"}});
    TCCCell* Wide = AddCell(Cells, {{"Бюджет", "1020", "2"}, {"Колонка", "0", "Сумма"}, {"Год", "1020", "2024"}});
    TCCCell* E = AddCell(Cells, {{"Бюджет", "1020", "2"}, {"Блок", "5", "П1"}});
    struct Case {
        const char* name;
        std::vector<Dim> query;
        TCellType type;
        TCCCell* expected;
    };
    // The query may name fewer dimensions than the cell has, but not more, and the first fitting
    // cell of the asked type is returned. "Бюджет" 2 fits both Wide and E, so there the type alone
    // decides.
    const std::vector<Case> cases = {
        {"exact set", {{"Бюджет", "", "1"}, {"Колонка", "", "Сумма"}}, ctStandart, A},
        {"a cell with more dimensions", {{"Бюджет", "", "2"}, {"Колонка", "", "Сумма"}}, ctStandart, Wide},
        {"widest set", {{"Год", "", "2024"}, {"Бюджет", "", "2"}, {"Колонка", "", "Сумма"}}, ctStandart, Wide},
        {"more than any cell has", {{"Год", "", "2024"}, {"Бюджет", "", "2"}, {"Колонка", "", "Сумма"}, {"x", "", "1"}},
         ctStandart, nullptr},
        {"wrong type", {{"Бюджет", "", "1"}}, ctTotal, nullptr},
        {"type picks among similar", {{"Бюджет", "", "2"}}, ctExtraSection, E},
        {"type picks among similar, standard", {{"Бюджет", "", "2"}}, ctStandart, Wide},
        {"no dimensions", {}, ctStandart, nullptr},
        {"value differs", {{"Бюджет", "", "3"}}, ctStandart, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCDimensions Query;
        AddDims(Query, c.query);
        EXPECT_EQ(Cells.getSimilarCellByDimensions(Query, c.type), c.expected);
    }

    // Edits of a cell's dimensions after it was added are seen.
    TCCDimensions Query;
    AddDims(Query, {{"Бюджет", "", "9"}});
    // Asking before the edit matters: anything the list prepared for this search exists by now and
    // has to notice the new value.
    EXPECT_EQ(Cells.getSimilarCellByDimensions(Query, ctStandart), nullptr);
    A->Dimensions().findByName("Бюджет")->SetValue("9");
    EXPECT_EQ(Cells.getSimilarCellByDimensions(Query, ctStandart), A);
    // The new dimension arrives without ID or value and gets them afterwards, so A turns from a
    // standard cell into a total through edits to a dimension already in the cell.
    A->Dimensions().Add(std::make_unique<TCCDimension>("Итог"));
    A->Dimensions().findByName("Итог")->SetDimensionID("6");
    A->Dimensions().findByName("Итог")->SetValue("1");
    EXPECT_EQ(Cells.getSimilarCellByDimensions(Query, ctStandart), nullptr);
    EXPECT_EQ(Cells.getSimilarCellByDimensions(Query, ctTotal), A);
    auto Replacement = std::make_unique<TCCDimensions>();
    AddDims(*Replacement, {{"Бюджет", "1020", "10"}});
    // The whole dimension list is replaced and the cell takes the new one over. "Итог" goes with
    // the old list, so A is a standard cell again, now with the value 10.
    A->SetDimensions(std::move(Replacement));
    EXPECT_EQ(Cells.getSimilarCellByDimensions(Query, ctTotal), nullptr);
    Query.Get(0)->SetValue("10");
    EXPECT_EQ(Cells.getSimilarCellByDimensions(Query, ctStandart), A);
    // A is the first cell and is destroyed here, so its pointer must not be used any more. The
    // other cells have "Бюджет" 2, which leaves nothing to match 10.
    Cells.Delete(0);
    EXPECT_EQ(Cells.getSimilarCellByDimensions(Query, ctStandart), nullptr);
}

} // namespace
