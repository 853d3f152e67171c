#pragma once
// The COM objects the host opens for a measure document: the schedule
// editor ("ZC_MEASUREDOC_SHELUDE") and the execution history.

#include "platform/host/Clientobject.h"

// Owns the schedule editor it creates once in InternalInit; the parameter
// text carries the schedule model (MODEL).
class TZCMeasureDocSheludeDocument : public TStdDocument {
public:
    void InternalInit() override;
};

// Owns the history form it creates once in InternalInit, named after the
// object; the parameter text carries the measure (ZC_MEASUREDOC_ID).
class TZCMeasureDocDateDocument : public TStdDocument {
public:
    void InternalInit() override;
};
