#pragma once
// What the embedded server computes for the financing documents' calculation
// methods ("PLCALCMETHODACTORPROCESSOR" "calc"): the methods it knows by
// their class name, each a routine of its own; a class it does not know is
// refused. server/README.md gives the shapes.

class TAppServer;

namespace CalcMethodHandlers {

void Register(TAppServer& Server);

} // namespace CalcMethodHandlers
