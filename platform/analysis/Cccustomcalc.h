#pragma once
// The two interfaces a calculation sheet's conversion from a legacy Excel
// calculation book passes through, shared with the host's analysis package:
// ICustomCalcConversionResult, which the document or module that owns a
// calculation book offers (its sheet for a template, storing a converted
// sheet, its templates, its head), and ICustomCalcAddFunc, which the host's
// function dialogs offer (their starting parameters, then the task text of
// the function the user completed).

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

struct ICustomCalcAddFunc : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{CF69A65D-DE18-49DB-9802-032246B6A14B}");

    // Comma text of parameter caption = value pairs, "Заголовок формы" = the
    // column caption among them.
    virtual void setParams(const std::string& Params) = 0;
    // The task text ("ROOT" of "TASK" elements with "FunctionName", "Caption"
    // and "FUNCPARAMS"); empty when nothing is to be added. May raise the
    // engine's exception with code 1071 (mandatory parameters missing; Data
    // names them as the values of its comma text) or 1081 (parameters filled
    // wrongly; Data as for 1071, Text the details).
    virtual std::string getFunctionData() = 0;

protected:
    ~ICustomCalcAddFunc() = default;
};
