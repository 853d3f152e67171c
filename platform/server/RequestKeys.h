#pragma once
// The client side of replay keys. Every call of the library goes to the
// server in an envelope (ServerChannel.h) holding this process's session and
// a key of its own. A call whose delivery ends in a transport failure is
// delivered again with the same key, up to MaxDeliveries times in all, when
// the channel carries replay keys (IServerChannel::CarriesReplayKeys): a
// server that did carry it out answers from its journal, so a lost reply
// never makes a save run twice. Through a channel that drops the key it is
// not delivered again, and nothing is kept of it. A server's refusal (ENError) is its answer and is
// never sent again.
//
// When every delivery is lost the outcome stays unknown and the failure is
// raised saying so. The call's text and key are then kept (the latest
// UnansweredKept of them, UnansweredBytes of text in all, the oldest
// forgotten first; a longer text is not kept, and goes again as a new call)
// until a call of the very same text is answered:
// the user who saves the same unchanged data again sends the same call, with
// the same key, and the server still recognises it. Other text is another
// call with a key of its own. The state is the process's; a lock guards it.

#include "platform/server/ServerChannel.h"

#include <cstddef>
#include <string>

namespace RequestKeys {

constexpr int MaxDeliveries = 2;
constexpr size_t UnansweredKept = 16;
// A call's text may be as long as the server takes (64 MiB): 16 of them
// would hold a gigabyte.
constexpr size_t UnansweredBytes = size_t{64} << 20;

// Added to the message of a call whose every delivery was lost.
extern const char* const OutcomeUnknown;
// Added instead when the channel drops keys: sent again, the call would run again.
extern const char* const OutcomeUnknownUnkeyed;

// This process's session: 32 random hexadecimal digits, made on first use.
const std::string& Session();

// Sends RequestXml through Channel as one call (above); returns the reply.
// Raises the server's ENError as it came, or ETransportError once the last
// delivery is lost.
std::string Send(IServerChannel& Channel, const std::string& RequestXml);

} // namespace RequestKeys
