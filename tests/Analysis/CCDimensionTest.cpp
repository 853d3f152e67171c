/*
 * Exercises single dimensions and the list that owns them, mostly on small lists built from plain
 * Dim records through MakeDimension and Fill. The list tests follow one change through everything
 * derived from it: the key by name, the column and row copies, the joined keys, the field names
 * and the observer. Loading from XML is checked for leaving the old content in place when it
 * fails. The caption tests replace the lookups with functions of their own. Those lookups are
 * shared by the whole program, so each test that sets them has to clear them again.
 */
#include "Analysis/CCDimension_Object.h"
#include "CCFixtures.h"

#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. Text that does not
// parse is therefore reported, and the test goes on with a null element.
XmlElement Root(const std::string& Text) {
    XmlElement E = Xmlutils::LoadFromXML(Text);
    EXPECT_FALSE(E.IsNull()) << Text;
    return E;
}

// The identifier decides the side, "0" for a column and anything else for a row, and RecordNumber
// gives the place in the sorted keys.
struct Dim {
    std::string Name;
    std::string ID;
    std::string Value;
    int32_t RecordNumber = 0;
};

std::unique_ptr<TCCDimension> MakeDimension(const Dim& D) {
    auto Result = std::make_unique<TCCDimension>(D.Name);
    Result->SetDimensionID(D.ID);
    Result->SetValue(D.Value);
    Result->SetRecordNumber(D.RecordNumber);
    return Result;
}

// Appends without clearing, so a list can be filled in several calls. Repeated names are kept as
// separate dimensions.
void Fill(TCCDimensions& List, const std::vector<Dim>& Dims) {
    for (const Dim& D : Dims)
        List.Add(MakeDimension(D));
}

// Reads the names from the dimensions themselves. The keys of the list are checked separately
// through Strings.
std::vector<std::string> Names(const TCCDimensions& List) {
    std::vector<std::string> Result;
    for (int I = 0; I < List.Count(); ++I)
        Result.push_back(List.Get(I)->Name());
    return Result;
}

TEST(CCDimension, NewDimensionIsAVisibleEditableColumn) {
    TCCDimension D;
    EXPECT_EQ(D.DimensionID(), "0");
    EXPECT_EQ(D.DimensionType(), dtColumn);
    EXPECT_TRUE(D.Visible());
    EXPECT_FALSE(D.ReadOnlyDimension());
    EXPECT_EQ(D.RecordNumber(), 0);
    EXPECT_EQ(D.Parent(), nullptr);
    EXPECT_EQ(D.Name(), "");
    // The type follows the identifier in both directions, so it need not be set along with it.
    D.SetDimensionID("1020");
    EXPECT_EQ(D.DimensionType(), dtRow);
    D.SetDimensionID("0");
    EXPECT_EQ(D.DimensionType(), dtColumn);
    EXPECT_EQ(TCCDimension("Бюджет").Name(), "Бюджет");
}

TEST(CCDimension, KindsByIdentifier) {
    struct Case {
        std::string id;
        bool extra, total;
    };
    // "55" makes sure the whole identifier is compared and not just its first character.
    for (const Case& c : std::vector<Case>{{"5", true, false}, {"6", false, true}, {"0", false, false}, {"55", false, false}}) {
        SCOPED_TRACE(c.id);
        TCCDimension D;
        D.SetDimensionID(c.id);
        EXPECT_EQ(D.IsExtraSectionDimension(), c.extra);
        EXPECT_EQ(D.IsTotalDimension(), c.total);
    }
}

// The source sits in a list, so it has a parent. The copy must not take that over, since it
// belongs to no list.
TEST(CCDimension, AssignCopiesEverythingButParentAndID) {
    TCCDimensions Owner;
    Fill(Owner, {{"Бюджет", "1020", "17", 3}});
    TCCDimension* Source = Owner.Get(0);
    Source->SetVisible(false);
    Source->SetReadOnlyDimension(true);
    (void)Source->Caption();

    TCCDimension Copy;
    Copy.Assign(Source);
    EXPECT_EQ(Copy.Name(), "Бюджет");
    EXPECT_EQ(Copy.DimensionID(), "1020");
    EXPECT_EQ(Copy.DimensionType(), dtRow);
    EXPECT_EQ(Copy.Value(), "17");
    // The Caption() call above brings OldValue to "17", as it notes the value the caption was made
    // for. Without that call both would be empty in the source, as the Info test shows for
    // OldValue.
    EXPECT_EQ(Copy.OldValue(), "17");
    EXPECT_EQ(Copy.RecordNumber(), 3);
    EXPECT_FALSE(Copy.Visible());
    EXPECT_TRUE(Copy.ReadOnlyDimension());
    EXPECT_EQ(Copy.Parent(), nullptr);

    TCCListItem Foreign;
    EXPECT_THROW(Copy.Assign(&Foreign), EConvertError);
}

TEST(CCDimension, Info) {
    TCCDimension D("Сумма");
    D.SetValue("5");
    // Info prints the stored fields and does not work out the caption. This column would show "5"
    // if asked for its caption, yet Caption and OldValue are still empty here.
    EXPECT_EQ(D.Info(),
              "\"DimensionID: 0\",\"DimensionType: 1\",\"Name: Сумма\",\"Caption: \",\"Value: 5\",\"OldValue: \",\"ID: \","
              "\"RecordNumber: 0\",\"Visible: 1\",\"ReadOnlyDimension: 0\"");
    TCCDimensions List;
    List.Add(std::make_unique<TCCDimension>("a"));
    // The list puts the whole text of a dimension in one pair of double quotes, and the quotes
    // inside appear as single ones.
    EXPECT_EQ(List.Info(), "\"'DimensionID: 0','DimensionType: 1','Name: a','Caption: ','Value: ','OldValue: ','ID: ',"
                           "'RecordNumber: 0','Visible: 1','ReadOnlyDimension: 0'\"");
}

// Names need not be unique, and a lookup by name gives the first holder. A rename changes the key
// at once: "b" is gone and the new name is found without regard to case, Cyrillic letters
// included.
TEST(CCDimensions, KeyedByNameFollowingRenames) {
    TCCDimensions List;
    Fill(List, {{"a", "0", "1"}, {"a", "0", "2"}, {"b", "1020", ""}});
    EXPECT_EQ(List.Count(), 3);
    EXPECT_EQ(List.Strings(0), "a");
    EXPECT_EQ(List.IndexOf("a"), 0);
    EXPECT_EQ(List.findByName("a")->Value(), "1");
    EXPECT_EQ(List.Get(2)->Parent(), &List);
    List.Get(2)->SetName("Колонка 1");
    EXPECT_EQ(List.Strings(2), "Колонка 1");
    EXPECT_EQ(List.IndexOf("колонка 1"), 2);
    EXPECT_EQ(List.IndexOf("b"), -1);
}

// A null pointer is refused with the same exception as a foreign item. The count stays 0, so a
// refused item leaves no entry behind.
TEST(CCDimensions, RefusesItemsThatAreNotDimensions) {
    TCCDimensions List;
    EXPECT_THROW(List.Add(std::make_unique<TCCListItem>()), EInvalidCast);
    EXPECT_THROW(List.Add(std::unique_ptr<TCCListItem>()), EInvalidCast);
    EXPECT_THROW(List.AddObject("x", std::make_unique<TCCListItem>()), EInvalidCast);
    EXPECT_EQ(List.Count(), 0);
}

// ColDims and RowDims hold copies of the dimensions, divided by identifier. A change in the list
// reaches them, but a change to a copy does not go back, so edits have to be made on the list's
// own dimensions.
TEST(CCDimensions, SplitHoldsCopiesAndFollowsChanges) {
    TCCDimensions List;
    Fill(List, {{"Бюджет", "1020", "17", 1}, {"Колонка", "0", "Сумма", 2}});
    ASSERT_EQ(List.ColDims().Count(), 1);
    EXPECT_EQ(List.RowDims().Count(), 1);
    EXPECT_EQ(List.ColDims().Get(0)->Value(), "Сумма");
    EXPECT_NE(List.ColDims().Get(0), List.Get(1));

    List.Get(1)->SetValue("Итого");
    EXPECT_EQ(List.ColDims().Get(0)->Value(), "Итого");

    List.ColDims().Get(0)->SetValue("copy only");
    EXPECT_EQ(List.Get(1)->Value(), "Итого");

    // Changing the identifier from "1020" to "0" moves the dimension to the other side: two
    // columns and no rows.
    List.Get(0)->SetDimensionID("0");
    EXPECT_EQ(List.ColDims().Count(), 2);
    EXPECT_EQ(List.RowDims().Count(), 0);

    List.Delete(0);
    EXPECT_EQ(List.ColDims().Count(), 1);

    // Changes grouped between BeginUpdate and EndUpdate must show in the split once the group is
    // closed, with nothing left of the earlier columns.
    List.BeginUpdate();
    List.Clear();
    Fill(List, {{"r", "1001", "1"}});
    List.EndUpdate();
    EXPECT_EQ(List.RowDims().Count(), 1);
    EXPECT_EQ(List.ColDims().Count(), 0);
}

// Returns the index of the last dimension added, or -1 when the source is empty.
TEST(CCDimensions, AddCopiesOfAnotherList) {
    TCCDimensions Source, Target;
    EXPECT_EQ(Target.Add(Source), -1);
    Fill(Source, {{"a", "0", "1"}, {"b", "1020", "2"}});
    EXPECT_EQ(Target.Add(Source), 1);
    EXPECT_EQ(Names(Target), (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(Target.Get(0), Source.Get(0));
    EXPECT_EQ(Target.Get(1)->Parent(), &Target);
    // Adding a list to itself must stop at the two dimensions it had at the start, giving four in
    // total with the last at index 3, and not run on over its own additions.
    EXPECT_EQ(Target.Add(Target), 3);
    EXPECT_EQ(Target.Count(), 4);
}

// The earlier content of the target goes. Keys and split have to be built for the copies as well,
// not only the list of dimensions.
TEST(CCDimensions, AssignKeysCopiesByName) {
    TCCDimensions Source, Target;
    Fill(Source, {{"Бюджет", "1020", "17", 1}, {"Колонка", "0", "Сумма", 2}});
    Fill(Target, {{"old", "0", "x"}});
    Target.Assign(&Source);
    EXPECT_EQ(Target.Strings(0), "Бюджет");
    EXPECT_EQ(Target.Strings(1), "Колонка");
    EXPECT_EQ(Target.ColDims().Count(), 1);
    EXPECT_EQ(Target.RowDims().Get(0)->Name(), "Бюджет");
    EXPECT_TRUE(Target.Equals(&Source));
}

// With equal counts, every dimension of the left list needs one with the same name and value on
// the right, and one on the right may serve several on the left. So {a=1, a=1} equals {a=1, b=2},
// but in the reverse direction b=2 finds no partner. The result therefore depends on which list is
// asked.
TEST(CCDimensions, Equals) {
    struct Case {
        const char* name;
        std::vector<Dim> a, b;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"order free", {{"a", "0", "1"}, {"b", "0", "2"}}, {{"b", "0", "2"}, {"a", "0", "1"}}, true},
        {"repeated pair matches more", {{"a", "0", "1"}, {"a", "0", "1"}}, {{"a", "0", "1"}, {"b", "0", "2"}}, true},
        {"and not the other way", {{"a", "0", "1"}, {"b", "0", "2"}}, {{"a", "0", "1"}, {"a", "0", "1"}}, false},
        {"different value", {{"a", "0", "1"}}, {{"a", "0", "2"}}, false},
        {"different count", {{"a", "0", "1"}}, {{"a", "0", "1"}, {"b", "0", "2"}}, false},
        {"identifier does not count", {{"a", "0", "1"}}, {{"a", "1020", "1"}}, true},
        {"both empty", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCDimensions A, B;
        Fill(A, c.a);
        Fill(B, c.b);
        EXPECT_EQ(A.Equals(&B), c.expected);
    }
}

// The values key and the full key follow the record numbers, while the caption follows the order
// of entry: Колонка (2) entered before Бюджет (1) gives ":17:Сумма" but "Сумма|Бюджет". A negative
// or repeated record number is replaced by 2147483647, sorts last and drops out of both keys,
// though the caption still shows the dimension. In a caption a row gives its name and a column its
// value, so a column without value adds nothing.
TEST(CCDimensions, KeysOfASet) {
    struct Case {
        const char* name;
        std::vector<Dim> dims;
        std::string sorted, values, full, caption, prefix;
    };
    const std::vector<Case> cases = {
        {"row without value and valued column", {{"Бюджет", "1020", "", 1}, {"Колонка", "0", "Сумма", 2}}, "1,2",
         ":Сумма", ":Бюджет_:Колонка_Сумма", "Бюджет|Сумма", "FC_"},
        {"sorted by record number", {{"Колонка", "0", "Сумма", 2}, {"Бюджет", "1020", "17", 1}}, "1,2", ":17:Сумма",
         ":Бюджет_17:Колонка_Сумма", "Сумма|Бюджет", "FC_"},
        {"only a column without value", {{"Колонка", "0", "", 1}}, "1", "", ":Колонка_", "", ""},
        {"column without value and a row", {{"Колонка", "0", "", 1}, {"Бюджет", "1020", "17", 2}}, "1,2", ":17",
         ":Колонка_:Бюджет_17", "Бюджет", "FR_"},
        {"same record number: the second takes no part", {{"a", "1020", "1", 1}, {"b", "1020", "2", 1}},
         "1,2147483647", ":1", ":a_1", "a|b", "FR_"},
        {"negative record number takes no part", {{"a", "1020", "1", -1}, {"b", "1020", "2", 0}}, "0,2147483647",
         ":2", ":b_2", "a|b", "FR_"},
        {"empty parts in the caption", {{"", "0", "", 1}, {"x", "0", "", 2}, {"y", "1", "", 3}}, "1,2,3", "",
         ":_:x_:y_", "y", "FR_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCDimensions List;
        Fill(List, c.dims);
        EXPECT_EQ(List.getSortedRecordNumbers(), c.sorted);
        EXPECT_EQ(List.getValuesKey(), c.values);
        EXPECT_EQ(List.getFullKey(), c.full);
        EXPECT_EQ(List.getFieldCaption(), c.caption);
        const std::string Field = List.getFieldName();
        // FC_ stands where a column with a value takes part and FR_ where only rows count. An
        // empty field name is fine here, since substr(0, 3) of an empty string is empty and does
        // not throw.
        EXPECT_EQ(Field.substr(0, 3), c.prefix);
        if (c.prefix.empty()) {
            EXPECT_EQ(Field, "");
        }
    }
}

// The unique key keeps the order of entry and pads the record number as text to six characters, so
// 12 becomes "000012" and -1 becomes "0000-1". A part containing a blank is put in quotes. Unlike
// the sorted numbers, it shows -1 as it is.
TEST(CCDimensions, RecordNumbersAndUniqueKey) {
    TCCDimensions List;
    Fill(List, {{"b", "1020", "2", 12}, {"a", "0", "x y", -1}});
    EXPECT_EQ(List.getRecordNumbers(), "12,-1");
    EXPECT_EQ(List.getSortedRecordNumbers(), "12,2147483647");
    EXPECT_EQ(List.getUniqueKey(), "000012:b:2,\"0000-1:a:x y\"");
    EXPECT_EQ(List.findByRecordNumber("12")->Name(), "b");
    // Text that is not a number finds nothing and does not throw, while the negative number -1 is
    // an ordinary value to search for.
    EXPECT_EQ(List.findByRecordNumber("x"), nullptr);
    EXPECT_EQ(List.findByRecordNumber(-1)->Name(), "a");
}

TEST(CCDimensions, ExtraSectionAndTotalDimensions) {
    TCCDimensions List;
    EXPECT_EQ(List.GetExtraSectionDimension(), nullptr);
    // The second total dimension shows that the first in list order is returned, even when its
    // value is empty and a later one has a value.
    Fill(List, {{"Итог", "6", ""}, {"Блок констант", "5", "П1"}, {"Итог 2", "6", "1"}});
    EXPECT_EQ(List.GetExtraSectionDimension()->Name(), "Блок констант");
    EXPECT_EQ(List.GetTotalDimension()->Name(), "Итог");
}

// Field names: only field-name characters, independent of entry order, and
// never the same for two different sequences.
TEST(CCDimensions, FieldNamesKeepSetsApart) {
    // Neighbouring sets differ in just one respect that a careless join would lose: where a name
    // ends and the next part begins, upper or lower case, column or row, or the order. "a_b" as
    // one row must not read like the rows "a" and "b", and "A" must differ from "a" although the
    // result holds capitals only.
    const std::vector<std::vector<Dim>> sets = {
        {{"a_b", "1020", "", 1}},
        {{"a", "1020", "", 1}, {"b", "1020", "", 2}},
        {{"x", "0", "y-z", 1}},
        {{"x-y", "0", "z", 1}},
        {{"A", "1020", "", 1}},
        {{"a", "1020", "", 1}},
        {{"AA", "1020", "", 1}},
        {{"Aa", "1020", "", 1}},
        {{"aA", "1020", "", 1}},
        {{"k", "0", "1", 1}},
        {{"k", "1020", "1", 1}},
        {{"k", "0", "1", 1}, {"r", "1020", "", 2}},
        {{"r", "1020", "", 1}, {"k", "0", "1", 2}},
        {{"Колонка", "0", "Сумма", 1}},
        {{"Колонка", "0", "сумма", 1}},
        {{"1:a", "1020", "", 1}},
        {{"a", "0", "b", 1}},
        {{"ab", "1020", "", 1}},
    };
    std::map<std::string, size_t> Seen;
    for (size_t I = 0; I < sets.size(); ++I) {
        SCOPED_TRACE(I);
        TCCDimensions List;
        Fill(List, sets[I]);
        const std::string Field = List.getFieldName();
        ASSERT_FALSE(Field.empty());
        EXPECT_EQ(Field.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"), std::string::npos) << Field;
        // emplace keeps the first entry when the name is taken, so At leads to the earlier set and
        // the message can name both.
        const auto [At, Inserted] = Seen.emplace(Field, I);
        EXPECT_TRUE(Inserted) << "same field name as set " << At->second;
    }

    // Entry order does not matter, record numbers do.
    TCCDimensions A, B;
    // Only the order of entry differs between the two lists. The same record numbers put the row
    // first and the column second in both.
    Fill(A, {{"r", "1020", "1", 1}, {"k", "0", "v", 2}});
    Fill(B, {{"k", "0", "v", 2}, {"r", "1020", "1", 1}});
    EXPECT_EQ(A.getFieldName(), B.getFieldName());
    EXPECT_EQ(A.getFieldName(), A.getFieldName(A));
}

// Compares field names with a plain description of the same sequence over 4000 random sets. The
// seed is fixed, so a collision can be repeated.
TEST(CCDimensions, FieldNamesOfRandomSetsNeverCollide) {
    std::mt19937 Random(20240611);
    const std::vector<std::string> Parts = {"", "a", "A", "_", "-", ":", "1", "a_", "_a", "Сумма", "=", "+/"};
    std::map<std::string, std::string> Seen;  // field name -> canonical sequence
    for (int Round = 0; Round < 4000; ++Round) {
        TCCDimensions List;
        std::string Canonical;
        const int N = 1 + int(Random() % 3);
        for (int I = 0; I < N; ++I) {
            const bool Column = Random() % 2 == 0;
            const std::string Name = Parts[Random() % Parts.size()] + Parts[Random() % Parts.size()];
            // Columns skip the empty first part, because a column without value has an empty field
            // name and different names would then look like collisions. Rows get no value, as it
            // does not enter their field name.
            const std::string Value = Column ? Parts[1 + Random() % (Parts.size() - 1)] : std::string();
            // Record numbers run from 1 without repeats, so no dimension drops out of the field
            // name.
            Fill(List, {{Name, Column ? "0" : "1020", Value, I + 1}});
            // The length in front of the name keeps the description unambiguous, whatever
            // characters the name holds. A column "a_" with value "1" gives "C2|a_|1#".
            Canonical += (Column ? "C" : "R") + std::to_string(Name.size()) + "|" + Name + "|" + Value + "#";
        }
        const std::string Field = List.getFieldName();
        const auto [At, Inserted] = Seen.emplace(Field, Canonical);
        // The same set may be drawn twice, so a repeated field name is no failure by itself. Only
        // a different description under the same name is.
        ASSERT_EQ(At->second, Canonical) << "collision on " << Field;
    }
}

TEST(CCDimensions, SingleDimensionFieldNamesAndLookup) {
    TCCDimensions List;
    Fill(List, {{"Бюджет", "1020", "17", 1}, {"Колонка", "0", "Сумма", 2}, {"Вид", "0", "", 3}});
    TCCDimensions Single;
    Fill(Single, {{"Бюджет", "1020", "other value", 1}});
    // A row's field name depends on its name and not on its value, so "17" and "other value" give
    // the same one.
    EXPECT_EQ(List.getFieldName(0), Single.getFieldName());
    EXPECT_EQ(List.getFieldName(*List.Get(0)), List.getFieldName(0));
    EXPECT_EQ(List.getFieldName(2), "");
    // An index past the end gives an empty name and does not throw.
    EXPECT_EQ(List.getFieldName(9), "");
    EXPECT_EQ(List.getFieldCaption(1), "Сумма");
    EXPECT_EQ(List.getFieldCaption(0), "Бюджет");

    EXPECT_EQ(List.findByFieldName(List.getFieldName(0)), List.Get(0));
    EXPECT_EQ(List.findByFieldName(List.getFieldName(1)), List.Get(1));
    // The column part as a set resolves to the first column dimension.
    TCCDimensions Columns;
    Fill(Columns, {{"Колонка", "0", "Сумма", 2}, {"Вид", "0", "", 3}});
    EXPECT_EQ(List.findByFieldName(List.getFieldName(Columns)), List.Get(1));
    EXPECT_EQ(List.findByFieldName("FR_NOTHING"), nullptr);
    EXPECT_EQ(List.findByFieldName(""), List.Get(2));  // the valueless column has the empty field name
}

TEST(CCDimensions, DimensionXML) {
    struct Case {
        const char* name;
        std::string element;
        std::string id, dimName, value;
        bool visible, readOnly;
        int32_t order;
    };
    // Missing attributes overwrite the defaults of a new dimension: "<D/>" leaves it invisible,
    // with an empty identifier and the order -1, where the constructor gives visible, "0" and 0.
    // Flags are true for exactly "1", so neither "true" nor "01" counts. A blank before the order
    // is accepted; the next test shows that one after it is not.
    const std::vector<Case> cases = {
        {"all attributes", R"(<D DIMENSION_ID="1020" NAME="Бюджет" VAL="17" IS_VISIBLE="1" DIM_ORDER="4" READONLY="1"/>)",
         "1020", "Бюджет", "17", true, true, 4},
        {"nothing given", "<D/>", "", "", "", false, false, -1},
        {"empty order", R"(<D DIM_ORDER=""/>)", "", "", "", false, false, -1},
        {"flags other than 1", R"(<D IS_VISIBLE="true" READONLY="01"/>)", "", "", "", false, false, -1},
        {"names are case sensitive", R"(<D name="x" val="1" DIMENSION_ID="0"/>)", "0", "", "", false, false, -1},
        {"blank before the order", R"(<D DIM_ORDER=" 7"/>)", "", "", "", false, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCDimension D;
        D.loadFromXML(Root(c.element));
        EXPECT_EQ(D.DimensionID(), c.id);
        EXPECT_EQ(D.Name(), c.dimName);
        EXPECT_EQ(D.Value(), c.value);
        EXPECT_EQ(D.Visible(), c.visible);
        EXPECT_EQ(D.ReadOnlyDimension(), c.readOnly);
        EXPECT_EQ(D.RecordNumber(), c.order);
        // The empty identifier left by a missing attribute makes a row, since only "0" means a
        // column.
        EXPECT_EQ(D.DimensionType(), c.id == "0" ? dtColumn : dtRow);
    }
}

// The order has to be converted before anything is stored. The element also carries a new name,
// which would show in the dimension if the load had gone halfway. 99999999999 is all digits but
// does not fit into 32 bits.
TEST(CCDimensions, BadOrderFailsAndChangesNothing) {
    for (const std::string Order : {"x", "1.5", "1 ", "99999999999"}) {
        SCOPED_TRACE(Order);
        TCCDimension D("keep");
        D.SetValue("v");
        EXPECT_THROW(D.loadFromXML(Root("<D NAME=\"new\" DIM_ORDER=\"" + Order + "\"/>")), EConvertError);
        EXPECT_EQ(D.Name(), "keep");
        EXPECT_EQ(D.Value(), "v");
        EXPECT_EQ(D.RecordNumber(), 0);
    }
}

// Saving writes into an element that already exists. Attributes the dimension does not know stay,
// and an empty value removes VAL where leaving it alone would keep the outdated "old".
TEST(CCDimensions, WritingAnEmptyValueRemovesVal) {
    const XmlElement E = Root(R"(<DIMENSION VAL="old" EXTRA="kept"/>)");
    TCCDimension D("a");
    D.SetRecordNumber(-1);
    D.SetReadOnlyDimension(true);
    D.saveToXML(E);
    EXPECT_EQ(E.Xml(), R"(<DIMENSION EXTRA="kept" DIMENSION_ID="0" NAME="a" IS_VISIBLE="1" DIM_ORDER="-1" READONLY="1"/>)");
}

TEST(CCDimensions, ListXMLRoundTrip) {
    const std::string Text = AnalysisFixture("sheet_dimensions.xml");
    TCCDimensions List;
    List.loadFromXML(Root(Text));
    ASSERT_EQ(List.Count(), 3);
    EXPECT_EQ(Names(List), (std::vector<std::string>{"Бюджет", "Колонка", "Блок констант"}));
    EXPECT_EQ(List.Get(2)->Value(), "П \"1\"");
    EXPECT_FALSE(List.Get(1)->Visible());
    EXPECT_TRUE(List.Get(1)->ReadOnlyDimension());
    EXPECT_EQ(List.Get(1)->DimensionType(), dtColumn);

    const XmlElement Out = Root("<DIMENSION/>");
    List.saveToXML(Out);
    // Compared as text, so the fixture has to keep the attribute order and the quoting that
    // saveToXML writes.
    EXPECT_EQ(Out.Xml(), Text);
}

TEST(CCDimensions, ListReadsChildrenOfAnyName) {
    TCCDimensions List;
    List.loadFromXML(Root(R"(<DIMENSIONS><SHEETDIMENSION NAME="a" DIM_ORDER="1"/><X NAME="b"/></DIMENSIONS>)"));
    EXPECT_EQ(Names(List), (std::vector<std::string>{"a", "b"}));
}

// A comment or text among the children is not an element and fails the cast. A good first child
// comes before the fault in these cases, so loading into the list one by one would already have
// lost "keep".
TEST(CCDimensions, MalformedListLeavesTheListUnchanged) {
    struct Case {
        const char* name;
        std::string text;
        bool conversion;  // else an interface-cast failure
    };
    const std::vector<Case> cases = {
        {"comment between", R"(<DIMENSION><DIMENSION NAME="x"/><!-- note --><DIMENSION NAME="y"/></DIMENSION>)", false},
        {"text between", R"(<DIMENSION><DIMENSION NAME="x"/>text</DIMENSION>)", false},
        {"bad order in the second", R"(<DIMENSION><DIMENSION NAME="x"/><DIMENSION NAME="y" DIM_ORDER="z"/></DIMENSION>)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCDimensions List;
        Fill(List, {{"keep", "1020", "1", 1}});
        TCCDimension* Kept = List.Get(0);
        if (c.conversion)
            EXPECT_THROW(List.loadFromXML(Root(c.text)), EConvertError);
        else
            EXPECT_THROW(List.loadFromXML(Root(c.text)), EInvalidCast);
        ASSERT_EQ(List.Count(), 1);
        // The same object has to be there, not an equal one, so pointers held by callers stay
        // valid after a failed load.
        EXPECT_EQ(List.Get(0), Kept);
        EXPECT_EQ(Kept->Name(), "keep");
    }
}

// ---- Captions ----------------------------------------------------------------

class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCDimension_Object::TDimensionLookups Lookups;
        // Answers with the identifier and value it was asked for, so a caption tells which pair
        // was looked up. Calls is raised before the failure is thrown and therefore counts failed
        // lookups too.
        Lookups.RowCaption = [this](const std::string& ID, const std::string& Value) {
            ++Calls;
            if (Fail)
                throw Exception("store unavailable");
            return ID + ":" + Value;
        };
        CCDimension_Object::SetDimensionLookups(std::move(Lookups));
    }
    // The installed function holds a pointer to this fixture object, so it must be removed before
    // the object is destroyed.
    void TearDown() override { CCDimension_Object::SetDimensionLookups({}); }

    int Calls = 0;
    bool Fail = false;
};

TEST_F(CaptionTest, RowCaptionIsLookedUpOncePerValue) {
    TCCDimension D;
    D.SetDimensionID("1019");
    EXPECT_EQ(D.Caption(), "");  // value never set: nothing to look up
    EXPECT_EQ(Calls, 0);
    D.SetValue("7");
    EXPECT_EQ(D.Caption(), "1019:7");
    EXPECT_EQ(D.Caption(), "1019:7");
    EXPECT_EQ(Calls, 1);
    D.SetValue("8");
    EXPECT_EQ(D.Caption(), "1019:8");
    EXPECT_EQ(Calls, 2);
    D.SetDimensionID("1020");  // the identifier alone does not refresh
    EXPECT_EQ(D.Caption(), "1019:8");

    TCCDimension Copy;
    Copy.Assign(&D);
    // Assign carries over the caption together with the value it was made for, so the copy needs
    // no lookup and the count stays at 2.
    EXPECT_EQ(Copy.Caption(), "1019:8");
    EXPECT_EQ(Calls, 2);
}

TEST_F(CaptionTest, ColumnShowsItsValueAndASetCaptionStays) {
    TCCDimension Column;
    Column.SetValue("Сумма");
    EXPECT_EQ(Column.Caption(), "Сумма");
    EXPECT_EQ(Calls, 0);
    // A caption set by hand survives repeated reading but not a new value: after SetValue("x") the
    // column shows its value again.
    Column.SetCaption("Итого");
    EXPECT_EQ(Column.Caption(), "Итого");
    Column.SetValue("x");
    EXPECT_EQ(Column.Caption(), "x");
}

TEST_F(CaptionTest, FailingLookupKeepsTheCaptionAsItStood) {
    TCCDimension D;
    D.SetDimensionID("1001");
    D.SetValue("1");
    EXPECT_EQ(D.Caption(), "1001:1");
    D.SetValue("2");
    Fail = true;
    EXPECT_THROW(D.Caption(), Exception);
    // Fail is still on, so this call would throw if it tried the lookup again. The value "2"
    // counts as handled and the caption of "1" stays.
    EXPECT_EQ(D.Caption(), "1001:1");
}

// Depends on no lookups being installed, which is why the other tests clear theirs. The value is
// then shown as it is, blanks included.
TEST(CCDimensionCaption, WithoutLookupRowShowsItsValue) {
    TCCDimension D;
    D.SetDimensionID("1039");
    D.SetValue(" 0104 ");
    EXPECT_EQ(D.Caption(), " 0104 ");
}

TEST(CCDimensionLookups, LoadByIDAndByName) {
    TCCDimension D;
    // Without lookups the identifier is still stored and the name stays empty.
    D.loadByID("1020");
    EXPECT_EQ(D.Name(), "");
    EXPECT_EQ(D.DimensionID(), "1020");

    CCDimension_Object::TDimensionLookups Lookups;
    Lookups.NameByID = [](const std::string& ID) { return ID == "1020" ? std::string("Бюджет") : std::string(); };
    Lookups.IDByName = [](const std::string& Name) { return Name == "Бюджет" ? std::string("1020") : std::string(); };
    CCDimension_Object::SetDimensionLookups(std::move(Lookups));
    D.loadByID("1020");
    EXPECT_EQ(D.Name(), "Бюджет");
    TCCDimension E;
    E.loadByName("Бюджет");
    EXPECT_EQ(E.DimensionID(), "1020");
    EXPECT_EQ(E.DimensionType(), dtRow);
    E.loadByName("Нет");
    // An unknown name empties the identifier, replacing the "1020" from the load before, so name
    // and identifier cannot belong to different dimensions.
    EXPECT_EQ(E.DimensionID(), "");
    EXPECT_EQ(E.Name(), "Нет");
    // This test has no fixture class and so no TearDown. It has to remove its lookups itself, or
    // later tests would see them.
    CCDimension_Object::SetDimensionLookups({});
}

TEST(CCDimensions, ObserverHearsEveryChange) {
    // The observer is declared before the list and so destroyed after it, which keeps the pointer
    // held by the list valid for the list's whole life.
    struct Counter : TCCDimensionsObserver {
        void DimensionsChanged() override { ++Count; }
        int Count = 0;
    } Observer;
    TCCDimensions List;
    List.SetObserver(&Observer);
    List.Add(std::make_unique<TCCDimension>("a"));
    EXPECT_GT(Observer.Count, 0);
    for (auto Change : std::vector<std::function<void()>>{
             [&] { List.Get(0)->SetValue("1"); }, [&] { List.Get(0)->SetDimensionID("5"); },
             [&] { List.Get(0)->SetVisible(false); }, [&] { List.Get(0)->SetName("b"); },
             [&] { List.Delete(0); }, [&] { List.Clear(); }}) {
        const int Before = Observer.Count;
        // The changes run in order on the same list. Delete removes the only dimension, so the
        // final Clear has to notify even though the list is already empty. The checks ask for at
        // least one notification, not an exact number.
        Change();
        EXPECT_GT(Observer.Count, Before);
    }
}

TEST(CCDimensions, TakeOverKeepsTheDimensionObjects) {
    struct Counter : TCCDimensionsObserver {
        void DimensionsChanged() override { ++Count; }
        int Count = 0;
    } Observer;
    TCCDimensions List;
    List.SetObserver(&Observer);
    List.Add(std::make_unique<TCCDimension>("Старое"));
    TCCDimensions Source;
    Source.SetDelimiter(';');
    Source.Add(std::make_unique<TCCDimension>("Бюджет"));
    Source.Add(std::make_unique<TCCDimension>("Колонка"));
    const TCCDimension* Budget = Source.Get(0);
    const TCCDimension* Column = Source.Get(1);

    // Moves the dimensions over without copying, which is why the pointers taken above stay valid.
    // The old content goes, the delimiter comes along, and the parent changes to the new list,
    // while the source ends up empty.
    List.TakeOver(Source);

    EXPECT_GT(Observer.Count, 0);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Get(0), Budget);
    EXPECT_EQ(List.Get(1), Column);
    EXPECT_EQ(List.Strings(1), "Колонка");
    EXPECT_EQ(List.Delimiter(), ';');
    EXPECT_EQ(Budget->Parent(), &List);
    EXPECT_EQ(Source.Count(), 0);
    // The split follows the new content, and renames still rename the key.
    EXPECT_EQ(List.ColDims().Count(), 2);
    List.Get(1)->SetName("Столбец");
    EXPECT_EQ(List.Strings(1), "Столбец");
    // Taking over from itself must leave the content alone. Clearing the target first, as for
    // another source, would lose both dimensions.
    List.TakeOver(List);
    EXPECT_EQ(List.Count(), 2);
}

} // namespace
