#pragma once
// The form commands a host sends through the host services: it names one of
// the library's forms and sets a control, runs an action, chooses an item of
// its popup menus or reads the form's state, as the form's user would (see
// IZelcorHostServices::FormCommand).

#include <string>

namespace FormCommands {

// Runs Command ("set", "check", "action", "button", "menu", "state",
// "modified") with Argument on the newest form named Key (its caption, its
// component name, or its object's name or class name). The result text of
// "state", "1" or "0" of "modified" (a document's flag, or that of the form's
// editable lines); empty for the others. Raises Exception
// naming the form or control that failed.
std::string Run(const std::string& Key, const std::string& Command, const std::string& Argument);

} // namespace FormCommands
