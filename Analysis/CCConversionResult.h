#pragma once
// ICustomCalcConversionResult: what the conversion of a legacy Excel
// calculation book asks of the document or module it converts for: the
// calculation sheet that replaces a book, storing a converted sheet, the
// sheet template that stands for the book's, and the document's head.

#include "platform/com/ComInterfaces.h"

#include <string>

struct ICustomCalcConversionResult : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{6E5ED744-0212-407F-B3B2-93D2E6C4B1B3}");

    // The XML text of the calculation sheet named by Params (PARAM_ID=...),
    // prepared from Template without being shown; empty when there is none.
    virtual std::string getCalcBook(const std::string& Template, const std::string& Params) = 0;
    // Keeps CalcBook (XML text) as the sheet named by Params.
    virtual void setCalcBook(const std::string& CalcBook, const std::string& Params) = 0;
    // The sheet template for the legacy book of Params, as kind=name comma text.
    virtual std::string getTemplate(const std::string& Params) = 0;
    virtual std::string getDocumentHead() = 0;

protected:
    ~ICustomCalcConversionResult() = default;
};
