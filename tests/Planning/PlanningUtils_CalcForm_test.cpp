// Calculation forms on amount edits, as the grant workstation drives them:
// buttons on the edit, the task handed to the calculation-form document, the
// result taken back, the form read from the server and copied into and out
// of a record element.

#include "Planning/PlanningUtils_CalcForm.h"

#include "platform/host/Client_utils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/server/Nerror.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/Xmlutils.h"
#include "support/Fixtures.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An outer PL_CALCFORM wraps an inner one of the same name, and the inner one holds identifier,
// amount and formula. T1 has an empty EDITVALUE, while T10 was changed from 10.5 to 11. The
// readers and the copying tests below rely on these differences.
const char* const StoredForm =
    R"(<PL_CALCFORM><PL_CALCFORM ID="15" RES_AMOUNT="12.349" CALCFORMULA="T1+T10">)"
    R"(<PL_CALCFORM_LINE><ROW MNEMONIC="T1" CAPTION="Один" RECORD_VALUE="2" EDITVALUE=""/>)"
    R"(<ROW MNEMONIC="T10" CAPTION="Десять" RECORD_VALUE="10.5" EDITVALUE="11"/>)"
    R"(</PL_CALCFORM_LINE></PL_CALCFORM></PL_CALCFORM>)";

// Format settings and the stores of PlanningDM are shared by the whole program, so the fixture
// resets them around the tests. Controls belong to Owner, which outlives the items and lists that
// the test bodies create on them.
class CalcFormTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFormatSettings(); }
    void TearDown() override {
        ResetFormatSettings();
        // Drops the reference rows a test has loaded; left in place, they would be found by the
        // tests that follow.
        PlanningDM().ClearStores();
    }

    // Gives the edit the same number for decimals and accuracy. The value is written with a dot,
    // although the locale of these tests uses a comma.
    TTzNumEdit* NumEdit(int decimals, const char* value) {
        auto* edit = NewControl<TTzNumEdit>(&Owner);
        edit->SetDecimals(decimals);
        edit->SetAccuracy(decimals);
        edit->SetAsString(value);
        return edit;
    }

    TComponent Owner{nullptr};
};

// ---- Buttons ----

TEST_F(CalcFormTest, ButtonsAndTheirStates) {
    auto* edit = NewControl<TTzNumEdit>(&Owner);
    std::vector<std::string> clicks;
    // The handlers hold a reference to clicks, so they may run just within this test, while the
    // edit itself lives on until the fixture ends.
    PlanningUtils::AddCalcFormButtons(
        edit, [&](TObject*) { clicks.push_back("расчет"); },
        [&](TObject*) { clicks.push_back("удаление"); });

    TEditButton* calc = PlanningUtils::GetCalcFormButton(edit);
    TEditButton* del = PlanningUtils::GetDeleteCalcFormButton(edit);
    // The getters work by position: button 0 is the calculation, button 1 the deletion. A button
    // added ahead of them would shift both.
    EXPECT_EQ(calc, Client_utils::GetButtonEdit(edit, 0));
    EXPECT_EQ(del, Client_utils::GetButtonEdit(edit, 1));
    EXPECT_EQ(calc->GlyphKind(), 0);
    EXPECT_EQ(del->GlyphKind(), 0);
    EXPECT_EQ(del->ImageIndex(), 20);
    EXPECT_EQ(del->DisabledImageIndex(), 21);
    EXPECT_EQ(del->Hint(), "Удалить расчетную форму");

    calc->OnClick(calc);
    del->OnClick(del);
    // A double click on the edit itself runs the calculation handler, which accounts for the third
    // entry in the expected list.
    edit->OnDblClick(edit);
    EXPECT_EQ(clicks, (std::vector<std::string>{"расчет", "удаление", "расчет"}));

    // The calculation button as added, then set calculated and back.
    struct Case {
        const char* name;
        bool set;
        bool calculated;
        int image, disabledImage;
        const char* hint;
        intptr_t tag;
    } cases[] = {
        {"as added", false, false, 18, 19, "Расчетная форма", 0},
        {"calculated", true, true, 16, 17, "Расчетная форма (расчитано)", 1},
        {"not calculated", true, false, 18, 19, "Расчетная форма", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row reads the button as AddCalcFormButtons left it, without setting a state.
        if (c.set)
            PlanningUtils::SetCalcFormButtonState(calc, c.calculated);
        EXPECT_EQ(calc->ImageIndex(), c.image);
        EXPECT_EQ(calc->DisabledImageIndex(), c.disabledImage);
        EXPECT_EQ(calc->Hint(), c.hint);
        // The tag carries the state as a number, 1 for calculated and 0 for not, next to the image
        // and hint that the user sees.
        EXPECT_EQ(PlanningUtils::GetComponentTag(calc), c.tag);
    }
    PlanningUtils::SetCalcFormButtonState(nullptr, true);
    // Without a component the tag reads 0, the same as for a button that is not calculated.
    EXPECT_EQ(PlanningUtils::GetComponentTag(nullptr), 0);
}

TEST_F(CalcFormTest, MissingButtonsRaise) {
    auto* edit = NewControl<TTzNumEdit>(&Owner);
    try {
        PlanningUtils::GetCalcFormButton(edit);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Не найдена кнопка расчета.");
    }
    // A single plain button satisfies the calculation getter, since it goes by position, but
    // leaves position 1 empty for the deletion getter.
    Client_utils::AddButtonToEditExt(edit, 0);
    EXPECT_NO_THROW(PlanningUtils::GetCalcFormButton(edit));
    try {
        PlanningUtils::GetDeleteCalcFormButton(edit);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Не найдена кнопка удаления расчетной формы.");
    }
}

// ---- The task ----

TEST_F(CalcFormTest, ResultTaskRoot) {
    struct Case {
        const char* name;
        const char* amount;
        int64_t id;
        const char* expected;
    };
    // An amount that is zero, negative or not a number gives an empty RES_AMOUNT, and an
    // identifier of 0 or -3 gives an empty ID. "1234.50" keeps its trailing zero because it is
    // passed on as text, while "1234,5" gets a dot for its comma.
    const Case cases[] = {
        {"nothing yet", "0", 0, R"(<PL_CALCFORM ID="" RES_AMOUNT=""/>)"},
        {"positive amount as it is", "1234.50", 15,
         R"(<PL_CALCFORM ID="15" RES_AMOUNT="1234.50"/>)"},
        {"user's decimal comma", "1234,5", 15, R"(<PL_CALCFORM ID="15" RES_AMOUNT="1234.5"/>)"},
        {"negative amount", "-5", 15, R"(<PL_CALCFORM ID="15" RES_AMOUNT=""/>)"},
        {"not a number", "много", -3, R"(<PL_CALCFORM ID="" RES_AMOUNT=""/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanningUtils::MakeCalcFormResultXML(c.amount, c.id).DocumentElement().Xml(),
                  c.expected);
    }
}

TEST_F(CalcFormTest, OfferedLines) {
    // The document is a handle to a shared tree: the calls below add lines to it although the
    // variable is const.
    const XmlDocument task = PlanningUtils::MakeCalcFormResultXML("0", 0);
    // The user's locale writes ","; amounts still travel with ".".
    ASSERT_EQ(FormatSettings().DecimalSeparator, ',');
    // Currency counts in ten-thousandths, so the raw value 1234567 is 123.4567 and appears with
    // all four decimals.
    PlanningUtils::AddCalcFormLine(task, {701}, "T1", 5, Currency::FromRaw(1234567), "Сумма фонда");
    // One record identifier is written as RECORD_ID; with two, the names are numbered RECORD1_ID
    // and RECORD2_ID. An empty list, as in the next call, writes no such attribute.
    PlanningUtils::AddCalcFormLine(task, {701, 702}, "T2", 6, Currency(-2), "Часть 1");
    PlanningUtils::AddCalcFormLine(task, {}, "T3", 0, Currency(0), "Без записи");
    // A document without a root takes no line, and the call returns without an error.
    PlanningUtils::AddCalcFormLine(XmlDocument(), {1}, "T4", 1, Currency(1), "никуда");
    // The three lines share one PL_CALCFORM_ADDLINES element, made when first needed, and LINE_NUM
    // counts from 1 within it.
    EXPECT_EQ(task.DocumentElement().Xml(),
              R"(<PL_CALCFORM ID="" RES_AMOUNT=""><PL_CALCFORM_ADDLINES>)"
              R"(<PL_CALCFORM_LINE LINE_NUM="1" PL_CALCREF_ID="5" RECORD_ID="701" )"
              R"(RECORD_VALUE="123.4567" MNEMONIC="T1" CAPTION="Сумма фонда"/>)"
              R"(<PL_CALCFORM_LINE LINE_NUM="2" PL_CALCREF_ID="6" RECORD1_ID="701" )"
              R"(RECORD2_ID="702" RECORD_VALUE="-2" MNEMONIC="T2" CAPTION="Часть 1"/>)"
              R"(<PL_CALCFORM_LINE LINE_NUM="3" PL_CALCREF_ID="0" RECORD_VALUE="0" )"
              R"(MNEMONIC="T3" CAPTION="Без записи"/>)"
              R"(</PL_CALCFORM_ADDLINES></PL_CALCFORM>)");
}

TEST_F(CalcFormTest, TaskCarriesTheStoredForm) {
    TCalcFormHelperItem item(nullptr);
    item.XMLData = StoredForm;
    const XmlDocument task = PlanningUtils::MakeCalcFormResultXML("12.35", 15);
    task.DocumentElement().SetAttribute("FORM_LINES_ENABLED", "0");
    // The form comes from a temporary document and is attached to another one, wrapper included,
    // as the text comparison below shows.
    PlanningUtils::AppendToCalcFormRoot(task, item.XML().DocumentElement());
    // Added after the stored form, so that its holder becomes the second child of the root.
    PlanningUtils::AddCalcFormLine(task, {7}, "T5", 1, Currency(1), "Строка");
    const XmlElement root = task.DocumentElement();
    // Stops the test here if a child is missing, since the next lines walk from the first child to
    // its sibling.
    ASSERT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.FirstChildElement().Xml(), StoredForm);
    EXPECT_EQ(root.FirstChildElement().NextSiblingElement().TagName(), "PL_CALCFORM_ADDLINES");
    // An empty document is accepted here as well, and nothing is attached.
    PlanningUtils::AppendToCalcFormRoot(XmlDocument(), root);
}

TEST_F(CalcFormTest, RemoveTrailingColon) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // At most one colon goes: "Сумма::" becomes "Сумма:", and a lone colon becomes an empty
    // string.
    const Case cases[] = {
        {"Сумма:", "Сумма"}, {"Сумма::", "Сумма:"}, {"Сумма", "Сумма"}, {"", ""}, {":", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PlanningUtils::RemoveTrailingColon(c.text), c.expected);
    }
}

TEST_F(CalcFormTest, CalculationReferenceByTableAndField) {
    // The lookup reads this shared store, so the rows are put there directly.
    PlanningDM().ndsPlCalcRef->PutXMLData(Xmlutils::LoadFromXML(
        "<L>"
        R"(<R ID="31" TABLENAME="ZC_FFPGRANT" FIELDNAME="FUNDAMOUNT" CAPTION="Сумма"/>)"
        R"(<R ID="32" TABLENAME="ZC_FFPGRANT" FIELDNAME="PART1_AMT" CAPTION="Часть 1"/>)"
        R"(<R TABLENAME="ZC_FFPGRANT" FIELDNAME="PART2_AMT" CAPTION="Без идентификатора"/>)"
        "</L>"));
    EXPECT_EQ(PlanningUtils::GetCalcRefID("ZC_FFPGRANT", "FUNDAMOUNT"), 31);
    EXPECT_EQ(PlanningUtils::GetCalcRefID("ZC_FFPGRANT", "PART1_AMT"), 32);
    // A row without an identifier gives 0, which a caller cannot tell from a row that was not
    // found.
    EXPECT_EQ(PlanningUtils::GetCalcRefID("ZC_FFPGRANT", "PART2_AMT"), 0);
    EXPECT_EQ(PlanningUtils::GetCalcRefID("ZC_FFPGRANT", "PART5_AMT"), 0);
    // Table and field must both match: FUNDAMOUNT is present, but under another table.
    EXPECT_EQ(PlanningUtils::GetCalcRefID("ZC_FUND", "FUNDAMOUNT"), 0);
}

// ---- The item ----

TEST_F(CalcFormTest, NewItemHasNoForm) {
    TCalcFormHelperItem item(nullptr);
    EXPECT_EQ(item.calcform_id, 0);
    EXPECT_FALSE(item.Modifed());
    EXPECT_TRUE(item.CalcFormEmpty());
    // Empty text reads as an empty root element, so callers can use the document without testing
    // for a null root.
    EXPECT_EQ(item.XML().DocumentElement().Xml(), "<PL_CALCFORM/>");
    // A missing amount reads as "0" rather than an empty string.
    EXPECT_EQ(item.GetCalcFormResAmount(), "0");
    EXPECT_EQ(item.GetFormula(), "");
    EXPECT_EQ(item.GetFormulaHint(), "");
    std::string msg;
    // With no lines to compare, the result is false, meaning there is nothing to report.
    EXPECT_FALSE(item.GetOverwritedValuesMsg(msg));

    // Text that does not parse reads as no form.
    item.XMLData = "<PL_CALCFORM><broken";
    // Unlike empty text, broken text gives a document without a root, and the readers below have
    // to cope with that.
    EXPECT_FALSE(item.XML().DocumentElement());
    EXPECT_TRUE(item.CalcFormEmpty());
    EXPECT_EQ(item.GetCalcFormResAmount(), "0");
    EXPECT_EQ(item.GetFormula(), "");
}

TEST_F(CalcFormTest, StoredFormReaders) {
    TCalcFormHelperItem item(nullptr);
    item.XMLData = StoredForm;
    EXPECT_FALSE(item.CalcFormEmpty());
    // The amount comes back as stored, with three decimals; cutting it is left to IsCalculated.
    EXPECT_EQ(item.GetCalcFormResAmount(), "12.349");
    EXPECT_EQ(item.GetFormula(), "T1+T10");
    // Starts with text already in it, to show that the message is appended and not replaced.
    std::string msg = "Было\r\n";
    EXPECT_TRUE(item.GetOverwritedValuesMsg(msg));
    // T1 is not mentioned although its RECORD_VALUE is 2, because an empty EDITVALUE means it was
    // not overwritten. T10 is reported since 11 differs from 10.5.
    EXPECT_EQ(msg, "Было\r\nЗначение Десять (11) отлично от значения справочника (10.5)\r\n");
    // A fresh document on each read: changing one leaves the item alone.
    item.XML().DocumentElement().SetAttribute("X", "1");
    EXPECT_EQ(item.XML().DocumentElement().Xml(), StoredForm);
}

TEST_F(CalcFormTest, FormulaHintReplacesWholeMnemonics) {
    struct Case {
        const char* name;
        const char* formula;
        const char* lines;
        const char* expected;
    };
    // Names are matched whole and in a single pass over the formula. In "T1*T10+T1" the T1 at the
    // start of T10 is therefore not replaced, whatever the order of the lines. The caption "T2
    // прошлого года" keeps its T2, which replacing one mnemonic after another would turn into a
    // caption.
    const Case cases[] = {
        {"T1 listed before T10", "T1*T10+T1",
         R"(<ROW MNEMONIC="T1" CAPTION="Один"/><ROW MNEMONIC="T10" CAPTION="Десять"/>)",
         "<Один>*<Десять>+<Один>"},
        {"T10 listed before T1", "T10-T1",
         R"(<ROW MNEMONIC="T10" CAPTION="Десять"/><ROW MNEMONIC="T1" CAPTION="Один"/>)",
         "<Десять>-<Один>"},
        {"mnemonic inside a longer name is left", "T1+T12",
         R"(<ROW MNEMONIC="T1" CAPTION="Один"/>)", "<Один>+T12"},
        {"caption holding a mnemonic is not replaced again", "T1+T2",
         R"(<ROW MNEMONIC="T1" CAPTION="T2 прошлого года"/><ROW MNEMONIC="T2" CAPTION="Два"/>)",
         "<T2 прошлого года>+<Два>"},
        {"Cyrillic mnemonics", "(Д1+Д2)/Д1",
         R"(<ROW MNEMONIC="Д1" CAPTION="Доход"/><ROW MNEMONIC="Д2" CAPTION="Дотация"/>)",
         "(<Доход>+<Дотация>)/<Доход>"},
        {"first of equal mnemonics wins", "T1",
         R"(<ROW MNEMONIC="T1" CAPTION="Первый"/><ROW MNEMONIC="T1" CAPTION="Второй"/>)",
         "<Первый>"},
        {"no lines", "T1*2", "", "T1*2"},
        {"empty mnemonic", "T1*2", R"(<ROW MNEMONIC="" CAPTION="Пусто"/>)", "T1*2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCalcFormHelperItem item(nullptr);
        // The formula goes into an attribute and the lines in as raw XML, so table entries have to
        // be valid in those places.
        item.XMLData = std::string(R"(<PL_CALCFORM><PL_CALCFORM CALCFORMULA=")") + c.formula +
                       R"("><PL_CALCFORM_LINE>)" + c.lines +
                       "</PL_CALCFORM_LINE></PL_CALCFORM></PL_CALCFORM>";
        EXPECT_EQ(item.GetFormulaHint(), c.expected);
    }
}

TEST_F(CalcFormTest, IsCalculatedCutsAtTheEditsDecimals) {
    struct Case {
        const char* name;
        int decimals;
        const char* edit;
        const char* result;
        bool calculated;
    };
    // Both amounts are cut, not rounded, to the decimals of the edit. With 2 decimals 12.345 and
    // 12.349 both become 12.34 and agree; with 0 decimals 12.99 becomes 12, where rounding would
    // give 13. Zero and negative amounts do not count as calculated even when the two sides are
    // equal.
    const Case cases[] = {
        {"2 decimals: cut digits agree", 2, "12.345", "12.349", true},
        {"2 decimals: 12.34 and 12.35", 2, "12.34", "12.35", false},
        {"2 decimals: exactly equal", 2, "1500.75", "1500.75", true},
        {"2 decimals: integer parts differ", 2, "13.34", "12.34", false},
        {"4 decimals: equal", 4, "12.3456", "12.3456", true},
        {"4 decimals: last digit differs", 4, "12.3456", "12.3457", false},
        {"4 decimals: cut of the fifth", 4, "12.3456", "12.34561", true},
        {"0 decimals", 0, "12", "12.99", true},
        {"zero in the edit", 2, "0", "0", false},
        {"negative in the edit", 2, "-5", "-5", false},
        {"result unreadable", 2, "5", "пять", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item is tied to the edit, from which it takes both the current amount and the number
        // of decimals.
        TCalcFormHelperItem item(NumEdit(c.decimals, c.edit));
        item.XMLData = std::string(R"(<PL_CALCFORM><PL_CALCFORM RES_AMOUNT=")") + c.result +
                       R"("/></PL_CALCFORM>)";
        EXPECT_EQ(item.IsCalculated(), c.calculated);
    }
    // Only a numeric edit can be calculated.
    TCalcFormHelperItem plain(NewControl<TEdit>(&Owner));
    plain.XMLData = R"(<PL_CALCFORM><PL_CALCFORM RES_AMOUNT="5"/></PL_CALCFORM>)";
    EXPECT_FALSE(plain.IsCalculated());
}

TEST_F(CalcFormTest, LoadCalcFormFromTheServer) {
    ScriptedServer server;
    // Replies are chosen by name, action and ID, so 15 succeeds and 16 fails whatever the order of
    // the requests.
    server.On()
        .Name("PL_CALCFORM")
        .Action("get_calc_form")
        .Attr("ID", "15")
        .ReplyFixture("Planning/pl_calcform_read.xml");
    server.On()
        .Name("PL_CALCFORM")
        .Action("get_calc_form")
        .Attr("ID", "16")
        .Fail(3001, "3001 Нет формы");

    TCalcFormHelperItem item(nullptr);
    item.LoadCalcForm();
    // An identifier of 0 means there is no form, so the server is not asked.
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(item.XMLData, "");

    item.calcform_id = 15;
    item.LoadCalcForm();
    server.ExpectRequests({R"(<PL_CALCFORM action="get_calc_form" ID="15"/>)"});
    // The stored text is the reply after parsing and writing out again, so it is compared with the
    // fixture treated the same way and not with the raw file.
    EXPECT_EQ(item.XMLData,
              Xmlutils::LoadFromXML(ReadFixture("Planning/pl_calcform_read.xml")).Xml());
    EXPECT_EQ(item.GetCalcFormResAmount(), "1500.75");
    EXPECT_EQ(item.GetFormulaHint(), "<Численность>*<Норматив>+<Прочие>");
    std::string msg;
    EXPECT_TRUE(item.GetOverwritedValuesMsg(msg));
    // The message started empty here, so it consists of the two changed lines alone, in the order
    // of the form.
    EXPECT_EQ(msg, "Значение Норматив (15.0075) отлично от значения справочника (15)\r\n"
                   "Значение Прочие (0) отлично от значения справочника (0.5)\r\n");
    // Reading from the server is not an edit; the flag stays clear so that an untouched form does
    // not look changed.
    EXPECT_FALSE(item.Modifed());

    // A failed read keeps the form.
    item.calcform_id = 16;
    // The error reaches the caller before XMLData is replaced. From then on calcform_id is 16
    // while the text is still that of form 15.
    EXPECT_THROW(item.LoadCalcForm(), ENError);
    EXPECT_EQ(item.GetCalcFormResAmount(), "1500.75");

    item.calcform_id = 0;
    item.LoadCalcForm();
    // With the identifier at 0, loading also clears a form that was held before.
    EXPECT_EQ(item.XMLData, "");
}

TEST_F(CalcFormTest, SetXMLTakesTheResultTask) {
    TCalcFormHelperItem item(nullptr);
    try {
        item.SetXML("");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TCalcFormHelperItem.SetXML: пустое XML задание");
    }
    // The exception comes before any change, so the refused task leaves the flag clear.
    EXPECT_FALSE(item.Modifed());

    // Returns the amount of the task root and keeps just the nested form. The root with its
    // AUTOCALCULATE attribute and the offered lines are dropped, as the check of XMLData shows.
    EXPECT_EQ(item.SetXML(R"(<PL_CALCFORM ID="15" RES_AMOUNT="77.5" AUTOCALCULATE="1">)"
                          R"(<PL_CALCFORM><PL_CALCFORM ID="15" RES_AMOUNT="77.5"/></PL_CALCFORM>)"
                          R"(<PL_CALCFORM_ADDLINES/></PL_CALCFORM>)"),
              "77.5");
    EXPECT_TRUE(item.Modifed());
    EXPECT_EQ(item.XMLData,
              R"(<PL_CALCFORM><PL_CALCFORM ID="15" RES_AMOUNT="77.5"/></PL_CALCFORM>)");
    EXPECT_EQ(item.GetCalcFormResAmount(), "77.5");

    // No amount and no form: "0", the stored form stays, the item is modified.
    TCalcFormHelperItem other(nullptr);
    // A task that parses counts as accepted even when it is empty, which sets the flag. The
    // unparsable one below returns the same "0", so the two differ by Modifed and not by the
    // result.
    EXPECT_EQ(other.SetXML("<PL_CALCFORM/>"), "0");
    EXPECT_TRUE(other.Modifed());
    EXPECT_TRUE(other.CalcFormEmpty());
    // A task that does not parse changes nothing.
    TCalcFormHelperItem third(nullptr);
    EXPECT_EQ(third.SetXML("<oops"), "0");
    EXPECT_FALSE(third.Modifed());

    item.calcform_id = 15;
    // Clears the identifier together with the text, so a later LoadCalcForm would not fetch the
    // deleted form again.
    item.DeleteCalcForm();
    EXPECT_EQ(item.calcform_id, 0);
    EXPECT_EQ(item.XMLData, "");
    EXPECT_TRUE(item.Modifed());
}

TEST_F(CalcFormTest, FormIntoARecordElementAndBack) {
    TCalcFormHelperItem item(nullptr);
    item.XMLData = StoredForm;
    // The inner element of StoredForm without its outer wrapper, which is the part that travels
    // inside a record.
    const char* const Record =
        R"(<PL_CALCFORM ID="15" RES_AMOUNT="12.349" CALCFORMULA="T1+T10"><PL_CALCFORM_LINE>)"
        R"(<ROW MNEMONIC="T1" CAPTION="Один" RECORD_VALUE="2" EDITVALUE=""/>)"
        R"(<ROW MNEMONIC="T10" CAPTION="Десять" RECORD_VALUE="10.5" EDITVALUE="11"/>)"
        R"(</PL_CALCFORM_LINE></PL_CALCFORM>)";
    struct Case {
        const char* name;
        bool asAttribute;
    };
    const Case cases[] = {{"element", false}, {"attribute", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement record = Xmlutils::LoadFromXML(R"(<ZC_FFPGRANT ID="3"/>)");
        // Writes the form under a holder named after the field, either as a child element or as
        // text in an attribute.
        item.GetXMLData(record, "FUNDAMOUNT_CF", c.asAttribute);
        // The attribute text has the holder name twice, one inside the other, while the element
        // form has it once. PutXMLData must undo both shapes.
        if (c.asAttribute)
            EXPECT_EQ(record.GetAttribute("FUNDAMOUNT_CF"),
                      std::string("<FUNDAMOUNT_CF><FUNDAMOUNT_CF>") + Record +
                          "</FUNDAMOUNT_CF></FUNDAMOUNT_CF>");
        else
            EXPECT_EQ(record.Xml(), std::string(R"(<ZC_FFPGRANT ID="3"><FUNDAMOUNT_CF>)") +
                                        Record + "</FUNDAMOUNT_CF></ZC_FFPGRANT>");

        // Back into a fresh item: the record inside a bare wrapper.
        TCalcFormHelperItem back(nullptr);
        // Writing the record out and parsing it again makes sure the form survives the escaping
        // inside an attribute.
        back.PutXMLData(Xmlutils::LoadFromXML(record.Xml()), "FUNDAMOUNT_CF", c.asAttribute);
        // The outer PL_CALCFORM is put back, so the text equals StoredForm and the usual readers
        // work on it.
        EXPECT_EQ(back.XMLData, std::string("<PL_CALCFORM>") + Record + "</PL_CALCFORM>");
        EXPECT_EQ(back.GetFormula(), "T1+T10");
        // Taking a form over from a record counts as loading, not as an edit.
        EXPECT_FALSE(back.Modifed());
    }
}

TEST_F(CalcFormTest, RecordElementWithoutForm) {
    // No form in the item: the holder goes alone.
    TCalcFormHelperItem empty(nullptr);
    const XmlElement record = Xmlutils::LoadFromXML(R"(<ZC_FFPGRANT ID="3"/>)");
    // An item without a form still writes its holder, so the record shows the field as present but
    // empty.
    empty.GetXMLData(record, "PART1_CF", false);
    empty.GetXMLData(record, "PART2_CF", true);
    EXPECT_EQ(
        record.Xml(),
        R"(<ZC_FFPGRANT ID="3" PART2_CF="&lt;PART2_CF&gt;&lt;PART2_CF/&gt;&lt;/PART2_CF&gt;"><PART1_CF/></ZC_FFPGRANT>)");

    // Nothing to read: the item keeps its form.
    TCalcFormHelperItem item(nullptr);
    item.XMLData = StoredForm;
    // Three ways of having no form: an empty child element, an attribute whose holders are empty,
    // and a name that the record does not contain.
    item.PutXMLData(record, "PART1_CF", false);
    item.PutXMLData(record, "PART2_CF", true);
    item.PutXMLData(record, "PART3_CF", true);
    EXPECT_EQ(item.XMLData, StoredForm);

    // An empty attribute falls back to the child element of that name.
    const XmlElement mixed = Xmlutils::LoadFromXML(
        R"(<ZC_FFPGRANT PART1_CF=""><PART1_CF><PL_CALCFORM ID="9"/></PART1_CF></ZC_FFPGRANT>)");
    // Although an attribute is asked for, the empty PART1_CF leads on to the child element, and
    // its form with ID 9 replaces the stored one.
    item.PutXMLData(mixed, "PART1_CF", true);
    EXPECT_EQ(item.XMLData, R"(<PL_CALCFORM><PL_CALCFORM ID="9"/></PL_CALCFORM>)");
}

// ---- The list ----

TEST_F(CalcFormTest, OneItemPerControl) {
    auto* fund = NumEdit(2, "0");
    auto* part = NumEdit(2, "0");
    TCalcFormHelperList list;
    TCalcFormHelperItem* first = list.Add(fund);
    // Adding a control again returns its existing item, so form data already attached to it is not
    // lost and the count stays at two.
    EXPECT_EQ(list.Add(fund), first);
    list.Add(part);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find(fund), first);
    EXPECT_EQ(list.GetByObj(part), list.GetItems(1));
    // Find answers an unknown control with null, whereas GetByObj raises, so callers choose by
    // whether absence is an error.
    EXPECT_EQ(list.Find(nullptr), nullptr);

    // A class not used elsewhere in the list, since the message names the class of the control.
    auto* stranger = NewControl<TTzMaskEdit>(&Owner);
    try {
        list.GetByObj(stranger);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "CalcFormHelper - не найден объект TTzMaskEdit");
    }
    // An index past the end fails with the list's own error, distinct from the one for a null
    // entry below.
    EXPECT_THROW(list.GetItems(2), EListError);
    // Goes past the typed Add to the base class, which accepts a null entry. This makes index 2
    // valid but without an item.
    list.TList::Add(nullptr);
    try {
        list.GetItems(2);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "CalcFormHelper - не найден объект: TCalcFormHelperList.GetItems");
    }
    // Has to cope with the null entry that is still in the list.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Find(fund), nullptr);
}

TEST_F(CalcFormTest, LoadCalcFormsInListOrder) {
    ScriptedServer server;
    // The reply repeats the requested identifier, so a form that landed in the wrong item would be
    // visible.
    server.On().Name("PL_CALCFORM").Action("get_calc_form").ReplyWith([](const XmlElement& r) {
        return R"(<L><PL_CALCFORM ID=")" + r.GetAttribute("ID") + R"(" RES_AMOUNT="1"/></L>)";
    });
    TCalcFormHelperList list;
    list.Add(NumEdit(2, "0"))->calcform_id = 22;
    list.Add(NumEdit(2, "0"));
    list.Add(NumEdit(2, "0"))->calcform_id = 21;
    // This item has no identifier. The old form is put in to show that loading the list clears it.
    list.GetItems(1)->XMLData = StoredForm;
    list.LoadCalcForms();
    // The requests follow the list, 22 before 21, and not the size of the identifiers; the item in
    // the middle sends none.
    server.ExpectRequests({R"(<PL_CALCFORM action="get_calc_form" ID="22"/>)",
                           R"(<PL_CALCFORM action="get_calc_form" ID="21"/>)"});
    EXPECT_EQ(list.GetItems(0)->XMLData, R"(<L><PL_CALCFORM ID="22" RES_AMOUNT="1"/></L>)");
    EXPECT_EQ(list.GetItems(1)->XMLData, "");
    EXPECT_EQ(list.GetItems(2)->GetCalcFormResAmount(), "1");
}

} // namespace
