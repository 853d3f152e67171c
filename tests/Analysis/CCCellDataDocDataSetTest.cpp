/*
 * Drives the two walks between a document's data set and a calculation sheet: reading turns
 * records into cells, writing puts cell amounts back into the records. The fixture supplies three
 * records, a sheet with a row and a column dimension, and a document that logs the field calls
 * made to it. Amount coordinates connect the two sides, and fields the data set lacks go through
 * the document. Beyond the values, the tests fix which cells keep their identity, which rows the
 * framework text names, and the state the data set is left in after success or failure.
 */
#include "Analysis/CCCellData_Object.h"

#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/server/Nerror.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedUser.h"
#include "tests/Analysis/CCGridRig.h"
#include "tests/Analysis/CCSheetBuilder.h"
#include "tests/Analysis/CCTestDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace sheet_test;
using ::testing::ElementsAre;

namespace {

using Strings = std::vector<std::string>;

// A document that answers field values by "row:field" and records the
// callback's field traffic in order.
class FieldDocument : public TestDocument {
public:
    using TestDocument::TestDocument;

    // The read is logged before OnCall runs, so it stays in the log even if OnCall throws. A key
    // without a value answers with an empty text.
    std::string GetFieldValue(int32_t Row, const std::string& FieldName) override {
        const std::string Key = std::to_string(Row) + ":" + FieldName;
        Reads.push_back(Key);
        if (OnCall)
            OnCall();
        const auto Found = Values.find(Key);
        return Found == Values.end() ? std::string() : Found->second;
    }
    // Receives no row, so the log shows just field and value. Nothing is stored in Values, and a
    // later read will not see what was written.
    void SetFieldValue(const std::string& FieldName, const std::string& Value) override {
        Writes.push_back(FieldName + "=" + Value);
        if (OnCall)
            OnCall();
    }

    // Keyed like "1:PLAN". Rows count from 1 for records, and row 0 is used for constants.
    std::map<std::string, std::string> Values;
    Strings Reads;
    Strings Writes;
    // Runs inside each field call, which lets a test look at the data set in the middle of a walk
    // or make the walk fail by throwing.
    std::function<void()> OnCall;
};

// These helpers serve two purposes: with a value they place a cell, and with an empty value they
// declare the dimension on the sheet itself.
const Dim Budget(const std::string& Value) { return {"Бюджет", kRow, Value, 1}; }
const Dim Col(const std::string& Value) { return {"Колонка", kColumn, Value, 2}; }
const Dim Param(const std::string& Name) { return {"Блок констант", kExtraSection, Name, 3}; }
const Dim Footer(const std::string& Row) { return {"Итог", kTotal, Row, 4}; }

// The second SUMMA is empty to show how a missing amount is read. RATE holds 99 throughout, a
// value that would give itself away if a constant were taken from the records.
const char* const kThreeRecords = "<DOC>"
                                  "<ROW BUDGET_ID=\"70\" SUMMA=\"10.5\" RATE=\"99\"/>"
                                  "<ROW BUDGET_ID=\"71\" SUMMA=\"\" RATE=\"99\"/>"
                                  "<ROW BUDGET_ID=\"72\" SUMMA=\"3\" RATE=\"99\"/>"
                                  "</DOC>";

class DocDataSetTest : public ::testing::Test, protected DataSetRig {
protected:
    // The handler is attached after Open, so the count of scrolls does not include opening. SUMMA
    // is limited to 5 characters, which the test for too long texts depends on.
    void SetUp() override {
        Store->AddFieldDef("BUDGET_ID", ftLargeint);
        Store->AddFieldDef("SUMMA", ftString, 5);
        Store->AddFieldDef("RATE", ftString, 20);
        Store->SetActive(true);
        Store->PutXMLData(Xmlutils::LoadFromXML(kThreeRecords));
        DataSet->Open();
        DataSet->AfterScroll = [this](TDataSet*) { ++Scrolls; };
        Sheet.SetDocumentClientObject(&Document);
        AddDimensions(Sheet.SheetDimensions(), {Budget(""), Col("")});
    }

    // Row counts from 0 here, while RecNo and ROW_ID count from 1: store row 0 is record 1.
    std::string StoreText(int Row, const std::string& Field) const {
        return Store->GetAsString(Row, Store->GetFieldIndex(Field));
    }
    const TCCCell& CellAt(int32_t Index) const { return *Sheet.Cells().Get(Index); }
    // dimensions|amount|calculated value of every cell, in order.
    Strings CellsText() const {
        Strings Result;
        for (int32_t I = 0; I < Sheet.Cells().Count(); ++I) {
            const TCCCell& C = CellAt(I);
            Result.push_back(DimsText(C.Dimensions()) + "|" + C.Amount() + "|" + C.CalculatedValue());
        }
        return Result;
    }
    std::string Guid(int32_t Index) const { return CellAt(Index).CC_GUID(); }

    // Declared before the sheet that is given its address, so it is destroyed after the sheet.
    FieldDocument Document;
    TCCCellData Sheet;
    ScriptedUser User;
    // Calls of AfterScroll; the walks are expected to add none.
    int Scrolls = 0;
};

// ---- Reading ---------------------------------------------------------------

TEST_F(DocDataSetTest, ReadsOneCellPerRecordWithItsRow) {
    // The two halves are read differently. For the row dimension the text after the equals sign
    // names a field, for the column dimension it is the value itself. Record 1 thus gives
    // "Бюджет=70" from BUDGET_ID and "Колонка=Сумма" as it stands.
    Sheet.AmountCoords().Add("SUMMA", "Бюджет=BUDGET_ID,Колонка=Сумма");
    Sheet.DocDataSetToCellData(DataSet);

    // The empty SUMMA of record 2 becomes the amount 0. The "-" marks a new cell that has no
    // calculated value yet.
    EXPECT_EQ(CellsText(), (Strings{"Бюджет=70;Колонка=Сумма|10.5|-", "Бюджет=71;Колонка=Сумма|0|-",
                                    "Бюджет=72;Колонка=Сумма|3|-"}));
    ASSERT_EQ(Sheet.Cells().Count(), 3);
    for (int32_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Guid(I).size(), 33u);
        EXPECT_EQ(Guid(I)[0], 'Z');
    }
    EXPECT_NE(Guid(0), Guid(1));
    EXPECT_EQ(Sheet.FrameworkRows(),
              Guid(0) + "=ROW_ID=1," + Guid(1) + "=ROW_ID=2," + Guid(2) + "=ROW_ID=3");
    // SUMMA is a field of the data set, so the document must not be asked for it.
    EXPECT_TRUE(Document.Reads.empty());
    EXPECT_TRUE(User.Shown().empty());
}

TEST_F(DocDataSetTest, MatchedCellsKeepTheirIdentityAndRowsAreCompleted) {
    const TCCCell* Sum70 = AddCell(Sheet.Cells(), {Budget("70"), Col("Сумма")}, "", "1");
    const TCCCell* Rest70 = AddCell(Sheet.Cells(), {Budget("70"), Col("Остаток")}, "", "5");
    const TCCCell* Sum99 = AddCell(Sheet.Cells(), {Budget("99"), Col("Сумма")}, "", "8");
    // The identifiers are copied out beforehand because the reading drops the cell of budget 99,
    // and its pointer must not be used afterwards.
    const std::string A = Sum70->CC_GUID(), B = Rest70->CC_GUID(), C = Sum99->CC_GUID();
    {
        TStringList Rows;
        Rows.Add(A + "=ROW_ID=5,COLUMN_ID=2,WIDTH=80");
        Rows.Add(B + "=ROW_ID=5,COLUMN_ID=3");
        Rows.Add(C + "=ROW_ID=6");
        Sheet.SetFrameworkRows(Rows.CommaText());
    }
    // Removes the record of budget 72, leaving 70 and 71. The sheet then holds one cell to match,
    // one to keep and one whose row is gone.
    Store->DeleteRow(2);
    Store->SetAsString(1, Store->GetFieldIndex("SUMMA"), "2");
    Sheet.AmountCoords().Add("SUMMA", "Бюджет=BUDGET_ID,Колонка=Сумма");

    Sheet.DocDataSetToCellData(DataSet);

    // The matched cell, the new one, the kept cell of a remaining row, a filler;
    // the row of budget 99 is no longer in the document.
    EXPECT_EQ(CellsText(), (Strings{"Бюджет=70;Колонка=Сумма|10.5|10.5", "Бюджет=71;Колонка=Сумма|2|-",
                                    "Бюджет=70;Колонка=Остаток|5|", "Бюджет=71;Колонка=Остаток||-"}));
    // The filler completes the grid: "Остаток" exists for budget 70, so row 71 gets an empty cell
    // in that column. It is new and has no entry in the framework rows.
    ASSERT_EQ(Sheet.Cells().Count(), 4);
    EXPECT_EQ(Guid(0), A);
    EXPECT_NE(Guid(1), A);
    EXPECT_EQ(Guid(2), B);
    EXPECT_NE(Guid(3), Guid(1));
    // The matched cell's entry keeps only its row; entries of cells not read stay.
    EXPECT_EQ(Sheet.FrameworkRows(), A + "=ROW_ID=1,\"" + B + "=ROW_ID=5,COLUMN_ID=3\"," + C + "=ROW_ID=6," +
                                         Guid(1) + "=ROW_ID=2");
}

TEST_F(DocDataSetTest, RowDimensionsFromFields) {
    struct Case {
        const char* name;
        const char* lines;
        Strings budgets;
    };
    // A row dimension that cannot be resolved gives an empty value, not an error. The three cells
    // then have equal dimensions and still are not merged into one.
    const Case cases[] = {
        {"a field of the data set", "Бюджет=BUDGET_ID,Колонка=Сумма", {"70", "71", "72"}},
        {"no such field", "Бюджет=NO_SUCH,Колонка=Сумма", {"", "", ""}},
        {"no field name", "Бюджет=,Колонка=Сумма", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the cells of the previous case, which could otherwise be matched or kept and
        // change the count.
        Sheet.SetCells(nullptr);
        Sheet.AmountCoords().Clear();
        Sheet.AmountCoords().Add("SUMMA", c.lines);
        Sheet.DocDataSetToCellData(DataSet);
        Strings Budgets;
        for (int32_t I = 0; I < Sheet.Cells().Count(); ++I) {
            EXPECT_EQ(CellAt(I).Dimensions().findByName("Колонка")->Value(), "Сумма");
            Budgets.push_back(CellAt(I).Dimensions().findByName("Бюджет")->Value());
        }
        EXPECT_EQ(Budgets, c.budgets);
    }
}

TEST_F(DocDataSetTest, HeaderCoordinateGivesTheRowDimension) {
    Sheet.HeaderCoords().Add("BUDGET_ID", "Бюджет");
    // A header coordinate without a field must not disturb the column, whose value comes from the
    // amount coordinate, and must not cause a warning.
    Sheet.HeaderCoords().Add("", "Колонка");
    Sheet.AmountCoords().Add("SUMMA", "Колонка=Сумма");
    Sheet.DocDataSetToCellData(DataSet);
    EXPECT_EQ(CellsText(), (Strings{"Бюджет=70;Колонка=Сумма|10.5|-", "Бюджет=71;Колонка=Сумма|0|-",
                                    "Бюджет=72;Колонка=Сумма|3|-"}));
    EXPECT_TRUE(User.Shown().empty());
}

TEST_F(DocDataSetTest, FieldOutsideTheDataSetGoesThroughTheCallback) {
    Sheet.AmountCoords().Add("PLAN", "Бюджет=BUDGET_ID,Колонка=План");
    // Record 2 has no answer, so the document returns an empty text and the cell gets 0, just as
    // with an empty field.
    Document.Values = {{"1:PLAN", "100"}, {"3:PLAN", "300"}};
    Sheet.DocDataSetToCellData(DataSet);
    EXPECT_EQ(Document.Reads, (Strings{"1:PLAN", "2:PLAN", "3:PLAN"}));
    EXPECT_EQ(CellsText(), (Strings{"Бюджет=70;Колонка=План|100|-", "Бюджет=71;Колонка=План|0|-",
                                    "Бюджет=72;Колонка=План|300|-"}));

    Sheet.Cells().Get(1)->SetAmount("250");
    Sheet.CellDataToDocDataSet(DataSet);
    // One write per record, in record order, including the amounts that were not changed.
    EXPECT_EQ(Document.Writes, (Strings{"PLAN=100", "PLAN=250", "PLAN=300"}));
}

TEST_F(DocDataSetTest, WithoutCallbackOutsideFieldsAreSkipped) {
    // With this document no field call is made. The cells are still created from the row
    // dimension, with amount 0, and writing passes over the field without an error.
    TestDocument Plain("", false);
    Sheet.SetDocumentClientObject(&Plain);
    Sheet.AmountCoords().Add("PLAN", "Бюджет=BUDGET_ID,Колонка=План");
    ASSERT_NO_THROW(Sheet.DocDataSetToCellData(DataSet));
    EXPECT_EQ(CellsText(), (Strings{"Бюджет=70;Колонка=План|0|-", "Бюджет=71;Колонка=План|0|-",
                                    "Бюджет=72;Колонка=План|0|-"}));
    EXPECT_NO_THROW(Sheet.CellDataToDocDataSet(DataSet));

    // No document at all is accepted as well, in both directions.
    Sheet.SetDocumentClientObject(nullptr);
    EXPECT_NO_THROW(Sheet.DocDataSetToCellData(DataSet));
    EXPECT_NO_THROW(Sheet.CellDataToDocDataSet(DataSet));
}

TEST_F(DocDataSetTest, ConstantsAreReadOnceBeforeTheRecords) {
    AddDimensions(Sheet.SheetDimensions(), {Param("")});
    // Creates the parameter with 1 and then sets it to 7, so the 7 expected below shows that
    // reading keeps the value entered last.
    Sheet.AddExtraSectionCell("Ставка", "1");
    Sheet.SetNewExtraSectionValue("Ставка", "7");
    const std::string Rate = Sheet.Cells().Get(0)->CC_GUID();
    // A parameter without a coordinate of its own.
    AddCell(Sheet.Cells(), {Param("Резерв"), Budget("")}, "", "4");
    Sheet.AmountCoords().Add("PLAN", "Бюджет=BUDGET_ID,Колонка=План");
    // The data set has a RATE field; a constant never reads fields.
    Sheet.AmountCoords().Add("RATE", "\"Блок констант=Норма\"");
    Document.Values = {{"0:RATE", "1,5"}, {"2:PLAN", "20"}};

    Sheet.DocDataSetToCellData(DataSet);

    // RATE comes first although its coordinate was added after PLAN, and it is asked for once,
    // with row 0, not once per record. "Ставка" is not asked for at all.
    EXPECT_EQ(Document.Reads, (Strings{"0:RATE", "1:PLAN", "2:PLAN", "3:PLAN"}));
    // Constants lead, then come the cells of the records, then the kept parameter that has no
    // coordinate. Dimensions a coordinate does not mention are added with an empty value, so a
    // line cell carries "Блок констант=" and a constant "Бюджет=".
    EXPECT_EQ(CellsText(), (Strings{"Блок констант=Ставка;Бюджет=|7|7", "Блок констант=Норма;Бюджет=|1,5|-",
                                    "Бюджет=70;Колонка=План;Блок констант=|0|-",
                                    "Бюджет=71;Колонка=План;Блок констант=|20|-",
                                    "Бюджет=72;Колонка=План;Блок констант=|0|-",
                                    "Блок констант=Резерв;Бюджет=|4|"}));
    EXPECT_EQ(Guid(0), Rate);
    TStringList Rows;
    Rows.SetCommaText(Sheet.FrameworkRows());
    // Row 0 marks a constant. The record cells start after the two constants, so index 3 is the
    // second record and has row 2.
    EXPECT_EQ(Rows.Values(Rate), "ROW_ID=0");
    EXPECT_EQ(Rows.Values(Guid(1)), "ROW_ID=0");
    EXPECT_EQ(Rows.Values(Guid(3)), "ROW_ID=2");

    // The parameter index names the new cells.
    Sheet.SetNewExtraSectionValue("Резерв", "9");
    EXPECT_EQ(CellAt(5).Amount(), "9");
    // After the reading, relations have to point at cells of the present collection; one left on a
    // dropped cell would show a different owner or none.
    Sheet.syncExtraRelations();
    for (int32_t I = 0; I < Sheet.Relations().Count(); ++I)
        EXPECT_EQ(Sheet.Relations().Get(I)->Cell()->Owner(), &Sheet.Cells());

    // Writing hands the constant to the document, never to the RATE field.
    Document.Writes.clear();
    Sheet.CellDataToDocDataSet(DataSet);
    EXPECT_EQ(Document.Writes, (Strings{"RATE=1,5", "PLAN=0", "PLAN=20", "PLAN=0"}));
    EXPECT_EQ(StoreText(0, "RATE"), "99");
}

TEST_F(DocDataSetTest, TotalsStayOnlyBesideLines) {
    struct Case {
        const char* name;
        const char* rows;
        bool totalKept;
    };
    // A total needs at least one line cell beside it. The constant does not count as one: without
    // records it stays and the total goes.
    const Case cases[] = {
        {"records", kThreeRecords, true},
        {"no record", "<DOC/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet.SetCells(nullptr);
        Sheet.SheetDimensions().Clear();
        Sheet.AmountCoords().Clear();
        AddDimensions(Sheet.SheetDimensions(), {Budget(""), Col(""), Param(""), Footer("")});
        AddCell(Sheet.Cells(), {Param("Ставка")}, "", "7");
        AddCell(Sheet.Cells(), {Col("Сумма"), Footer("1")}, "SUM(COLUMN(Z))", "0");
        Sheet.AmountCoords().Add("SUMMA", "Бюджет=BUDGET_ID,Колонка=Сумма");
        Store->PutXMLData(Xmlutils::LoadFromXML(c.rows));
        // The data set is closed and opened again so that it takes up the rows just put into the
        // store.
        DataSet->Close();
        DataSet->Open();

        Sheet.DocDataSetToCellData(DataSet);
        bool HasParam = false, Total = false;
        for (int32_t I = 0; I < Sheet.Cells().Count(); ++I) {
            HasParam = HasParam || CellAt(I).IsExtraSectionCell();
            Total = Total || CellAt(I).IsTotalCell();
        }
        EXPECT_TRUE(HasParam);
        EXPECT_EQ(Total, c.totalKept);
    }
}

TEST_F(DocDataSetTest, MissingDimensionsAreShownOnce) {
    struct Case {
        const char* name;
        std::function<void()> coords;
        Strings shown;
    };
    // In the second case "Район" is missing from the sheet and used by a header and an amount
    // coordinate, and "Нет" by two amount coordinates. One message names both once, in the order
    // met, header coordinates first. SUMMA and RATE keep their known column and give three cells
    // each, while PLAN has no known dimension left, hence 6.
    const Case cases[] = {
        {"every name known",
         [&] { Sheet.AmountCoords().Add("SUMMA", "Бюджет=BUDGET_ID,Колонка=Сумма"); },
         {}},
        {"names used several times",
         [&] {
             Sheet.HeaderCoords().Add("BUDGET_ID", "Район");
             Sheet.AmountCoords().Add("SUMMA", "Бюджет=BUDGET_ID,Нет=1,Колонка=Сумма");
             Sheet.AmountCoords().Add("PLAN", "Нет=2");
             Sheet.AmountCoords().Add("RATE", "Район=3,Колонка=Ставка");
         },
         {"Предупреждение. Попытка использовать в расчетном листе несуществующие измерения: Район,Нет."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet.SetCells(nullptr);
        Sheet.HeaderCoords().Clear();
        Sheet.AmountCoords().Clear();
        User.ClearShown();
        c.coords();
        Sheet.DocDataSetToCellData(DataSet);
        EXPECT_EQ(User.ShownTexts(), c.shown);
        // The known names still give their cells; a coordinate of none gives none.
        EXPECT_EQ(Sheet.Cells().Count(), c.shown.empty() ? 3 : 6);
    }
}

TEST_F(DocDataSetTest, NoSheetDimensionsNoWork) {
    TCCCellData Empty;
    Empty.SetDocumentClientObject(&Document);
    // The coordinate and the document would allow field calls, so the empty logs show that both
    // walks stop at the missing dimensions. The existing cell is left alone.
    Empty.AmountCoords().Add("PLAN", "Бюджет=BUDGET_ID");
    AddCell(Empty.Cells(), {Budget("70")}, "", "1");
    Empty.DocDataSetToCellData(DataSet);
    Empty.CellDataToDocDataSet(DataSet);
    EXPECT_EQ(Empty.Cells().Count(), 1);
    EXPECT_TRUE(Document.Reads.empty());
    EXPECT_TRUE(Document.Writes.empty());
}

// ---- Writing ---------------------------------------------------------------

TEST_F(DocDataSetTest, WritesAmountsIntoTheRecords) {
    struct Case {
        const char* name;
        const char* header; // field of a header coordinate giving "Бюджет"; empty: none
        const char* lines;
    };
    // The budget of a record may come from either kind of coordinate; the cells found, and so the
    // values written, must be the same.
    const Case cases[] = {
        {"budget from a header coordinate", "BUDGET_ID", "Колонка=Сумма"},
        {"budget from the amount coordinate's field", "", "Бюджет=BUDGET_ID,Колонка=Сумма"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case has written into the store, so the records are put back first.
        Store->PutXMLData(Xmlutils::LoadFromXML(kThreeRecords));
        Sheet.SetCells(nullptr);
        Sheet.HeaderCoords().Clear();
        Sheet.AmountCoords().Clear();
        if (*c.header)
            Sheet.HeaderCoords().Add(c.header, "Бюджет");
        Sheet.AmountCoords().Add("SUMMA", c.lines);
        // The cells stand in a different order from the records, so a match by position would put
        // 30 into the first record. The "Остаток" cell shares budget 70, but its 9 must not reach
        // SUMMA.
        AddCell(Sheet.Cells(), {Budget("72"), Col("Сумма")}, "", "30");
        AddCell(Sheet.Cells(), {Budget("70"), Col("Сумма")}, "", "1,25");
        AddCell(Sheet.Cells(), {Budget("70"), Col("Остаток")}, "", "9");
        // Starts in the middle to show that the walk returns to the record it found, with no edit
        // left open.
        DataSet->SetRecNo(2);
        Sheet.CellDataToDocDataSet(DataSet);
        EXPECT_EQ(StoreText(0, "SUMMA"), "1,25");
        // No cell for budget 71: its record keeps its value.
        EXPECT_EQ(StoreText(1, "SUMMA"), "");
        EXPECT_EQ(StoreText(2, "SUMMA"), "30");
        EXPECT_EQ(DataSet->State(), dsBrowse);
        EXPECT_EQ(DataSet->RecNo(), 2);

        // What was read is written back where it came from.
        Sheet.DocDataSetToCellData(DataSet);
        // Gives each cell an amount made from its own budget, 70 becoming 701, so a value in the
        // wrong record is recognised. Record 71 is written this time because the reading has
        // created a cell for it.
        for (int32_t I = 0; I < Sheet.Cells().Count(); ++I)
            Sheet.Cells().Get(I)->SetAmount(CellAt(I).Dimensions().findByName("Бюджет")->Value() + "1");
        Sheet.CellDataToDocDataSet(DataSet);
        EXPECT_EQ(StoreText(0, "SUMMA"), "701");
        EXPECT_EQ(StoreText(1, "SUMMA"), "711");
        EXPECT_EQ(StoreText(2, "SUMMA"), "721");
    }
}

TEST_F(DocDataSetTest, TooLongTextRaisesTheErrorXml) {
    Sheet.HeaderCoords().Add("BUDGET_ID", "Бюджет");
    Sheet.AmountCoords().Add("SUMMA", "Колонка=Сумма");
    AddCell(Sheet.Cells(), {Budget("70"), Col("Сумма")}, "", "123");
    // Seven characters for a field of five; the cells before and after it fit.
    AddCell(Sheet.Cells(), {Budget("71"), Col("Сумма")}, "", "1234567");
    AddCell(Sheet.Cells(), {Budget("72"), Col("Сумма")}, "", "5");
    // The message has to name the field by its display label and not by SUMMA.
    DataSet->FieldByName("SUMMA")->SetDisplayLabel("Сумма документа");

    try {
        Sheet.CellDataToDocDataSet(DataSet);
        FAIL() << "no error";
    } catch (const ENError& E) {
        // The readable message and the rejected cell text are kept in separate elements, both in
        // CDATA, so the cell text needs no escaping.
        EXPECT_EQ(E.Message(), "<ERROR><MESSAGE><![CDATA[Произошла ошибка при попытке вставить значение "
                               "ячейки в поле \"Сумма документа\" документа.\r\nВозможно ячейка содержит "
                               "слишком большое значение.]]></MESSAGE><ALTERMSG><![CDATA[1234567]]>"
                               "</ALTERMSG></ERROR>");
        EXPECT_EQ(E.Code(), -1);
    }
    // Stays on the failing record in edit mode; the first was posted, the third not written.
    EXPECT_EQ(DataSet->State(), dsEdit);
    EXPECT_EQ(DataSet->FieldByName("BUDGET_ID")->AsString(), "71");
    EXPECT_EQ(StoreText(0, "SUMMA"), "123");
    EXPECT_EQ(StoreText(2, "SUMMA"), "3");
    // Even on failure the controls are enabled again and the scroll handler is put back, although
    // the position is not.
    EXPECT_FALSE(DataSet->ControlsDisabled());
    EXPECT_TRUE(static_cast<bool>(DataSet->AfterScroll));
}

// ---- The frame of the walks --------------------------------------------------

TEST_F(DocDataSetTest, PositionHandlerAndControlsAreRestored) {
    struct Case {
        const char* name;
        bool read;
        const char* failure; // thrown by the document at its second call (record 2); null: none
        int recNoBefore;
        int recNoAfter;
    };
    // The failing cases start on record 3 and fail on record 2, which tells the two walks apart: a
    // failed reading goes back to 3, a failed writing stays on 2, the record it could not finish.
    const Case cases[] = {
        {"reading", true, nullptr, 1, 1},
        {"writing", false, nullptr, 1, 1},
        {"reading fails", true, "нет связи", 3, 3},
        {"writing fails", false, "нет связи", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet.SetCells(nullptr);
        Sheet.AmountCoords().Clear();
        Sheet.AmountCoords().Add("PLAN", "Бюджет=BUDGET_ID,Колонка=План");
        // One cell per budget makes the writing call the document for each record, so the second
        // call falls on record 2 in both directions.
        for (const char* B : {"70", "71", "72"})
            AddCell(Sheet.Cells(), {Budget(B), Col("План")}, "", "1");
        const std::string Before = Sheet.FrameworkRows();
        int Calls = 0;
        Strings During;
        Document.OnCall = [&] {
            During.push_back(std::string(DataSet->ControlsDisabled() ? "disabled" : "enabled") +
                             (DataSet->AfterScroll ? "+handler" : ""));
            if (c.failure && ++Calls == 2)
                throw Exception(c.failure);
        };
        // Moving the cursor calls the scroll handler, so the counter is reset after this and not
        // before.
        DataSet->SetRecNo(c.recNoBefore);
        Scrolls = 0;

        auto Run = [&] {
            c.read ? Sheet.DocDataSetToCellData(DataSet) : Sheet.CellDataToDocDataSet(DataSet);
        };
        if (c.failure) {
            EXPECT_THROW(Run(), Exception);
            // A failed read leaves the sheet as it was.
            if (c.read) {
                // The new cells must not replace the old ones before the walk has ended; the same
                // holds for the framework rows.
                EXPECT_EQ(Sheet.Cells().Count(), 3);
                EXPECT_EQ(Sheet.FrameworkRows(), Before);
            }
        } else {
            EXPECT_NO_THROW(Run());
        }
        // The exact text "disabled" also says that the handler was detached, since "+handler"
        // would follow otherwise.
        EXPECT_EQ(During.front(), "disabled");
        EXPECT_EQ(Scrolls, 0);
        EXPECT_EQ(DataSet->RecNo(), c.recNoAfter);
        EXPECT_FALSE(DataSet->ControlsDisabled());
        ASSERT_TRUE(static_cast<bool>(DataSet->AfterScroll));
        // A single move must count one scroll, which shows that the fixture's own handler is back
        // and not merely some handler.
        DataSet->First();
        EXPECT_EQ(Scrolls, 1);
    }
}

TEST_F(DocDataSetTest, EmptyDocumentKeepsNoLines) {
    Store->PutXMLData(Xmlutils::LoadFromXML("<DOC/>"));
    DataSet->Close();
    DataSet->Open();
    Sheet.AmountCoords().Add("SUMMA", "Бюджет=BUDGET_ID,Колонка=Сумма");
    AddCell(Sheet.Cells(), {Budget("70"), Col("Сумма")}, "", "1");
    // With no record to visit, writing does nothing and raises nothing.
    EXPECT_NO_THROW(Sheet.CellDataToDocDataSet(DataSet));
    Sheet.DocDataSetToCellData(DataSet);
    // Old cells are kept only for rows still in the document, and here there are none, so the cell
    // of budget 70 goes and no filler takes its place.
    EXPECT_EQ(Sheet.Cells().Count(), 0);
    EXPECT_FALSE(DataSet->ControlsDisabled());
}

} // namespace
