/*
 * Reads trimmed edit text as a date, formats dates back to text, and builds one shared document
 * list at the first UsedDocs call.
 */
#include "References/ZCHostAdapters.h"

#include "platform/rtl/StrUtils.h"

TDateTime TZCDateEdit::Date() const {
    TDateTime Value;
    if (TryStrToDate(Trim(Text()), Value))
        return Value;
    return TDateTime();
}

void TZCDateEdit::SetDate(TDateTime Value) {
    SetText(double(Value) <= 0 ? std::string() : DateToStr(Value));
}

namespace ZCHostAdapters {

Utils::TInt64List& UsedDocs() {
    static Utils::TInt64List Docs;
    return Docs;
}

} // namespace ZCHostAdapters
