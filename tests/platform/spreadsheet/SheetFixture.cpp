/*
 * Gives the spreadsheet tests an owner that answers from maps and logs value questions and writes,
 * and a five-row lines data set opened over its own store. Tests fill the maps before opening a
 * sheet, then read the logs and the RESULT column.
 */
#include "SheetFixture.h"

#include "platform/rtl/Classes.h"

void* TTestSheetOwner::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<ISpreadSheetCallback>(this, Iid))
        return P;
    return TComObject::GetInterface(Iid);
}

std::string TTestSheetOwner::GetCustomParams(const std::string& Request) {
    TStringList In, Out;
    In.SetCommaText(Request);
    for (int I = 0; I < In.Count(); ++I) {
        // The lookup goes by the item's value and the answer by its name: A=KEY gives
        // A=Params[KEY], or an empty value for an absent key.
        const auto It = Params.find(In.ValueFromIndex(I));
        Out.Add(In.Names(I) + "=" + (It == Params.end() ? std::string() : It->second));
    }
    return Out.CommaText();
}

std::string TTestSheetOwner::getCustomValues(int32_t RowID, const std::string& FieldName) {
    // The row is only logged, as in RATE@0; the answer depends on the field alone.
    Asked.push_back(FieldName + "@" + std::to_string(RowID));
    const auto It = Values.find(FieldName);
    return It == Values.end() ? std::string() : It->second;
}

void TTestSheetOwner::setCustomValues(const std::string& FieldName, const std::string& Value) {
    Written.emplace_back(FieldName, Value);
}

TLinesFixture::TLinesFixture()
    : Store(std::make_unique<TNDataStore>(nullptr)), Lines(std::make_unique<TNDataSet>(nullptr)) {
    Store->AddFieldDef("ZC_BUDGET_ID", ftLargeint);
    Store->AddFieldDef("BUDGET_LEVEL", ftLargeint);
    Store->AddFieldDef("ZCBudget_LU", ftString, 100);
    Store->AddFieldDef("AMOUNT", ftCurrency);
    Store->AddFieldDef("RESULT", ftCurrency);
    Store->SetActive(true);
    // Cells follow the order of the AddFieldDef calls.
    Store->AddRow({"101", "4", "Березовский район", "100", ""});
    Store->AddRow({"102", "4", "Верхнеозерский район", "200", ""});
    Store->AddRow({"103", "5", "Каменский район (конс.)", "0", ""});
    Store->AddRow({"104", "6", "Каменское поселение", "40", ""});
    Store->AddRow({"105", "6", "Озерное поселение", "60", ""});
    Lines->SetDataStore(Store.get());
    Lines->Open();
}

std::vector<std::string> TLinesFixture::Results() const {
    std::vector<std::string> Out;
    // The walk moves the shared cursor and leaves Lines at its end, though the method is const.
    for (Lines->First(); !Lines->Eof(); Lines->Next())
        Out.push_back(Lines->FieldByName("RESULT")->AsString());
    return Out;
}
