#pragma once
// A calculation-book document opened the way a module opens it: the child
// "ZC_EXCELDOC" of an opener, with a parameter text, loaded from the document
// XML of a fixture book (TCalcBook) whose data rows carry ROWSID texts.

#include "CalcBookFixture.h"

#include "Spreadsheet/ZCExcelDocument_Form.h"
#include "Spreadsheet/ZCExcelDocument_Object.h"
#include "platform/host/Kernel.h"

#include <string>

// The document XML of a stored book: the base64 of Book's bytes and the
// PARAMS text of its calc sheet (empty when none).
std::string StoredBookXml(const TCalcBook& Book, const std::string& ParamID = "7");
// The fixture book with the ROWSIDs "ZC_BUDGET_ID=<n>" on rows 5..7 (n = 1, 2, 3).
void AddRowsIDs(TCalcBook& Book);

class TExcelDocSession {
public:
    TExcelDocSession();
    ~TExcelDocSession();

    // Opens the document with Params and, unless Xml is empty, loads Xml.
    TfrmZCExcelDocument& Open(const std::string& Params, const std::string& Xml = std::string());
    IPlanInCalcBook& Book() const;
    TfrmZCExcelDocument& Form() const;
    IDocument& Document() const { return *FDoc.Get(); }

    TKernel Kernel;
    ComPtr<IClientObject> Opener;

private:
    ComPtr<IDocument> FDoc;
};
