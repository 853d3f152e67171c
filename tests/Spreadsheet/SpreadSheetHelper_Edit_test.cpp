// Opening a calculation sheet in the editor: where the working copy comes
// from, the payload handed over, the key fields taken from the cell
// templates, the question when the hand-over fails; taking the sheet back.

#include "Spreadsheet/SpreadSheetHelper.h"

#include "HelperFixture.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/spreadsheet/Sscoord_object.h"
#include "platform/spreadsheet/Sssynchronizer_object.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The owner keeps the open editor among its children under this name. The tests look it up there,
// and set it to null to let the editor go.
const char* const EditorName = "ZC_PARAMVAL:PARAMVALTYPE=2_7";
const char* const ColumnLink = "ZCPARAMVAL=2;15;3;1;7";

class SpreadSheetHelperEdit : public ::testing::Test {
protected:
    ScriptedServer Server;
    ScriptedUser User;
    THelperHost Host;
    THelperLines Lines;
    // A reference to the host's own list, so editors made later show up here. Members are
    // initialised in the order they are declared, so Host must stand before this line, and Host
    // and Lines before Helper, which takes pointers from both.
    std::vector<ComPtr<TRecordingEditor>>& Editors = Host.UseRecordingEditor();
    TSpreadSheetHelper Helper{Host.Owner.Get(), Lines.Lines.get(), EditorName};

    void SetUp() override {
        // The owner needs the helper to pass editor events on to it; the cancel test relies on
        // this.
        Host.Owner->Helper = &Helper;
        Helper.SetLink(ColumnLink);
        Helper.SetFactTable("ZCPARAMVAL");
    }

    // The payload the editor was last given.
    XmlElement Payload() const {
        // Without an editor or a payload an empty element is returned, and the three readers below
        // then give empty texts instead of failing.
        if (Editors.empty() || Editors.back()->Given.empty())
            return XmlElement();
        return Xmlutils::LoadFromXML(Editors.back()->Given.back());
    }
    std::string SheetSent() const { return Payload().FirstChildElement("SHEET").FirstChildElement().Xml(); }
    std::string ParamsSent() const { return Payload().FirstChildElement("PARAMS").Text(); }
    std::string DataSent() const { return Payload().FirstChildElement("DATASET").Text(); }

    static XmlElement Sheet(const std::string& Xml) { return Xmlutils::LoadFromXML(Xml); }
};

TEST_F(SpreadSheetHelperEdit, TheWorkingCopyComesFromTheTemplateTheHeldSheetOrTheServer) {
    struct Case {
        const char* Name;
        std::function<void(TSpreadSheetHelper&)> Before;
        std::string Template;
        bool Show;
        std::vector<std::string> Requests;
        std::string Sent;
    };
    const std::string ReadTemplate = R"(<SPREADSHEET NAME="Шаблон ИНП" action="read_template"/>)";
    const std::string ReadByLink = R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;7" NAME="" action="read_by_link"/>)";
    const std::string FromTemplate = R"(<SPREADSHEET NAME="Шаблон ИНП" KEY_FIELDS="ZC_BUDGET_ID,X"/>)";
    const std::string Stored = R"(<SPREADSHEET ID="40" VERSION="2" LINK="ZCPARAMVAL=2;15;3;1;7" NAME="Шаблон ИНП" KEY_FIELDS="ZC_BUDGET_ID"/>)";
    // Makes the step that gives a helper its held sheet before the edit. Only the pointer is
    // captured, so the text must be a literal.
    const auto Hold = [](const char* Xml) { return [Xml](TSpreadSheetHelper& H) { H.SetCalcBook(Sheet(Xml)); }; };
    // A template name wins over a held sheet, a held sheet over the server, and a sheet marked
    // DELETED counts as not held. The template's reply carries ID 289, which must be missing from
    // the sheet sent; a sheet read by link keeps its ID and VERSION.
    const Case Cases[] = {
        {"a template starts the working copy, without its identifier", nullptr, "Шаблон ИНП", true,
         {ReadTemplate}, FromTemplate},
        {"without a template the sheet comes by link", nullptr, "", false, {ReadByLink}, Stored},
        {"a held sheet is edited as it is", Hold(R"(<SPREADSHEET NAME="Свой" KEY_FIELDS="ZC_BUDGET_ID"/>)"), "",
         true, {}, R"(<SPREADSHEET NAME="Свой" KEY_FIELDS="ZC_BUDGET_ID"/>)"},
        {"a template replaces the held sheet", Hold(R"(<SPREADSHEET NAME="Свой"/>)"), "Шаблон ИНП", false,
         {ReadTemplate}, FromTemplate},
        {"a sheet deleted in the editor is read again", Hold(R"(<SPREADSHEET NAME="Свой" DELETED="1"/>)"), "",
         false, {ReadByLink}, Stored},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // A script of its own for each case, so the requests compared below are those of this case
        // alone.
        ScriptedServer Answers;
        Answers.On().Action("read_template").Reply(R"(<SPREADSHEET ID="289" NAME="Шаблон ИНП" KEY_FIELDS="ZC_BUDGET_ID,X"/>)");
        Answers.On().Action("read_by_link").Reply(Stored);
        // A new helper as well: one that already held a sheet would edit it and send no request.
        TSpreadSheetHelper H(Host.Owner.Get(), Lines.Lines.get(), EditorName);
        H.SetLink(ColumnLink);
        H.SetFactTable("ZCPARAMVAL");
        if (c.Before)
            c.Before(H);

        const ComPtr<IDocument> Editor = H.XLEdit(c.Template, "", c.Show, "");

        Answers.ExpectRequests(c.Requests);
        ASSERT_TRUE(Editor);
        EXPECT_EQ(Editor.Get(), static_cast<IDocument*>(Editors.back().Get()));
        EXPECT_EQ(Editors.back()->Shown, c.Show ? 1 : 0);
        EXPECT_EQ(SheetSent(), c.Sent);
        EXPECT_EQ(Host.Owner->Get_Children(EditorName).Get(), static_cast<IClientObject*>(Editors.back().Get()));
        // The editor is let go, otherwise the next case would find it open and only show it again.
        Host.Owner->Set_Children(EditorName, nullptr);
    }
}

TEST_F(SpreadSheetHelperEdit, AnOpenEditorIsOnlyShownAgain) {
    Helper.SetCalcBook(Sheet(R"(<SPREADSHEET NAME="Свой"/>)"));
    const ComPtr<IDocument> First = Helper.XLEdit("", "", false, "");
    // The template, the caption rule and the parameters of the second call have no effect: no new
    // editor, no second payload, no request. Shown is 1 because the first call asked not to show
    // the editor.
    const ComPtr<IDocument> Again = Helper.XLEdit("Шаблон ИНП", "CAPTION_RULE=другой", true, "FUND.ID=1");
    EXPECT_EQ(Again.Get(), First.Get());
    EXPECT_EQ(Editors.size(), 1u);
    EXPECT_EQ(Editors.back()->Given.size(), 1u);
    EXPECT_EQ(Editors.back()->Shown, 1);
    EXPECT_EQ(Helper.GetOpenedSpreadSheet().Get(), First.Get());
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(SpreadSheetHelperEdit, ThePayloadCarriesTheParametersTheDataSetAndTheSheet) {
    Helper.SetCalcBook(Sheet(R"(<SPREADSHEET NAME="Шаблон ИНП" KEY_FIELDS="ZC_BUDGET_ID,LEVEL"/>)"));
    Helper.SetAdminMode(true);
    TSSCoords Columns;
    // Column 1 is a key column, so its field BUDGET_LEVEL takes the second place in KEY_FIELDS,
    // where the held sheet has LEVEL. The sheet sent and the data set text must both use the
    // changed list.
    TSSCoord& Level = Columns.Add(1, "Уровень бюджета");
    Level.SetKeyName("NAME_BUDGLEVEL");
    Level.SetKeyField("BUDGET_LEVEL");
    Level.SetVisible(false);
    Columns.Add(3, "Значение", "RESULT", "AMOUNT").SetTotalsFieldName("RESULT");
    TStringList Given;
    Columns.SaveToString(Given, "CELL_TEMPLATES");
    // A caption may hold anything, the end of a CDATA section too.
    Given.Add("CAPTION_RULE=Столбец ]]> 7");
    // The helper's own settings win over the parameters given: OLD gives way to ZCPARAMVAL, and
    // neither PARENT_TEMPLATE_ID nor TEMPLATE_MODE appears in the text sent. ADMIN_MODE=1 comes
    // from the helper, not from the caller.
    Given.Add("FACT_TABLE=OLD");
    Given.Add("PARENT_TEMPLATE_ID=9");
    Given.Add("TEMPLATE_MODE=1");

    Helper.XLEdit("", Given.CommaText(), false, "FUND.PARTNO=1");

    const std::string Params = "\"CELL_TEMPLATES=" + Columns.Text() +
                               "\",\"CAPTION_RULE=Столбец ]]> 7\",FACT_TABLE=ZCPARAMVAL,ADMIN_MODE=1";
    const std::string Data = TSSSynchronizer::getDataSetAsString(*Lines.Lines, "ZC_BUDGET_ID,BUDGET_LEVEL");
    ASSERT_EQ(Editors.back()->Given.size(), 1u);
    // A CDATA section cannot contain its own end mark, so the mark is split: "]]" closes the first
    // section and ">" opens the second. A parser joins the two, and ParamsSent below reads the
    // caption as it was given.
    EXPECT_EQ(Editors.back()->Given.back(),
              "<SPREADSHEET><PARAMS><![CDATA[\"CELL_TEMPLATES=" + Columns.Text() +
                  "\",\"CAPTION_RULE=Столбец ]]]]><![CDATA[> 7\",FACT_TABLE=ZCPARAMVAL,ADMIN_MODE=1]]></PARAMS>"
                  "<DATASET><![CDATA[" + Data + "]]></DATASET>"
                  R"(<SHEET><SPREADSHEET NAME="Шаблон ИНП" KEY_FIELDS="ZC_BUDGET_ID,BUDGET_LEVEL"/></SHEET></SPREADSHEET>)");
    EXPECT_EQ(ParamsSent(), Params);
    EXPECT_EQ(Editors.back()->Params(), "FUND.PARTNO=1");
    EXPECT_EQ(Editors.back()->Name(), EditorName);
}

TEST_F(SpreadSheetHelperEdit, ADataTextHoldingTheEndOfACDataSectionReachesTheEditorWhole) {
    Lines.Lines->First();
    // The row is edited and posted through the data set, since the helper reads its data from
    // there when the editor opens.
    Lines.Lines->Edit();
    Lines.Lines->FieldByName("ZCBudget_LU")->SetAsString("Район ]]> и <город>");
    Lines.Lines->Post();
    Helper.SetCalcBook(Sheet(R"(<SPREADSHEET KEY_FIELDS="ZC_BUDGET_ID"/>)"));
    Helper.XLEdit("", "", false, "");
    // The text is read back with the synchroniser's own reader, so the check covers the whole way
    // from the field to the editor, with the angle brackets of the name as well.
    const TSSDataTable Table = TSSSynchronizer::ReadDataSetText(DataSent());
    ASSERT_EQ(Table.Rows.size(), 3u);
    EXPECT_EQ(Table.Value(0, Table.FieldIndex("ZCBudget_LU")).value_or(""), "Район ]]> и <город>");
}

TEST_F(SpreadSheetHelperEdit, TheModesChooseTheDataSetAndTheirParameters) {
    struct Case {
        const char* Name;
        bool Template, Simple, Admin;
        std::string FactTable;
        std::string Params;
        std::string Data;
    };
    const std::string Keys = "ZC_BUDGET_ID";
    // A document sends its rows, a template sends made-up data for its key fields, and opening
    // without data sends an empty text even for a template. Template mode also does without a fact
    // table: the empty name puts no FACT_TABLE into the parameters and raises no question.
    const Case Cases[] = {
        {"a document's sheet", false, false, false, "ZC_SUBFINDOC", "FACT_TABLE=ZC_SUBFINDOC",
         TSSSynchronizer::getDataSetAsString(*Lines.Lines, Keys)},
        {"a template needs no fact table and no data", true, false, true, "", "ADMIN_MODE=1,TEMPLATE_MODE=1",
         TSSSynchronizer::getFictiveDataSetAsString(Keys)},
        {"opened without data", false, true, false, "ZC_SUBFINDOC", "FACT_TABLE=ZC_SUBFINDOC,SIMPLEOPEN_MODE=1", ""},
        {"a template opened without data", true, true, false, "", "TEMPLATE_MODE=1,SIMPLEOPEN_MODE=1", ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TSpreadSheetHelper H(Host.Owner.Get(), Lines.Lines.get(), EditorName);
        H.SetTemplateMode(c.Template);
        H.SetSimpleOpenMode(c.Simple);
        H.SetAdminMode(c.Admin);
        H.SetFactTable(c.FactTable);
        H.SetCalcBook(Sheet(R"(<SPREADSHEET KEY_FIELDS="ZC_BUDGET_ID"/>)"));
        H.XLEdit("", "", false, "");
        EXPECT_EQ(ParamsSent(), c.Params);
        EXPECT_EQ(DataSent(), c.Data);
        Host.Owner->Set_Children(EditorName, nullptr);
    }
}

TEST_F(SpreadSheetHelperEdit, KeyFieldsAreTakenFromTheKeyColumnsOfTheCellTemplates) {
    struct Case {
        const char* Name;
        std::string KeyFields;
        std::function<void(TSSCoords&)> Columns;
        std::string Expected;
    };
    // Returns a step that adds one key column with the given field names; the case decides which
    // of the two is empty.
    const auto KeyColumn = [](int32_t Column, const char* Field, const char* DBField) {
        return [=](TSSCoords& C) {
            TSSCoord& K = C.Add(Column, "Ключ");
            K.SetKeyField(Field);
            K.SetKeyDBField(DBField);
        };
    };
    // The column number is the zero-based place in the key list: column 3 replaces D in A,B,C,D. A
    // number past the end changes nothing, so column 1 leaves a single-field list alone. The key
    // field is taken first, and the database field only when the key field is empty.
    const Case Cases[] = {
        {"the level at position 1", "ZC_BUDGET_ID,X", KeyColumn(1, "BUDGET_LEVEL", "BUDGET_LEVEL"),
         "ZC_BUDGET_ID,BUDGET_LEVEL"},
        {"the database field of a key column without its own", "ZC_BUDGET_ID,X", KeyColumn(1, "", "LEVEL_DB"),
         "ZC_BUDGET_ID,LEVEL_DB"},
        {"position 3 of four", "A,B,C,D", KeyColumn(3, "BUDGET_LEVEL", ""), "A,B,C,BUDGET_LEVEL"},
        {"never added past the sheet's fields", "ZC_BUDGET_ID", KeyColumn(1, "BUDGET_LEVEL", ""), "ZC_BUDGET_ID"},
        {"a column that is no key", "ZC_BUDGET_ID,X", [](TSSCoords& C) { C.Add(1, "Сумма", "AMOUNT", ""); },
         "ZC_BUDGET_ID,X"},
        {"no cell templates", "ZC_BUDGET_ID,X", nullptr, "ZC_BUDGET_ID,X"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TStringList Params;
        // A case without a step leaves the parameters empty, with no CELL_TEMPLATES entry in them.
        if (c.Columns) {
            TSSCoords Columns;
            c.Columns(Columns);
            Columns.SaveToString(Params, "CELL_TEMPLATES");
        }
        // Setting the sheet again also resets the working copy, so the key fields changed by the
        // previous case do not carry over to this one.
        Helper.SetCalcBook(Sheet(R"(<SPREADSHEET KEY_FIELDS=")" + c.KeyFields + R"("/>)"));
        Helper.ApplyCellTemplateKeys(Params.CommaText());
        EXPECT_EQ(Helper.getKeyFields(), c.Expected);
        TStringList Expected;
        Expected.SetCommaText(c.Expected);
        EXPECT_EQ(Helper.getKeyFieldsCount(), Expected.Count());
    }
    // Without a sheet there are no key fields to change; the call must pass quietly and leave the
    // list empty.
    TSpreadSheetHelper Empty(Host.Owner.Get(), Lines.Lines.get(), EditorName);
    Empty.ApplyCellTemplateKeys("");
    EXPECT_EQ(Empty.getKeyFields(), "");
    EXPECT_EQ(Empty.getKeyFieldsCount(), 0);
}

TEST_F(SpreadSheetHelperEdit, WithoutASheetNothingIsOpened) {
    // No sheet is held and the server's reply is empty, so the edit has nothing to open. It must
    // fail before an editor is created or registered with the owner.
    Server.On().Action("read_by_link").Reply("");
    try {
        Helper.XLEdit("", "", true, "");
        FAIL() << "opened without a sheet";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Ошибка при открытии расчетного листа");
    }
    EXPECT_TRUE(Editors.empty());
    EXPECT_FALSE(Host.Owner->Get_Children(EditorName));
}

TEST_F(SpreadSheetHelperEdit, AFailedHandOverAsksWhetherToGoOn) {
    struct Case {
        const char* Name;
        std::string FactTable;
        std::string Refusal;
        int Answer;
        std::string Question;
    };
    // An empty fact table is an error outside template mode, and the helper asks about it itself.
    // In the last case the table is set and the text of the question comes from the editor's
    // refusal.
    const Case Cases[] = {
        {"no fact table, the user goes on", "", "", IDYES,
         "Ошибка при открытии расчетной книги:\r\"Не задана таблица фактов\"\rПродолжить открытие?"},
        {"no fact table, the user stops", "", "", IDNO,
         "Ошибка при открытии расчетной книги:\r\"Не задана таблица фактов\"\rПродолжить открытие?"},
        {"the editor refuses the sheet", "ZCPARAMVAL", "Функция FUNC_X не найдена", IDNO,
         "Ошибка при открытии расчетной книги:\r\"Функция FUNC_X не найдена\"\rПродолжить открытие?"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // The user's answer belongs to this case, and Shown lists only the questions asked in it.
        ScriptedUser Asked;
        Asked.AnswerMessage(c.Answer, c.Question, ScriptedUser::TextMatch::Exact);
        // Replaces the recording editor of the fixture with one that may refuse the sheet. The
        // function holds c by reference, so it may be called only within this turn of the loop;
        // the next case registers its own before it opens an editor.
        Host.Kernel.RegisterClass("SPREADSHEETDOC", [&c] {
            ComPtr<TRecordingEditor> Editor(MakeComObject<TRecordingEditor>());
            Editor->Refusal = c.Refusal;
            return ComPtr<IClientObject>(Editor.Get());
        }, kkDocument);
        TSpreadSheetHelper H(Host.Owner.Get(), Lines.Lines.get(), EditorName);
        H.SetFactTable(c.FactTable);
        H.SetCalcBook(Sheet(R"(<SPREADSHEET NAME="Свой"/>)"));

        ComPtr<IDocument> Editor;
        bool Aborted = false;
        try {
            Editor = H.XLEdit("", "", true, "");
        } catch (const EAbort&) {
            Aborted = true;
        }

        // Stops the test when no question was asked, since the next line reads the first one.
        ASSERT_EQ(Asked.Shown().size(), 1u);
        // The second button is the default one, so pressing Enter at the question stops the
        // opening.
        EXPECT_EQ(Asked.Shown()[0].Flags, MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2);
        EXPECT_EQ(Aborted, c.Answer != IDYES);
        // Going on shows the editor as it is; stopping lets its name go.
        EXPECT_EQ(static_cast<bool>(Editor), c.Answer == IDYES);
        EXPECT_EQ(static_cast<bool>(Host.Owner->Get_Children(EditorName)), c.Answer == IDYES);
        Host.Owner->Set_Children(EditorName, nullptr);
    }
}

// ---- Taking the sheet back ----

// A stored sheet of the three budgets whose second column writes RESULT.
const char* const EditedSheet =
    R"(<SPREADSHEET NAME="Шаблон ИНП" KEY_FIELDS="ZC_BUDGET_ID" DELETED="%DELETED%">)"
    R"(<CELL_TEMPLATES><COORD COLUMN="0" AMOUNTFIELD="ZC_BUDGET_ID" KEYFIELD="ZC_BUDGET_ID" READONLY="1"/>)"
    R"(<COORD COLUMN="1" CAPTION="Итог" AMOUNTFIELD="RESULT"/></CELL_TEMPLATES>)"
    R"(<PARAMS><![CDATA[FACT_TABLE=ZCPARAMVAL]]></PARAMS>)"
    R"(<ROWS><ROW KEY="101"><C COL="0" V="101"/><C COL="1" V="5" U="1"/></ROW>)"
    R"(<ROW KEY="102"><C COL="0" V="102"/><C COL="1" V="6" U="1"/></ROW>)"
    R"(<ROW KEY="103"><C COL="0" V="103"/><C COL="1" V="7" U="1"/></ROW></ROWS></SPREADSHEET>)";

std::string EditedSheetText(bool Deleted) {
    std::string Text = EditedSheet;
    // 9 is the length of the marker %DELETED%; both must be changed together.
    Text.replace(Text.find("%DELETED%"), 9, Deleted ? "1" : "0");
    return Text;
}

TEST_F(SpreadSheetHelperEdit, TheClosedSheetIsTakenBackAndSynchronised) {
    // Where the sheet comes from: read from the editor registered with the owner, passed in as an
    // element, or neither.
    enum class TSource { Editor, Element, None };
    struct Case {
        const char* Name;
        TSource Source;
        bool Deleted, Template, Simple;
        std::vector<std::string> Results;
        bool Held;
        std::string Link;
    };
    // The values of column 1 in EditedSheet, which writes RESULT, for the keys 101, 102 and 103 in
    // row order.
    const std::vector<std::string> Synced{"5", "6", "7"}, Untouched{"", "", ""};
    // Results are written only for a sheet that is neither deleted, nor a template, nor opened
    // without data. The sheet itself is kept in those three cases too, but a template gets no
    // link. With no source nothing is held.
    const Case Cases[] = {
        {"from the open editor", TSource::Editor, false, false, false, Synced, true, ColumnLink},
        {"as given", TSource::Element, false, false, false, Synced, true, ColumnLink},
        {"deleted in the editor: taken as it came", TSource::Editor, true, false, false, Untouched, true, ColumnLink},
        {"a template: no data, no link", TSource::Editor, false, true, false, Untouched, true, ""},
        {"opened without data", TSource::Element, false, false, true, Untouched, true, ColumnLink},
        {"nothing to take", TSource::None, false, false, false, Untouched, false, ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // New rows for each case, so the results written by one case are not found by the next.
        THelperLines Rows;
        TSpreadSheetHelper H(Host.Owner.Get(), Rows.Lines.get(), EditorName);
        H.SetLink(ColumnLink);
        H.SetTemplateMode(c.Template);
        H.SetSimpleOpenMode(c.Simple);
        XmlElement Given;
        if (c.Source == TSource::Editor) {
            const ComPtr<TRecordingEditor> Editor(MakeComObject<TRecordingEditor>());
            Editor->Answer = EditedSheetText(c.Deleted);
            Host.Owner->Set_Children(EditorName, Editor.Get());
        } else if (c.Source == TSource::Element) {
            Given = Sheet(EditedSheetText(c.Deleted));
        }

        H.XLEditClosed(Given);

        EXPECT_EQ(Rows.Column("RESULT"), c.Results);
        EXPECT_EQ(H.HasLocalCalcBook(), c.Held);
        if (c.Held) {
            const XmlElement Local = H.GetCalcBook();
            EXPECT_EQ(Local.GetAttribute("LINK"), c.Link);
            EXPECT_EQ(Local.GetAttribute("NAME"), "Шаблон ИНП");
            // A sheet deleted in the editor is still held with its mark, but does not count as a
            // calculation sheet: HasLocalCalcBook is true and HasCalcBook false.
            EXPECT_EQ(H.HasCalcBook(), !c.Deleted);
            // The working copy is the sheet taken back.
            EXPECT_EQ(H.getKeyFields(), "ZC_BUDGET_ID");
            EXPECT_EQ(H.getParentTemplate(), "Шаблон ИНП");
        }
        Host.Owner->Set_Children(EditorName, nullptr);
    }
    // Taking a sheet back, deleted or not, sends nothing to the server.
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(SpreadSheetHelperEdit, AFailedTakingBackKeepsTheHeldSheet) {
    // An owner without the callback that receives a sheet's results, which is what the first case
    // needs.
    Host.Kernel.RegisterClass("PLAIN", [] { return ComPtr<IClientObject>(MakeComObject<TPlainOwner>()); });
    const ComPtr<IClientObject> Plain = Host.Kernel.CreateTopLevelObject("PLAIN", "");
    struct Case {
        const char* Name;
        IClientObject* Owner;
        std::string Text;
        std::string Message;
    };
    // An empty message means that any exception will do; the case only requires that the sheet is
    // refused.
    const Case Cases[] = {
        {"an owner that takes no results", Plain.Get(), EditedSheetText(false),
         "Владелец расчетного листа \"ZC_PARAMVAL:PARAMVALTYPE=2_7\" не принимает его результаты (ISpreadSheetCallback)"},
        {"a text that is not XML", Host.Owner.Get(), "не XML", "Расчетный лист не прочитан: его текст пуст или не является XML"},
        {"not a sheet of the package", Host.Owner.Get(), "<SHEET/>", ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TSpreadSheetHelper H(c.Owner, Lines.Lines.get(), EditorName);
        H.SetLink(ColumnLink);
        H.SetCalcBook(Sheet(R"(<SPREADSHEET NAME="Прежний"/>)"));
        ComPtr<TRecordingEditor> Editor(MakeComObject<TRecordingEditor>());
        Editor->Answer = c.Text;
        // The editor is registered with the owner of the case, which is not always Host.Owner, and
        // is removed from the same owner at the end.
        c.Owner->Set_Children(EditorName, Editor.Get());
        try {
            H.XLEditClosed(XmlElement());
            ADD_FAILURE() << "taken back";
        } catch (const Exception& E) {
            if (!c.Message.empty()) {
                EXPECT_EQ(E.Message(), c.Message);
            }
        }
        // The earlier sheet is unchanged except for the LINK that the helper adds, and no row has
        // received a result. The checks that can fail must therefore come before the held sheet is
        // replaced.
        EXPECT_EQ(H.GetCalcBook().Xml(), R"(<SPREADSHEET NAME="Прежний" LINK="ZCPARAMVAL=2;15;3;1;7"/>)");
        EXPECT_THAT(Lines.Column("RESULT"), ElementsAre("", "", ""));
        c.Owner->Set_Children(EditorName, nullptr);
    }
}

TEST_F(SpreadSheetHelperEdit, ACancelReturnsTheWorkingCopyToWhereEditingBegan) {
    Helper.SetCalcBook(Sheet(R"(<SPREADSHEET NAME="Свой" KEY_FIELDS="ZC_BUDGET_ID,X"/>)"));
    TSSCoords Columns;
    // Column 1 replaces X with BUDGET_LEVEL in the working copy when the editor opens, so there is
    // a change for the cancel to undo.
    Columns.Add(1, "Уровень").SetKeyField("BUDGET_LEVEL");
    TStringList Params;
    Columns.SaveToString(Params, "CELL_TEMPLATES");
    Helper.XLEdit("", Params.CommaText(), false, "FUND.ID=1");
    EXPECT_EQ(Helper.getKeyFields(), "ZC_BUDGET_ID,BUDGET_LEVEL");

    bool Handled = false;
    // The event goes through the owner, as it does when an editor is cancelled, and the owner
    // passes it to the helper set in SetUp.
    Host.Owner->NotifyEvent(Editors.back().Get(), hecCancelled, Variant(), Handled);
    EXPECT_EQ(Helper.getKeyFields(), "ZC_BUDGET_ID,X");
    EXPECT_EQ(Helper.GetCalcBook().GetAttribute("NAME"), "Свой");

    // Without a saved text the working copy goes: the next edit reads the server again.
    TSpreadSheetHelper Fresh(Host.Owner.Get(), Lines.Lines.get(), "ZC_PARAMVAL:PARAMVALTYPE=2_8");
    Fresh.SetCalcBook(Sheet(R"(<SPREADSHEET NAME="Свой"/>)"));
    // This helper never opened an editor, so it has no saved text to return to, and its working
    // copy is dropped. The held sheet is a separate matter: only ClearChanges lets it go.
    Fresh.CloseCancel();
    EXPECT_EQ(Fresh.getKeyFields(), "");
    Fresh.ClearChanges();
    EXPECT_FALSE(Fresh.HasLocalCalcBook());
}

TEST_F(SpreadSheetHelperEdit, TheWorkingSheetIsCopiedIntoAnotherElement) {
    Helper.SetCalcBook(Sheet(R"(<SPREADSHEET NAME="Лист" KEY_FIELDS="ID"><SHEET><SPREADSHEET NAME="Вложенный"/></SHEET></SPREADSHEET>)"));
    const XmlElement Target = Xmlutils::CreateDocumentWithRoot("CALCBOOK");
    Target.SetAttribute("ID", "5");
    // The sheet's attributes are added to those the target already has, so ID stays 5. The content
    // of SHEET is copied without the SHEET element around it.
    Helper.SaveCalcBookToXML(Target);
    EXPECT_EQ(Target.Xml(), R"(<CALCBOOK ID="5" NAME="Лист" KEY_FIELDS="ID"><SPREADSHEET NAME="Вложенный"/></CALCBOOK>)");

    TSpreadSheetHelper Empty(Host.Owner.Get(), Lines.Lines.get(), EditorName);
    const XmlElement Untouched = Xmlutils::CreateDocumentWithRoot("CALCBOOK");
    // With no sheet held the target must stay as it was.
    Empty.SaveCalcBookToXML(Untouched);
    EXPECT_EQ(Untouched.Xml(), "<CALCBOOK/>");
}

TEST_F(SpreadSheetHelperEdit, TheDataSetMayComeFromTheOwnersHook) {
    THelperLines Other;
    EXPECT_EQ(Helper.DataSet(), Lines.Lines.get());
    // The hook receives the helper's usual data set and may put another in its place. It refers to
    // Other, a local of this test, so it must not be called after the test body ends.
    Helper.OnGetDataSet = [&](TObject* Sender, TDataSet*& DataSet) {
        EXPECT_EQ(Sender, &Helper);
        EXPECT_EQ(DataSet, Lines.Lines.get());
        DataSet = Other.Lines.get();
    };
    EXPECT_EQ(Helper.DataSet(), Other.Lines.get());
    // The results follow the data set from the hook: they are written to Other, and the rows the
    // helper was created with stay empty.
    Helper.XLEditClosed(Sheet(EditedSheetText(false)));
    EXPECT_THAT(Other.Column("RESULT"), ElementsAre("5", "6", "7"));
    EXPECT_THAT(Lines.Column("RESULT"), ElementsAre("", "", ""));
}

} // namespace
