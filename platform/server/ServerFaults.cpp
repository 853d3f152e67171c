/*
 * Counts requests down to an armed fault, then either refuses the due one or forwards it and
 * discards its answer. Execute goes through Deliver, so both share one countdown. The lost call's
 * envelope is remembered so that its repeats can be recognised and lost too.
 */
#include "platform/server/ServerFaults.h"

#include "platform/server/Nerror.h"

#include <utility>

TFaultingChannel::TFaultingChannel(std::shared_ptr<IServerChannel> Server)
    : FServer(std::move(Server)) {}

void TFaultingChannel::FailRequest(int Nth, std::string Message) {
    FCountdown = Nth;
    FMessage = std::move(Message);
    FReplyLost = false;
    FDeliveries = 1;
    FLossesLeft = 0;
}

void TFaultingChannel::LoseReply(int Nth, std::string Message, int Deliveries) {
    // FailRequest resets the reply-loss fields, so they are set after it.
    FailRequest(Nth, std::move(Message));
    FReplyLost = true;
    FDeliveries = Deliveries < 1 ? 1 : Deliveries;
}

void TFaultingChannel::SetOnFailure(std::function<void(const std::string&)> Handler) {
    FOnFailure = std::move(Handler);
}

void TFaultingChannel::SetOnRepeat(std::function<void(const std::string&)> Handler) {
    FOnRepeat = std::move(Handler);
}

std::string TFaultingChannel::Execute(const std::string& RequestXml) {
    return Deliver(RequestXml, TRequestEnvelope{});
}

void TFaultingChannel::Lose(const std::string& RequestXml, const TRequestEnvelope& Envelope) {
    try {
        FServer->Deliver(RequestXml, Envelope);
    } catch (const ENError&) {
        // its refusal is lost with the reply
    }
    throw ETransportError(FMessage);
}

std::string TFaultingChannel::Deliver(const std::string& RequestXml,
                                      const TRequestEnvelope& Envelope) {
    // FLost starts empty, so without the key check every keyless request would count as a repeat.
    const bool Repeat = !Envelope.Key.empty() && Envelope.Key == FLost.Key &&
                        Envelope.Session == FLost.Session;
    if (Repeat && FOnRepeat)
        FOnRepeat(RequestXml);
    if (Repeat && FLossesLeft > 0) {
        --FLossesLeft;
        Lose(RequestXml, Envelope);
    }
    // An Nth of 3 lets two requests pass and strikes the third; zero means no fault is due.
    if (FCountdown > 0 && --FCountdown == 0) {
        if (FOnFailure)
            FOnFailure(RequestXml);
        if (!FReplyLost)
            throw ENError(FMessage);
        // Stored before Lose, which always throws. With Deliveries 3, two losses remain for the
        // repeats and the fourth delivery gets through.
        FLost = Envelope;
        // A call without a key is never recognised when it comes again.
        FLossesLeft = Envelope.Key.empty() ? 0 : FDeliveries - 1;
        Lose(RequestXml, Envelope);
    }
    return FServer->Deliver(RequestXml, Envelope);
}
