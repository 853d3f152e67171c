#pragma once
// Two pieces of the host that its forms here lean on and the platform layer
// does not offer yet: the host's plain date edit (not bound to a field) and
// the host's list of documents open for editing.

#include "platform/rtl/DateUtils.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/StdCtrls.h"

#include <string>

// A date typed as short date text. Owned by its form like any control. No
// text (or text that is no date) is no date, read as 0; setting 0 or less
// clears the text. Text set in code or typed fires OnChange when it changes.
class TZCDateEdit : public TCustomEdit {
public:
    explicit TZCDateEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
    std::string ClassName() const override { return "TZCDateEdit"; }

    TDateTime Date() const;
    void SetDate(TDateTime Value);
};

namespace ZCHostAdapters {

// The identifiers of the documents the host has open for editing; lives as
// long as the process. The host (or a test) fills it.
Utils::TInt64List& UsedDocs();

} // namespace ZCHostAdapters
