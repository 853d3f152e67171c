#include "platform/server/ServerFaults.h"

#include "platform/server/Nerror.h"

#include <utility>

TFaultingChannel::TFaultingChannel(std::shared_ptr<IServerChannel> Server)
    : FServer(std::move(Server)) {}

void TFaultingChannel::FailRequest(int Nth, std::string Message) {
    FCountdown = Nth;
    FMessage = std::move(Message);
    FReplyLost = false;
}

void TFaultingChannel::LoseReply(int Nth, std::string Message) {
    FailRequest(Nth, std::move(Message));
    FReplyLost = true;
}

void TFaultingChannel::SetOnFailure(std::function<void(const std::string&)> Handler) {
    FOnFailure = std::move(Handler);
}

std::string TFaultingChannel::Execute(const std::string& RequestXml) {
    if (FCountdown > 0 && --FCountdown == 0) {
        if (FReplyLost) {
            try {
                FServer->Execute(RequestXml);
            } catch (const ENError&) {
                // its refusal is lost with the reply
            }
        }
        if (FOnFailure)
            FOnFailure(RequestXml);
        throw ENError(FMessage);
    }
    return FServer->Execute(RequestXml);
}
