// The faulting channel: the armed request is refused before the wrapped
// channel sees it, or carried out with its reply lost, with the armed text
// and its code; the others pass.

#include "platform/server/ServerFaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Stands behind the faulting channel as the server. A request found in Seen got past the fault,
// which is how the tests tell a refusal before the server from a reply lost after it.
class TEcho : public IServerChannel {
public:
    std::vector<std::string> Seen;
    std::vector<std::string> Keys;
    std::string Execute(const std::string& RequestXml) override {
        // Going through Deliver keeps one record for both entry points; the default envelope makes
        // this a call without a key.
        return Deliver(RequestXml, TRequestEnvelope{});
    }
    std::string Deliver(const std::string& RequestXml, const TRequestEnvelope& Envelope) override {
        // The request is recorded before the check for <BAD/>, so one that this server refuses
        // itself still counts as seen.
        Seen.push_back(RequestXml);
        Keys.push_back(Envelope.Session + "/" + Envelope.Key);
        if (RequestXml == "<BAD/>")
            throw ENError("0300 Неверный запрос");
        return "<OK/>";
    }
};

TEST(FaultingChannel, RefusesTheNthRequestOnceAndPassesTheOthers) {
    const auto Server = std::make_shared<TEcho>();
    TFaultingChannel Channel(Server);
    std::vector<std::string> Refused;
    Channel.SetOnFailure([&](const std::string& Request) { Refused.push_back(Request); });
    EXPECT_FALSE(Channel.Pending());
    EXPECT_EQ(Channel.Execute("<A/>"), "<OK/>");

    // Counting starts at the arming: <A/> went out earlier and does not count, so <B/> is request
    // 1 and <C/> is request 2.
    Channel.FailRequest(2, "3001 Нет связи с базой");
    EXPECT_TRUE(Channel.Pending());
    EXPECT_EQ(Channel.Execute("<B/>"), "<OK/>");
    // A transport error is also an ENError, so its handler has to stand first; in the other order
    // a lost connection would pass for the expected refusal.
    try {
        Channel.Execute("<C/>");
        ADD_FAILURE() << "the second request passed";
    } catch (const ETransportError&) {
        ADD_FAILURE() << "a refusal is the server's answer, not a lost connection";
    } catch (const ENError& E) {
        EXPECT_EQ(E.Code(), 3001);
        EXPECT_EQ(E.Message(), "3001 Нет связи с базой");
    }
    // The fault is used up by firing once, which is why <D/> passes without any disarming.
    EXPECT_FALSE(Channel.Pending());
    EXPECT_EQ(Channel.Execute("<D/>"), "<OK/>");

    EXPECT_THAT(Server->Seen, ElementsAre("<A/>", "<B/>", "<D/>"));
    EXPECT_THAT(Refused, ElementsAre("<C/>"));
}

TEST(FaultingChannel, ArmingAgainReplacesTheFault) {
    TFaultingChannel Channel(std::make_shared<TEcho>());
    Channel.FailRequest(1, "0500 Первый");
    // The new arming drops the old fault and starts its own count. Had the first stayed armed,
    // <A/> would fail; now <C/>, the third request, does.
    Channel.FailRequest(3, "0500 Второй");
    EXPECT_EQ(Channel.Execute("<A/>"), "<OK/>");
    EXPECT_EQ(Channel.Execute("<B/>"), "<OK/>");
    EXPECT_THROW(Channel.Execute("<C/>"), ENError);
}

TEST(FaultingChannel, LosesTheReplyOfTheNthRequestAfterTheServerCarriedItOut) {
    const auto Server = std::make_shared<TEcho>();
    TFaultingChannel Channel(Server);
    std::vector<std::string> Lost;
    Channel.SetOnFailure([&](const std::string& Request) { Lost.push_back(Request); });
    Channel.LoseReply(2, "0500 Нет ответа сервера");
    EXPECT_EQ(Channel.Execute("<A/>"), "<OK/>");
    try {
        Channel.Execute("<B/>");
        ADD_FAILURE() << "the reply of the second request arrived";
    } catch (const ETransportError& E) {
        EXPECT_EQ(E.Message(), "0500 Нет ответа сервера");
    }
    EXPECT_EQ(Channel.Execute("<C/>"), "<OK/>");
    // Unlike a refused request, <B/> is in the server's record although its caller got an error.
    EXPECT_THAT(Server->Seen, ElementsAre("<A/>", "<B/>", "<C/>"));
    EXPECT_THAT(Lost, ElementsAre("<B/>"));

    // The server's own refusal is lost as its reply would be.
    Channel.LoseReply(1, "0500 Нет ответа сервера");
    try {
        Channel.Execute("<BAD/>");
        ADD_FAILURE() << "the refusal arrived";
    } catch (const ENError& E) {
        // The code comes from the armed text "0500". The server's own refusal carries 0300, so 300
        // here would mean it had leaked through.
        EXPECT_EQ(E.Code(), 500);
    }

    // A refusal armed over a lost reply refuses before the server.
    Channel.LoseReply(1, "0500 Нет ответа сервера");
    Channel.FailRequest(1, "0500 Отказ");
    EXPECT_THROW(Channel.Execute("<D/>"), ENError);
    // <BAD/> is still the last request seen, so <D/> was stopped before the server and the lost
    // reply armed first is gone.
    EXPECT_EQ(Server->Seen.back(), "<BAD/>");
}

TEST(FaultingChannel, LosesTheRepliesOfTheNextDeliveriesOfTheLostCall) {
    const auto Server = std::make_shared<TEcho>();
    TFaultingChannel Channel(Server);
    std::vector<std::string> Repeated;
    Channel.SetOnRepeat([&](const std::string& Request) { Repeated.push_back(Request); });
    const TRequestEnvelope Call{"s1", "7"};
    const TRequestEnvelope OtherSession{"s2", "7"};
    // The last argument counts the lost deliveries of one call, the first included: with 2, the
    // first delivery and one repeat fail, and the next repeat is answered.
    Channel.LoseReply(1, "0500 Нет ответа сервера", 2);
    EXPECT_THROW(Channel.Deliver("<A/>", Call), ETransportError);
    EXPECT_TRUE(Channel.Pending());
    // The key is "7" here too, so a call is recognised by session and key together; this delivery
    // uses up none of the remaining losses.
    EXPECT_EQ(Channel.Deliver("<B/>", OtherSession), "<OK/>") << "another session's call";
    EXPECT_THROW(Channel.Deliver("<A/>", Call), ETransportError);
    EXPECT_FALSE(Channel.Pending());
    EXPECT_EQ(Channel.Deliver("<A/>", Call), "<OK/>");
    EXPECT_THAT(Server->Seen, ElementsAre("<A/>", "<B/>", "<A/>", "<A/>"));
    EXPECT_THAT(Server->Keys, ElementsAre("s1/7", "s2/7", "s1/7", "s1/7")) << "the envelope passes";
    // The first delivery is no repeat. The two entries are the repeat whose reply was lost and the
    // one that was answered.
    EXPECT_THAT(Repeated, ElementsAre("<A/>", "<A/>"));

    Channel.LoseReply(1, "0500 Нет ответа сервера", 2);
    EXPECT_THROW(Channel.Execute("<C/>"), ETransportError);
    EXPECT_FALSE(Channel.Pending()) << "a call without a key has no repeat to lose";
}

} // namespace
