#pragma once
// The channel to the application server. The host installs one channel per
// process before any object of the library talks to the server; tests install
// a scripted one for their own scope.

#include "platform/server/Nerror.h"

#include <functional>
#include <memory>
#include <string>

// Completion of a server job: the answer text, or the error that ended it
// (Result is then empty). Error points at an object that lives only for the call.
using TServerJobDone = std::function<void(const std::string& Result, const ENError* Error)>;

// What the transport carries around a request text, never inside it: the
// client session that sends it and the key of the call, one per call and the
// same on every delivery of that call, so that a server which carried a call
// out answers its repeat with the reply it gave instead of running it again.
// Empty fields: a request sent without a key (a tool's, a test's).
struct TRequestEnvelope {
    std::string Session;
    std::string Key;
};

// One connection to the application server. Owned by whoever installed it
// (the host, a test); the installation holds a shared reference to it.
class IServerChannel {
public:
    virtual ~IServerChannel() = default;

    // Sends one request text and returns the reply text. A request that fails,
    // or that the server answers with an error, raises ENError.
    virtual std::string Execute(const std::string& RequestXml) = 0;

    // Sends the request in its envelope. A lost request or reply raises
    // ETransportError; a server's refusal ENError. This default drops the
    // envelope: a channel to a server without replay keys. A call whose reply
    // was lost is delivered again only through a channel whose
    // CarriesReplayKeys() is true, that is one which brings the envelope to a
    // server that answers a repeated key from its journal; through any other,
    // a save whose reply was lost would run twice.
    virtual std::string Deliver(const std::string& RequestXml, const TRequestEnvelope& Envelope) {
        (void)Envelope;
        return Execute(RequestXml);
    }
    // Whether Deliver brings the envelope to a server that recognises a key
    // it has answered. A channel that passes calls on says what the channel
    // it passes them to says.
    virtual bool CarriesReplayKeys() const { return false; }

    // Runs a request as a server job and reports through Done. This default
    // runs it at once; a channel with real jobs may call Done later.
    virtual void ExecuteJob(const std::string& RequestXml, TServerJobDone Done) {
        std::string result;
        try {
            result = Execute(RequestXml);
        } catch (const ENError& e) {
            Done(std::string(), &e);
            return;
        }
        Done(result, nullptr);
    }
};

// Installs the process's channel; null uninstalls it.
void SetServerChannel(std::shared_ptr<IServerChannel> Channel);

// The installed channel. With none, raises Exception "Нет соединения с сервером приложений".
std::shared_ptr<IServerChannel> ServerChannel();

// Whether a channel is installed.
bool HasServerChannel();

// Installs a channel for its own lifetime and puts back the one it replaced.
// Guards nest; destroy them in reverse order of creation.
class ScopedServerChannel {
public:
    explicit ScopedServerChannel(std::shared_ptr<IServerChannel> Channel);
    // Installs a channel the caller owns and keeps alive longer than the guard.
    explicit ScopedServerChannel(IServerChannel& Channel);
    ~ScopedServerChannel();

    ScopedServerChannel(const ScopedServerChannel&) = delete;
    ScopedServerChannel& operator=(const ScopedServerChannel&) = delete;

private:
    std::shared_ptr<IServerChannel> FPrevious;
};
