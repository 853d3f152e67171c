#pragma once
// The document callback: what the host object of a sheet's document answers
// the sheet. The library only calls it; the host document implements it.

#include "platform/com/ComInterfaces.h"

#include <cstdint>
#include <string>

// Offered by the document's client object, reached through QueryInterface;
// the sheet holds no reference beyond one call. Answers are comma text, in
// which a blank outside double quotes ends an entry as a comma does.
struct ICellDataCallback : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{E32073E3-46D6-4C61-8493-C23983C2CA78}");

    // Names: comma text of names; the result: comma text of name=value entries.
    virtual std::string GetParamValues(const std::string& Names) = 0;
    // A field of a document line (Row 0: the constants, lines from 1).
    virtual std::string GetFieldValue(int32_t Row, const std::string& FieldName) = 0;
    virtual void SetFieldValue(const std::string& FieldName, const std::string& Value) = 0;

protected:
    ~ICellDataCallback() = default;
};
