// The editor of a financing object or investment project: the layout OWNER
// chooses, the record and its criteria lines per year as the server reads
// and saves them, the copy that starts without amounts and criteria, the
// year list, lines added from the property picker and copied to other years,
// the branch and organisation pickers restricted by each other, and the
// checks before a save.

#include "References/ZCInvestmentProjectDocument_Form.h"

#include "RefBookTestKit.h"
#include "References/ZCInvestmentProject_Object.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Planning_dm.h"
#include "support/Fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace RefBookTestKit;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class InvestmentProjectDocumentTest : public ::testing::Test {
protected:
    // System data is reset first, then the two lookup stores behind the criteria lines are filled.
    // Property 7 gives the name "Площадь здания" and, through UNIT_ID 1, the unit "кв. м";
    // property 11 has no unit.
    void SetUp() override {
        ResetSystem();
        PlanningDM().ndsPlObjProp->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><P ID="7" CAPTION="Площадь" PROPNAME="Площадь здания" UNIT_ID="1"/>)"
            R"(<P ID="9" CAPTION="Вместимость" PROPNAME="Число мест" UNIT_ID="2"/>)"
            R"(<P ID="11" CAPTION="Прочее" PROPNAME="Прочее"/></LIST>)"));
        ClientDM().ndsUnit_->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><U ID="1" NAME="кв. м"/><U ID="2" NAME="мест"/></LIST>)"));
        Serve<TZCInvestmentProjectDocument>(Kernel, "ZC_INVESTMENT_PROJECT", kkDocument);
        // Scripted pickers stand in for the three classes the editor opens, so a test can read the
        // parameters they were given and make the choice itself.
        for (const char* Host : {"PL_OBJPROP", "ORG", "PL_DEPTAFFILIATION"})
            Serve<TScriptedPicker>(Kernel, Host, kkReference);
        Server.On().Name("REFERENCE").RefName("ZC_INVESTMENT_PROJECT").Action("read")
            .ReplyFixture("References/investment_project.xml");
    }
    // Doc is released before the kernel that created it is cleared. The stores and the system data
    // outlive the fixture, so they are emptied by hand for the next test.
    void TearDown() override {
        Doc = nullptr;
        Kernel.Clear();
        PlanningDM().ndsPlObjProp->Clear();
        ClientDM().ndsUnit_->Clear();
        SysDM().Reset();
    }

    // Creates the document without reading or showing it, so a test can still feed it a record.
    // Doc holds one document at a time: a second Open lets go of the first, and values needed from
    // the earlier form have to be copied before it.
    TZCInvestmentProjectDocumentForm& Open(const std::string& Params = "OWNER=INVESTMENT_PROJECT") {
        Doc = Kernel.CreateObject("ZC_INVESTMENT_PROJECT", nullptr, "", Params);
        return *FormOf<TZCInvestmentProjectDocumentForm>(Doc.Get());
    }
    // The record of the fixture, shown.
    TZCInvestmentProjectDocumentForm& OpenRecord(const std::string& Params = "OWNER=INVESTMENT_PROJECT") {
        // The record is loaded before the form is shown. Load costs one read request, which counts
        // wherever a test compares the requests sent.
        TZCInvestmentProjectDocumentForm& Form = Open(Params);
        Doc->Load(40);
        Doc->Show();
        return Form;
    }
    // The lines of every year as "property/year=value", in store order.
    static std::vector<std::string> Lines(TZCInvestmentProjectDocumentForm& Form) {
        // Reads the store itself, so neither the chosen year nor the dataset's cursor matters.
        // Column 0 is the property, 1 the value and 2 the year: a row of 7, 1200, 2016 gives
        // 7/2016=1200.
        std::vector<std::string> Result;
        TNDataStore& Store = *Form.ndsLines;
        for (int Row = 0; Row < Store.GetRecordCount(); ++Row)
            Result.push_back(Store.GetAsString(Row, 0) + "/" + Store.GetAsString(Row, 2) + "=" +
                             Store.GetAsString(Row, 1));
        return Result;
    }
    // The lines on display as "property/year".
    static std::vector<std::string> Shown(TZCInvestmentProjectDocumentForm& Form) {
        // Goes through the dataset, which shows the chosen year, and leaves the cursor at the end.
        // A test that reads a field afterwards has to call First.
        std::vector<std::string> Result;
        for (Form.cdsLines->First(); !Form.cdsLines->Eof(); Form.cdsLines->Next())
            Result.push_back(Form.cdsLines->FieldByName("PL_OBJPROP_ID")->AsString() + "/" +
                             Form.cdsLines->FieldByName("FINYEAR")->AsString());
        return Result;
    }
    // IndexOf gives -1 for a year that isn't in the list. The ASSERT then leaves this helper but
    // not the calling test, which goes on with the year it had.
    static void ChooseYear(TZCInvestmentProjectDocumentForm& Form, const std::string& Year) {
        const int Index = Form.cbYear->Items()->IndexOf(Year);
        ASSERT_GE(Index, 0) << Year;
        Form.cbYear->SelectByUser(Index);
    }
    // An empty string means that Validate passed. What isn't derived from Exception goes through
    // to the test.
    static std::string ValidationMessage(TZCInvestmentProjectDocumentForm& Form) {
        try {
            Form.Validate();
        } catch (const Exception& E) {
            return E.Message();
        }
        return std::string();
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IDocument> Doc;
};

TEST_F(InvestmentProjectDocumentTest, OwnerChoosesCaptionsAndLayout) {
    struct Case {
        const char* Params;
        const char* Owner;
        const char* New;
        const char* Edit;
        const char* View;
        bool ProjectFields;
        bool Category;
        int Pages;
    };
    // No OWNER counts as FIN_OBJECT. OTHER has no captions and gets neither layout, so the project
    // fields, the category and both pages stay.
    const Case Cases[] = {
        {"", "FIN_OBJECT", "Новый объект финансирования", "Редактирование объекта финансирования",
         "Просмотр объекта финансирования", false, true, 1},
        {"OWNER=FIN_OBJECT", "FIN_OBJECT", "Новый объект финансирования",
         "Редактирование объекта финансирования", "Просмотр объекта финансирования", false, true, 1},
        {"OWNER=INVESTMENT_PROJECT", "INVESTMENT_PROJECT", "Новый инвестиционный проект",
         "Редактирование инвестиционного проекта", "Просмотр инвестиционного проекта", true, false, 2},
        {"OWNER=OTHER", "OTHER", "", "", "", true, true, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Params);
        TZCInvestmentProjectDocumentForm& Form = Open(C.Params);
        EXPECT_EQ(Form.FOwner, C.Owner);
        EXPECT_EQ(Form.NewCaption(), C.New);
        EXPECT_EQ(Form.EditCaption(), C.Edit);
        EXPECT_EQ(Form.ViewCaption(), C.View);
        for (TControl* Control : std::vector<TControl*>{
                 Form.lblProjectGroup, Form.edtProjectGroup, Form.lblRelizDate, Form.edtRelizDate,
                 Form.lblProgramType, Form.edtProgramType, Form.lblTargetProgram, Form.edtTargetProgram,
                 Form.lblProjectPower, Form.edtProjectPower, Form.lblUnit, Form.edtUnit})
            EXPECT_EQ(Control->Visible(), C.ProjectFields) << Control->Name();
        EXPECT_EQ(Form.edtObjType->Visible(), C.Category);
        EXPECT_EQ(Form.lblObjType->Visible(), C.Category);
        EXPECT_EQ(Form.pcMain->PageCount(), C.Pages);
        // A page taken out of pcMain has no PageControl; with one page left, tsAmounts has to be
        // the one that went.
        EXPECT_EQ(Form.tsAmounts->PageControl() != nullptr, C.Pages == 2);
    }
}

// The category moves to the left edge of the hidden group and takes over the description's width
// and anchors, so the two follow a resize by the same rule.
TEST_F(InvestmentProjectDocumentTest, AFinancingObjectsCategoryTakesTheGroupsPlace) {
    TZCInvestmentProjectDocumentForm& Form = Open("OWNER=FIN_OBJECT");
    EXPECT_EQ(Form.lblObjType->Left(), Form.lblProjectGroup->Left());
    EXPECT_EQ(Form.edtObjType->Left(), Form.edtProjectGroup->Left());
    EXPECT_EQ(Form.edtObjType->Width(), Form.edtDescription->Width());
    EXPECT_TRUE(Form.edtObjType->Anchors() == Form.edtDescription->Anchors());
}

TEST_F(InvestmentProjectDocumentTest, AProjectsPeriodTakesTheCategorysPlace) {
    // OTHER gets neither layout, so this form supplies the positions before any move. They are
    // copied into locals because the next Open replaces the document.
    TZCInvestmentProjectDocumentForm& Design = Open("OWNER=OTHER");
    const int Right = Design.edtRelizDate->Left() + Design.edtRelizDate->Width();
    const int CategoryLeft = Design.edtObjType->Left();
    TZCInvestmentProjectDocumentForm& Form = Open("OWNER=INVESTMENT_PROJECT");
    EXPECT_EQ(Form.edtRelizDate->Left(), CategoryLeft);
    EXPECT_EQ(Form.lblRelizDate->Left(), Form.lblObjType->Left());
    // The left edge moves to the category's place while the right edge stays, so the field grows
    // wider by the distance it moved.
    EXPECT_EQ(Form.edtRelizDate->Left() + Form.edtRelizDate->Width(), Right);
}

TEST_F(InvestmentProjectDocumentTest, TheRecordIsReadWithItsCriteria) {
    TZCInvestmentProjectDocumentForm& Form = OpenRecord();
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_INVESTMENT_PROJECT" action="read" ID="40"/>)"});
    EXPECT_EQ(Form.ProcessorName(), "ZC_INVESTMENT_PROJECT");
    EXPECT_EQ(Form.Caption(), "Редактирование инвестиционного проекта");
    EXPECT_EQ(Form.edtProjectGroup->Text(), "Вновь начинаемые");
    EXPECT_EQ(Form.edtProgramType->Text(), "Целевая программа");
    // The store holds the lines of both years in the order they were read; the dataset shows just
    // the line of 2016, the year chosen at opening.
    EXPECT_THAT(Lines(Form), ElementsAre("7/2016=1200", "9/2015=480", "7/2015=1150"));
    EXPECT_THAT(Shown(Form), ElementsAre("7/2016"));
    // Shown left the cursor at the end, so it is put back on 7/2016. The lookups go from 7 to
    // PROPNAME, not CAPTION, and through UNIT_ID 1 to the unit's NAME.
    Form.cdsLines->First();
    EXPECT_EQ(Form.cdsLines->FieldByName("PL_OBJPROP_LU")->AsString(), "Площадь здания");
    EXPECT_EQ(Form.cdsLines->FieldByName("UNIL_CALC")->AsString(), "кв. м");
}

TEST_F(InvestmentProjectDocumentTest, TheYearListRunsFromSixYearsBackToTwoAhead) {
    TZCInvestmentProjectDocumentForm& Form = OpenRecord();
    std::vector<std::string> Years;
    for (int I = 0; I < Form.cbYear->Items()->Count(); ++I)
        Years.push_back(Form.cbYear->Items()->Strings(I));
    EXPECT_THAT(Years, ElementsAre("2010", "2011", "2012", "2013", "2014", "2015", "2016", "2017", "2018"));
    // This is an index into the list and not a year: entry 6, counted from 2010 as 0, is 2016.
    EXPECT_EQ(Form.FCurBudgetYear, 6);
    EXPECT_EQ(Form.cbYear->Text(), "2016");
}

// The mark on the 2016 line has to go with the switch, because marked lines are what a copy to
// other years works on.
TEST_F(InvestmentProjectDocumentTest, SwitchingTheYearShowsItsLinesAndClearsTheSelection) {
    TZCInvestmentProjectDocumentForm& Form = OpenRecord();
    Form.cdsLines->First();
    Form.fr_List->Grid->SelectedRows().SetCurrentRowSelected(true);
    ASSERT_EQ(Form.fr_List->Grid->SelectedRows().Count(), 1);
    ChooseYear(Form, "2015");
    EXPECT_EQ(Form.fr_List->Grid->SelectedRows().Count(), 0);
    // The store holds 9/2015 before 7/2015, yet 7 is displayed first: the dataset has an order of
    // its own.
    EXPECT_THAT(Shown(Form), ElementsAre("7/2015", "9/2015"));
    ChooseYear(Form, "2018");
    EXPECT_TRUE(Shown(Form).empty());
}

TEST_F(InvestmentProjectDocumentTest, SavingWritesTheLinesOfEveryYear) {
    TZCInvestmentProjectDocumentForm& Form = OpenRecord();
    // With 2015 on display, the request must still hold the 2016 line, and the lines in store
    // order: neither the year filter nor the display order may reach what is saved.
    ChooseYear(Form, "2015");
    SysDM().SetBudgetID(71);
    Form.edtProjectGroup->SelectByUser(0);
    Server.On().Action("perform").Reply(R"(<ZC_INVESTMENT_PROJECT ID="40" VERSION="4"/>)");
    Form.OKAction->Execute();
    // Compared as one text, so the order of attributes counts too. BUDGET_ID and PROJECT_GROUP
    // carry the 71 and the 0 set above, VERSION is still the 3 that was read, and the container of
    // the lines has the same element name as a line.
    EXPECT_EQ(Server.LastRequest(),
              R"(<REFERENCE ref_name="ZC_INVESTMENT_PROJECT" action="perform">)"
              R"(<ZC_INVESTMENT_PROJECT ID="40" VERSION="3" BUDGET_ID="71" CAPTION="Школа на 500 мест")"
              R"( RELIZ_DATE="2014-2017" PROJECT_GROUP="0" PL_DEPTAFFILIATION_ID="5" ORG_ID="20")"
              R"( PROGRAM_TYPE="0" ZC_TARGET_PROGRAM_ID="1" ZC_BUDGET_ID="3" PROJECT_POWER="500" UNIT_ID="2")"
              R"( AMOUNT_ORDER="1500000.5" AMOUNT_DEP="1200000" AMOUNT_ORG="1100000" AMOUNT_DRVS="1000000")"
              R"( DESCRIPTION="Строительство школы" OBJTYPE_ID="8" CODE="ИП-40">)"
              R"(<ZC_INVESTMENT_PROJECT_LINE>)"
              R"(<ZC_INVESTMENT_PROJECT_LINE PL_OBJPROP_ID="7" EFFECT_VALUE="1200" FINYEAR="2016"/>)"
              R"(<ZC_INVESTMENT_PROJECT_LINE PL_OBJPROP_ID="9" EFFECT_VALUE="480" FINYEAR="2015"/>)"
              R"(<ZC_INVESTMENT_PROJECT_LINE PL_OBJPROP_ID="7" EFFECT_VALUE="1150" FINYEAR="2015"/>)"
              R"(</ZC_INVESTMENT_PROJECT_LINE></ZC_INVESTMENT_PROJECT></REFERENCE>)");
}

TEST_F(InvestmentProjectDocumentTest, ACopyStartsWithoutAmountsAndCriteria) {
    // DocAction=InsertCopy makes the Load in OpenRecord fill a new record from number 40 instead
    // of opening 40 for editing.
    TZCInvestmentProjectDocumentForm& Form = OpenRecord("DocAction=InsertCopy,OWNER=INVESTMENT_PROJECT");
    EXPECT_TRUE(Form.GetIsNew());
    EXPECT_TRUE(Lines(Form).empty());
    const XmlElement Record = Form.GetXMLElement();
    for (const char* Amount : {"AMOUNT_ORDER", "AMOUNT_DEP", "AMOUNT_ORG", "AMOUNT_DRVS"})
        EXPECT_EQ(Record.GetAttribute(Amount), "") << Amount;
    EXPECT_EQ(Record.GetAttribute("ID"), "");
    EXPECT_EQ(Record.GetAttribute("CAPTION"), "Школа на 500 мест");
    EXPECT_EQ(Record.GetAttribute("PROJECT_POWER"), "500");
    EXPECT_EQ(Record.GetAttribute("PROJECT_GROUP"), "1");
    // Without lines the container is still written, empty rather than absent.
    EXPECT_EQ(Record.FirstChildElement().Xml(), "<ZC_INVESTMENT_PROJECT_LINE/>");
    EXPECT_EQ(Form.Caption(), "Новый инвестиционный проект");
}

TEST_F(InvestmentProjectDocumentTest, PickedPropertiesAreAddedInTheChosenYear) {
    struct Case {
        const char* Name;
        const char* Chosen;
        std::vector<std::string> Added;
    };
    // Property and year together identify a line. Choosing 7,9 for 2016 skips 7, since 7/2016
    // exists, and adds 9, whose one line belongs to 2015; the new value starts at 0.
    const Case Cases[] = {
        {"7 exists in 2016, only 9 is added", "7,9", {"9/2016=0"}},
        {"a property chosen twice is added once", "11,11", {"11/2016=0"}},
        {"a property of another year is added for this one", "9", {"9/2016=0"}},
        {"an empty choice", "", {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TZCInvestmentProjectDocumentForm& Form = OpenRecord();
        Form.fr_List->NewAction->Execute();
        // The picker's child name joins its class and the record's ID, so record 40 gives
        // PL_OBJPROP_40.
        TScriptedPicker* Picker = PickerOf(Doc.Get(), "PL_OBJPROP_40");
        ASSERT_NE(Picker, nullptr);
        EXPECT_EQ(Picker->ClassName(), "PL_OBJPROP");
        EXPECT_EQ(Picker->Params(), "MULTISELECT=1");
        Picker->Choose(C.Chosen);
        // New lines go to the end of the store; those read from the server keep their values and
        // their places in front.
        std::vector<std::string> Expected = {"7/2016=1200", "9/2015=480", "7/2015=1150"};
        Expected.insert(Expected.end(), C.Added.begin(), C.Added.end());
        EXPECT_THAT(Lines(Form), ElementsAreArray(Expected));
    }
}

TEST_F(InvestmentProjectDocumentTest, CriteriaAreCopiedToEarlierAndLaterYears) {
    struct Case {
        const char* Name;
        const char* Year;
        const char* Properties;
        bool Previous;
        std::vector<std::string> Added;
    };
    // Copies stay within the year list, 2010 to 2018, and start at 0 even where the source has
    // 1200. Going back from 2016 runs through 2010 to 2015 in ascending order, but 7/2015 exists
    // and keeps its 1150, so five lines are added.
    const Case Cases[] = {
        {"from 2012 back: 2010 and 2011", "2012", "11", true, {"11/2010=0", "11/2011=0"}},
        {"from 2018 on: nothing", "2018", "11", false, {}},
        {"from 2010 back: nothing", "2010", "11", true, {}},
        {"from 2016 back, 2015 kept", "2016", "", true, {"7/2010=0", "7/2011=0", "7/2012=0", "7/2013=0", "7/2014=0"}},
        {"from 2016 on", "2016", "", false, {"7/2017=0", "7/2018=0"}},
        {"marked lines in the order marked", "2017", "9,11", false, {"11/2018=0", "9/2018=0"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TZCInvestmentProjectDocumentForm& Form = OpenRecord();
        ChooseYear(Form, C.Year);
        std::vector<std::string> Expected = Lines(Form);
        if (*C.Properties != '\0') {
            Form.AddLines(C.Properties, C.Year);
            // Taken again because AddLines has put the source lines into the store; the copies are
            // expected after them.
            Expected = Lines(Form);
            // Marked last first, so the copy follows the marking order.
            TStringList Marked;
            Marked.SetCommaText(C.Properties);
            // For 9,11 the loop marks 11 and then 9, so 11/2018 is expected before 9/2018 although
            // 9 was added to the store first.
            for (int I = Marked.Count() - 1; I >= 0; --I) {
                ASSERT_TRUE(Form.cdsLines->Locate("PL_OBJPROP_ID", Variant(Marked[I])));
                Form.fr_List->Grid->SelectedRows().SetCurrentRowSelected(true);
            }
        } else {
            // With nothing marked, the copy takes the current line, here 7/2016.
            Form.cdsLines->First();
        }
        if (C.Previous)
            Form.nPrevYear->Click();
        else
            Form.nNextYear->Click();
        Expected.insert(Expected.end(), C.Added.begin(), C.Added.end());
        EXPECT_THAT(Lines(Form), ElementsAreArray(Expected));
    }
}

// The button's action runs the default item of its menu, nPrevYear. The list has one year before
// 2011, so a single line, 9/2010, is added.
TEST_F(InvestmentProjectDocumentTest, TheCopyButtonCopiesToEarlierYearsByDefault) {
    TZCInvestmentProjectDocumentForm& Form = OpenRecord();
    ChooseYear(Form, "2011");
    Form.AddLines("9", "2011");
    Form.cdsLines->First();
    EXPECT_TRUE(Form.nPrevYear->Default());
    EXPECT_EQ(Form.fr_List->NewCopyButton->DropdownMenu(), Form.pmCopy);
    Form.fr_List->NewCopyAction->Execute();
    EXPECT_THAT(Lines(Form), ElementsAre("7/2016=1200", "9/2015=480", "7/2015=1150", "9/2011=0", "9/2010=0"));
}

TEST_F(InvestmentProjectDocumentTest, ASecondLineOfOnePropertyAndYearIsRefused) {
    TZCInvestmentProjectDocumentForm& Form = OpenRecord();
    // Builds a second 7/2016 by hand. The picker would have skipped it silently; here the refusal
    // has to come from Post.
    Form.cdsLines->Append();
    Form.cdsLines->FieldByName("PL_OBJPROP_ID")->SetAsString("7");
    Form.cdsLines->FieldByName("FINYEAR")->SetAsString("2016");
    Form.cdsLines->FieldByName("EFFECT_VALUE")->SetAsString("5");
    try {
        Form.cdsLines->Post();
        FAIL() << "the duplicate line was accepted";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Строка с таким наименование(характеристикой объекта) уже существует");
    }
    // After the refused Post the new record is still being inserted; Cancel discards it and leaves
    // the three lines that were read.
    Form.cdsLines->Cancel();
    EXPECT_EQ(Lines(Form).size(), 3u);
}

TEST_F(InvestmentProjectDocumentTest, SavingIsRefusedWithTheFirstFault) {
    struct Case {
        const char* Name;
        const char* Group;
        const char* ProgramType;
        std::vector<std::string> EmptyYears;
        const char* Message;
        const char* YearShown;
    };
    // A wrong group is reported before a wrong program type or empty values. Empty values are
    // gathered over the years: 2016 and 2014 give one message with the years ascending, and the
    // form switches to 2014, the earliest. With a wrong group or program type the year stays at
    // 2016.
    const Case Cases[] = {
        {"a group outside the list", "2", "0", {}, "Заполните поле \"Группа\"", "2016"},
        {"a program type outside the list", "1", "5", {}, "Заполните поле \"Принадлежность инвестиционного пректа\"", "2016"},
        {"the group comes first", "7", "7", {"2015"}, "Заполните поле \"Группа\"", "2016"},
        {"an empty value of the year shown", "1", "0", {"2016"},
         "Не заполнено поле \"Значение\" одной или нескольких строк документа за 2016 год", "2016"},
        {"an empty value of a year not shown", "1", "0", {"2015"},
         "Не заполнено поле \"Значение\" одной или нескольких строк документа за 2015 год", "2015"},
        {"empty values of several years", "1", "0", {"2016", "2014"},
         "Не заполнено поле \"Значение\" одной или нескольких строк документа за 2014, 2016 годы", "2014"},
        {"all filled", "1", "0", {}, "", "2016"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Record = ReadFixture("References/investment_project.xml");
        // From has to occur in the fixture: otherwise find gives npos, and replace throws
        // std::out_of_range for that position, so a changed fixture can't pass unnoticed.
        const auto Replace = [&](const std::string& From, const std::string& To) {
            Record.replace(Record.find(From), From.size(), To);
        };
        Replace(R"(PROJECT_GROUP="1")", std::string("PROJECT_GROUP=\"") + C.Group + "\"");
        Replace(R"(PROGRAM_TYPE="0")", std::string("PROGRAM_TYPE=\"") + C.ProgramType + "\"");
        Open();
        // Feeds the altered text in directly, where OpenRecord would have loaded the server's
        // unaltered fixture.
        Doc->SetXMLData(Record);
        Doc->Show();
        auto& Form = *FormOf<TZCInvestmentProjectDocumentForm>(Doc.Get());
        for (const std::string& Year : C.EmptyYears) {
            // AddLines appends its line at the end with the value 0; setting column 1 of that last
            // row to null is what makes the value empty.
            Form.AddLines("11", Year);
            TNDataStore& Store = *Form.ndsLines;
            Store.SetNull(Store.GetRecordCount() - 1, 1);
        }
        EXPECT_EQ(ValidationMessage(Form), C.Message);
        EXPECT_EQ(Form.cbYear->Text(), C.YearShown);
    }
}

TEST_F(InvestmentProjectDocumentTest, NoProgramTypeLeavesNoTargetProgram) {
    TZCInvestmentProjectDocumentForm& Form = OpenRecord();
    EXPECT_EQ(Form.cds_Doc_ZC_TARGET_PROGRAM_ID->AsString(), "1");
    // Index 1 is the choice without a program. It sets the target program to null in the record
    // and not just on screen, so going back to index 0 enables the control but doesn't bring the
    // old 1 back.
    Form.edtProgramType->SelectByUser(1);
    EXPECT_TRUE(Form.cds_Doc_ZC_TARGET_PROGRAM_ID->IsNull());
    EXPECT_TRUE(Form.edtTargetProgram->IsEmpty());
    EXPECT_FALSE(Form.edtTargetProgram->Enabled());
    EXPECT_EQ(Form.edtTargetProgram->Color(), clBtnFace);
    Form.edtProgramType->SelectByUser(0);
    EXPECT_TRUE(Form.edtTargetProgram->Enabled());
    EXPECT_EQ(Form.edtTargetProgram->Color(), clWindow);
    EXPECT_EQ(Form.GetXMLElement().GetAttribute("ZC_TARGET_PROGRAM_ID"), "");
}

TEST_F(InvestmentProjectDocumentTest, BranchAndOrganisationRestrictEachOthersPicker) {
    TZCInvestmentProjectDocumentForm& Form = OpenRecord();
    // The replies are tied to the full request text: branch 5 has organisations 20 and 21, branch
    // 6 has 22, and organisation 20 leads back to branch 5.
    Server.On().Text(R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listorgid" PL_DEPTAFFILIATION_ID="5"/>)")
        .Reply(R"(<PL_DEPTAFFILIATION LIST_VIEW_ORG_ID="20,21"/>)");
    Server.On().Text(R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listorgid" PL_DEPTAFFILIATION_ID="6"/>)")
        .Reply(R"(<PL_DEPTAFFILIATION LIST_VIEW_ORG_ID="22"/>)");
    Server.On().Text(R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listidbyorg" ORG_ID="20"/>)")
        .Reply(R"(<PL_DEPTAFFILIATION LIST_VIEW_ID="5"/>)");
    // Drops the requests recorded so far, the read from OpenRecord among them, so the list at the
    // end holds just what the pickers asked. The replies set above stay in force; the clicks below
    // depend on them.
    Server.Clear();

    Form.edtOrg->EditButtonClick();
    // Commas separate parameters, so a pair whose value contains a comma is quoted as a whole. A
    // single ID, as in LIST_VIEW_ID=5 below, goes without quotes.
    EXPECT_EQ(Form.edtOrg->ReferenceParams(), R"("LIST_VIEW_ID=20,21")");
    TScriptedPicker* Orgs = PickerOf(Doc.Get(), Form.edtOrg->ChildName());
    ASSERT_NE(Orgs, nullptr);
    EXPECT_EQ(Orgs->Params(), R"("LIST_VIEW_ID=20,21")");

    Form.edtPlDeptAffiliation->EditButtonClick();
    EXPECT_EQ(Form.edtPlDeptAffiliation->ReferenceParams(), "LIST_VIEW_ID=5");

    // Another branch: the organisation picker opens anew with its organisations.
    Form.cds_Doc->Edit();
    Form.cds_Doc_PL_DEPTAFFILIATION_ID->SetAsString("6");
    Form.edtOrg->EditButtonClick();
    TScriptedPicker* Again = PickerOf(Doc.Get(), Form.edtOrg->ChildName());
    ASSERT_NE(Again, nullptr);
    EXPECT_EQ(Again->Params(), "LIST_VIEW_ID=22");
    // One question per opening, in click order. The last carries branch 6, so the answer for
    // branch 5 isn't reused after the branch has changed.
    Server.ExpectRequests({
        R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listorgid" PL_DEPTAFFILIATION_ID="5"/>)",
        R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listidbyorg" ORG_ID="20"/>)",
        R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listorgid" PL_DEPTAFFILIATION_ID="6"/>)",
    });
}

TEST_F(InvestmentProjectDocumentTest, WithoutABranchTheOrganisationPickerShowsAll) {
    TZCInvestmentProjectDocumentForm& Form = Open();
    // An empty text gives a record without a branch. There is nothing to ask the server about, so
    // the picker opens without parameters and no request is sent.
    Doc->SetXMLData("");
    Doc->Show();
    Form.edtOrg->EditButtonClick();
    EXPECT_EQ(Form.edtOrg->ReferenceParams(), "");
    TScriptedPicker* Orgs = PickerOf(Doc.Get(), Form.edtOrg->ChildName());
    ASSERT_NE(Orgs, nullptr);
    EXPECT_EQ(Orgs->Params(), "");
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(InvestmentProjectDocumentTest, TheCriteriaFrameTypesValuesInTheGrid) {
    TZCInvestmentProjectDocumentForm& Form = OpenRecord();
    std::vector<std::string> Columns;
    for (const auto& Column : Form.fr_List->Grid->Columns())
        Columns.push_back(Column->FieldName());
    EXPECT_THAT(Columns, ElementsAre("PL_OBJPROP_LU", "EFFECT_VALUE", "UNIL_CALC", "FINYEAR"));
    // Values are typed straight into the grid, so the grid as a whole stays editable while the
    // property and the year, which identify a line, are locked.
    EXPECT_TRUE(Form.fr_List->Grid->ColumnByName("PL_OBJPROP_LU")->ReadOnly());
    EXPECT_TRUE(Form.fr_List->Grid->ColumnByName("FINYEAR")->ReadOnly());
    EXPECT_FALSE(Form.fr_List->Grid->ReadOnly());
    // Called before the checks so that they see the actions after their state was worked out for
    // the loaded lines: the four hidden ones have to be off even then, while copying is on.
    Form.fr_List->CheckActionsEnable();
    for (TAction* Action : {Form.fr_List->EditAction, Form.fr_List->SetupAction, Form.fr_List->DefaultAction,
                            Form.fr_List->UserAction1}) {
        SCOPED_TRACE(Action->Name());
        EXPECT_FALSE(Action->Visible());
        EXPECT_FALSE(Action->Enabled());
    }
    EXPECT_TRUE(Form.fr_List->NewCopyAction->Enabled());
    EXPECT_EQ(Form.tsCriteria->Caption(), "Критерии (показатели)");
    EXPECT_EQ(Form.tsAmounts->Caption(), "Объем финансирования");
}

} // namespace
