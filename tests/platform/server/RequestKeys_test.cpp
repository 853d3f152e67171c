// Calls to the server in their envelopes: a key per call, a lost reply sent
// again with the same key, a refusal never sent again, and a call whose
// every reply was lost going again with its key when its text comes back.

#include "platform/server/RequestKeys.h"

#include "platform/server/ServerFaults.h"
#include "platform/server/Servintf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Answers each delivery with the next scripted outcome ("<OK/>" once they run out).
class TFlakyServer : public IServerChannel {
public:
    // Lost raises a transport error and Refused an error from the server; the difference decides
    // whether the call is sent again.
    enum TOutcome { Reply, Lost, Refused };
    std::deque<TOutcome> Outcomes;
    std::vector<std::string> Requests;
    std::vector<TRequestEnvelope> Envelopes;
    // Tells the caller whether keys reach the server. One test turns it off to show that lost
    // calls are then not repeated.
    bool Keyed = true;

    bool CarriesReplayKeys() const override { return Keyed; }
    // Passes an empty envelope, so a call that came this way would be recorded with an empty key,
    // which the first test rejects.
    std::string Execute(const std::string& RequestXml) override {
        return Deliver(RequestXml, TRequestEnvelope{});
    }
    std::string Deliver(const std::string& RequestXml, const TRequestEnvelope& Envelope) override {
        // Recorded before the outcome is applied, so deliveries that end in an exception are
        // counted as well.
        Requests.push_back(RequestXml);
        Envelopes.push_back(Envelope);
        const TOutcome outcome = Outcomes.empty() ? Reply : Outcomes.front();
        if (!Outcomes.empty())
            Outcomes.pop_front();
        if (outcome == Lost)
            throw ETransportError("0500 Нет связи с сервером");
        if (outcome == Refused)
            throw ENError("0409 Версия записи устарела");
        return "<OK/>";
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const TRequestEnvelope& e : Envelopes)
            keys.push_back(e.Key);
        return keys;
    }
};

class RequestKeysTest : public ::testing::Test {
protected:
    std::shared_ptr<TFlakyServer> Server = std::make_shared<TFlakyServer>();
    // Declared after Server because its initialiser uses that pointer, and members are built in
    // order of declaration.
    ScopedServerChannel Installed{Server};
};

TEST_F(RequestKeysTest, EachCallGoesWithAKeyOfItsOwnInTheSessionsEnvelope) {
    EXPECT_EQ(Servintf::ExecXML("<A/>"), "<OK/>");
    EXPECT_EQ(Servintf::ExecXML("<A/>"), "<OK/>");
    EXPECT_EQ(Servintf::ExecXML("<B/>"), "<OK/>");
    ASSERT_EQ(Server->Envelopes.size(), 3u);
    EXPECT_THAT(Server->Requests, ElementsAre("<A/>", "<A/>", "<B/>")) << "the text is left as it is";
    for (const TRequestEnvelope& e : Server->Envelopes) {
        EXPECT_EQ(e.Session, RequestKeys::Session());
        EXPECT_FALSE(e.Key.empty());
    }
    // The session is 32 lowercase hexadecimal digits, and it is shared by the three envelopes
    // checked above.
    EXPECT_TRUE(std::regex_match(RequestKeys::Session(), std::regex("[0-9a-f]{32}")));
    const std::vector<std::string> keys = Server->Keys();
    EXPECT_NE(keys[0], keys[1]) << "two calls of one text are two calls";
    EXPECT_NE(keys[1], keys[2]);
}

TEST_F(RequestKeysTest, ALostReplyIsAskedForAgainWithTheSameKeyAndARefusalIsNot) {
    struct Case {
        const char* Name;
        std::deque<TFlakyServer::TOutcome> Outcomes;
        size_t Deliveries;
        const char* Error; // empty: the reply arrives
    };
    using O = TFlakyServer;
    // Deliveries counts the sends of one call. A lost reply earns a second send, but a refusal
    // ends the call at once, even when it answers that second send.
    const Case cases[] = {
        {"answered", {O::Reply}, 1, ""},
        {"the first reply lost", {O::Lost, O::Reply}, 2, ""},
        {"refused", {O::Refused}, 1, "0409 Версия записи устарела"},
        {"lost, then refused", {O::Lost, O::Refused}, 2, "0409 Версия записи устарела"},
        {"every reply lost", {O::Lost, O::Lost}, 2, "0500 Нет связи с сервером"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Server->Outcomes = c.Outcomes;
        Server->Envelopes.clear();
        // The case name makes each text unique. With one shared text, a key kept from an earlier
        // lost call could be picked up by a later case and blur the result.
        const std::string request = std::string("<SAVE CASE=\"") + c.Name + "\"/>";
        std::string error;
        bool transport = false;
        // Transport errors are caught by their own type, so the checks below can tell a lost reply
        // from a refusal.
        try {
            EXPECT_EQ(Servintf::ExecXML(request), "<OK/>");
        } catch (const ETransportError& e) {
            error = e.Msg();
            transport = true;
        } catch (const ENError& e) {
            error = e.Msg();
        }
        EXPECT_EQ(Server->Envelopes.size(), c.Deliveries);
        for (const std::string& key : Server->Keys())
            EXPECT_EQ(key, Server->Envelopes.front().Key);
        if (*c.Error == 0) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_THAT(error, ::testing::StartsWith(c.Error));
        EXPECT_EQ(transport, std::string(c.Error).starts_with("0500"));
        // Only a call whose replies were both lost gets the note that its outcome is unknown.
        // After "lost, then refused" the server has answered, so its message arrives without an
        // addition.
        if (transport)
            EXPECT_EQ(error, c.Error + std::string(RequestKeys::OutcomeUnknown));
        else
            EXPECT_EQ(error, c.Error) << "the server's refusal reaches the caller as it came";
        // An empty script means a plain reply, so the repeated request below is answered at its
        // first delivery.
        Server->Outcomes.clear();
        const std::string failedKey = Server->Envelopes.front().Key;
        Servintf::ExecXML(request);
        // Compares two truths: the key is reused exactly when the call ended in a transport error.
        // A refused call gets a new key when its text is sent again, because its outcome was
        // known.
        EXPECT_EQ(Server->Envelopes.back().Key == failedKey, transport)
            << "only a call of unknown outcome is sent again with its key";
    }
}

TEST_F(RequestKeysTest, ACallWhoseEveryReplyWasLostKeepsItsKeyUntilTheSameTextIsAnswered) {
    using O = TFlakyServer;
    // Two losses use up both deliveries of one call, so the error reaches the caller.
    Server->Outcomes = {O::Lost, O::Lost};
    try {
        Servintf::ExecXML("<NEW CAPTION=\"Фонд\"/>");
        ADD_FAILURE() << "a reply arrived";
    } catch (const ETransportError& e) {
        EXPECT_EQ(e.Code(), 500);
        EXPECT_THAT(e.Msg(), HasSubstr("неизвестно"));
    }
    // Both deliveries of the failed call carry this key, so the last envelope serves as well as
    // the first.
    const std::string lostKey = Server->Envelopes.back().Key;

    Servintf::ExecXML("<READ/>");
    Servintf::ExecXML("<NEW CAPTION=\"Фонд 2\"/>");
    Servintf::ExecXML("<NEW CAPTION=\"Фонд\"/>");
    Servintf::ExecXML("<NEW CAPTION=\"Фонд\"/>");
    const std::vector<std::string> keys = Server->Keys();
    // Deliveries 0 and 1 belong to the lost call, 2 is the read, 3 the different caption, 4 the
    // repeat of the lost text, and 5 that text once more after it was answered.
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_NE(keys[2], lostKey) << "another call";
    EXPECT_NE(keys[3], lostKey) << "other data is another call";
    EXPECT_EQ(keys[4], lostKey) << "the same data sent again after the outcome was lost";
    EXPECT_NE(keys[5], lostKey) << "once answered, the same text again is a new call";
}

TEST_F(RequestKeysTest, OnlyTheLatestUnansweredCallsAreKept) {
    // The bound is inclusive, so one call more than the limit is lost and the first one, N=0, has
    // to be dropped.
    for (size_t i = 0; i <= RequestKeys::UnansweredKept; ++i) {
        Server->Outcomes = {TFlakyServer::Lost, TFlakyServer::Lost};
        EXPECT_THROW(Servintf::ExecXML("<NEW N=\"" + std::to_string(i) + "\"/>"), ETransportError);
    }
    const std::string first = Server->Envelopes[0].Key;
    // Each lost call takes two deliveries, so envelope 2 is the first one of the second call, N=1.
    const std::string second = Server->Envelopes[2].Key;
    Servintf::ExecXML("<NEW N=\"1\"/>");
    Servintf::ExecXML("<NEW N=\"0\"/>");
    const std::vector<std::string> keys = Server->Keys();
    EXPECT_EQ(keys[keys.size() - 2], second);
    EXPECT_NE(keys.back(), first) << "the oldest was forgotten";
}

TEST_F(RequestKeysTest, ThroughAChannelThatDropsKeysALostReplyIsNotSentAgain) {
    struct Case {
        const char* Name;
        std::shared_ptr<IServerChannel> Channel;
    };
    // Wraps the same Server, so the requests of both cases can be counted in one place.
    const auto Faults = std::make_shared<TFaultingChannel>(Server);
    const Case cases[] = {{"the server's own channel", Server},
                          {"a faulting channel over it", Faults}};
    Server->Keyed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Sending again without a key could carry out the save twice, so the absence of keys has
        // to show through the wrapper too.
        EXPECT_FALSE(c.Channel->CarriesReplayKeys());
        ScopedServerChannel Through(c.Channel);
        Server->Envelopes.clear();
        // The direct case puts a reply after the loss: a wrong repeat would succeed and hit the
        // failure below, and otherwise the reply serves the second request. In the wrapped case
        // the loss is made above Server, which still receives the request.
        if (c.Channel == Server)
            Server->Outcomes = {TFlakyServer::Lost, TFlakyServer::Reply};
        else
            Faults->LoseReply(1, "0500 Нет связи с сервером", RequestKeys::MaxDeliveries);
        const std::string request = std::string("<SAVE KEYLESS=\"") + c.Name + "\"/>";
        try {
            Servintf::ExecXML(request);
            ADD_FAILURE() << "a reply arrived";
        } catch (const ETransportError& e) {
            EXPECT_EQ(e.Msg(), "0500 Нет связи с сервером" +
                                   std::string(RequestKeys::OutcomeUnknownUnkeyed));
        }
        EXPECT_EQ(Server->Envelopes.size(), 1u) << "the save is carried out once";
        const std::string lostKey = Server->Envelopes.back().Key;
        Servintf::ExecXML(request);
        // The same text gets a new key, since remembering the old one would be of no use through a
        // channel that drops it.
        EXPECT_NE(Server->Envelopes.back().Key, lostKey) << "nothing is kept of it";
    }
    Server->Keyed = true;
    EXPECT_TRUE(Faults->CarriesReplayKeys()) << "a faulting channel says what it wraps says";
}

// Every delivery lost: each call's outcome stays unknown. Keeps only the keys.
class TNoReplies : public IServerChannel {
public:
    std::vector<std::string> Keys;
    // Turned off halfway through the test, so that repeated texts are answered and their keys can
    // be compared.
    bool Lose = true;
    bool CarriesReplayKeys() const override { return true; }
    std::string Execute(const std::string& RequestXml) override {
        return Deliver(RequestXml, TRequestEnvelope{});
    }
    std::string Deliver(const std::string&, const TRequestEnvelope& Envelope) override {
        Keys.push_back(Envelope.Key);
        if (Lose)
            throw ETransportError("0500 Нет связи с сервером");
        return "<OK/>";
    }
};

TEST(RequestKeys, UnansweredTextsAreKeptWithinTheirTotalSizeTheOldestForgottenFirst) {
    const auto Server = std::make_shared<TNoReplies>();
    ScopedServerChannel Installed(Server);
    // Two of these fit in the bound, three do not.
    const size_t part = RequestKeys::UnansweredBytes * 2 / 5;
    const auto Text = [](char Fill, size_t Size) {
        return "<NEW DATA=\"" + std::string(Size, Fill) + "\"/>";
    };
    const std::string first = Text('a', part), second = Text('b', part), third = Text('c', part);
    // The filling alone equals the bound, so with its surrounding markup the text is over it.
    const std::string tooLong = Text('d', RequestKeys::UnansweredBytes);
    std::vector<std::string> lostKeys;
    // Pointers avoid copying these large texts. lostKeys ends up in this same order, and the Lost
    // numbers below are indexes into it.
    for (const std::string* text : {&first, &second, &third, &tooLong}) {
        EXPECT_THROW(Servintf::ExecXML(*text), ETransportError);
        lostKeys.push_back(Server->Keys.back());
    }
    Server->Lose = false;
    struct Case {
        const char* Name;
        const std::string& Text;
        size_t Lost;
        bool SameKey;
    };
    // The overlong text was lost last, yet the second and third keep their keys: a text that can't
    // be kept doesn't push out those that are. Only the first is gone, dropped when the third came
    // in.
    const Case cases[] = {
        {"longer than the bound: never kept", tooLong, 3, false},
        {"the newest", third, 2, true},
        {"the one before it", second, 1, true},
        {"the oldest, forgotten for the bytes", first, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Servintf::ExecXML(c.Text);
        EXPECT_EQ(Server->Keys.back() == lostKeys[c.Lost], c.SameKey);
    }
}

} // namespace
