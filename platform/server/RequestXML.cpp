/*
 * Builds a request in two steps: the root with its fixed attributes first, then the caller's
 * extras through WithAttributes.
 */
#include "platform/server/RequestXML.h"

#include "platform/xml/Xmlutils.h"

namespace RequestXML {

namespace {

XmlElement WithAttributes(const XmlElement& Request, TAttributes Attributes) {
    // An empty list leaves just the fixed attributes.
    for (const auto& [Name, Value] : Attributes)
        Request.SetAttribute(std::string(Name), Value);
    return Request;
}

} // namespace

XmlElement Reference(const std::string& RefName, const std::string& Action,
                     TAttributes Attributes) {
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot("REFERENCE");
    Request.SetAttribute("ref_name", RefName);
    Request.SetAttribute("action", Action);
    return WithAttributes(Request, Attributes);
}

// The processor's name becomes the root tag itself, whereas Reference keeps a fixed tag and puts
// its target in ref_name.
XmlElement Processor(const std::string& Processor, const std::string& Action,
                     TAttributes Attributes) {
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot(Processor);
    Request.SetAttribute("action", Action);
    return WithAttributes(Request, Attributes);
}

} // namespace RequestXML
