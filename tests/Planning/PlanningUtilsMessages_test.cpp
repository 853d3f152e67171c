/*
 * Tests how messages from the server are shown to the user and how error texts that carry XML are
 * recognised. ShowServerMessages walks the MESSAGE elements, offers each text that isn't blank to
 * an optional callback and then, if dialogs are on, shows it in a numbered box. While messages
 * remain, the box also asks whether to go on. A ScriptedUser gives the prepared answers and
 * records the boxes, so texts, buttons and icons can be compared exactly.
 */
#include "Planning/PlanningUtils.h"

#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Follows the message text in every box that asks whether to continue; the last message has no
// question.
const std::string Ask = "\r\rПродолжить вывод сообщений ?";

struct Box {
    std::string text;
    int flags;
    bool operator==(const Box&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Box. Without it a mismatch would be printed as raw bytes.
void PrintTo(const Box& B, std::ostream* Out) {
    *Out << "{" << ::testing::PrintToString(B.text) << ", " << B.flags << "}";
}

// Answers are needed only for the boxes with a question: four messages all answered with Yes take
// three answers, and the last box has just OK.
struct MessagesCase {
    const char* name;
    const char* xml;
    std::vector<int> answers;
    std::vector<Box> boxes;
};

TEST(ShowServerMessages, WalkOfTheMessageList) {
    // Numbers and total count every message, blank ones included: with the second of three blank,
    // the boxes read 1/3 and 3/3. Types 1, 2 and 3 give the information, warning and error icons;
    // another number, text that is no number or a missing type gives none. Any answer but Yes ends
    // the walk.
    const MessagesCase cases[] = {
        {"No after the first of three stops the walk",
         R"(<MESSAGES><MESSAGE TEXT="Первое" TYPE="1"/><MESSAGE TEXT="Второе" TYPE="2"/><MESSAGE TEXT="Третье" TYPE="3"/></MESSAGES>)",
         {IDNO},
         {{"Сообщение 1/3:\r\rПервое" + Ask, MB_YESNO | MB_ICONINFORMATION}}},
        {"an empty text is skipped but keeps its number",
         R"(<MESSAGES><MESSAGE TEXT="Первое" TYPE="1"/><MESSAGE TEXT="  " TYPE="2"/><MESSAGE TEXT="Третье" TYPE="3"/></MESSAGES>)",
         {IDYES},
         {{"Сообщение 1/3:\r\rПервое" + Ask, MB_YESNO | MB_ICONINFORMATION},
          {"Сообщение 3/3:\r\rТретье", MB_OK | MB_ICONERROR}}},
        {"Yes to every question; icons by type",
         R"(<MESSAGES><MESSAGE TEXT="А" TYPE="2"/><MESSAGE TEXT="Б" TYPE="7"/><MESSAGE TEXT="В" TYPE="x"/><MESSAGE TEXT="Г" TYPE="3"/></MESSAGES>)",
         {IDYES, IDYES, IDYES},
         {{"Сообщение 1/4:\r\rА" + Ask, MB_YESNO | MB_ICONWARNING},
          {"Сообщение 2/4:\r\rБ" + Ask, MB_YESNO},
          {"Сообщение 3/4:\r\rВ" + Ask, MB_YESNO},
          {"Сообщение 4/4:\r\rГ", MB_OK | MB_ICONERROR}}},
        {"one message is shown with OK and trimmed",
         R"(<MESSAGES><MESSAGE TEXT="  Запись сохранена  " TYPE="1"/></MESSAGES>)",
         {},
         {{"Сообщение 1/1:\r\rЗапись сохранена", MB_OK | MB_ICONINFORMATION}}},
        {"Cancel counts as not Yes",
         R"(<MESSAGES><MESSAGE TEXT="А"/><MESSAGE TEXT="Б"/></MESSAGES>)",
         {IDCANCEL},
         {{"Сообщение 1/2:\r\rА" + Ask, MB_YESNO}}},
        {"no messages", "<MESSAGES/>", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Box> Shown;
        {
            // The scripted user exists only inside this block, so the boxes are copied out before
            // they are compared.
            ScriptedUser User;
            for (int Answer : c.answers)
                User.AnswerMessage(Answer);
            PlanningUtils::ShowServerMessages(Xmlutils::LoadFromXML(c.xml), true);
            for (const auto& S : User.Shown())
                Shown.push_back({S.Text, S.Flags});
        }
        EXPECT_THAT(Shown, ElementsAreArray(c.boxes));
    }
}

TEST(ShowServerMessages, CallbackSeesEachMessageAndMayChangeIt) {
    ScriptedUser User;
    // One answer is enough: the second message is blank and gets no box, and the third is the
    // last.
    User.AnswerMessage(IDYES);
    std::vector<std::pair<std::string, int>> Seen;
    PlanningUtils::ShowServerMessages(
        Xmlutils::LoadFromXML(
            R"(<MESSAGES><MESSAGE TEXT="Первое" TYPE="2"/><MESSAGE TEXT=""/><MESSAGE TEXT="Третье" TYPE="1"/></MESSAGES>)"),
        true, [&](std::string& Text, int Type) {
            // The text arrives without its number or question and is recorded before being
            // changed. The changed text is what the box then shows, with the number line and the
            // question put around it.
            Seen.emplace_back(Text, Type);
            Text = "[" + Text + "]";
        });
    EXPECT_THAT(Seen, ElementsAre(std::pair<std::string, int>{"Первое", 2},
                                  std::pair<std::string, int>{"Третье", 1}));
    EXPECT_THAT(User.ShownTexts(),
                ElementsAre("Сообщение 1/3:\r\r[Первое]" + Ask, "Сообщение 3/3:\r\r[Третье]"));
}

TEST(ShowServerMessages, WithoutDialogsOnlyTheCallbackRuns) {
    ScriptedUser User;
    int Calls = 0;
    PlanningUtils::ShowServerMessages(
        Xmlutils::LoadFromXML(R"(<MESSAGES><MESSAGE TEXT="А"/><MESSAGE TEXT="Б"/></MESSAGES>)"),
        false, [&](std::string&, int) { ++Calls; });
    // With dialogs off there is no question to stop the walk, so both messages reach the callback.
    EXPECT_EQ(Calls, 2);
    EXPECT_TRUE(User.Shown().empty());
}

TEST(ShowServerMessages, NullElementDoesNothing) {
    ScriptedUser User;
    PlanningUtils::ShowServerMessages(XmlElement(), true);
    EXPECT_TRUE(User.Shown().empty());
}

TEST(ParseServerErrorXML, KindsAndXml) {
    struct Case {
        const char* text;
        int kind;
        const char* root;
    };
    // A kind is returned only when a known code is followed by XML: 3020 gives 1, 3048 gives 2 and
    // 3054 gives 3. A blank between code and XML is accepted. A known code with plain text, or
    // another code with XML, gives 0.
    const Case cases[] = {
        {"3054<ROOT/>", 3, "ROOT"},
        {"3054", 0, ""},
        {"3020<ZC_FUND ID=\"1\"/>", 1, "ZC_FUND"},
        {"3048 <ERRORS><ERROR/></ERRORS>", 2, "ERRORS"},
        {"3054 запись уже существует", 0, ""},
        {"3033<ROOT/>", 0, ""},
        {"305", 0, ""},
        {"", 0, ""},
        {"abcd<ROOT/>", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Holds an element beforehand, so a result of 0 must also empty it and can't leave old XML
        // with the caller.
        XmlElement Xml = Xmlutils::LoadFromXML("<STALE/>");
        EXPECT_EQ(PlanningUtils::ParseServerErrorXML(c.text, Xml), c.kind);
        if (c.kind == 0) {
            EXPECT_FALSE(Xml);
        } else {
            ASSERT_TRUE(Xml);
            EXPECT_EQ(Xml.TagName(), c.root);
        }
    }
}

} // namespace
