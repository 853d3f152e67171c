#pragma once
// The kernel's request calls: every request of the library goes through here
// to the installed server channel (platform/server/ServerChannel.h).

#include "platform/rtl/System.h"
#include "platform/server/Nerror.h"
#include "platform/server/ServerChannel.h"
#include "platform/xml/XmlDom.h"

#include <string>

namespace Servintf {

// Sends the element's XML text (Request.Xml(), exactly what the server
// receives) and returns the reply text. A null element raises ENError; so
// does a failed request or an error answer. The call goes with a replay key
// and is delivered again when its reply is lost (RequestKeys.h).
std::string ExecXML(const XmlElement& Request);
// Sends the text as it is.
std::string ExecXML(const std::string& RequestText);

// The reply as a new document whose document element is the reply root. An
// empty (or blank) reply gives a document without a document element; a
// reply that is not XML raises ENError with code -1 naming the fault.
XmlDocument ParseResult(const std::string& Reply);

// Runs the request as a server job; Callback gets the answer text or the
// job's error. OwnerForm is the form the job belongs to and Flag the caller's
// job option; neither changes anything headless, where the job completes
// before ExecJobXML returns. Without a callback an error is raised instead.
void ExecJobXML(const XmlElement& Request, TServerJobDone Callback, TObject* OwnerForm, bool Flag);

} // namespace Servintf
