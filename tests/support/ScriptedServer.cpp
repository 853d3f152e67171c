/*
 * Builds rules out of closures and answers the requests sent through the channel from them. Each
 * builder call adds to a rule's conditions or answers, or sets its repeat mode, and returns that
 * rule, so a chain configures one object. Execute records and parses the request, walks the rules
 * in order, and lets the chosen rule's hit count pick the answer. A request left without an answer
 * both fails the test and throws, so code that swallows the exception still cannot pass.
 */
#include "tests/support/ScriptedServer.h"

#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using Rule = ScriptedServer::Rule;

Rule& Rule::Name(std::string tagName)
{
    // Text that is not XML gives a null element, so the null test has to come before TagName().
    FConditions.push_back([tagName = std::move(tagName)](const std::string&, const XmlElement& request) {
        return request && request.TagName() == tagName;
    });
    return *this;
}

Rule& Rule::Attr(std::string name, std::string value)
{
    FConditions.push_back(
        [name = std::move(name), value = std::move(value)](const std::string&, const XmlElement& request) {
            return request.HasAttribute(name) && request.GetAttribute(name) == value;
        });
    return *this;
}

Rule& Rule::Text(std::string requestText)
{
    FConditions.push_back([requestText = std::move(requestText)](const std::string& text, const XmlElement&) {
        return text == requestText;
    });
    return *this;
}

Rule& Rule::Where(std::function<bool(const XmlElement& request)> predicate)
{
    FConditions.push_back([predicate = std::move(predicate)](const std::string&, const XmlElement& request) {
        return predicate(request);
    });
    return *this;
}

Rule& Rule::Reply(std::string replyText)
{
    FAnswers.push_back([replyText = std::move(replyText)](const XmlElement&) { return replyText; });
    return *this;
}

// Read now, so a missing fixture fails where the rule is written.
Rule& Rule::ReplyFixture(const std::string& rel)
{
    return Reply(ReadFixture(rel));
}

Rule& Rule::ReplyWith(std::function<std::string(const XmlElement& request)> reply)
{
    FAnswers.push_back(std::move(reply));
    return *this;
}

Rule& Rule::Fail(int code, std::string msg)
{
    // The error is built once and thrown as a copy, so a repeating rule can raise it again. The
    // return type is spelled out because a body that only throws would deduce void.
    FAnswers.push_back([error = ENError(code, std::move(msg))](const XmlElement&) -> std::string { throw error; });
    return *this;
}

Rule& Rule::Fail(std::string msg)
{
    FAnswers.push_back([error = ENError(std::move(msg))](const XmlElement&) -> std::string { throw error; });
    return *this;
}

Rule& Rule::Once()
{
    FOnce = true;
    return *this;
}

Rule& Rule::Always()
{
    FOnce = false;
    return *this;
}

bool Rule::Matches(const std::string& text, const XmlElement& request) const
{
    return std::all_of(FConditions.begin(), FConditions.end(),
                       [&](const auto& condition) { return condition(text, request); });
}

std::string Rule::NextAnswer(const XmlElement& request)
{
    // With two answers, hits 0, 1, 2 pick indexes 0, 1, 1. On an empty list size() - 1 would wrap
    // around, so Execute turns such a rule away before calling this.
    const size_t index = std::min(FHits, FAnswers.size() - 1);
    // Counted before the answer runs, so an answer that throws is used up as well.
    ++FHits;
    return FAnswers[index](request);
}

ScriptedServer::ScriptedServer() : FInstallation(*this) {}

ScriptedServer::~ScriptedServer() = default;

Rule& ScriptedServer::On()
{
    // Held by pointer, so references returned earlier stay valid when the vector grows.
    FRules.push_back(std::make_unique<Rule>());
    return *FRules.back();
}

std::string ScriptedServer::Execute(const std::string& RequestXml)
{
    FRequests.push_back(RequestXml);
    XmlDocument doc = XmlDocument::Create();
    doc.LoadXML(RequestXml);
    const XmlElement request = doc.DocumentElement();

    for (const auto& rule : FRules) {
        if (rule->Spent() || !rule->Matches(RequestXml, request))
            continue;
        // With Once(), zero hits against zero answers already counts as spent, so only a repeating
        // rule gets here.
        if (rule->FAnswers.empty()) {
            ADD_FAILURE() << "ScriptedServer: the rule matching request #" << FRequests.size()
                          << " has no answer:\n"
                          << RequestXml;
            throw ENError(-1, "ScriptedServer: rule without an answer");
        }
        return rule->NextAnswer(request);
    }
    ADD_FAILURE() << "ScriptedServer: no rule answers request #" << FRequests.size() << ":\n" << RequestXml;
    throw ENError(-1, "ScriptedServer: no rule answers the request " + RequestXml);
}

std::string ScriptedServer::LastRequest() const
{
    return FRequests.empty() ? std::string() : FRequests.back();
}

void ScriptedServer::ExpectRequests(const std::vector<std::string>& expected, std::source_location where) const
{
    // Lengths are judged only after the shared part has matched. With 3 sent and 2 expected,
    // common is 2 and FRequests[2] is named as the first extra.
    const size_t common = std::min(expected.size(), FRequests.size());
    for (size_t i = 0; i < common; ++i) {
        if (FRequests[i] != expected[i]) {
            ADD_FAILURE_AT(where.file_name(), where.line())
                << "Request #" << i + 1 << " differs.\n  sent:     " << FRequests[i]
                << "\n  expected: " << expected[i];
            return;
        }
    }
    if (FRequests.size() > common) {
        ADD_FAILURE_AT(where.file_name(), where.line())
            << FRequests.size() << " requests sent, " << expected.size() << " expected; the first extra:\n  "
            << FRequests[common];
    } else if (expected.size() > common) {
        ADD_FAILURE_AT(where.file_name(), where.line())
            << FRequests.size() << " requests sent, " << expected.size() << " expected; the first missing:\n  "
            << expected[common];
    }
}
