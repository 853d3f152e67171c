#pragma once
// Shared pieces of the embedded server's tests: where the seeds lie, how to
// catch a refusal, and a snapshot of everything a database holds.

#include "platform/server/Nerror.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <string>

namespace server_test {

inline std::string SeedFixtureDir() {
    return std::string(ZELCOR_FIXTURES) + "/../server/fixtures/seed";
}

inline std::string BadSeedFixture(const std::string& name) {
    return std::string(ZELCOR_FIXTURES) + "/../server/fixtures/" + name;
}

inline std::string ExampleSeedDir() {
    return std::string(ZELCOR_EXAMPLES) + "/seed";
}

// The refusal a request raised; a test fails when the request succeeds.
inline ENError Refusal(TAppServer& server, const std::string& request) {
    try {
        const std::string reply = server.Execute(request);
        ADD_FAILURE() << "expected a refusal, got: " << reply;
    } catch (const ENError& e) {
        return e;
    }
    return ENError(-1, "");
}

// Every record of every known reference with its lines, in order.
inline std::string Snapshot(TAppServer& server) {
    std::string text;
    for (const std::string& ref : server.References())
        for (const XmlElement& record : server.ListRecords(ref, {}, true))
            text += record.Xml() + "\n";
    return text;
}

} // namespace server_test
