/*
 * Send fixes one envelope for a call, delivers it in a loop and records the outcome in a
 * process-wide list of unanswered calls. KeyFor searches that list before the first delivery,
 * Answered removes the text from it on a reply or a refusal, and KeepUnanswered adds to it after
 * the last loss. Each of the three takes the lock itself, so Send holds no lock while the channel
 * delivers.
 */
#include "platform/server/RequestKeys.h"

#include "platform/server/Nerror.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <random>
#include <utility>

namespace RequestKeys {

const char* const OutcomeUnknown =
    " (ответ сервера не получен, выполнен ли запрос — неизвестно; тот же запрос, "
    "отправленный снова, не будет выполнен дважды)";
const char* const OutcomeUnknownUnkeyed =
    " (ответ сервера не получен, выполнен ли запрос — неизвестно; прежде чем отправить "
    "его снова, проверьте, не выполнен ли он)";

namespace {

struct TUnanswered {
    std::string Request;
    std::string Key;
};

struct TState {
    std::mutex Lock;
    uint64_t LastKey = 0;
    std::deque<TUnanswered> Unanswered;
    size_t UnansweredSize = 0;
};

TState& State() {
    static TState state;
    return state;
}

std::string MakeSession() {
    std::random_device source;
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        // Eight padded digits and the terminator fill the nine bytes; four such parts give 32
        // digits.
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
        text += part;
    }
    return text;
}

// The key of a call of this text: the one its unanswered twin went with, or a new one.
std::string KeyFor(const std::string& Request) {
    TState& state = State();
    std::lock_guard lock(state.Lock);
    for (const TUnanswered& u : state.Unanswered)
        if (u.Request == Request)
            return u.Key;
    // The first key is "1"; numbers restart with the process, so a key identifies a call only
    // together with its session.
    return std::to_string(++state.LastKey);
}

void Answered(const std::string& Request) {
    TState& state = State();
    std::lock_guard lock(state.Lock);
    std::erase_if(state.Unanswered, [&](const TUnanswered& u) {
        if (u.Request != Request)
            return false;
        // The size is taken off while the text still exists, keeping UnansweredSize the sum of the
        // kept texts.
        state.UnansweredSize -= u.Request.size();
        return true;
    });
}

void KeepUnanswered(const std::string& Request, const std::string& Key) {
    TState& state = State();
    std::lock_guard lock(state.Lock);
    if (Request.size() > UnansweredBytes)
        return;
    // A kept call that is lost again brings the same key; a second entry would count its text
    // twice.
    for (const TUnanswered& u : state.Unanswered)
        if (u.Key == Key)
            return;
    state.Unanswered.push_back({Request, Key});
    state.UnansweredSize += Request.size();
    // A seventeenth entry drops the oldest. The new one fits the byte limit by itself, so it is
    // never dropped here.
    while (state.Unanswered.size() > UnansweredKept || state.UnansweredSize > UnansweredBytes) {
        state.UnansweredSize -= state.Unanswered.front().Request.size();
        state.Unanswered.pop_front();
    }
}

} // namespace

const std::string& Session() {
    static const std::string session = MakeSession();
    return session;
}

std::string Send(IServerChannel& Channel, const std::string& RequestXml) {
    const TRequestEnvelope envelope{Session(), KeyFor(RequestXml)};
    const int deliveries = Channel.CarriesReplayKeys() ? MaxDeliveries : 1;
    for (int delivery = 1;; ++delivery) {
        try {
            std::string reply = Channel.Deliver(RequestXml, envelope);
            Answered(RequestXml);
            return reply;
        } catch (const ETransportError& e) {
            if (delivery < deliveries)
                continue;
            if (deliveries == 1)
                throw ETransportError(e.Code(), e.Msg() + OutcomeUnknownUnkeyed);
            KeepUnanswered(RequestXml, envelope.Key);
            throw ETransportError(e.Code(), e.Msg() + OutcomeUnknown);
        } catch (const ENError&) {
            // This handler has to follow the one for ETransportError, which derives from ENError
            // and would otherwise be caught here and never retried.
            Answered(RequestXml);
            throw;
        }
    }
}

} // namespace RequestKeys
