#include "platform/server/Servintf.h"

#include "platform/server/RequestKeys.h"

#include <utility>

namespace {

// The installation of the process lives here, beside the calls that use it;
// the host sets it before any request.
std::shared_ptr<IServerChannel>& InstalledChannel() {
    static std::shared_ptr<IServerChannel> channel;
    return channel;
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string ElementText(const XmlElement& Request) {
    if (!Request)
        throw ENError(-1, "Пустой запрос к серверу приложений");
    return Request.Xml();
}

} // namespace

void SetServerChannel(std::shared_ptr<IServerChannel> Channel) {
    InstalledChannel() = std::move(Channel);
}

std::shared_ptr<IServerChannel> ServerChannel() {
    if (!InstalledChannel())
        throw Exception("Нет соединения с сервером приложений");
    return InstalledChannel();
}

bool HasServerChannel() {
    return InstalledChannel() != nullptr;
}

ScopedServerChannel::ScopedServerChannel(std::shared_ptr<IServerChannel> Channel)
    : FPrevious(std::exchange(InstalledChannel(), std::move(Channel))) {}

// An empty owner with a non-null pointer: the installation does not own the channel.
ScopedServerChannel::ScopedServerChannel(IServerChannel& Channel)
    : ScopedServerChannel(std::shared_ptr<IServerChannel>(std::shared_ptr<void>(), &Channel)) {}

ScopedServerChannel::~ScopedServerChannel() {
    InstalledChannel() = std::move(FPrevious);
}

namespace Servintf {

std::string ExecXML(const XmlElement& Request) {
    return ExecXML(ElementText(Request));
}

std::string ExecXML(const std::string& RequestText) {
    // Held for the call, so a channel replaced meanwhile finishes its request.
    const std::shared_ptr<IServerChannel> channel = ServerChannel();
    return RequestKeys::Send(*channel, RequestText);
}

XmlDocument ParseResult(const std::string& Reply) {
    XmlDocument doc = XmlDocument::Create();
    if (IsBlank(Reply))
        return doc;
    if (!doc.LoadXML(Reply))
        throw ENError(-1, "Ответ сервера приложений не является XML: " + doc.ParseError());
    return doc;
}

void ExecJobXML(const XmlElement& Request, TServerJobDone Callback, TObject* OwnerForm, bool Flag) {
    (void)OwnerForm;
    (void)Flag;
    const std::string text = ElementText(Request);
    const std::shared_ptr<IServerChannel> channel = ServerChannel();
    if (!Callback) {
        channel->ExecuteJob(text, [](const std::string&, const ENError* Error) {
            if (Error)
                throw *Error;
        });
        return;
    }
    channel->ExecuteJob(text, std::move(Callback));
}

} // namespace Servintf
