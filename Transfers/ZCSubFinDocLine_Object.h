#pragma once
// TZCSubFinDocLineDocument: the document object of one financing line, opened
// by the lines frame as "ZC_SUBFINDOCLINE" for a new or an existing line.

#include "platform/host/Clientobject.h"

// Owns its line editor (TfrmZCSubFinDocLineDocument) from InternalInit on.
class TZCSubFinDocLineDocument : public TStdDocument {
protected:
    void InternalInit() override;
};
