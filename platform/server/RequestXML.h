#pragma once
// The request elements the library sends: a reference request naming a
// server reference and an action, or a request to a server processor. Every
// one is a new document of its own; its attributes come in the order given,
// after the request's own.

#include "platform/xml/XmlDom.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace RequestXML {

using TAttributes = std::initializer_list<std::pair<std::string_view, std::string>>;

// <REFERENCE ref_name="RefName" action="Action" .../>.
XmlElement Reference(const std::string& RefName, const std::string& Action,
                     TAttributes Attributes = {});
// <Processor action="Action" .../>: "ZC_FUND", "MONITORING_DATA_PROCESSOR", ...
XmlElement Processor(const std::string& Processor, const std::string& Action,
                     TAttributes Attributes = {});

} // namespace RequestXML
