/*
 * Each document object builds its form after the base initialisation. The schedule editor gets a
 * fixed processor name, while the history form gets the object's own name.
 */
#include "References/ZCMeasureDoc_Object.h"

#include "References/ZCMeasureDocDate_Form.h"
#include "References/ZCMeasureDocShelude_Form.h"
#include "platform/vcl/Forms.h"

void TZCMeasureDocSheludeDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TZCMeasureDocSheludeForm>()->Init("ZC_MEASUREDOC_SHELUDE", ClientObject(), Params());
}

void TZCMeasureDocDateDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TZCMeasureDocDateForm>()->Init(Name(), ClientObject(), Params());
}
