// The faulting channel: the armed request is refused before the wrapped
// channel sees it, with the armed text and its code; the others pass.

#include "platform/server/ServerFaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

class TEcho : public IServerChannel {
public:
    std::vector<std::string> Seen;
    std::string Execute(const std::string& RequestXml) override {
        Seen.push_back(RequestXml);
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

    Channel.FailRequest(2, "3001 Нет связи с базой");
    EXPECT_TRUE(Channel.Pending());
    EXPECT_EQ(Channel.Execute("<B/>"), "<OK/>");
    try {
        Channel.Execute("<C/>");
        ADD_FAILURE() << "the second request passed";
    } catch (const ENError& E) {
        EXPECT_EQ(E.Code(), 3001);
        EXPECT_EQ(E.Message(), "3001 Нет связи с базой");
    }
    EXPECT_FALSE(Channel.Pending());
    EXPECT_EQ(Channel.Execute("<D/>"), "<OK/>");

    EXPECT_THAT(Server->Seen, ElementsAre("<A/>", "<B/>", "<D/>"));
    EXPECT_THAT(Refused, ElementsAre("<C/>"));
}

TEST(FaultingChannel, ArmingAgainReplacesTheFault) {
    TFaultingChannel Channel(std::make_shared<TEcho>());
    Channel.FailRequest(1, "0500 Первый");
    Channel.FailRequest(3, "0500 Второй");
    EXPECT_EQ(Channel.Execute("<A/>"), "<OK/>");
    EXPECT_EQ(Channel.Execute("<B/>"), "<OK/>");
    EXPECT_THROW(Channel.Execute("<C/>"), ENError);
}

} // namespace
