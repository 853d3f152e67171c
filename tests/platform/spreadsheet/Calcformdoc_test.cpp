// The calculation-form document: the task the grant workstation hands it,
// the result it gives back, automatically or after the user's editing, and
// the formulas it refuses.

#include "platform/spreadsheet/Calcformdoc.h"

#include "platform/host/Kernel.h"
#include "platform/rtl/Exceptions.h"
#include "platform/spreadsheet/SpreadsheetHost.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Parent of the form under test. It notes the event code and the sender's name, so a test can
// check both how the form was closed and that nothing was sent.
class TFormOpener : public TClientObject {
public:
    std::vector<std::string> Events;
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant&, bool& Handled) override {
        Events.push_back(std::to_string(EventCode) + " " + Sender->Name());
        Handled = true;
    }
};

// The task of the fund amount (B0): the part amounts and the negative
// transfer offered as lines, the stored form given.
std::string Task(const std::string& Stored, bool Automatic, const std::string& Accuracy = "2") {
    // The X in the raw string delimiter is needed because the caption ends in a bracket followed
    // by a quote, which would close a plain raw string. The result is left empty, so a number read
    // back later was calculated by the document.
    std::string T = R"X(<PL_CALCFORM ID="15" RES_AMOUNT="" FORM_CAPTION="Объем фонда (B0)" FORM_LINES_ENABLED="0" ACCURACY=")X" +
                    Accuracy + "\"" + (Automatic ? R"( AUTOCALCULATE="1")" : "") + ">" + Stored +
                    R"(<PL_CALCFORM_ADDLINES>)"
                    R"(<PL_CALCFORM_LINE LINE_NUM="1" PL_CALCREF_ID="31" RECORD1_ID="161" RECORD2_ID="151" RECORD_VALUE="1000" MNEMONIC="B1" CAPTION="Часть 1"/>)"
                    R"(<PL_CALCFORM_LINE LINE_NUM="2" PL_CALCREF_ID="32" RECORD1_ID="161" RECORD2_ID="151" RECORD_VALUE="500,5" MNEMONIC="B2" CAPTION="Часть 2"/>)"
                    R"(<PL_CALCFORM_LINE LINE_NUM="3" PL_CALCREF_ID="0" RECORD1_ID="161" RECORD2_ID="151" RECORD_VALUE="-100" MNEMONIC="T0" CAPTION="Отрицательный трансферт"/>)"
                    R"(</PL_CALCFORM_ADDLINES></PL_CALCFORM>)";
    return T;
}

// Three levels share two names: the stored form, the record inside it, and a PL_CALCFORM_LINE that
// only holds the lines of the same name. The stored result of 1 matches no expected value, so a
// stale result would be noticed. The formula goes in unescaped and must not contain quotes or
// ampersands.
std::string Stored(const std::string& Formula, const std::string& Lines = "") {
    return R"(<PL_CALCFORM><PL_CALCFORM ID="15" CALCFORMULA=")" + Formula + R"(" RES_AMOUNT="1"><PL_CALCFORM_LINE>)" +
           Lines + "</PL_CALCFORM_LINE></PL_CALCFORM></PL_CALCFORM>";
}

class CalcformdocTest : public ::testing::Test {
protected:
    TKernel Kernel;
    ComPtr<IClientObject> Opener;

    void SetUp() override {
        // The classes have to be registered before objects are created from them by name, the
        // opener below included.
        SpreadsheetHost::RegisterHostClasses(Kernel);
        Kernel.RegisterClass("OPENER", [] { return ComPtr<IClientObject>(MakeComObject<TFormOpener>()); });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    void TearDown() override {
        // The opener is released before the kernel is cleared, so the fixture holds no reference
        // to an object while the kernel lets go of its own.
        Opener = nullptr;
        Kernel.Clear();
    }
    ComPtr<IDocument> Form() {
        // The form becomes a child of the opener under this name, which is also the name seen in
        // the recorded events.
        return Kernel.CreateObject("PL_CALCFORM", Opener.Get(), "pl_calcform_doc_edtFundAmount", "");
    }
    std::vector<std::string>& Events() { return dynamic_cast<TFormOpener*>(Opener.Get())->Events; }
};

TEST_F(CalcformdocTest, TheAutomaticModeAnswersTheResultAtOnce) {
    // The lines give B1 = 1000, B2 = 500.5 and T0 = -100, so the sum is 1400.5. ROUND to 4 places
    // yields 333.3333, and the accuracy of 2 then cuts it to 333.33. In the last case 500.5 rounds
    // to 501, and 501 - 100 = 401.
    struct Case {
        const char* Name;
        std::string Formula;
        std::string Accuracy;
        const char* Result;
    } Cases[] = {
        {"sum of mnemonics", "B1+B2+T0", "2", "1400,5"},
        {"a decimal comma", "(B1+B2)*0,1", "2", "150,05"},
        {"a decimal point and a function", "ROUND(B1/3;4)", "2", "333,33"},
        {"no decimals", "B1/3", "0", "333"},
        {"Russian function names", "ОКРУГЛ(B2;0)+T0", "2", "401"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const ComPtr<IDocument> Doc = Form();
        // With AUTOCALCULATE set, handing over the task is enough: no window is shown and the
        // result is ready when the call returns.
        Doc->SetXMLData(Task(Stored(C.Formula), true, C.Accuracy));
        const XmlElement Result = Xmlutils::LoadFromXML(Doc->XMLData());
        EXPECT_EQ(Result.GetAttribute("RES_AMOUNT"), C.Result);
        const XmlElement Record = Result.FirstChildElement("PL_CALCFORM").FirstChildElement("PL_CALCFORM");
        // The result is written twice, on the task's root and on the record inside it, and the two
        // have to agree.
        EXPECT_EQ(Record.GetAttribute("RES_AMOUNT"), C.Result);
        EXPECT_EQ(Record.GetAttribute("CALCFORMULA"), C.Formula);
        EXPECT_EQ(Doc->Get_ID(), 15);
        // Takes the form off the opener so that the next round can create a new one under the same
        // name.
        Opener->Set_Children("pl_calcform_doc_edtFundAmount", nullptr);
    }
    // The automatic mode answers through XMLData alone and does not notify the opener.
    EXPECT_TRUE(Events().empty());
}

TEST_F(CalcformdocTest, OfferedLinesRefreshTheStoredOnesAndKeepWhatTheUserTyped) {
    const ComPtr<IDocument> Doc = Form();
    Doc->SetXMLData(Task(Stored("B1+B2", R"(<PL_CALCFORM_LINE MNEMONIC="B1" CAPTION="Старая часть" RECORD_VALUE="1" EDITVALUE="2000"/>)"),
                         true));
    const XmlElement Result = Xmlutils::LoadFromXML(Doc->XMLData());
    // The typed 2000 takes precedence over the offered 1000, and B2 adds its offered 500.5.
    EXPECT_EQ(Result.GetAttribute("RES_AMOUNT"), "2500,5");
    const std::vector<XmlElement> Lines = Xmlutils::GetChildElements(
        Result.FirstChildElement("PL_CALCFORM").FirstChildElement("PL_CALCFORM").FirstChildElement("PL_CALCFORM_LINE"));
    // Lines are matched by mnemonic: the stored B1 is updated and B2 and T0 are added, so B1 does
    // not appear twice.
    ASSERT_EQ(Lines.size(), 3u);
    // Caption and value come from the offer while EDITVALUE stays. The old attributes keep their
    // places and the new ones follow, as the line is changed and not rebuilt.
    EXPECT_EQ(Lines[0].Xml(), R"(<PL_CALCFORM_LINE MNEMONIC="B1" CAPTION="Часть 1" RECORD_VALUE="1000" EDITVALUE="2000" PL_CALCREF_ID="31" RECORD1_ID="161" RECORD2_ID="151"/>)");
    // An added line gets an empty EDITVALUE, meaning that the user has typed nothing over the
    // offered value.
    EXPECT_EQ(Lines[2].Xml(), R"(<PL_CALCFORM_LINE MNEMONIC="T0" EDITVALUE="" PL_CALCREF_ID="0" RECORD1_ID="161" RECORD2_ID="151" RECORD_VALUE="-100" CAPTION="Отрицательный трансферт"/>)");
}

TEST_F(CalcformdocTest, TheUserWritesANewFormAndTakesIt) {
    const ComPtr<IDocument> Doc = Form();
    Doc->SetXMLData(Task("<PL_CALCFORM/>", false));
    Doc->Show();
    const ComPtr<ISpreadSheetEditor> Editor = Spreadsheetdoc::EditorOf(Doc.Get());
    ASSERT_TRUE(Editor);
    EXPECT_EQ(Editor->EditorCaption(), "Объем фонда (B0)");
    // Cells are addressed by name: a field of the record such as CALCFORMULA, or the mnemonic of a
    // line.
    Editor->EditorEnterCell(TCalcFormDocument::Page, "CALCFORMULA", "B1*2+T0");
    // A line may hold a formula of its own: T0 becomes 500.5 * 2 = 1001, and the form 1000 * 2 +
    // 1001 = 3001.
    Editor->EditorEnterCell(TCalcFormDocument::Page, "T0", "=B2*2");
    EXPECT_EQ(Editor->EditorCellText(TCalcFormDocument::Page, "RES_AMOUNT"), "3001");
    EXPECT_EQ(Editor->EditorCellRefusal(TCalcFormDocument::Page, "RES_AMOUNT"),
              "Результат расчетной формы считается по ее формуле");
    Editor->EditorClose(true);

    // Closing with true takes the form and sends event 0; dropping the changes sends event 1.
    EXPECT_THAT(Events(), ElementsAre("0 pl_calcform_doc_edtFundAmount"));
    const XmlElement Record = Xmlutils::LoadFromXML(Doc->XMLData()).FirstChildElement("PL_CALCFORM").FirstChildElement("PL_CALCFORM");
    // The stored form was empty, so the record and its ID had to be made from the task.
    EXPECT_EQ(Record.GetAttribute("ID"), "15");
    EXPECT_EQ(Record.GetAttribute("CALCFORMULA"), "B1*2+T0");
    EXPECT_EQ(Record.GetAttribute("RES_AMOUNT"), "3001");
}

TEST_F(CalcformdocTest, DroppingTheChangesGivesTheTaskBack) {
    const ComPtr<IDocument> Doc = Form();
    Doc->SetXMLData(Task(Stored("B1"), false));
    Doc->Show();
    const ComPtr<ISpreadSheetEditor> Editor = Spreadsheetdoc::EditorOf(Doc.Get());
    Editor->EditorEnterCell(TCalcFormDocument::Page, "CALCFORMULA", "B2");
    Editor->EditorClose(false);
    EXPECT_THAT(Events(), ElementsAre("1 pl_calcform_doc_edtFundAmount"));
    // The edit to B2 would have given 500.5. The value is 1000, so the result follows the stored
    // formula B1 and is neither the edited one nor the stored 1.
    EXPECT_EQ(Xmlutils::LoadFromXML(Doc->XMLData()).GetAttribute("RES_AMOUNT"), "1000");
}

TEST_F(CalcformdocTest, CyclesAndUnknownNamesAreRefused) {
    // T1 and T2 exist only as stored lines, and the message names both members of the ring. In
    // $A$1 the letter is looked up as a line name, since formulas here know only mnemonics. T0 is
    // -100, so T0 + 100 makes the divisor zero.
    struct Case {
        const char* Name;
        std::string Stored;
        const char* Message;
    } Cases[] = {
        {"the form's own amount", Stored("B0+B1"),
         "Обнаружена цикличность в расчетной форме \"Объем фонда (B0)\": B0"},
        {"lines in a ring",
         Stored("T1+T2", R"(<PL_CALCFORM_LINE MNEMONIC="T1" EDITVALUE="=T2+1"/><PL_CALCFORM_LINE MNEMONIC="T2" EDITVALUE="=T1*2"/>)"),
         "Обнаружена цикличность в расчетной форме \"Объем фонда (B0)\": T1, T2"},
        {"a name that is no line", Stored("B1+X5"),
         "Обозначение \"X5\" в формуле расчетной формы \"Объем фонда (B0)\" не найдено среди ее строк"},
        {"a cell reference", Stored("B1+$A$1"),
         "Обозначение \"A\" в формуле расчетной формы \"Объем фонда (B0)\" не найдено среди ее строк"},
        {"a division by zero", Stored("B1/(T0+100)"),
         "Формула расчетной формы \"Объем фонда (B0)\" не вычисляется: #DIV/0!"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const ComPtr<IDocument> Doc = Form();
        try {
            // In the automatic mode there is nobody to show the failure to, so it is thrown from
            // the call that hands over the task.
            Doc->SetXMLData(Task(C.Stored, true));
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
        // Interactively the failure is shown as the result and the form cannot be taken.
        Doc->SetXMLData(Task(C.Stored, false));
        // The editor can be reached without Show, and the document takes a new task after the
        // refused one.
        const ComPtr<ISpreadSheetEditor> Editor = Spreadsheetdoc::EditorOf(Doc.Get());
        EXPECT_EQ(Editor->EditorCellText(TCalcFormDocument::Page, "RES_AMOUNT"), C.Message);
        // The refusal has to come before the opener is notified; the empty event list at the end
        // confirms it.
        EXPECT_THROW(Editor->EditorClose(true), Exception);
        Opener->Set_Children("pl_calcform_doc_edtFundAmount", nullptr);
    }
    EXPECT_TRUE(Events().empty());
}

TEST_F(CalcformdocTest, ATaskThatIsNoCalculationFormIsRefused) {
    const ComPtr<IDocument> Doc = Form();
    // Well-formed XML with another root is refused just like text that is not XML at all.
    EXPECT_THROW(Doc->SetXMLData("<ZC_FUND/>"), Exception);
    EXPECT_THROW(Doc->SetXMLData("не XML"), Exception);
}

} // namespace
