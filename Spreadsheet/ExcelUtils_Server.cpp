// ExcelUtils: the template workbook in a system parameter, the income
// normatives of a territory, and the child objects a calculation book opens.

#include "Spreadsheet/ExcelUtils.h"

#include "References/ZCRefBookUtils.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

#include <string>
#include <vector>

namespace ExcelUtils {

// Moves data between a calculation book, the server and the pickers, with each routine building
// its request or parameter text from scratch and keeping no state between calls. A workbook
// travels as Base64 text: saving encodes the container into one system parameter, and loading
// decodes that parameter back into a container. An empty container is saved as an empty value,
// which loading reports as false. The reference-column picker is fed by a text built from the
// sheet's header cells, so those columns must exist before it can open.
void SaveBookToSysParam(const TNOleContainer& Container, const std::string& Name) {
    std::string Value;
    if (!IsContainerEmpty(Container))
        Value = EncodeBase64(Container.SaveToVariant());
    const XmlElement Request = RequestXML::Reference("SYSPARAM", "perform", {{"NAME", Name}});
    Xmlutils::AppendCDATA(Request.AppendElement("SYSPARAM").AppendElement("PARAM_VALUE"), Value);
    Servintf::ExecXML(Request);
}

bool LoadBookFromSysParam(TNOleContainer& Container, const std::string& Name) {
    const std::string Value = SysDM().GetSysParamValue(Name, true, std::string());
    // Returns before the container is touched, so a book already open in it stays as it was.
    if (Value.empty())
        return false;
    const std::vector<uint8_t> Bytes = DecodeBase64(Value);
    Container.LoadFromVariant(Bytes);
    return true;
}

TIncomeNormatives GetIncomeNormatives(const std::string& KDCode, int64_t TerritoryID,
                                      int32_t FinYear) {
    const XmlElement Request = RequestXML::Processor("PLANINDOC", "get_values_by_territory",
                                                     {{"KD_CODE", KDCode},
                                                      {"TERRITORY_ID", std::to_string(TerritoryID)},
                                                      {"FINYEAR", std::to_string(FinYear)}});
    const XmlElement Reply =
        Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    // The braces fill the result by position, so this order must match the field order of
    // TIncomeNormatives.
    return {Reply.GetAttribute("NORM_OUTBUDG"), Reply.GetAttribute("NORM_SUBJECT"),
            Reply.GetAttribute("NORM_CITY"), Reply.GetAttribute("NORM_MUNICIPAL"),
            Reply.GetAttribute("NORM_COLONY")};
}

void ShowChildObject(IClientObject* AObj, const std::string& ClassName, const std::string& Params,
                     const std::string& ChildName) {
    ZCRefBookUtils::ShowChildPicker(AObj, ClassName, ChildName, Params);
}

std::string RefColumnsPickerParams(const Excel::Worksheet& Sheet) {
    constexpr const char* Failure =
        "Ошибка при поиске справочных данных: \"%s\".\rВозможна некорректная работа.";
    TStringList Columns;
    // Only the search is wrapped. The exception for an empty list is thrown outside WithBookError,
    // so its text is not put into the Failure message.
    WithBookError(Failure, [&] { GetRefColumns(Sheet, Columns); });
    if (Columns.Count() == 0)
        throw Exception("На расчетном листе нет колонок со справочными данными");

    const XmlElement Refs = Xmlutils::CreateDocumentWithRoot("REFS");
    WithBookError(Failure, [&] {
        for (int I = 0; I < Columns.Count(); ++I) {
            const Excel::Range Header = RefColumnHeader(Sheet, RefColumnNumber(Columns, I));
            // A whole column's address such as "$F:$F" becomes "F:F", so a header "Rate" is
            // offered as "Rate (F:F)" and equal captions stay distinguishable.
            const std::string Column =
                StringReplace(Header.EntireColumn().Address(), "$", "", rfReplaceAll);
            const XmlElement Ref = Refs.AppendElement("REF");
            // The list's text goes in unchanged because UpdateRefColumns and DeleteRefColumns find
            // a column by that text.
            Ref.SetAttribute("ID", Columns[I]);
            Ref.SetAttribute("CAPTION", VarToStr(Header.Value()) + " (" + Column + ")");
        }
    });

    TStringList Params;
    // The caption's first letter is a Latin C, as the pickers always showed it.
    Params.SetValues("CAPTION", "Cправочные колонки");
    Params.SetValues("MULTISELECT", "1");
    Params.SetValues("HEAD", "Колонка");
    Params.SetValues("ROWS", Refs.Xml());
    // CommaText quotes items where needed, so the spaces and quotes inside the ROWS XML do not
    // split it.
    return Params.CommaText();
}

void GetRefColumnsXML(IClientObject* AObj, const Excel::Worksheet& Sheet,
                      const std::string& ClassName, const std::string& ChildName) {
    // Built before the null check, so a sheet without reference columns raises its error even when
    // AObj is null.
    const std::string Params = RefColumnsPickerParams(Sheet);
    if (AObj == nullptr)
        return;
    if (ComPtr<IReference> Picker =
            AObj->Kernel().CreateChildObject(ClassName, AObj, ChildName, Params))
        Picker->Show();
}

} // namespace ExcelUtils
