/*
 * Plays the calling module in a calculation book's conversion: it offers one template with its
 * sheet, takes the converted sheet back and notes that in the transcript.
 */
#include "tools/zchost/ConversionOwner.h"

#include "platform/rtl/Classes.h"

#include <ostream>

std::string TConversionOwner::getCalcBook(const std::string& Template, const std::string&) {
    // Only its own template has a sheet; any other starts empty.
    return Template == FTemplate ? FSheet : std::string();
}

void TConversionOwner::setCalcBook(const std::string& CalcBook, const std::string& Params) {
    // From here on getCalcBook answers with this sheet instead of the initial one.
    FSheet = CalcBook;
    FOut << "  владелец принял расчетный лист (" << Params << ")\n";
}

std::string TConversionOwner::getTemplate(const std::string&) {
    TStringList Templates;
    Templates.Add("1=" + FTemplate);
    return Templates.CommaText();
}

void* TConversionOwner::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<ICustomCalcConversionResult>(this, Iid))
        return P;
    return TClientObject::GetInterface(Iid);
}
