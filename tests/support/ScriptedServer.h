#pragma once
// A scripted application server for tests. It installs itself as the
// process's server channel for its lifetime, records every request text in
// order and answers each from the first rule (in the order added) that
// matches it and still has an answer. A request no rule answers fails the
// running test and raises ENError, so the code under test stops there.
//
//   ScriptedServer server;
//   server.On().Name("REFERENCE").RefName("ZC_FUND").Action("read").Reply("<ROOT/>");
//   server.On().Name("ZC_FFPGRANT").Fail(3054, "3054 Запись уже существует");
//   ... run the code ...
//   server.ExpectRequests({R"(<REFERENCE ref_name="ZC_FUND" action="read"/>)"});

#include "platform/server/Nerror.h"
#include "platform/server/ServerChannel.h"
#include "platform/xml/XmlDom.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

class ScriptedServer : public IServerChannel {
public:
    // One rule: what it matches (every condition given must hold; none
    // matches any request) and its answers. Answers are given in turn and the
    // last repeats, unless Once() makes each answer count once. Owned by its
    // server; the reference On() returns lives as long as the server.
    class Rule {
    public:
        // Conditions on the request's root element.
        Rule& Name(std::string tagName);
        Rule& Attr(std::string name, std::string value);
        Rule& RefName(std::string value) { return Attr("ref_name", std::move(value)); }
        Rule& Action(std::string value) { return Attr("action", std::move(value)); }
        // The whole request text, exactly.
        Rule& Text(std::string requestText);
        // Any test over the parsed request (a null element when the request is not XML).
        Rule& Where(std::function<bool(const XmlElement& request)> predicate);

        // Answers, given in the order added.
        Rule& Reply(std::string replyText);
        Rule& ReplyFixture(const std::string& rel);
        Rule& ReplyWith(std::function<std::string(const XmlElement& request)> reply);
        Rule& Fail(int code, std::string msg);
        // The code is read from the message as the server writes it ("3054 ...").
        Rule& Fail(std::string msg);

        // Each answer once; afterwards the rule answers nothing more.
        Rule& Once();
        // The last answer repeats (the default).
        Rule& Always();

        // How many requests this rule has answered.
        size_t Hits() const { return FHits; }

    private:
        friend class ScriptedServer;
        using Answer = std::function<std::string(const XmlElement& request)>;

        bool Matches(const std::string& text, const XmlElement& request) const;
        bool Spent() const { return FOnce && FHits >= FAnswers.size(); }
        std::string NextAnswer(const XmlElement& request);

        std::vector<std::function<bool(const std::string& text, const XmlElement& request)>> FConditions;
        std::vector<Answer> FAnswers;
        bool FOnce = false;
        size_t FHits = 0;
    };

    ScriptedServer();
    ~ScriptedServer() override;
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // A new rule, tried after those added before it.
    Rule& On();

    std::string Execute(const std::string& RequestXml) override;

    const std::vector<std::string>& Requests() const { return FRequests; }
    // Empty text when nothing was sent.
    std::string LastRequest() const;
    size_t RequestCount() const { return FRequests.size(); }
    // Forgets the recorded requests; the rules stay.
    void Clear() { FRequests.clear(); }

    // Fails the test, at the caller's line, unless the requests sent are
    // exactly these texts in this order; names the first that differs.
    void ExpectRequests(const std::vector<std::string>& expected,
                        std::source_location where = std::source_location::current()) const;

private:
    std::vector<std::unique_ptr<Rule>> FRules;
    std::vector<std::string> FRequests;
    ScopedServerChannel FInstallation;
};
