/*
 * Cell access through a row handle: each function passes the handle through StoreOf, which throws
 * EListError when it carries no store, then forwards its row number and the field index to that
 * store.
 */
#include "platform/db/Nbinaryutils.h"

#include "platform/rtl/Exceptions.h"

namespace Nbinaryutils {

namespace {

TNDataStore& StoreOf(const TNBinaryRow& Row) {
    if (Row.Store == nullptr)
        throw EListError("List index out of bounds (" + std::to_string(Row.Row) + ")");
    return *Row.Store;
}

} // namespace

std::string GetString(const TNBinaryRow& Row, int FieldIndex) {
    return StoreOf(Row).GetAsString(Row.Row, FieldIndex);
}

void SetString(const TNBinaryRow& Row, int FieldIndex, const std::string& Value) {
    StoreOf(Row).SetAsString(Row.Row, FieldIndex, Value);
}

bool IsNull(const TNBinaryRow& Row, int FieldIndex) {
    return StoreOf(Row).IsNull(Row.Row, FieldIndex);
}

} // namespace Nbinaryutils
