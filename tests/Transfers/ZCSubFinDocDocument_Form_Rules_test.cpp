// The financing document's rules against the scripted server and user: the
// checks before a save, the questions of a change of method or fund, the
// blank's recipient, bulk additions and the record's sums.

#include "SubFinDocTestKit.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace SubFinDocTestKit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string Fixture = "Transfers/subvention_document.xml";

// The fixture with attributes replaced (an empty value removes one) and,
// when Lines is given, other lines.
std::string FixtureWith(std::initializer_list<std::pair<const char*, std::string>> Changes,
                        const char* Lines = nullptr) {
    // The file is parsed afresh on each call, so changes made for one case do not reach the next.
    const XmlElement Record = Xmlutils::LoadFromXML(ReadFixture(Fixture));
    for (const auto& [Name, Value] : Changes) {
        if (Value.empty())
            Record.RemoveAttribute(Name);
        else
            Record.SetAttribute(Name, Value);
    }
    // Null keeps the fixture's two lines, while "<ZC_SUBFINLINE/>" is an empty container and means
    // a document without lines.
    if (Lines != nullptr) {
        // The container and the lines inside it share one tag name. The direct child of the record
        // is the container, so the whole set of lines is exchanged at once.
        const XmlElement Old = Record.FirstChildElement("ZC_SUBFINLINE");
        Record.ReplaceChild(
            Xmlutils::CloneXMLNodeToXMLDoc(Xmlutils::LoadFromXML(Lines), Record.OwnerDocument()),
            Old);
    }
    return Record.Xml();
}

// The record is embedded character for character, so a comparison with this text also proves that
// saving changed nothing else in it.
std::string Perform(const std::string& Record) {
    return R"(<REFERENCE ref_name="ZC_SUBVENTIONFK" action="perform">)" + Record + "</REFERENCE>";
}

class DocumentRulesTest : public FinancingTest {
protected:
    void SetUp() override {
        FinancingTest::SetUp();
        // The scripted server answers a save with the record it received, raised to VERSION 4. The
        // record is cloned first so that the attribute is not written into the request.
        Server.On().Name("REFERENCE").Action("perform").ReplyWith([](const XmlElement& Request) {
            const XmlElement Saved = Xmlutils::CloneXMLNodeToXMLDoc(Request.FirstChildElement());
            Saved.SetAttribute("VERSION", "4");
            return Saved.Xml();
        });
    }

    // The user presses OK; true when the document was saved and closed.
    bool PressOK(TfrmZCSubFinDocDocument& F) {
        ScriptedUser::Press(*F.btnOK);
        // A refused save leaves the form open, so its visibility serves as the result. After true
        // the caller must not close the document again.
        return !F.Visible();
    }

    // The user picks Value into the record's field (what a picker does).
    static void Pick(TfrmZCSubFinDocDocument& F, TField* Field, int64_t Value) {
        // Editing is started only if the record is not being edited yet, and nothing is posted
        // here. The form's reaction to the new value happens while the field is set, so answers to
        // its questions must be scripted before Pick is called.
        if (!F.cds_Doc->Editing())
            F.cds_Doc->Edit();
        Field->SetAsLargeInt(Value);
    }
};

// ---- Checks before a save ----

TEST_F(DocumentRulesTest, RequiredRecipientsAreCheckedBeforeTheSave) {
    struct Case {
        const char* name;
        const char* lines;
        std::string shown;
    };
    // A recipient of 0 counts as missing just like an absent ORG_ID. In the second case the first
    // line is complete, and the one bad line is enough to refuse the save.
    const Case cases[] = {
        {"no lines", "<ZC_SUBFINLINE/>",
         "Выбранный шаблон бланка расхода требует обязательного заполнения бюджетополучателя, "
         "однако "
         "строки в документе отсутствуют."},
        {"a line with recipient 0",
         R"(<ZC_SUBFINLINE><ZC_SUBFINLINE ZC_BUDGET_ID="101" ORG_ID="2002"/><ZC_SUBFINLINE ZC_BUDGET_ID="109" ORG_ID="0"/></ZC_SUBFINLINE>)",
         "Выбранный шаблон бланка расхода требует обязательного заполнения бюджетополучателя, "
         "однако "
         "в одной или нескольких строках документа бюджетополучатель не указан."},
        {"a line without recipient",
         R"(<ZC_SUBFINLINE><ZC_SUBFINLINE ZC_BUDGET_ID="101"/></ZC_SUBFINLINE>)",
         "Выбранный шаблон бланка расхода требует обязательного заполнения бюджетополучателя, "
         "однако "
         "в одной или нескольких строках документа бюджетополучатель не указан."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server.Clear();
        User.ClearShown();
        TfrmZCSubFinDocDocument& F =
            OpenDocument("SUBVENTION", FixtureWith({{"ESTIMATE_ID", "192"}}, c.lines));
        EXPECT_FALSE(PressOK(F));
        EXPECT_THAT(User.ShownTexts(), ElementsAre(c.shown));
        // Reading the blank is the sole request: the check must refuse before a "perform" goes
        // out.
        Server.ExpectRequests({BlankRead("192")});
        // The refused document is still open and has to be closed before the next case opens its
        // own.
        Doc->Close(true);
        Clientobject::ProcessReleased();
    }
}

TEST_F(DocumentRulesTest, RecipientsInEveryLineLetTheDocumentSave) {
    // Blank 192 is the one that demands recipients, and the fixture's own lines have them. The
    // same blank therefore lets this record through unchanged.
    const std::string Record = FixtureWith({{"ESTIMATE_ID", "192"}});
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", Record);
    EXPECT_TRUE(PressOK(F));
    Server.ExpectRequests({BlankRead("192"), Perform(Record)});
    EXPECT_THAT(Events, ElementsAre("0 financing_doc"));
}

TEST_F(DocumentRulesTest, CodesOfTheDocumentAgainstItsPurposefulGrant) {
    struct Case {
        const char* name;
        const char* control;
        bool right;
        const char* kcsr;
        int answer; // 0: no question
        std::string refusal;
    };
    const std::string Mismatch = "Коды КЦСР и КВР документа должны соответствовать кодам КЦСР и "
                                 "КВР поля \"Целевое назначение\"!";
    // KCSR 5210100 agrees with grant 601 and 5210200 does not. With the control on, a mismatch is
    // refused outright without the right and becomes a question with it. Answering no then adds a
    // second message that the save was interrupted. A code of 0 is left out of the comparison.
    const Case cases[] = {
        {"control off", "0", false, "5210200", 0, ""},
        {"no right: refused", "1", false, "5210200", 0, Mismatch},
        {"right, the user goes on", "1", true, "5210200", IDYES, ""},
        {"right, the user stops", "1", true, "5210200", IDNO,
         "Сохранение прервано пользователем, т.к. коды КЦСР и КВР документа должны соответствовать "
         "кодам КЦСР и КВР поля \"Целевое назначение\"!"},
        {"codes agree", "1", false, "5210100", 0, ""},
        {"a code 0 never disagrees", "1", false, "0", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysDM().SetSysParam("planning.purposefulgrant.codescontrol", c.control);
        // The right is granted or revoked explicitly in each case, because the setting would
        // otherwise carry over from the case before.
        if (c.right)
            SysDM().GrantRight("Zelcor.PurposefulGrant.CodesControl");
        else
            SysDM().RevokeRight("Zelcor.PurposefulGrant.CodesControl");
        // An answer is scripted solely where a question is expected. The exact match covers the
        // refusal text, the line break and the added question.
        if (c.answer != 0)
            User.AnswerMessage(c.answer, Mismatch + "\rПродолжить работу?",
                               ScriptedUser::TextMatch::Exact);
        Server.Clear();
        User.ClearShown();
        const std::string Record =
            FixtureWith({{"PURPOSEFULGRANT_ID", "601"}, {"KCSR_CODE", c.kcsr}});
        TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", Record);
        const bool Saved = PressOK(F);
        // An empty refusal text in the table means that the save is expected to succeed.
        EXPECT_EQ(Saved, c.refusal.empty());
        if (c.answer != 0) {
            EXPECT_EQ(User.Shown().front().Flags, MB_YESNO | MB_ICONWARNING);
        }
        if (Saved) {
            Server.ExpectRequests({BlankRead("191"), Perform(Record)});
        } else {
            // The last text is compared because the case answered with no shows two: first the
            // question, then the refusal.
            EXPECT_EQ(User.ShownTexts().back(), c.refusal);
            Server.ExpectRequests({BlankRead("191")});
            // A saved document has closed itself, so just the refused one is closed here.
            Doc->Close(true);
        }
        Clientobject::ProcessReleased();
    }
}

TEST_F(DocumentRulesTest, PrivilegedUserIsAskedInsteadOfRefused) {
    // The parameter is accepted as "True" as well as "1".
    SysDM().SetSysParam("planning.purposefulgrant.codescontrol", "True");
    // Full rights take the place of the named right. The mismatch comes from the KVR code this
    // time, 522 against the fixture's 521.
    SysDM().SetFullRights(true);
    TfrmZCSubFinDocDocument& F = OpenDocument(
        "SUBVENTION", FixtureWith({{"PURPOSEFULGRANT_ID", "601"}, {"KVR_CODE", "522"}}));
    EXPECT_EQ(F.GetCodesControlMode(), 1);
    User.AnswerMessage(IDYES, "Продолжить работу?");
    EXPECT_TRUE(PressOK(F));
}

// ---- The calculation method ----

TEST_F(DocumentRulesTest, ChangedMethodZeroesTheLinesWhenTheUserAgrees) {
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", ReadFixture(Fixture));
    EXPECT_EQ(F.frLines->cdsLinesCALCSTR->DisplayLabel(), "Доля населения");
    // The question lists the three amounts and the text column under its current label, which
    // depends on the method. A new label or amount column changes this text.
    User.AnswerMessage(
        IDOK,
        "У всех записей будут обнулены следующие поля: \"Сумма (1-й год планирования)\", "
        "\"Сумма (2-й год планирования)\", \"Сумма (3-й год планирования)\", "
        "\"Доля населения\"\rПродолжить ?",
        ScriptedUser::TextMatch::Exact);
    // The fixture's method is 241. The zeroing happens inside this assignment, so the checks below
    // need no further step.
    Pick(F, F.cds_Doc_PL_CALCMETHOD_ID, 242);

    EXPECT_EQ(User.Shown().front().Flags, MB_OKCANCEL | MB_ICONWARNING);
    TNDataSet* Lines = F.frLines->cdsLines;
    // Agreeing clears more than the question lists: besides the amounts and the text of the lines,
    // the remark becomes null, the document's sum drops to 0 and the calculation parameters are
    // emptied.
    EXPECT_EQ(Column(Lines, "AMOUNT"), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(Column(Lines, "AMOUNT3YEAR"), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(Column(Lines, "CALCSTR"), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(F.cds_Doc_REMARK->IsNull());
    EXPECT_EQ(F.cds_Doc_AMOUNT->AsString(), "0");
    // The accepted method becomes the value to which a later refusal would return.
    EXPECT_EQ(VarToStr(F.OldCalcMethodID()), "242");
    EXPECT_TRUE(F.CalcParams().empty());
    EXPECT_EQ(F.frLines->cdsLinesCALCSTR->DisplayLabel(), " ") << "a sheet's method has no text";
    EXPECT_FALSE(F.frLines->Grid->FindFieldColumn("CALCSTR")->Visible());
    Server.ExpectRequests({BlankRead("191")});
}

TEST_F(DocumentRulesTest, DeclinedMethodComesBackAndTheLinesStay) {
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", ReadFixture(Fixture));
    // Matching part of the question is enough here, as the full wording is checked in the test
    // above.
    User.AnswerMessage(IDCANCEL, "обнулены");
    Pick(F, F.cds_Doc_PL_CALCMETHOD_ID, 242);
    // Refusing restores 241. Amounts, remark and calculation parameters must also be as loaded, so
    // nothing may be cleared before the answer is known.
    EXPECT_EQ(F.cds_Doc_PL_CALCMETHOD_ID->AsString(), "241");
    EXPECT_EQ(Column(F.frLines->cdsLines, "AMOUNT"),
              (std::vector<std::string>{"1500000,5", "2000000"}));
    EXPECT_EQ(F.CalcParams(), R"(<PARAMS SHARE="0.428;0.572"/>)");
    EXPECT_EQ(F.cds_Doc_REMARK->AsString(), "Субвенции на переданные полномочия");
    Server.ExpectRequests({BlankRead("191")});
}

TEST_F(DocumentRulesTest, MethodWithoutLinesOrTheSameMethodAsksNothingButDropsTheParameters) {
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", ReadFixture(Fixture));
    // The same method sets off the change handling but puts no question. The parameters are
    // dropped while the amounts stay, unlike after a refusal, where the parameters are kept.
    Pick(F, F.cds_Doc_PL_CALCMETHOD_ID, 241);
    EXPECT_TRUE(F.CalcParams().empty()) << "the same method again";
    EXPECT_EQ(Column(F.frLines->cdsLines, "AMOUNT"),
              (std::vector<std::string>{"1500000,5", "2000000"}));

    // Without lines there is nothing to zero, so the new method is accepted silently.
    TfrmZCSubFinDocDocument& G = OpenDocument("SUBVENTION", FixtureWith({}, "<ZC_SUBFINLINE/>"));
    Pick(G, G.cds_Doc_PL_CALCMETHOD_ID, 242);
    EXPECT_EQ(VarToStr(G.OldCalcMethodID()), "242");
    EXPECT_THAT(User.ShownTexts(), IsEmpty());
    // Two forms were opened, and each reads its blank once.
    Server.ExpectRequests({BlankRead("191"), BlankRead("191")});
}

// ---- The fund ----

TEST_F(DocumentRulesTest, FundOfAnotherFinancingKindAsksBeforeTheLinesGo) {
    struct Case {
        const char* name;
        int64_t fund;
        int answer; // 0: no question
        size_t lines;
        bool projects;
        const char* field;
    };
    // The fixture holds fund 162. Fund 161 is of the same kind, so it is taken without a question
    // and both lines stay. Fund 163 is an investment fund: agreeing removes the lines and shows
    // the projects, declining restores 162 and leaves the lines.
    const Case cases[] = {
        {"another ordinary fund", 161, 0, 2, false, "161"},
        {"investment fund, the user agrees", 163, IDOK, 0, true, "163"},
        {"investment fund, the user declines", 163, IDCANCEL, 2, false, "162"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User.ClearShown();
        Server.Clear();
        TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", ReadFixture(Fixture));
        if (c.answer != 0)
            User.AnswerMessage(c.answer, "Строки документа будут удалены. Продолжить?",
                               ScriptedUser::TextMatch::Exact);
        Pick(F, F.cds_Doc_ZC_FUND_ID, c.fund);
        EXPECT_EQ(User.ShownTexts().size(), c.answer != 0 ? 1u : 0u);
        EXPECT_EQ(F.frLines->cdsLines->RecordCount(), static_cast<int>(c.lines));
        EXPECT_EQ(F.frLines->IsInvestmentProjectVisible(), c.projects);
        EXPECT_EQ(F.cds_Doc_ZC_FUND_ID->AsString(), c.field);
        // The remembered fund has to match the field after a refusal as well as after an
        // acceptance, or the next refusal would restore a wrong fund.
        EXPECT_EQ(VarToStr(F.OldFundID()), c.field);
        Server.ExpectRequests({BlankRead("191")});
        Doc->Close(true);
        Clientobject::ProcessReleased();
    }
}

TEST_F(DocumentRulesTest, DeclinedFundComesBackToTheFundLastAccepted) {
    // The record is loaded with 161 and 162 is then accepted. Declining 163 must lead back to 162,
    // not to the loaded 161, so the remembered fund has to move with every accepted change.
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", FixtureWith({{"ZC_FUND_ID", "161"}}));
    Pick(F, F.cds_Doc_ZC_FUND_ID, 162);
    User.AnswerMessage(IDCANCEL, "Строки документа будут удалены");
    Pick(F, F.cds_Doc_ZC_FUND_ID, 163);
    EXPECT_EQ(F.cds_Doc_ZC_FUND_ID->AsString(), "162");
    EXPECT_EQ(F.frLines->cdsLines->RecordCount(), 2);
    Server.ExpectRequests({BlankRead("191")});
}

TEST_F(DocumentRulesTest, LoadingTheRecordRunsNoChangeHandler) {
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", ReadFixture(Fixture));
    // Another record into the same form: another kind of fund and method, with lines.
    Doc->SetXMLData(
        FixtureWith({{"ZC_FUND_ID", "163"}, {"PL_CALCMETHOD_ID", "242"}, {"VERTREE_ID", "999"}}));
    // Picked by hand, the step from fund 162 to 163 and from method 241 to 242 would each raise a
    // question, since the record has lines. Loading must ask nothing and delete nothing.
    EXPECT_THAT(User.ShownTexts(), IsEmpty());
    EXPECT_EQ(F.frLines->cdsLines->RecordCount(), 2);
    EXPECT_EQ(F.cds_Doc_VERTREE_ID->AsString(), "999") << "the version's own stays as loaded";
    // The remembered fund and method take the loaded values, so a later refusal returns to this
    // record and not to the one before it.
    EXPECT_EQ(VarToStr(F.OldFundID()), "163");
    EXPECT_EQ(VarToStr(F.OldCalcMethodID()), "242");
    // The parameters belong to the loaded record and survive, although a method changed by the
    // user drops them.
    EXPECT_EQ(F.CalcParams(), R"(<PARAMS SHARE="0.428;0.572"/>)");
    EXPECT_FALSE(F.GetIsModified());
    // The blank is read once per form.
    Server.ExpectRequests({BlankRead("191")});
}

// ---- Recipients of the blank ----

TEST_F(DocumentRulesTest, LinesRecipientIsCommonOrMinusOne) {
    struct Case {
        const char* name;
        const char* lines;
        std::string recipient;
    };
    // Two lines with recipient 7 give "7". The fixture's lines differ and give "-1", while an
    // empty text tells that there are no lines at all.
    const Case cases[] = {
        {"no lines", "<ZC_SUBFINLINE/>", ""},
        {"one recipient",
         R"(<ZC_SUBFINLINE><ZC_SUBFINLINE ZC_BUDGET_ID="101" ORG_ID="7"/><ZC_SUBFINLINE ZC_BUDGET_ID="109" ORG_ID="7"/></ZC_SUBFINLINE>)",
         "7"},
        {"recipients differ", nullptr, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", FixtureWith({}, c.lines));
        EXPECT_EQ(F.GetLinesRecipient(), c.recipient);
    }
}

TEST_F(DocumentRulesTest, BlankRecipientGoesIntoTheLines) {
    // One line has a recipient and the other has none, which shows whether a value is overwritten
    // or just filled in.
    const char* Lines =
        R"(<ZC_SUBFINLINE><ZC_SUBFINLINE ZC_BUDGET_ID="101" ORG_ID="2002"/><ZC_SUBFINLINE ZC_BUDGET_ID="109"/></ZC_SUBFINLINE>)";
    TfrmZCSubFinDocDocument& Fixed =
        OpenDocument("SUBVENTION", FixtureWith({{"ESTIMATE_ID", "193"}}, Lines));
    // Opening the document is enough for blank 193 to write its recipient 7 into both lines,
    // replacing the 2002 as well.
    EXPECT_EQ(Column(Fixed.frLines->cdsLines, "ORG_ID"), (std::vector<std::string>{"7", "7"}))
        << "the blank fixes the recipient";
    TfrmZCSubFinDocDocument& Open = OpenDocument("SUBVENTION", FixtureWith({}, Lines));
    // The fixture's blank 191 sets no recipient. Applying it must leave the 2002 alone, and the
    // line without a recipient reads 0.
    Open.ApplyBlankRecipient();
    EXPECT_EQ(Column(Open.frLines->cdsLines, "ORG_ID"), (std::vector<std::string>{"2002", "0"}));
}

// ---- Adding lines and the sums ----

TEST_F(DocumentRulesTest, BulkAdditionNeedsTheBlankAndTakesItsRecipient) {
    TfrmZCSubFinDocDocument& F =
        OpenDocument("SUBVENTION", FixtureWith({{"ESTIMATE_ID", ""}}, "<ZC_SUBFINLINE/>"));
    // Pressing the button turns the missing blank into a message, while executing the action
    // directly lets the exception out. Two attempts therefore leave a single text shown.
    EXPECT_FALSE(ScriptedUser::Press(*F.frLines->NewButton))
        << "the drop-down's default: one budget";
    EXPECT_THROW(F.frLines->actAddBudgets->Execute(), EDatabaseError);
    EXPECT_THAT(User.ShownTexts(), ElementsAre("Поле \"Бланк расходов\" должно быть заполнено"));

    TfrmZCSubFinDocDocument& G =
        OpenDocument("SUBVENTION", FixtureWith({{"ESTIMATE_ID", "193"}}, "<ZC_SUBFINLINE/>"));
    // The choice is scripted first because the selection takes place while the action runs.
    ChooseInBudgSelect(User, "102,109");
    G.frLines->actAddBudgets->Execute();
    EXPECT_EQ(Column(G.frLines->cdsLines, "ZC_BUDGET_ID"),
              (std::vector<std::string>{"102", "109"}));
    // The new lines get recipient 7 from blank 193 without a further call.
    EXPECT_EQ(Column(G.frLines->cdsLines, "ORG_ID"), (std::vector<std::string>{"7", "7"}));
    EXPECT_TRUE(G.GetIsModified());
}

TEST_F(DocumentRulesTest, SumsFollowTheLinesAndEmptyLinesTakeNoTyping) {
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", ReadFixture(Fixture));
    TNDataSet* Lines = F.frLines->cdsLines;
    Lines->First();
    Lines->Edit();
    F.frLines->cdsLinesAMOUNT->SetAsString("1000000");
    F.frLines->cdsLinesAMOUNT2YEAR->SetAsString("50");
    Lines->Post();
    // The first line now has 1000000 and the second still has 2000000, which makes 3000000. In the
    // second year the new 50 and the other line's 2050000 give 2050050. The third year was not
    // edited and keeps its sum.
    EXPECT_EQ(F.cds_Doc_AMOUNT->AsString(), "3000000");
    EXPECT_EQ(F.cds_Doc_AMOUNT2YEAR->AsString(), "2050050");
    EXPECT_EQ(F.cds_Doc_AMOUNT3YEAR->AsString(), "3700000");

    // The columns' read-only state is set while the actions are updated, so the update is run by
    // hand before the grid is checked.
    F.frLines->Actions->UpdateAll();
    EXPECT_FALSE(F.frLines->Grid->FindFieldColumn("AMOUNT")->ReadOnly());
    TfrmZCSubFinDocDocument& G = OpenDocument("SUBVENTION", FixtureWith({}, "<ZC_SUBFINLINE/>"));
    G.frLines->Actions->UpdateAll();
    for (const char* Amount : {"AMOUNT", "AMOUNT2YEAR", "AMOUNT3YEAR"})
        EXPECT_TRUE(G.frLines->Grid->FindFieldColumn(Amount)->ReadOnly()) << Amount;
}

// ---- The calculation sheet ----

TEST_F(DocumentRulesTest, SheetEditedSinceTheLastApplyGoesWithTheRecord) {
    // Just the end of the record is compared, since the sheet stands behind the other contents.
    // The minimum keeps the unsigned subtraction from wrapping around when the record is shorter
    // than the expected tail.
    const auto Tail = [this](std::size_t Size) {
        const std::string Xml = Doc->XMLData();
        return Xml.substr(Xml.size() - std::min(Size, Xml.size()));
    };
    const std::string Sheet = R"(<SPREADSHEET NAME="Распределение"/>)";
    // The travelling sheet carries a LINK to document 251 that the sheet given to the helper did
    // not have.
    const std::string Held = R"(]]></CALCPARAMS><CALCTABLES><SPREADSHEET NAME="Распределение" )"
                             R"(LINK="ZC_SUBVENTIONFK=251"/></CALCTABLES></ZC_SUBVENTIONFK>)";
    // With sheets on, an unchanged sheet is sent as an empty CALCTABLES element. With sheets off
    // the element is missing altogether, so the two endings are not interchangeable.
    const std::string None = R"(]]></CALCPARAMS><CALCTABLES/></ZC_SUBVENTIONFK>)";
    const std::string Off = R"(]]></CALCPARAMS></ZC_SUBVENTIONFK>)";

    TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", FixtureWith({}));
    ASSERT_NE(F.GetSSHelper(), nullptr);
    F.GetSSHelper()->SetCalcBook(Xmlutils::LoadFromXML(Sheet));
    EXPECT_EQ(Tail(Off.size()), Off) << "sheets off: no sheet travels";

    // The sheet was set while sheets were off and appears now without being set again. The
    // parameter is thus consulted when the record's XML is built, not when the sheet is stored.
    SysDM().SetSysParam("customcalc.enabled", "1");
    EXPECT_EQ(Tail(Held.size()), Held);
    Server.Clear();
    ASSERT_TRUE(F.ApplyAction->Execute());
    ASSERT_EQ(Server.RequestCount(), 1u);
    // The 12 is the length of "</REFERENCE>", which closes the request right behind the record.
    EXPECT_EQ(Server.LastRequest().substr(Server.LastRequest().size() - Held.size() - 12),
              Held + "</REFERENCE>");
    EXPECT_EQ(Tail(None.size()), None) << "the applied sheet is no local change any more";
    // Applying has to clear the local sheet, or the next save would send it a second time.
    EXPECT_FALSE(F.GetSSHelper()->HasLocalCalcBook());
}

// ---- Pickers ----

TEST_F(DocumentRulesTest, PickersTakeTheDocumentsCodesAndVersion) {
    TfrmZCSubFinDocDocument& F =
        OpenDocument("SUBVENTION", FixtureWith({{"KCSR_CODE", "0"}, {"KDF_CODE", "12"}}));
    // The parameters are built when the field is entered, so the handler is called directly before
    // they are read.
    F.edtPlDirection->OnEnter(F.edtPlDirection);
    // KCSR_CODE is 0 in this record and is left out here, while KDF_CODE=12 is passed on. The
    // grant picker below does pass KCSR_CODE=0.
    EXPECT_EQ(F.edtPlDirectionCode->ReferenceParams(),
              "KFSR_CODE=1403,KVR_CODE=521,KDF_CODE=12,ANAL_KIND=2,FROM_DOCUMENT=1");
    EXPECT_EQ(F.edtPlDirection->ReferenceParams(), F.edtPlDirectionCode->ReferenceParams());

    TDBReferenceEdit* Grant = F.CodesPanel->FinRefEditComponent("PURPOSEFULGRANT_ID", false);
    ASSERT_NE(Grant, nullptr);
    // The codes control is switched on before the grant field is entered, because its parameters
    // are put together at that moment.
    SysDM().SetSysParam("planning.purposefulgrant.codescontrol", "1");
    Grant->OnEnter(Grant);
    EXPECT_EQ(Grant->ReferenceParams(), "INVISIBLE_BLANK_CODES=1,KCSR_CODE=0,KVR_CODE=521");

    Pick(F, F.cds_Doc_ZC_VER_ID, 151);
    // Picking the version alone is not what the test relies on: the picker's closing handler is
    // called to bring in VERTREE_ID, 141 for version 151.
    F.edtZCVer->OnCloseOK(F.edtZCVer);
    EXPECT_EQ(F.cds_Doc_VERTREE_ID->AsString(), "141");
    F.cds_Doc_ZC_VER_ID->Clear();
    // With the version cleared the same handler has to empty VERTREE_ID, so that no value of the
    // former version remains.
    F.edtZCVer->OnCloseOK(F.edtZCVer);
    EXPECT_TRUE(F.cds_Doc_VERTREE_ID->IsNull());
}

} // namespace
