#pragma once
// Failures injected between the library and the application server, so that
// every request of a save can be made to fail in turn (a server that stops
// mid-way) and what the save leaves behind checked.
//
// TFaultingChannel passes every request to the channel it wraps, envelope and
// all, but the one an armed fault is due on either is refused with ENError
// before the wrapped channel sees it (the server's refusal), or is carried
// out and its reply lost on the way back: ETransportError, as a broken
// connection reports it (the server stored, the library never hears of it).
// It carries replay keys when the wrapped channel does.
// Owned as any channel (usually through the shared reference a
// ScopedServerChannel or the host's services hold); the wrapped channel lives
// as long as it. One thread at a time.

#include "platform/server/ServerChannel.h"

#include <functional>
#include <memory>
#include <string>

class TFaultingChannel : public IServerChannel {
public:
    explicit TFaultingChannel(std::shared_ptr<IServerChannel> Server);

    // The Nth request from now (1: the next) fails with Message, whose first
    // four characters are the code ("0500 Сбой сервера приложений"). Arming
    // again replaces the fault.
    void FailRequest(int Nth, std::string Message);
    // The Nth request from now is carried out, then its reply is lost with
    // Message; so are the replies of its next Deliveries - 1 deliveries (the
    // same call sent again with its key). Arming again replaces the fault.
    void LoseReply(int Nth, std::string Message, int Deliveries = 1);
    // Whether an armed fault has not struck yet, or a lost call has replies still to lose.
    bool Pending() const { return FCountdown > 0 || FLossesLeft > 0; }
    // Whether the fault armed last loses a reply rather than refusing a request.
    bool ReplyLost() const { return FReplyLost; }
    // Called with the refused request's text as the fault strikes.
    void SetOnFailure(std::function<void(const std::string& Request)> Handler);
    // Called with the request's text when a call whose reply was lost comes
    // again with its key.
    void SetOnRepeat(std::function<void(const std::string& Request)> Handler);

    std::string Execute(const std::string& RequestXml) override;
    std::string Deliver(const std::string& RequestXml, const TRequestEnvelope& Envelope) override;
    bool CarriesReplayKeys() const override { return FServer->CarriesReplayKeys(); }

private:
    // Carries the request out and raises the lost reply's failure.
    [[noreturn]] void Lose(const std::string& RequestXml, const TRequestEnvelope& Envelope);

    std::shared_ptr<IServerChannel> FServer;
    int FCountdown = 0;
    int FDeliveries = 1;
    bool FReplyLost = false;
    std::string FMessage;
    // The call whose reply was lost and how many of its deliveries are still to lose.
    TRequestEnvelope FLost;
    int FLossesLeft = 0;
    std::function<void(const std::string&)> FOnFailure;
    std::function<void(const std::string&)> FOnRepeat;
};
