#pragma once
// Failures injected between the library and the application server, so that
// every request of a save can be made to fail in turn (a server that stops
// mid-way) and what the save leaves behind checked.
//
// TFaultingChannel passes every request to the channel it wraps, but the one
// an armed fault is due on is refused with ENError: before the wrapped channel
// sees it (a refused request), or after the wrapped channel has carried it
// out, its reply lost on the way back (the server stored, the library never
// hears of it). Owned as any channel (usually through the shared reference a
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
    // The Nth request from now is carried out, then its reply is replaced by
    // ENError with Message. Arming again replaces the fault.
    void LoseReply(int Nth, std::string Message);
    // Whether an armed fault has not struck yet.
    bool Pending() const { return FCountdown > 0; }
    // Whether the fault armed last loses a reply rather than refusing a request.
    bool ReplyLost() const { return FReplyLost; }
    // Called with the refused request's text as the fault strikes.
    void SetOnFailure(std::function<void(const std::string& Request)> Handler);

    std::string Execute(const std::string& RequestXml) override;

private:
    std::shared_ptr<IServerChannel> FServer;
    int FCountdown = 0;
    bool FReplyLost = false;
    std::string FMessage;
    std::function<void(const std::string&)> FOnFailure;
};
