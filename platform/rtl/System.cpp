/*
 * Copies between persistent objects by double dispatch: the target asks the source to write itself
 * there, and a pair neither side handles ends in EConvertError.
 */
#include "platform/rtl/System.h"

#include "platform/rtl/Exceptions.h"

void TPersistent::Assign(const TPersistent* Source) {
    if (Source == nullptr)
        AssignError(nullptr);
    Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) const {
    Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* Source) const {
    const std::string sourceName = Source ? Source->ClassName() : "nil";
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}
