/*
 * Turns a fixture workbook into the XML a stored book has and opens such XML in a real document
 * under a small kernel. A test prepares the book first, then takes its XML, since the bytes are
 * copied at that moment, and passes it to Open. Open keeps the document in FDoc, which Book and
 * Form read, so neither may be called earlier.
 */
#include "ExcelDocFixture.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/com/ComObject.h"
#include "platform/host/Clientobject.h"
#include "platform/rtl/Base64.h"

std::string StoredBookXml(const TCalcBook& Book, const std::string& ParamID) {
    // A book without a calc sheet is still stored; its PARAMS text is then empty.
    const Excel::Worksheet Sheet = ExcelUtils::GetCalcSheet(Book.Container);
    const std::string Params = Sheet.IsNull() ? "" : ExcelUtils::GetBookRangeIDs(Sheet, true, "");
    return "<CALC_BOOK PARAM_ID=\"" + ParamID + "\"><CALC_BOOK><![CDATA[" +
           EncodeBase64(Book.Container.SaveToVariant()) + "]]></CALC_BOOK><PARAMS>" + Params +
           "</PARAMS></CALC_BOOK>";
}

void AddRowsIDs(TCalcBook& Book) {
    for (int I = 0; I < 3; ++I)
        ExcelUtils::SetRangeIDValue(Book.At("A" + std::to_string(5 + I)), "ROWSID",
                                    "ZC_BUDGET_ID=" + std::to_string(I + 1));
}

TExcelDocSession::TExcelDocSession() {
    Kernel.RegisterClass("OPENER", [] { return ComPtr<IClientObject>(MakeComObject<TClientObject>()); });
    Kernel.RegisterClass("ZC_EXCELDOC", [] { return ComPtr<IClientObject>(MakeComObject<TZCExcelDocument>()); });
    Opener = Kernel.CreateTopLevelObject("OPENER", "");
}

TExcelDocSession::~TExcelDocSession() {
    // The references go before the kernel is cleared, and the objects released by then are
    // disposed of last.
    FDoc = nullptr;
    Opener = nullptr;
    Kernel.Clear();
    Clientobject::ProcessReleased();
}

TfrmZCExcelDocument& TExcelDocSession::Open(const std::string& Params, const std::string& Xml) {
    FDoc = Kernel.CreateObject("ZC_EXCELDOC", Opener.Get(), "ZC_EXCELDOC", Params);
    if (!Xml.empty())
        FDoc->SetXMLData(Xml);
    return Form();
}

IPlanInCalcBook& TExcelDocSession::Book() const {
    return *dynamic_cast<IPlanInCalcBook*>(FDoc.Get());
}

TfrmZCExcelDocument& TExcelDocSession::Form() const {
    return *dynamic_cast<TZCExcelDocument&>(*FDoc.Get()).ExcelForm();
}
