/*
 * Runs the base set-up, then creates the list form and hands it the object's name, its parameters
 * and two document classes.
 */
#include "References/ARMDirector_Object.h"

#include "References/ARMDirectorList_Form.h"
#include "platform/vcl/Forms.h"

void TARMDirectorModule::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmARMDirectorList>()->Init(Name(), ClientObject(), Params(),
                                            std::vector<int64_t>{MeasureDocClass, 181});
}
