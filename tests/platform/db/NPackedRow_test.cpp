// Rows kept packed: every kind of value comes back as the text it came in as,
// through the store, its record XML and the data sets over it; numbers of
// numeric fields are kept as numbers and read as Currency without their text.

#include "platform/db/NPackedRow.h"

#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NPackedRow::TDecimal;
using NPackedRow::TPackKind;

// Builds a non-null value, so Text("") is an empty text, while TFieldData{} stands for null. The
// tests below depend on these two staying different.
TFieldData Text(std::string S) {
    return TFieldData{std::move(S), false};
}

TEST(NPackedRowTest, PlainDecimalsOnlyAreNumbers) {
    struct Case {
        const char* text;
        bool number;
        int64_t mantissa;
        int scale;
    };
    // The accepted form is an optional minus, digits without a needless leading zero, and a point
    // only with digits on both sides. Trailing zeros count: "12.50" gives mantissa 1250 and scale
    // 2, not 125 and 1, or the text could not be rebuilt. "-0" is refused because an integer
    // mantissa of zero has no sign to give back. 18 digits pass, 19 do not.
    const Case cases[] = {
        {"0", true, 0, 0},
        {"7", true, 7, 0},
        {"-12", true, -12, 0},
        {"12.50", true, 1250, 2},
        {"0.05", true, 5, 2},
        {"-0.5", true, -5, 1},
        {"0.0", true, 0, 1},
        {"999999999999999999", true, 999999999999999999, 0},
        {"123456789.123456789", true, 123456789123456789, 9},
        {"1234567890123456789", false, 0, 0}, // 19 digits
        {"-0", false, 0, 0},
        {"-0.00", false, 0, 0},
        {"012", false, 0, 0},
        {"00.5", false, 0, 0},
        {"+1", false, 0, 0},
        {".5", false, 0, 0},
        {"5.", false, 0, 0},
        {"1E3", false, 0, 0},
        {"1,5", false, 0, 0},
        {" 1", false, 0, 0},
        {"1 ", false, 0, 0},
        {"-", false, 0, 0},
        {"1.2.3", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TDecimal d;
        // A wrong verdict stops the test here, since the mantissa and scale below mean something
        // only after a successful parse.
        ASSERT_EQ(NPackedRow::ParseDecimal(c.text, d), c.number);
        if (!c.number)
            continue;
        EXPECT_EQ(d.Mantissa, c.mantissa);
        EXPECT_EQ(d.Scale, c.scale);
        // A sign, 18 digits and a point take 20 characters, so 24 leaves room for the longest case
        // in the table.
        char buffer[24];
        EXPECT_EQ(NPackedRow::DecimalText(d, buffer), c.text);
    }
}

TEST(NPackedRowTest, NullEmptyTextAndNumbersComeBackAsTheyWent) {
    // Kinds and values run in parallel by column. Column 3 holds a number-like text in a text
    // column, column 4 a text that is no plain number in a number column, and columns 0 and 1 a
    // null and an empty text in number columns.
    const std::vector<TPackKind> kinds{TPackKind::Number, TPackKind::Number, TPackKind::Number,
                                       TPackKind::Text,   TPackKind::Number, TPackKind::Text,
                                       TPackKind::Number, TPackKind::Number, TPackKind::Number};
    const std::vector<TFieldData> values{
        TFieldData{},  Text(""),         Text("-123456789012.5"), Text("12.50"),
        Text("1E3"),   Text("Фонд \"А\""), Text("100000"),       Text("-3"),
        Text("40000"),
    };
    const TNPackedRow row = TNPackedRow::Pack(values, kinds);
    EXPECT_EQ(row.ColumnCount(), 9);
    EXPECT_EQ(row.Unpack(), values);
    for (int c = 0; c < 9; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(row.Get(c), values[static_cast<size_t>(c)]);
        EXPECT_EQ(row.IsNull(c), values[static_cast<size_t>(c)].Null);
        EXPECT_EQ(row.IsNullOrEmpty(c), values[static_cast<size_t>(c)].IsNullOrEmpty());
        EXPECT_TRUE(row.Equals(c, values[static_cast<size_t>(c)]));
    }
    // Equality is on null state and exact text, not on numeric value: null differs from empty in
    // both directions, and "12.5" does not equal the stored "12.50".
    EXPECT_FALSE(row.Equals(0, Text("")));
    EXPECT_FALSE(row.Equals(1, TFieldData{}));
    EXPECT_FALSE(row.Equals(3, Text("12.5")));
    // Columns past the packed ones are null.
    EXPECT_TRUE(row.Get(9).Null);

    TDecimal d;
    // "-123456789012.5" is kept as mantissa -1234567890125 with scale 1.
    EXPECT_TRUE(row.GetDecimal(2, d));
    EXPECT_EQ(d.Mantissa, -1234567890125);
    EXPECT_EQ(d.Scale, 1);
    EXPECT_FALSE(row.GetDecimal(3, d)) << "a text column keeps its text";
    EXPECT_FALSE(row.GetDecimal(4, d)) << "not a plain number";
    // Neither an empty text nor a null yields a number, even in a number column; callers get false
    // rather than zero.
    EXPECT_FALSE(row.GetDecimal(1, d));
    EXPECT_FALSE(row.GetDecimal(0, d));

    // Copies are deep; moved-from rows are empty.
    TNPackedRow copy = row;
    EXPECT_EQ(copy.Unpack(), values);
    TNPackedRow moved = std::move(copy);
    EXPECT_EQ(moved.Unpack(), values);
    // Assigns to a row that was just moved from, so such a row has to stay usable. Replacing the
    // source on the next line must then leave the copy untouched.
    copy = moved;
    moved = TNPackedRow();
    EXPECT_EQ(copy.Unpack(), values);
    EXPECT_EQ(moved.ColumnCount(), 0);

    // Repacked from its own slots, a row stays the same.
    std::vector<NPackedRow::TValueIn> again;
    copy.AppendValues(again);
    EXPECT_EQ(TNPackedRow::Pack(again, kinds).Unpack(), values);
}

TEST(NPackedRowTest, WideRowsAndLongTexts) {
    // 200 columns, most null: the nulls take bits, not room.
    std::vector<TFieldData> values(200);
    // Columns 63 and 64 sit on either side of a multiple of 64, where a bit map held in 64-bit
    // words passes to its next word. Column 199 checks the far end.
    values[0] = Text("1");
    values[63] = Text("");
    values[64] = Text("64");
    values[199] = Text("last");
    const std::vector<TPackKind> kinds(200, TPackKind::Number);
    const TNPackedRow sparse = TNPackedRow::Pack(values, kinds);
    EXPECT_EQ(sparse.Unpack(), values);
    // Only 4 of the 200 columns hold a value, so the whole row must fit in fewer bytes than it has
    // columns.
    EXPECT_LT(sparse.Bytes(), 200u) << "less than a byte a column";

    // Texts past the 64 KB two-byte offsets reach.
    const std::string long1(70000, 'a');
    // 302 bytes in UTF-8, because the last letter takes two. Lengths have to be counted in bytes,
    // not letters.
    const std::string long2 = std::string(300, 'b') + "ё";
    values[1] = Text(long1);
    values[130] = Text(long2);
    values[150] = Text("150.25");
    const TNPackedRow wide = TNPackedRow::Pack(values, kinds);
    EXPECT_EQ(wide.Unpack(), values);
    // Columns 150 and 199 come after the 70000-byte text, so their values are found only if
    // positions beyond 65535 are kept in full.
    EXPECT_EQ(wide.Get(150).Text, "150.25");
    EXPECT_EQ(wide.Get(199).Text, "last");
}

TEST(NPackedRowTest, OneValueReplacedKeepsTheOthers) {
    std::vector<TFieldData> values(150);
    std::vector<TPackKind> kinds(150, TPackKind::Number);
    // Fills each third column with a plain decimal, such as "21.5" in column 3 and "42.5" in
    // column 6; the rest start as null.
    for (size_t c = 0; c < values.size(); c += 3)
        values[c] = Text(std::to_string(c * 7) + ".5");
    kinds[10] = TPackKind::Text;
    TNPackedRow row = TNPackedRow::Pack(values, kinds);
    const std::string huge(70000, 'x');
    struct Case {
        const char* name;
        int column;
        TFieldData value;
    };
    // The steps build on one another, so their order matters. Column 2 goes from null to empty to
    // text. Column 64 grows past 64 KB, columns 100 and 5 are changed while it is that large, and
    // then it shrinks again, which takes the row over the offset limit in both directions.
    const Case cases[] = {
        {"a number in the first word", 0, Text("12")},
        {"null to a number", 1, Text("-4")},
        {"a number to null", 3, TFieldData{}},
        {"null to empty", 2, Text("")},
        {"empty to text", 2, Text("слово")},
        {"a text column", 10, Text("10")},
        {"past the first word", 70, Text("1E5")},
        {"the last column", 149, Text("last")},
        {"a text past 64 KB", 64, Text(huge)},
        {"after the huge text", 100, Text("3.25")},
        {"before the huge text", 5, Text("5")},
        {"back under 64 KB", 64, Text("small")},
        {"the first column to null", 0, TFieldData{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With returns a new row and the result has to be assigned back. The column's kind is
        // passed on each call, since it decides whether a plain number is kept as a number or as
        // text.
        row = row.With(c.column, c.value, kinds[static_cast<size_t>(c.column)]);
        values[static_cast<size_t>(c.column)] = c.value;
        // Reads the row both as a whole and column by column, so a neighbour shifted by the
        // replacement shows up whichever way it is read.
        ASSERT_EQ(row.Unpack(), values);
        for (size_t col = 0; col < values.size(); ++col)
            ASSERT_EQ(row.Get(static_cast<int>(col)), values[col]) << col;
    }
    TDecimal d;
    EXPECT_FALSE(row.GetDecimal(10, d)) << "a text column keeps its text";
    EXPECT_TRUE(row.GetDecimal(100, d));
    EXPECT_EQ(d.Mantissa, 325);
    // Valid columns are 0 to 149. Writing past them throws, unlike Get, which answers null for
    // such a column.
    EXPECT_THROW(row.With(150, Text("x"), TPackKind::Text), std::out_of_range);
}

TEST(NPackedRowTest, OneValueSetInPlaceOrRepacked) {
    std::vector<TFieldData> values(140);
    std::vector<TPackKind> kinds(140, TPackKind::Number);
    kinds[20] = kinds[21] = kinds[130] = TPackKind::Text;
    values[0] = Text("12");
    values[1] = Text("1.5");
    values[2] = Text("");
    values[20] = Text("abc");
    values[21] = Text("слово");
    values[64] = Text("-7");
    values[100] = Text("1234567890123");
    values[130] = Text(std::string(70000, 'q'));
    TNPackedRow row = TNPackedRow::Pack(values, kinds);
    // Taken before the edits and looked at again at the end: Set may write inside the row's block,
    // so a block shared between copies would show changed values here.
    const TNPackedRow before = row;
    struct Case {
        const char* name;
        int column;
        TFieldData value;
        bool inPlace; // the block keeps its size
    };
    // Size depends on how the value is stored, not on its text length. Mantissas 12 and 34 both
    // fit a signed byte, 3400 does not. "1.5" to "-0.25" goes from 15 to -25 with another scale
    // and keeps the width. "слово" and "слава" are both 10 bytes in UTF-8. Null and empty swap
    // freely because neither holds value bytes. As above, each step starts from the result of the
    // one before.
    const Case cases[] = {
        {"a number of the same width", 0, Text("34"), true},
        {"a number widened", 0, Text("3400"), false},
        {"a number narrowed", 0, Text("5"), false},
        {"a negative number of the same width", 64, Text("-100"), true},
        {"a scale changed in the same width", 1, Text("-0.25"), true},
        {"a number of eight bytes", 100, Text("-999999999999.9"), true},
        {"a number as text where it is not plain", 1, Text("1E3"), false},
        {"a text of the same length", 20, Text("xyz"), true},
        {"a text of the same bytes in other letters", 21, Text("слава"), true},
        {"a text longer", 20, Text("xyzw"), false},
        {"a text shorter", 21, Text("с"), false},
        {"a long text past 64 KB of the same length", 130, Text(std::string(70000, 'r')), true},
        {"a long text grown", 130, Text(std::string(70001, 's')), false},
        {"empty to null", 2, TFieldData{}, true},
        {"null to empty", 3, Text(""), true},
        {"empty to a number", 3, Text("9"), false},
        {"a number to empty", 3, Text(""), false},
        {"a number to null", 64, TFieldData{}, false},
        {"null to a text", 139, Text("last"), false},
        {"null stays null", 138, TFieldData{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before Set changes the row, as the reference for its size: after Set the row must
        // be as small as one repacked from scratch, with no slack left by a shorter value.
        const TNPackedRow repacked = row.With(c.column, c.value, kinds[static_cast<size_t>(c.column)]);
        const size_t bytes = row.Bytes();
        row.Set(c.column, c.value, kinds[static_cast<size_t>(c.column)]);
        values[static_cast<size_t>(c.column)] = c.value;
        // The size stays the same exactly in the cases marked inPlace; a change in the others
        // shows that the block was laid out anew.
        EXPECT_EQ(row.Bytes() == bytes, c.inPlace);
        EXPECT_EQ(row.Bytes(), repacked.Bytes());
        ASSERT_EQ(row.Unpack(), values);
        for (size_t col = 0; col < values.size(); ++col) {
            ASSERT_EQ(row.Get(static_cast<int>(col)), values[col]) << col;
            ASSERT_EQ(row.IsNull(static_cast<int>(col)), values[col].Null) << col;
        }
    }
    TDecimal d;
    ASSERT_TRUE(row.GetDecimal(100, d));
    EXPECT_EQ(d.Mantissa, -9999999999999);
    EXPECT_EQ(d.Scale, 1);
    EXPECT_FALSE(row.GetDecimal(20, d)) << "a text column keeps its text";
    EXPECT_EQ(before.Get(0).Text, "12") << "a copy is a row of its own";
    EXPECT_EQ(before.Get(130).Text, std::string(70000, 'q'));
    EXPECT_THROW(row.Set(140, Text("x"), TPackKind::Text), std::out_of_range);
}

// A store of each field kind.
class PackedStoreTest : public ::testing::Test {
protected:
    // The order of these calls fixes the column numbers the tests use directly: ID is 0, NAME 1,
    // AMOUNT 2, SUM 3 and NOTE 9. A field inserted in the middle would shift them.
    void SetUp() override {
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("NAME", ftString, 255);
        Store->AddFieldDef("AMOUNT", ftFMTBcd, 2);
        Store->AddFieldDef("SUM", ftBCD, 2);
        Store->AddFieldDef("RATE", ftFloat);
        Store->AddFieldDef("FLAG", ftBoolean);
        Store->AddFieldDef("DOC_DATE", ftDate);
        Store->AddFieldDef("STAMP", ftDateTime);
        Store->AddFieldDef("KIND", ftInteger);
        Store->AddFieldDef("NOTE", ftMemo);
        Store->SetActive(true);
    }

    // Loads the records and writes them out under a fresh root. The rows stay in Store, so a test
    // can go on to examine single cells.
    std::string RoundTrip(const std::string& xml) {
        Store->PutXMLData(Xmlutils::LoadFromXML(xml));
        const XmlElement out = Xmlutils::CreateDocumentWithRoot("ROWS");
        Store->GetXMLData(out, "ROW");
        return out.Xml();
    }

    // Has to be declared before Store, whose initializer takes its address; members are
    // initialized in order of declaration.
    TComponent Owner{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Owner);
};

TEST_F(PackedStoreTest, RecordXmlOfEveryKindRoundTripsExactly) {
    // The first three rows are full values, attributes present but empty, and no attributes. Empty
    // and missing must stay apart, so an empty text is written as an empty attribute and a null as
    // none.
    const std::string xml =
        "<ROWS>"
        "<ROW ID=\"1\" NAME=\"Грант &quot;А&quot; &amp; Б\" AMOUNT=\"1500000.50\" SUM=\"-0.01\" "
        "RATE=\"0.125\" FLAG=\"1\" DOC_DATE=\"2024-03-01\" STAMP=\"2024-03-01T12:00:00\" KIND=\"-7\" "
        "NOTE=\"строка 1; строка 2\"/>"
        "<ROW ID=\"\" NAME=\"\" AMOUNT=\"\" SUM=\"\" RATE=\"\" FLAG=\"\" DOC_DATE=\"\" STAMP=\"\" "
        "KIND=\"\" NOTE=\"\"/>"
        "<ROW/>"
        // Numbers in forms other than the plain one stay as they came.
        "<ROW ID=\"007\" AMOUNT=\"1E3\" SUM=\"12,5\" RATE=\"-0\" FLAG=\"-1\" KIND=\" 3\"/>"
        "<ROW ID=\"9223372036854775807\" AMOUNT=\"0.000001\" SUM=\"922337203685477.5807\" RATE=\"1.5e-7\"/>"
        "</ROWS>";
    EXPECT_EQ(RoundTrip(xml), xml);
    EXPECT_FALSE(Store->GetData(1, 2).Null);
    EXPECT_TRUE(Store->GetData(2, 2).Null);
    // The store's IsNull also answers true for an empty text, whereas GetData(1, 2).Null is false
    // for the same cell. Code that must tell the two apart has to use GetData.
    EXPECT_TRUE(Store->IsNull(1, 2));
    EXPECT_EQ(Store->GetAsString(0, 2), "1500000.50");
    EXPECT_EQ(Store->GetAsString(3, 0), "007");
    // The largest 64-bit integer has 19 digits, one more than a plain number may have, so it
    // survives as text.
    EXPECT_EQ(Store->GetAsString(4, 0), "9223372036854775807");
}

TEST_F(PackedStoreTest, AmountsReadAsCurrencyWithoutTheirText) {
    Store->PutXMLData(Xmlutils::LoadFromXML(
        "<ROWS><ROW AMOUNT=\"1500000.50\" SUM=\"-0.0001\" RATE=\"2\" NAME=\"5\"/>"
        "<ROW AMOUNT=\"0.00001\" SUM=\"1E3\"/>"
        "<ROW AMOUNT=\"92233720368547.5807\" SUM=\"99999999999999999\"/>"
        "<ROW AMOUNT=\"\"/></ROWS>"));
    struct Case {
        const char* name;
        int row;
        const char* field;
        // The expected answer of GetCurrency; raw is compared only when this is true.
        bool kept;
        int64_t raw;
    };
    // Raw values count ten-thousandths: 1500000.50 becomes 15000005000, and 92233720368547.5807 is
    // its own digits without the point. 0.00001 would need a fifth decimal, so it is refused
    // rather than rounded. 99999999999999999 times 10000 exceeds a 64-bit integer and is refused
    // as well.
    const Case cases[] = {
        {"two decimals", 0, "AMOUNT", true, 15000005000},
        {"four decimals", 0, "SUM", true, -1},
        {"a float field's number", 0, "RATE", true, 20000},
        {"a text field", 0, "NAME", false, 0},
        {"five decimals", 1, "AMOUNT", false, 0},
        {"not a plain number", 1, "SUM", false, 0},
        {"eighteen digits", 2, "AMOUNT", true, 922337203685475807},
        {"past Currency's range", 2, "SUM", false, 0},
        {"empty", 3, "AMOUNT", false, 0},
        {"null", 3, "SUM", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Currency value;
        ASSERT_EQ(Store->GetCurrency(c.row, Store->GetFieldIndex(c.field), value), c.kept);
        if (c.kept) {
            EXPECT_EQ(value.Raw(), c.raw);
        }
    }
    Currency value;
    // A row that does not exist is an error, not a false answer; only four rows were loaded.
    EXPECT_THROW(Store->GetCurrency(9, 0, value), EListError);
}

TEST_F(PackedStoreTest, AValueChangesItsKind) {
    // Gives three values for ten fields; the fields left out are null, which the loop checks on
    // SUM.
    Store->AddRow({"1", "x", "10.50"});
    const int amount = Store->GetFieldIndex("AMOUNT");
    struct Case {
        const char* name;
        TFieldData value;
    };
    // The same cell takes these in turn, so it passes between text, number, null and empty. The
    // 5000 nines end in a bare point, so they are kept as text.
    const Case cases[] = {
        {"text", Text("abc")},   {"number", Text("12.5")}, {"null", TFieldData{}},
        {"empty", Text("")},     {"long text", Text(std::string(5000, '9') + ".")},
        {"wide number", Text("-999999999999999999")}, {"small number", Text("1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Null needs its own call, because SetAsString with an empty text stores an empty value,
        // not a null.
        if (c.value.Null)
            Store->SetNull(0, amount);
        else
            Store->SetAsString(0, amount, c.value.Text);
        EXPECT_EQ(Store->GetData(0, amount), c.value);
        // The other values stay as they were.
        EXPECT_EQ(Store->GetAsString(0, 0), "1");
        EXPECT_EQ(Store->GetAsString(0, 1), "x");
        EXPECT_TRUE(Store->GetData(0, 3).Null);
    }
}

TEST_F(PackedStoreTest, FieldsAddedAndRemovedUnderRows) {
    Store->PutXMLData(Xmlutils::LoadFromXML(
        "<ROWS><ROW ID=\"1\" AMOUNT=\"10.50\" NOTE=\"n\"/><ROW ID=\"2\" NAME=\"\"/></ROWS>"));
    Store->AddFieldDef("EXTRA", ftCurrency);
    Store->SetAsString(0, Store->GetFieldIndex("EXTRA"), "3.25");
    // Removing NAME moves the later fields down by one, AMOUNT from 2 to 1, so indexes are looked
    // up again by name afterwards. The packed values have to follow their fields.
    Store->FieldDefs().Delete(Store->GetFieldIndex("NAME"));
    const XmlElement out = Xmlutils::CreateDocumentWithRoot("ROWS");
    Store->GetXMLData(out, "ROW");
    // The second row never had EXTRA set, so it stays null and is not written; its empty NAME went
    // with the field.
    EXPECT_EQ(out.Xml(),
              "<ROWS><ROW ID=\"1\" AMOUNT=\"10.50\" NOTE=\"n\" EXTRA=\"3.25\"/><ROW ID=\"2\"/></ROWS>");
    Currency value;
    EXPECT_TRUE(Store->GetCurrency(0, Store->GetFieldIndex("EXTRA"), value));
    EXPECT_EQ(value.Raw(), 32500);
    EXPECT_TRUE(Store->GetCurrency(0, Store->GetFieldIndex("AMOUNT"), value));
    EXPECT_EQ(value.Raw(), 105000);
}

TEST_F(PackedStoreTest, WholeRowsInAndOut) {
    const std::vector<TFieldData> values{Text("1"),  Text("Имя"), Text("0.10"), TFieldData{},
                                         Text(""),   Text("0"),   Text("2024-01-31"),
                                         TFieldData{}, Text("12"), Text(std::string(3000, 'z'))};
    Store->AddRowData(values);
    EXPECT_EQ(Store->GetRowData(0), values);
    std::vector<TFieldData> changed = values;
    // Turns a number cell into text and a null into a number within one whole-row write.
    changed[2] = Text("abc");
    changed[3] = Text("5");
    Store->SetRowData(0, changed);
    EXPECT_EQ(Store->GetRowData(0), changed);
    // Replaces the rows held so far: row 0 is back to the first values, not the changed ones. The
    // second row is shorter than the field list, and its remaining cells read as null.
    Store->AssignRows({values, {Text("2")}});
    EXPECT_EQ(Store->GetRowData(0), values);
    EXPECT_EQ(Store->GetAsString(1, 0), "2");
    EXPECT_TRUE(Store->GetData(1, 9).Null);
}

TEST_F(PackedStoreTest, DataSetReadsEditsAndCancelsOverPackedRows) {
    Store->PutXMLData(Xmlutils::LoadFromXML(
        "<ROWS><ROW ID=\"1\" AMOUNT=\"100.50\" SUM=\"2.5\" FLAG=\"1\" DOC_DATE=\"2024-03-01\"/>"
        "<ROW ID=\"2\" AMOUNT=\"00100.5\" SUM=\"\"/></ROWS>"));
    TNDataSet* ds = NewComponent<TNDataSet>(&Owner);
    ds->SetDataStore(Store);
    ds->Open();
    // The field objects are fetched once and follow the current record, so the same pointers read
    // the second row after Next.
    TField* amount = ds->FieldByName("AMOUNT");
    TField* sum = ds->FieldByName("SUM");
    EXPECT_EQ(amount->AsCurrency().Raw(), 1005000);
    EXPECT_EQ(sum->AsCurrency().Raw(), 25000);
    EXPECT_TRUE(ds->FieldByName("FLAG")->AsBoolean());
    EXPECT_EQ(ds->FieldByName("DOC_DATE")->Data().Text, "2024-03-01");
    EXPECT_FALSE(amount->IsNull());

    // While editing, the edit buffer answers, not the store.
    ds->Edit();
    // Raw 12300 is 1.23. Cancel must drop it and leave the store's text "100.50" as it was,
    // trailing zero included.
    amount->SetAsCurrency(Currency::FromRaw(12300));
    EXPECT_EQ(amount->AsCurrency().Raw(), 12300);
    ds->Cancel();
    EXPECT_EQ(amount->AsCurrency().Raw(), 1005000);
    EXPECT_EQ(Store->GetAsString(0, 2), "100.50");
    ds->Edit();
    // Clear changes only the edit buffer until Post, which carries the null into the store.
    amount->Clear();
    ds->Post();
    EXPECT_TRUE(amount->IsNull());
    EXPECT_TRUE(Store->GetData(0, 2).Null);

    // A text that is not a plain number is read from its text.
    ds->Next();
    // "00100.5" is no plain number because of its leading zeros, yet it still reads as 100.5, raw
    // 1005000.
    EXPECT_EQ(amount->AsCurrency().Raw(), 1005000);
    // An empty text counts as null for the field and reads as zero Currency.
    EXPECT_TRUE(sum->IsNull());
    EXPECT_EQ(sum->AsCurrency().Raw(), 0);
}

} // namespace
