// The sheet-level values the calculation sheets read and write through the
// workstation's objects, the parameters they ask for, the conversion of
// legacy books, and the column editing rules.

#include "GrantTestKit.h"

#include "Transfers/ZCFFPGrantSheetHelper.h"
#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

// A calculation sheet without any book that records what it is handed when its editor closes. The
// sheets made by the fixture share one list, so a test sees the calls in order, whichever sheet
// received them.
class TKeptSheet : public TSheetStub {
public:
    // The list is held by reference and belongs to the fixture, which has to outlive the sheet.
    explicit TKeptSheet(std::vector<std::string>& Taken) : FTaken(Taken) {}
    const std::string& Link() const override { return FLink; }
    void SetLink(const std::string& Value) override { FLink = Value; }
    bool HasCalcBook() override { return false; }
    std::string GetMenuTemplates(const std::string&) override { return {}; }
    bool HasLocalCalcBook() const override { return false; }
    XmlElement CalcBook() override { return {}; }
    // An empty element is recorded as "(none)", so a call with unusable XML can be told from no
    // call at all.
    void XLEditClosed(const XmlElement& Sheet) override {
        FTaken.push_back(Sheet ? Sheet.Xml() : std::string("(none)"));
    }

private:
    std::vector<std::string>& FTaken;
    std::string FLink;
};

// Replaces the factories for sheets and Excel books, so the tests decide which pieces have a
// stored book and can read what the sheets received. The factories capture the fixture itself and
// are valid just for its lifetime.
class GrantCustomTest : public GrantTest {
protected:
    void SetUp() override {
        // The base set-up runs first, and the factories are replaced before a test opens the form
        // that uses them.
        GrantTest::SetUp();
        TFFPGrantHelperMaker& Maker = ZCFFPGrantHelpers::HelperMaker();
        Maker.CalcSheet = [this](IClientObject*, TDataSet*, const std::string&) {
            return std::make_unique<TKeptSheet>(Taken);
        };
        Maker.ExcelBook = [this](IClientObject* Owner, TDataSet* Rows,
                                 const TExcelHelperSettings& Settings) {
            // Whether a book is stored is looked up when the book is created, so a test has to
            // fill Stored before Open. A piece without an entry counts as not stored, since the
            // map's operator[] inserts false.
            return std::make_unique<TStoredXLBook>(Owner, Rows, Settings,
                                                   Stored[PieceOfCalcParam(Settings.CalcParamID)]);
        };
        Maker.CustomCalcEnabled = [] { return true; };
    }
    void TearDown() override {
        // The finder is global and a test's lambda may capture its local variables, so it is
        // emptied before the next test can call it.
        ZCFFPGrantSheetHelper::LegacyTemplateFinder() = {};
        GrantTest::TearDown();
    }
    // Both accessors view the open module through another interface, so they need Open to have
    // run.
    ISpreadSheetCallback& Callback() { return *Module.As<ISpreadSheetCallback>(); }
    ICustomCalcConversionResult& Conversion() { return *Module.As<ICustomCalcConversionResult>(); }

    std::vector<std::string> Taken;
    std::map<TFFPGrantPiece, bool> Stored;
};

// Names with an index answer just for parts 1 to 5 and have to match from their first character;
// otherwise the reply is empty. Stage amounts that don't apply and unknown names answer "0"
// instead, so the two kinds of miss differ.
TEST_F(GrantCustomTest, SheetLevelValuesAreReadFromTheEdits) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    F.edtLevelling[1]->SetAsCurrency(Currency(0.75));
    // Marks part 1 as the one being calculated. PART1_AMT_1 then yields 12.5 % of 1000, which is
    // 125, while PART2_AMT_1 yields 0 because its part is not the started one.
    F.FGlobalPartNo = 1;
    struct Case {
        const char* name;
        std::string value;
    };
    const Case cases[] = {
        {"PARTLEVELLING2", F.edtLevelling[1]->GetAsString()},
        {"PARTLEVELLING6", ""},
        {"XPARTLEVELLING1", ""},
        {"PARTAMOUNT1", F.edtFund[0]->GetAsString()},
        {"PARTAMOUNT0", ""},
        {"TENPERCENT", F.edt10Percent->GetAsString()},
        {"REST", F.edtRest->GetAsString()},
        {"FUND_AMOUNT", F.edtFundAmount->GetAsString()},
        {"NEGTRANSFERTAMOUNT_SUM", "12"},
        {"PART1_AMT_1", "125"}, // 12,5 % of the part
        {"PART2_AMT_1", "0"},
        {"SOMETHING", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Callback().getCustomValues(0, c.name), c.value);
    }
    // The table compares most values with the edits themselves; this fixed amount shows that the
    // comparison is not between two empty texts.
    EXPECT_EQ(F.edtFund[0]->GetAsString(), "1000");
    // A stage amount is the started part's only while its tab shows its stages.
    F.gbxFund[0]->SetVisible(false);
    EXPECT_EQ(Callback().getCustomValues(0, "PART1_AMT_1"), "0");
    // The two conditions are tested apart: first the box is hidden with the right part started,
    // then the box is visible again but another part is started.
    F.FGlobalPartNo = 2;
    F.gbxFund[0]->SetVisible(true);
    EXPECT_EQ(Callback().getCustomValues(0, "PART1_AMT_1"), "0");
}

// Raw holds the amount in ten-thousandths. 1,23455 is 12345.5 units and goes up to the even 12346,
// while 1,23445 is 12344.5 and goes down to 12344. Negative halves behave alike: -20001.5 becomes
// -20002. Comma and point both serve as decimal separator, and surrounding spaces are ignored.
TEST_F(GrantCustomTest, WrittenValuesRoundHalvesOfTheFifthDecimalToEven) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    struct Case {
        const char* text;
        int64_t raw;
    };
    const Case cases[] = {
        {"1,23455", 12346}, {"1,23445", 12344}, {"0,00005", 0},     {"0,00015", 2},
        {"-2,00015", -20002}, {"1.5", 15000},   {" 300 ", 3000000}, {"1234567,1", 12345671000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Callback().setCustomValues("TENPERCENT", c.text);
        EXPECT_EQ(F.edt10Percent->Value().Raw(), c.raw);
    }
    Callback().setCustomValues("PARTLEVELLING3", "0,5");
    EXPECT_EQ(F.edtLevelling[2]->Value(), Currency(0.5));
    Callback().setCustomValues("PARTAMOUNT2", "600");
    EXPECT_EQ(F.edtFund[1]->Value(), Currency(600));
    // Values the sheets may not write are ignored.
    const Currency Fund = F.edtFundAmount->Value();
    // The first two names can be read but not written, PARTAMOUNT6 lies beyond the five parts, and
    // FUND.AMOUNT differs from the known name by its point. None of them raises an error or
    // changes a value.
    for (const char* Name : {"NEGTRANSFERTAMOUNT_SUM", "PART1_AMT_1", "PARTAMOUNT6", "FUND.AMOUNT"})
        Callback().setCustomValues(Name, "5");
    EXPECT_EQ(F.FNegTransfertAmountSum, Currency(12));
    EXPECT_EQ(F.edtFundAmount->Value(), Fund);
    EXPECT_EQ(F.cdsFund[0]->FieldByName("PART1_AMT_1")->AsString(), "125");
}

// The answer to the message is scripted before the write, because the message appears during the
// call. The text has to match exactly, including the previous value in its comma form.
TEST_F(GrantCustomTest, AValueThatIsNoNumberKeepsThePreviousOneAndIsReported) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    F.edtRest->SetAsCurrency(Currency(1.25));
    User.AnswerMessage(IDOK,
                       "Значение \"#ДЕЛ/0!\" расчетного листа для REST не является числом; прежнее "
                       "значение 1,25 сохранено",
                       ScriptedUser::TextMatch::Exact);
    Callback().setCustomValues("REST", "#ДЕЛ/0!");
    EXPECT_EQ(F.edtRest->Value(), Currency(1.25));
    // No answer left over proves that the message was really shown; the unchanged value alone
    // would not.
    EXPECT_EQ(User.PendingAnswers(), 0);
}

// Each entry of the request reads caller's name=source, and the reply pairs the same names with
// values. Of the eleven entries, the one without a name and the one without a source are dropped,
// which leaves nine.
TEST_F(GrantCustomTest, ParametersAnswerTheCallersNames) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    // The part entries of the request carry no number; they refer to the started part, so with 2
    // here they are compared with element 1 of the edit arrays.
    F.FGlobalPartNo = 2;
    const std::string Answer = Callback().GetCustomParams(
        "X=FUND_AMOUNT,Y=UNKNOWN,=ZC_FUND_ID,Z=,B=BUDGET_ID,F=ZC_FUND_ID,FC=ZC_FUND_ID_CAPTION,"
        "V=ZC_VER_ID,P=PART_CAPTION,A=PART_AMOUNT,L=PART_LEVELLING");
    TStringList Lines;
    Lines.SetCommaText(Answer);
    EXPECT_EQ(Lines.Count(), 9);
    EXPECT_EQ(Lines.Values("X"), F.edtFundAmount->GetAsString());
    // Values returns an empty text both for an empty value and for a missing name, so the index is
    // what proves that the unknown source keeps its entry.
    EXPECT_EQ(Lines.IndexOfName("Y"), 1);
    EXPECT_EQ(Lines.Values("Y"), "");
    EXPECT_EQ(Lines.Values("B"), "70");
    EXPECT_EQ(Lines.Values("F"), "7");
    EXPECT_EQ(Lines.Values("FC"), VarToStr(PlanningDM().ndsZCFund->LookupValues("CAPTION", Variant("7"))));
    // Guards the line above, which would also hold if both captions were empty.
    EXPECT_FALSE(Lines.Values("FC").empty());
    EXPECT_EQ(Lines.Values("V"), "3");
    EXPECT_EQ(Lines.Values("P"), "Сбалансированность");
    EXPECT_EQ(Lines.Values("A"), F.edtFund[1]->GetAsString());
    EXPECT_EQ(Lines.Values("L"), F.edtLevelling[1]->GetAsString());
}

// The reply is a comma-text list of number=template. A template name with a space puts the whole
// entry in quotes, as with the parts template; a single word goes without. A parameter that leads
// to no template gives an empty reply.
TEST_F(GrantCustomTest, LegacyBooksAreConvertedIntoTheSheetsTemplates) {
    SysDM().SetSysParam("customcalc.templates.zc.zcffpgrant.parts", "Шаблон частей");
    Open("7", "3", 1);
    EXPECT_EQ(Conversion().getTemplate("PARAM_ID=ARM_PART2_SUM"), "\"1=Шаблон частей\"");
    EXPECT_EQ(Conversion().getTemplate("PARAM_ID=ARM_FUNDAMOUNT"), "") << "no Excel book";
    EXPECT_EQ(Conversion().getTemplate("PARAM_ID=ARM_ADITIONALNORM"), "") << "no template either";
    std::vector<std::string> Asked;
    ZCFFPGrantSheetHelper::LegacyTemplateFinder() = [&](TfrmZCFFPGrantList&, TFFPGrantPiece Piece,
                                                       const std::string& Head) {
        Asked.push_back(std::to_string(static_cast<int>(Piece)) + " " + Head);
        return std::string("Норматив");
    };
    EXPECT_EQ(Conversion().getTemplate("PARAM_ID=ARM_ADITIONALNORM"), "1=Норматив");
    // The finder was asked once, with the number of the normative piece and the document head, and
    // not for the earlier requests made before it was set.
    EXPECT_THAT(Asked, ElementsAre("5 " + Conversion().getDocumentHead()));

    // The library's finder reads the old template from the piece's stored book.
    ZCFFPGrantSheetHelper::InstallSheetHelpers();
    Form().XLHelper(TFFPGrantPiece::AddNorm)
        ->XMLToCalcBook(Xmlutils::LoadFromXML(
            "<ROW><CALC_BOOK><![CDATA[книга]]></CALC_BOOK>"
            "<PARAMS>Template=zelcor.xl.default_zcffpgrant_parts</PARAMS></ROW>"));
    EXPECT_EQ(Conversion().getTemplate("PARAM_ID=ARM_ADITIONALNORM"), "\"1=Шаблон частей\"");

    // Cleared so that the mark checked at the end comes from the calls below.
    Form().frEditor->SetModified(false);
    Conversion().setCalcBook("<SPREADSHEET NAME=\"Новый\"/>", "PARAM_ID=ARM_PART1_SUM");
    Conversion().setCalcBook("не XML", "PARAM_ID=ARM_PART1_SUM");
    Conversion().setCalcBook("<SPREADSHEET/>", "PARAM_ID=ARM_BUDGCORRECT2");
    // Two entries for three calls: text that is not XML still reaches the sheet as an empty
    // element, while the budget correction parameter leads to none of the recording sheets.
    EXPECT_THAT(Taken, ElementsAre("<SPREADSHEET NAME=\"Новый\"/>", "(none)"));
    EXPECT_TRUE(Form().frEditor->Modified());
}

// Pool columns map to pieces in blocks of ten, so PART10 still belongs to part 1, PART11 opens
// part 2, PART50 closes part 5 and PART51 has no piece. In LEVELLING3_TOTAL and ARM_PART5_SUM the
// number is the part itself.
TEST_F(GrantCustomTest, ColumnsAndSheetsFindTheirExcelBooks) {
    TfrmZCFFPGrantList& F = Open();
    struct Case {
        const char* name;
        std::optional<TFFPGrantPiece> piece;
    };
    const Case cases[] = {
        {"LEVELLING3_TOTAL", TFFPGrantPiece::Part3},   {"ARM_PART5_SUM", TFFPGrantPiece::Part5},
        {"PART10_TOTAL", TFFPGrantPiece::Part1},       {"PART11_TOTAL", TFFPGrantPiece::Part2},
        {"PART50_TOTAL", TFFPGrantPiece::Part5},       {"NORM4_TOTAL", TFFPGrantPiece::AddNorm},
        {"ARM_ADITIONALNORM", TFFPGrantPiece::AddNorm}, {"NEGTRANSFERTAMOUNT_TOTAL", TFFPGrantPiece::NegTrans},
        {"BUDGPROVISION", TFFPGrantPiece::BudgProvision}, {"ARM_FUNDAMOUNT", std::nullopt},
        {"BC2", std::nullopt},                          {"PART51_TOTAL", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(F.GetXLPieceByField(c.name), c.piece);
    }
    EXPECT_EQ(F.GetXLHelperByField("PART11_TOTAL"), F.Part2XLHelper.get());
    EXPECT_EQ(F.GetXLHelperByField("ARM_FUNDAMOUNT"), nullptr);
}

// Three causes make a column read-only: a stored book for its piece, a negative transfer on the
// current line, and the lock on the whole grant. They are switched separately to show which
// columns each one reaches.
TEST_F(GrantCustomTest, CalculatedColumnsAreReadOnlyWhileABookOrTheLineHoldsThem) {
    Stored[TFFPGrantPiece::Part1] = true;
    TfrmZCFFPGrantList& F = Open();
    // The current line pays a negative transfer, or the whole grant is locked.
    auto SetLocks = [&](bool LinePaysTransfer, bool Locked) {
        TDataSet* Lines = F.frEditor->cdsLines;
        // The amount is posted, not just typed, so the line already holds it when the columns are
        // refreshed.
        Lines->Edit();
        Lines->FieldByName("NEGTRANSFERTAMOUNT_TOTAL")->SetAsString(LinePaysTransfer ? "5" : "0");
        Lines->Post();
        F.actLockEdit->SetChecked(Locked);
    };
    auto ReadOnly = [&](const char* Name) {
        TColumnEh* Column = GridColumn(Name);
        // A missing column is reported as a failure here; returning false alone would satisfy the
        // checks that expect an editable column.
        EXPECT_NE(Column, nullptr) << Name;
        return Column != nullptr && Column->ReadOnly();
    };
    // Leaving a column refreshes the state as well; the later steps call the update directly.
    F.frEditor->Grid->OnColExit(nullptr);
    EXPECT_TRUE(ReadOnly("PART1_TOTAL")) << "part 1's book is stored";
    EXPECT_TRUE(ReadOnly("LEVELLING1_TOTAL"));
    EXPECT_FALSE(ReadOnly("PART11_TOTAL"));
    EXPECT_FALSE(ReadOnly("NEGTRANSFERTAMOUNT_TOTAL"));

    SetLocks(true, false);
    F.UpdateColumnsReadOnly();
    EXPECT_TRUE(ReadOnly("PART11_TOTAL"));
    EXPECT_TRUE(ReadOnly("LEVELLING2_TOTAL"));
    EXPECT_FALSE(ReadOnly("NEGTRANSFERTAMOUNT_TOTAL")) << "the transfer itself stays editable";

    SetLocks(true, true);
    F.UpdateColumnsReadOnly();
    EXPECT_TRUE(ReadOnly("NEGTRANSFERTAMOUNT_TOTAL"));
    // With both locks lifted the other columns become editable again, but part 1 stays read-only
    // because its book is still stored.
    SetLocks(false, false);
    F.UpdateColumnsReadOnly();
    EXPECT_FALSE(ReadOnly("PART11_TOTAL"));
    EXPECT_FALSE(ReadOnly("BUDGPROVISION_TOTAL"));
    EXPECT_TRUE(ReadOnly("PART1_TOTAL"));
}

// Opening the popup decides, from the selected column, whether the action is enabled. The test
// therefore selects a column and opens the menu before each check.
TEST_F(GrantCustomTest, TheActiveBudgetCorrectionColumnIsChosenFromThePopupAndShown) {
    TfrmZCFFPGrantList& F = Open();
    TDBGridEh* Grid = F.frEditor->Grid;
    TColumnEh* Correction = GridColumn("BUDGCORRECT3_TOTAL");
    ASSERT_NE(Correction, nullptr);
    Grid->SetSelectedIndex(GridColumn("PART11_TOTAL")->Index());
    F.frEditor->GridPopupMenu->Popup(0, 0);
    EXPECT_FALSE(F.actSetActiveColumn->Enabled());

    Grid->SetSelectedIndex(Correction->Index());
    F.frEditor->GridPopupMenu->Popup(0, 0);
    EXPECT_TRUE(F.actSetActiveColumn->Enabled());
    F.frEditor->SetModified(false);
    F.actSetActiveColumn->Execute();
    EXPECT_EQ(F.FActiveField, "BUDGCORRECT3_TOTAL");
    EXPECT_TRUE(F.frEditor->Modified());
    EXPECT_TRUE(Correction->Title()->Font()->Style().Contains(fsBold));
    EXPECT_FALSE(GridColumn("BUDGCORRECT2_TOTAL")->Title()->Font()->Style().Contains(fsBold));

    // Choosing the active column again must not mark the document as changed, or the user would
    // face unsaved changes without having made one.
    F.frEditor->SetModified(false);
    F.actSetActiveColumn->Execute();
    EXPECT_FALSE(F.frEditor->Modified()) << "already the active one";
}

} // namespace
