// Fields over a data set: stored text, typed access, display and edit texts,
// and the refusals the user sees.

#include "platform/db/DB.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The no-break space separates groups of digits in the expected texts. It looks like a plain
// blank, so it has a name here.
const std::string NBSP = "\u00A0";

// One store with a field of each type under test and a data set over it. The data set is left
// closed, because some tests add their own fields before opening it.
class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The format settings are global and one test changes the decimal separator. They are
        // reset before and after each test so that no test sees another's settings.
        ResetFormatSettings();
        // The order of these definitions matters: the test of the default fields compares them by
        // position.
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("NAME", ftString, 10);
        Store->AddFieldDef("QTY", ftInteger);
        Store->AddFieldDef("RATE", ftFloat);
        Store->AddFieldDef("PRICE", ftCurrency);
        Store->AddFieldDef("AMOUNT", ftBCD, 2);
        Store->AddFieldDef("EXACT", ftFMTBcd, 16);
        Store->AddFieldDef("FLAG", ftBoolean);
        Store->AddFieldDef("DOC_DATE", ftDate);
        Store->AddFieldDef("STAMP", ftDateTime);
        Store->AddFieldDef("NOTE", ftMemo);
        Store->SetActive(true);
        DS->SetDataStore(Store);
    }
    void TearDown() override { ResetFormatSettings(); }

    // Opens with default fields and puts one new record in insert state.
    void OpenAndAppend() {
        // Setting a field is refused in browse state, so tests that write fields begin here.
        DS->Open();
        DS->Append();
    }
    // Reads the first row of the store. That is the appended record, and it has its values there
    // after Post.
    std::string Stored(const char* name) {
        return Store->GetAsString(0, Store->GetFieldIndex(name));
    }

    TComponent Owner{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Owner);
    TNDataSet* DS = NewComponent<TNDataSet>(&Owner);
};

TEST_F(FieldsTest, DefaultFieldsFollowTheStoreDefinitions) {
    DS->Open();
    struct Case {
        const char* field;
        const char* className;
        TFieldType type;
    };
    // The entries stand in the order of the store's definitions, and the loop pairs entry i with
    // field i.
    const Case cases[] = {
        {"ID", "TLargeintField", ftLargeint},    {"NAME", "TStringField", ftString},
        {"QTY", "TIntegerField", ftInteger},     {"RATE", "TFloatField", ftFloat},
        {"PRICE", "TCurrencyField", ftCurrency}, {"AMOUNT", "TBCDField", ftBCD},
        {"EXACT", "TFMTBCDField", ftFMTBcd},     {"FLAG", "TBooleanField", ftBoolean},
        {"DOC_DATE", "TDateField", ftDate},      {"STAMP", "TDateTimeField", ftDateTime},
        {"NOTE", "TMemoField", ftMemo},
    };
    // Stops the test on a wrong count, since the loop below indexes the fields by the table's
    // positions.
    ASSERT_EQ(DS->FieldCount(), 11);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.field);
        TField* f = DS->Fields()[static_cast<int>(i)];
        EXPECT_EQ(f->FieldName(), c.field);
        EXPECT_EQ(f->ClassName(), c.className);
        EXPECT_EQ(f->DataType(), c.type);
        EXPECT_EQ(f->Index(), static_cast<int>(i));
        EXPECT_EQ(f->DisplayLabel(), c.field);
    }
    // The lookup ignores case, and the sizes 10 and 2 come from the store's definitions.
    EXPECT_EQ(DS->FieldByName("name")->Size(), 10);
    EXPECT_EQ(DS->FieldByName("AMOUNT")->Size(), 2);
    EXPECT_TRUE(DS->DefaultFields());
    DS->Close();
    // Default fields live from Open to Close; pointers to them must not be kept beyond that.
    EXPECT_EQ(DS->FieldCount(), 0);
}

TEST_F(FieldsTest, TextsInAndOut) {
    OpenAndAppend();
    struct Case {
        const char* name;
        const char* field;
        std::string typed;
        std::string stored;
        std::string asString;
    };
    // Each case follows one text through three forms: as typed, as stored and as read back. The
    // stored form has a decimal point and year-first dates; the read form follows the user's
    // settings. So \"12,5\" is stored as \"12.5\" and reads as \"12,5\", and typed blanks and
    // digit groups are dropped.
    const std::vector<Case> cases = {
        {"64-bit integer", "ID", " 9000000000 ", "9000000000", "9000000000"},
        {"integer", "QTY", "-42", "-42", "-42"},
        {"float typed with the comma", "RATE", "12,5", "12.5", "12,5"},
        {"float typed with a point", "RATE", "0.125", "0.125", "0,125"},
        {"currency", "PRICE", "1234,5", "1234.5", "1234,5"},
        {"grouped digits as a display format writes them", "PRICE", "1\u00A0234\u00A0567,5",
         "1234567.5", "1234567,5"},
        {"grouped integer", "QTY", "1 500", "1500", "1500"},
        {"BCD", "AMOUNT", "99,99", "99.99", "99,99"},
        {"FMTBCD keeps every digit", "EXACT", "123456789012,3456789", "123456789012.3456789",
         "123456789012,3456789"},
        {"Boolean from its text", "FLAG", "True", "1", "True"},
        {"Boolean from 0", "FLAG", "0", "0", "False"},
        {"date in the user's form", "DOC_DATE", "15.01.2024", "2024-01-15", "15.01.2024"},
        {"date and time", "STAMP", "15.01.2024 10:30:00", "2024-01-15T10:30:00",
         "15.01.2024 10:30:00"},
        {"Cyrillic text", "NAME", "Фонд №1", "Фонд №1", "Фонд №1"},
        {"memo", "NOTE", "строка 1\r\nстрока 2", "строка 1\r\nстрока 2", "строка 1\r\nстрока 2"},
    };
    // The cases share one record, so a later one overwrites an earlier one of the same field, as
    // with the two for RATE. The checks therefore stand inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TField* f = DS->FieldByName(c.field);
        f->SetAsString(c.typed);
        EXPECT_FALSE(f->Data().Null);
        // Data gives the raw stored text, before it is turned into the user's form.
        EXPECT_EQ(f->Data().Text, c.stored);
        EXPECT_EQ(f->AsString(), c.asString);
    }
    DS->Post();
    // EXACT and DOC_DATE occur in one case each, so their values are still there to be checked in
    // the store after the single Post.
    EXPECT_EQ(Stored("EXACT"), "123456789012.3456789");
    EXPECT_EQ(Stored("DOC_DATE"), "2024-01-15");
}

// A decimal field's text is the number its stored text holds, in the user's
// form, whatever shape the stored text has.
TEST_F(FieldsTest, DecimalTextsOfEveryStoredShape) {
    OpenAndAppend();
    const std::string Nines38(38, '9');
    const std::string Digits39 = "123456789012345678901234567890123456789";
    // A point, 37 zeros and a 1 make 38 decimals.
    const std::string Small38 = "0." + std::string(37, '0') + "1";
    struct Case {
        const char* name;
        std::string stored;
        std::string amount; // BCD (money) field
        std::string exact;  // FMT BCD field
    };
    // The two fields differ where decimals run out: money rounds to four, so 1.23456 reads as
    // 1,2346 and the 38 decimals as 0, while the exact field keeps the digits. Extra zeros and a
    // plus sign are dropped. Text that is no number, such as \"abc\" or a lone minus, comes back
    // unchanged.
    const Case cases[] = {
        {"integer", "7", "7", "7"},
        {"negative", "-12.5", "-12,5", "-12,5"},
        {"below one", "0.05", "0,05", "0,05"},
        {"zero", "0", "0", "0"},
        {"negative below one", "-0.5", "-0,5", "-0,5"},
        {"round hundred", "100", "100", "100"},
        {"minus alone", "-", "-", "-"},
        {"trailing zero", "1.50", "1,5", "1,5"},
        {"leading zero", "01", "1", "1"},
        {"negative zero", "-0", "0", "0"},
        {"zero with decimals", "0.0", "0", "0"},
        {"plus sign", "+3", "3", "3"},
        {"exponent", "1e3", "1000", "1000"},
        {"no integer digit", ".5", "0,5", "0,5"},
        {"no decimal digit", "5.", "5", "5"},
        {"the user's separator", "1,5", "1,5", "1,5"},
        {"blank before", " 1", "1", "1"},
        {"not a number", "abc", "abc", "abc"},
        {"four decimals", "-0.0001", "-0,0001", "-0,0001"},
        {"five decimals", "1.23456", "1,2346", "1,23456"},
        {"largest money", "922337203685477.5807", "922337203685477,5807",
         "922337203685477,5807"},
        {"fourteen integer digits", "99999999999999.9999", "99999999999999,9999",
         "99999999999999,9999"},
        {"38 digits", Nines38, Nines38, Nines38},
        {"39 digits", Digits39, Digits39, Digits39},
        {"38 decimals", Small38, "0", "0," + Small38.substr(2)},
    };
    TField* amount = DS->FieldByName("AMOUNT");
    TField* exact = DS->FieldByName("EXACT");
    // The whole table runs twice, first with the comma and then with the point as separator. The
    // order matters, because the point is switched on and not taken back until TearDown.
    for (const bool point : {false, true}) {
        if (point)
            FormatSettings().DecimalSeparator = '.';
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (point ? " with a point" : ""));
            // SetData puts the text in as it stands, past the conversion of SetAsString, so shapes
            // that typing would normalise can be tested. The false says that the value is not
            // null.
            amount->SetData(TFieldData{c.stored, false});
            exact->SetData(TFieldData{c.stored, false});
            // A comma is read as a separator only while it is the user's.
            auto inForm = [point, &c](std::string text) {
                // The table is written with commas, so the pass with the point swaps the first
                // comma of the expected text. The stored \"1,5\" is left out: with a point as
                // separator it is no number and comes back with its comma.
                if (point && c.stored != "1,5" && text.find(',') != std::string::npos)
                    text[text.find(',')] = '.';
                return text;
            };
            EXPECT_EQ(amount->AsString(), inForm(c.amount));
            EXPECT_EQ(exact->AsString(), inForm(c.exact));
            // The values read are those a full reading of the text gives, to the scale.
            TBcd bcd;
            // Stored text that does not parse with a point, such as \"abc\", has no number to
            // compare and skips this check.
            if (TryStrToBcd(c.stored, bcd, FormatSettingsWithPoint())) {
                const TBcd read = exact->AsBCD();
                EXPECT_EQ(read, bcd);
                // Scale and precision are compared as well as the value, so the field has to read
                // the text in the same shape as the full parser does.
                EXPECT_EQ(read.Scale(), bcd.Scale());
                EXPECT_EQ(read.Precision(), bcd.Precision());
            }
            Currency money;
            // The same comparison for money; text that does not read as a Currency is passed over.
            if (TryStrToCurr(c.stored, money, FormatSettingsWithPoint())) {
                EXPECT_EQ(amount->AsCurrency(), money);
            }
        }
    }
    // The record was a carrier for the texts and is dropped without reaching the store.
    DS->Cancel();
}

TEST_F(FieldsTest, TypedAccessConverts) {
    OpenAndAppend();
    DS->FieldByName("ID")->SetAsLargeInt(70);
    DS->FieldByName("RATE")->SetAsFloat(0.1);
    DS->FieldByName("PRICE")->SetAsCurrency(StrToCurr("10,25"));
    // AMOUNT has size 2, yet the third decimal survives: setting the value does not round it to
    // the field's size.
    DS->FieldByName("AMOUNT")->SetAsFloat(2.675);
    DS->FieldByName("EXACT")->SetAsBCD(StrToBcd("0,1"));
    DS->FieldByName("FLAG")->SetAsBoolean(true);
    DS->FieldByName("STAMP")->SetAsDateTime(EncodeDateTime(2024, 3, 1, 12, 0, 0, 0));
    // The same moment goes into both fields. STAMP keeps noon, and DOC_DATE drops the time and
    // stores the day alone.
    DS->FieldByName("DOC_DATE")->SetAsDateTime(EncodeDateTime(2024, 3, 1, 12, 0, 0, 0));

    EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 70);
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "70");
    EXPECT_DOUBLE_EQ(DS->FieldByName("RATE")->AsFloat(), 0.1);
    EXPECT_EQ(DS->FieldByName("PRICE")->AsCurrency(), StrToCurr("10,25"));
    EXPECT_EQ(DS->FieldByName("AMOUNT")->Data().Text, "2.675");
    EXPECT_EQ(DS->FieldByName("EXACT")->AsBCD(), StrToBcd("0,1"));
    EXPECT_TRUE(DS->FieldByName("FLAG")->AsBoolean());
    EXPECT_EQ(DS->FieldByName("FLAG")->Data().Text, "1");
    EXPECT_EQ(DS->FieldByName("STAMP")->Data().Text, "2024-03-01T12:00:00");
    EXPECT_EQ(DS->FieldByName("DOC_DATE")->Data().Text, "2024-03-01");

    struct VarCase {
        const char* field;
        TVarType type;
    };
    // QTY and NAME have not been set, so they give null whatever their type. The two money fields
    // differ: PRICE gives a double and AMOUNT a currency.
    for (const VarCase& c :
         {VarCase{"ID", varInt64}, VarCase{"QTY", varNull}, VarCase{"RATE", varDouble},
          VarCase{"PRICE", varDouble}, VarCase{"AMOUNT", varCurrency}, VarCase{"FLAG", varBoolean},
          VarCase{"STAMP", varDate}, VarCase{"NAME", varNull}}) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(VarType(DS->FieldByName(c.field)->Value()), c.type);
    }
    DS->FieldByName("QTY")->SetValue(Variant(7));
    EXPECT_EQ(VarType(DS->FieldByName("QTY")->Value()), varInteger);
    // Assigning a null variant clears the field, just as empty text does.
    DS->FieldByName("QTY")->SetValue(Null());
    EXPECT_TRUE(DS->FieldByName("QTY")->IsNull());
}

TEST_F(FieldsTest, EmptyTextIsNull) {
    OpenAndAppend();
    struct Case {
        const char* field;
        const char* before;
        const char* text;
    };
    // Text of blanks alone counts as empty for a number, as the second QTY case shows. For the
    // string field just the empty text is tried.
    for (const Case& c : {Case{"QTY", "1", ""}, Case{"QTY", "1", "  "}, Case{"RATE", "1", ""},
                          Case{"AMOUNT", "1", ""}, Case{"FLAG", "1", ""},
                          Case{"STAMP", "01.01.2024", ""}, Case{"NAME", "a", ""}}) {
        SCOPED_TRACE(c.field);
        TField* f = DS->FieldByName(c.field);
        // The field gets a value first, so the null found afterwards must come from the empty text
        // and not from the fresh record.
        f->SetAsString(c.before);
        EXPECT_FALSE(f->IsNull());
        f->SetAsString(c.text);
        EXPECT_TRUE(f->IsNull());
        EXPECT_TRUE(VarIsNull(f->Value()));
        EXPECT_EQ(f->AsString(), "");
        EXPECT_EQ(f->DisplayText(), "");
    }
}

TEST_F(FieldsTest, BadNumberTextNamesTheValue) {
    OpenAndAppend();
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    };
    // The message quotes the text as typed and names the kind of value, which depends on the
    // field: AMOUNT and EXACT speak of BCD, PRICE of floating point. A point is not taken for a
    // digit group, so \"1.000,5\" is refused.
    const Case cases[] = {
        {"QTY", "12a", "'12a' is not a valid integer value"},
        {"ID", "1,5", "'1,5' is not a valid integer value"},
        {"RATE", "двенадцать", "'двенадцать' is not a valid floating point value"},
        {"PRICE", "1.000,5", "'1.000,5' is not a valid floating point value"},
        {"AMOUNT", "x", "'x' is not a valid BCD value"},
        {"EXACT", "1..2", "'1..2' is not a valid BCD value"},
        {"FLAG", "может быть", "'может быть' is not a valid boolean value"},
        {"STAMP", "32.01.2024", "'32.01.2024' is not a valid date and time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TField* f = DS->FieldByName(c.field);
        // Starting from null lets the check after the refusal show that the bad text left nothing
        // behind.
        f->Clear();
        try {
            f->SetAsString(c.text);
            // Reached when no exception came. It records the failure and lets the remaining cases
            // run.
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_TRUE(f->IsNull());
    }
}

TEST_F(FieldsTest, DisplayFormatsUseTheRussianSeparators) {
    OpenAndAppend();
    auto* price = dynamic_cast<TFloatField*>(DS->FieldByName("PRICE"));
    auto* amount = dynamic_cast<TBCDField*>(DS->FieldByName("AMOUNT"));
    auto* exact = dynamic_cast<TFMTBCDField*>(DS->FieldByName("EXACT"));
    auto* rate = dynamic_cast<TFloatField*>(DS->FieldByName("RATE"));
    auto* qty = dynamic_cast<TIntegerField*>(DS->FieldByName("QTY"));
    // A failed cast gives null, so the test stops before the pointers are used.
    ASSERT_TRUE(price && amount && exact && rate && qty);
    price->SetAsString("1234567,891");
    amount->SetAsString("-1234567,5");
    exact->SetAsString("9876543210,125");
    rate->SetAsString("0,333333333333333333");
    qty->SetAsInteger(1500);

    struct Case {
        const char* name;
        TField* field;
        const char* display;
        const char* edit;
        std::string displayText;
        std::string text;
    };
    // DisplayText uses the display pattern. Text uses the edit pattern, or the display pattern
    // when there is none: PRICE with \"#,##0.00\" alone is edited with its digit groups, and with
    // \"0.00\" added it is edited as 1234567,89. A half is rounded away from zero, so 210,125
    // shows as 210,13. Without patterns a currency field adds \" р.\" to the shown text but not to
    // the edited one.
    const std::vector<Case> cases = {
        {"currency with a pattern", price, "#,##0.00", "", "1" + NBSP + "234" + NBSP + "567,89",
         "1" + NBSP + "234" + NBSP + "567,89"},
        {"currency edit pattern", price, "#,##0.00", "0.00", "1" + NBSP + "234" + NBSP + "567,89",
         "1234567,89"},
        {"currency field without a pattern", price, "", "", "1" + NBSP + "234" + NBSP + "567,89 р.",
         "1234567,89"},
        {"BCD negative", amount, "#,##0.00", "", "-1" + NBSP + "234" + NBSP + "567,50",
         "-1" + NBSP + "234" + NBSP + "567,50"},
        {"BCD without a pattern", amount, "", "", "-1234567,5", "-1234567,5"},
        {"FMTBCD rounds half away", exact, "#,##0.00", "0.000",
         "9" + NBSP + "876" + NBSP + "543" + NBSP + "210,13", "9876543210,125"},
        {"float general", rate, "", "", "0,333333333333333", "0,333333333333333"},
        {"integer with a pattern", qty, "#,##0", "", "1" + NBSP + "500", "1" + NBSP + "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* numeric = dynamic_cast<TNumericField*>(c.field);
        // Both patterns are set in every case, empty ones too, so nothing is left over from an
        // earlier case on the same field.
        numeric->SetDisplayFormat(c.display);
        numeric->SetEditFormat(c.edit);
        EXPECT_EQ(c.field->DisplayText(), c.displayText);
        EXPECT_EQ(c.field->Text(), c.text);
    }
}

TEST_F(FieldsTest, OtherDisplayTexts) {
    OpenAndAppend();
    auto* flag = dynamic_cast<TBooleanField*>(DS->FieldByName("FLAG"));
    auto* stamp = dynamic_cast<TDateTimeField*>(DS->FieldByName("STAMP"));
    ASSERT_TRUE(flag && stamp);
    // The first word stands for true and the second for false. They serve for input as well, in
    // either case of letters, as \"да\" shows.
    flag->SetDisplayValues("Да;Нет");
    flag->SetAsString("да");
    EXPECT_TRUE(flag->AsBoolean());
    EXPECT_EQ(flag->DisplayText(), "Да");
    flag->SetAsString("Нет");
    EXPECT_EQ(flag->DisplayText(), "Нет");
    // The words are for the user; the store still gets 0 or 1.
    EXPECT_EQ(flag->Data().Text, "0");

    stamp->SetAsDateTime(EncodeDateTime(2024, 1, 5, 9, 7, 0, 0));
    // The default form writes the hour without a leading zero: 9:07:00.
    EXPECT_EQ(stamp->DisplayText(), "05.01.2024 9:07:00");
    stamp->SetDisplayFormat("dd.mm.yyyy");
    EXPECT_EQ(stamp->DisplayText(), "05.01.2024");
    // The display pattern does not touch the text for editing, which keeps its time. If it did,
    // editing the shown date would lose the time.
    EXPECT_EQ(stamp->Text(), "05.01.2024 9:07:00");
}

TEST_F(FieldsTest, TextEventsReplaceTheField) {
    OpenAndAppend();
    TField* qty = DS->FieldByName("QTY");
    std::vector<bool> asked;
    // The last argument tells whether the text is wanted for display or for editing. The handler
    // can call AsString freely, since that does not come back to the handler.
    qty->OnGetText = [&](TField* Sender, std::string& Text, bool DisplayText) {
        asked.push_back(DisplayText);
        Text = Sender->IsNull() ? "нет" : "шт. " + Sender->AsString();
    };
    qty->OnSetText = [](TField* Sender, const std::string& Text) {
        // The handler decides what the text means: here its length in bytes becomes the value, so
        // \"abc\" gives 3.
        Sender->SetAsInteger(static_cast<int32_t>(Text.size()));
    };
    EXPECT_EQ(qty->DisplayText(), "нет");
    qty->SetText("abc");
    EXPECT_EQ(qty->AsInteger(), 3);
    EXPECT_EQ(qty->Text(), "шт. 3");
    // One request came from DisplayText and one from Text, in that order. SetText and AsInteger
    // asked for none.
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

TEST_F(FieldsTest, ValidateRefusesAndChangeFollows) {
    OpenAndAppend();
    TField* qty = DS->FieldByName("QTY");
    std::vector<std::string> trace;
    // The handler already sees the new value through the field, before it is accepted. An
    // exception from here refuses it.
    qty->OnValidate = [&](TField* Sender) {
        trace.push_back("validate " + Sender->AsString());
        if (Sender->AsInteger() < 0)
            throw Exception("Количество не может быть отрицательным");
    };
    qty->OnChange = [&](TField* Sender) { trace.push_back("change " + Sender->AsString()); };
    qty->SetAsInteger(5);
    // The refused -1 is taken back and the field holds 5 again. The trace has no \"change -1\",
    // because OnChange runs after a validation that passed.
    EXPECT_THROW(qty->SetAsInteger(-1), Exception);
    EXPECT_EQ(qty->AsInteger(), 5);
    EXPECT_EQ(trace, (std::vector<std::string>{"validate 5", "change 5", "validate -1"}));
}

TEST_F(FieldsTest, RefusalsOfWrites) {
    DS->Open();
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* message;
    };
    TField* name = DS->FieldByName("NAME");
    // The cases build on each other and must keep their order. The first needs browse state, the
    // second appends the record that the later ones write to, and the read-only flag of the third
    // stays set until the loop is over.
    const std::vector<Case> cases = {
        {"browse state", [&] { name->SetAsString("x"); }, "Dataset not in edit or insert mode"},
        {"too long",
         [&] {
             DS->Append();
             // Twelve characters for a field of ten: the write is refused, not cut as in a bound
             // edit.
             name->SetAsString("Двенадцать!!");
         },
         "Value of field 'NAME' is too long"},
        {"read-only",
         [&] {
             name->SetReadOnly(true);
             name->SetAsString("x");
         },
         "Field 'NAME' cannot be modified"},
        {"BCD precision",
         [&] {
             auto* amount = dynamic_cast<TBCDField*>(DS->FieldByName("AMOUNT"));
             // The lower precision makes the field refuse a value smaller than others it takes
             // elsewhere with its default precision.
             amount->SetPrecision(6);
             amount->SetAsString("12345,5");
         },
         "Value of field 'AMOUNT' is out of range"},
        {"wrong type", [&] { DS->FieldByName("NOTE")->SetAsInteger(1); },
         "Cannot access field 'NOTE' as type Integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.action();
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Ten characters fit a field of size ten, Cyrillic counted as characters.
    name->SetReadOnly(false);
    // These ten letters take twenty bytes in UTF-8, so a limit counted in bytes would refuse them.
    // The record from the second case is still in insert state.
    name->SetAsString("Десятьбукв");
    EXPECT_EQ(name->AsString(), "Десятьбукв");
}

// With many fields the names are looked up through a folded index, which
// follows renames and ignores case as SameText does, Cyrillic included.
TEST_F(FieldsTest, ManyFieldsAreFoundByNameInAnyCase) {
    std::vector<TField*> fields;
    for (const char* name : {"ID", "Сумма", "NORM1_TOTAL", "Ёмкость", "a", "B", "Фонд_ID", "X1",
                             "X2", "X3"}) {
        auto* field = NewComponent<TStringField>(&Owner);
        // The field has its name before it joins the data set; the rename further down covers the
        // other order.
        field->SetFieldName(name);
        field->SetDataSet(DS);
        fields.push_back(field);
    }
    // Case is folded, but letters are not merged: \"ёмкость\" finds \"Ёмкость\" and \"Емкость\"
    // does not. A name must match whole, so \"X\" does not find X1, and the empty name finds
    // nothing.
    const struct Case {
        const char* name;
        int index; // -1: none
    } cases[] = {
        {"id", 0},          {"СУММА", 1},        {"сумма", 1},  {"norm1_total", 2},
        {"ёмкость", 3},     {"ЁМКОСТЬ", 3},      {"A", 4},      {"b", 5},
        {"фОНД_id", 6},     {"Емкость", -1},     {"", -1},      {"X", -1},
    };
    // The second pass repeats the lookups, so answers given once an index exists must equal the
    // first ones.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(DS->FindField(c.name), c.index < 0 ? nullptr : fields[size_t(c.index)]);
        }
    // After a rename the old name must stop matching and the new one must match, both in another
    // case of letters.
    fields[1]->SetFieldName("Итог");
    EXPECT_EQ(DS->FindField("сумма"), nullptr);
    EXPECT_EQ(DS->FindField("ИТОГ"), fields[1]);
    // A destroyed field leaves the data set and its name lookup, while its neighbours are still
    // found. The pointer in fields[9] is dead from here on.
    fields[9]->Free();
    EXPECT_EQ(DS->FindField("x3"), nullptr);
    EXPECT_EQ(DS->FindField("x2"), fields[8]);
}

TEST_F(FieldsTest, LabelsAndLookups) {
    auto* code = NewComponent<TStringField>(&Owner);
    code->SetFieldName("NAME");
    code->SetDisplayLabel("Наименование");
    // A field given to the data set before Open takes the place of the default ones: Open then
    // adds nothing, so ID is not found although the store defines it.
    code->SetDataSet(DS);
    EXPECT_EQ(code->DisplayLabel(), "Наименование");
    EXPECT_EQ(code->DisplayName(), "Наименование");
    DS->Open();
    EXPECT_FALSE(DS->DefaultFields());
    EXPECT_EQ(DS->FieldCount(), 1);
    EXPECT_EQ(DS->FindField("name"), code);
    EXPECT_EQ(DS->FindField("ID"), nullptr);
    try {
        DS->FieldByName("КВД");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'КВД' not found");
    }
    // An open data set takes no new fields.
    auto* late = NewComponent<TStringField>(&Owner);
    late->SetFieldName("NOTE");
    EXPECT_THROW(late->SetDataSet(DS), EDatabaseError);
    DS->Close();
    // A field made by hand outlives Close, unlike a default one, so it is still valid here. It
    // leaves the data set when it is freed.
    code->Free();
    EXPECT_EQ(DS->FieldCount(), 0);
}

} // namespace
