/*
 * Opens, recalculates, saves and queries a sheet by handing the work to a TSpreadSheetModel it
 * owns. The three opening methods fill a fresh model, build it and only then swap it in, so an
 * exception on the way leaves the previous sheet as it was. ReCalculate and Refresh instead work
 * on the current model, and the remaining methods read it or pass calls on to it. A built model is
 * present from construction on, so the accessors use it without a check.
 */
#include "platform/spreadsheet/Spreadsheet_object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/spreadsheet/SpreadsheetModel.h"

namespace {

// The data-set fields a sheet of these coordinates reads.
std::vector<std::string> FieldsRead(const TSSCoords& Columns, const std::vector<std::string>& KeyFields) {
    std::vector<std::string> Fields = KeyFields;
    for (const auto& C : Columns)
        for (const std::string* Name : {&C->AmountField(), &C->BaseField(), &C->KeyField(), &C->KeyDBField()})
            if (!Name->empty())
                Fields.push_back(*Name);
    return Fields;
}

} // namespace

TSpreadSheet::TSpreadSheet(TComponent* AOwner, bool ACalculate)
    : TComponent(AOwner), FModel(std::make_unique<TSpreadSheetModel>()), FCalculate(ACalculate) {
    // Building from nothing gives a sheet that was never opened its pages, which PageNames and
    // other accessors dereference at once.
    FModel->Build({});
}

// Defined here because unique_ptr needs the complete TSpreadSheetModel to delete it, and the
// header only declares that class.
TSpreadSheet::~TSpreadSheet() = default;

void TSpreadSheet::LoadFromXML(const XmlElement& Sheet) {
    if (!Sheet || Sheet.TagName() != "SPREADSHEET")
        throw Exception("Расчетный лист не читается: ждется элемент SPREADSHEET" +
                        (Sheet ? ", а не " + Sheet.TagName() : std::string()));
    auto Model = std::make_unique<TSpreadSheetModel>();
    Model->ReadStored(Sheet);
    TSpreadSheetModel::TSources Sources;
    Sources.Formulas = FCalculate;
    Model->Build(Sources);
    FModel = std::move(Model);
}

void TSpreadSheet::LoadPayload(const XmlElement& Payload, ISpreadSheetCallback* Owner,
                               const std::string& CallContext) {
    if (!Payload || Payload.TagName() != "SPREADSHEET")
        throw Exception("Расчетный лист не открывается: ждется элемент SPREADSHEET");
    auto Model = std::make_unique<TSpreadSheetModel>();
    Model->CallContext = CallContext;
    Model->ReadPayload(Payload);
    // ReadStored may have replaced the context with the one saved in the sheet; the caller's wins
    // when given, and an empty one leaves the saved one standing.
    if (!CallContext.empty())
        Model->CallContext = CallContext;
    Model->Build({Owner, true, true});
    FModel = std::move(Model);
}

void TSpreadSheet::Open(const TSSCoords& Columns, const TSSCoords& ExtraSection, TDataSet& DataSet,
                        const std::string& KeyFields, const std::string& Params,
                        ISpreadSheetCallback* Owner) {
    auto Model = std::make_unique<TSpreadSheetModel>();
    Model->Columns = Columns;
    Model->Extra = ExtraSection;
    // The parameters may overlay the columns, so they are applied after the coordinates are set
    // and before FieldsRead lists the fields to take from the data set.
    Model->ApplyParams(Params);
    Model->KeyFields = Ssutils::CommaItems(KeyFields);
    const std::vector<std::string> Read = FieldsRead(Model->Columns, Model->KeyFields);
    Model->Data = TSSSynchronizer::ReadDataSet(DataSet, KeyFields, &Read);
    Model->RowsFromData();
    Model->Build({Owner, true, true});
    FModel = std::move(Model);
}

void TSpreadSheet::ReCalculate(ISpreadSheetCallback* Owner) {
    FModel->Update({Owner, true, true});
}

void TSpreadSheet::Refresh(TDataSet& DataSet, ISpreadSheetCallback* Owner) {
    TStringList Keys;
    for (const std::string& K : FModel->KeyFields)
        Keys.Add(K);
    const std::vector<std::string> Read = FieldsRead(FModel->Columns, FModel->KeyFields);
    // The same coordinates lay the sheet out again, so the same fields' values are taken.
    const std::vector<std::string> Values = FModel->FieldsWithValues();
    TSSDataTable Data = TSSSynchronizer::ReadDataSet(DataSet, Keys.CommaText(), &Read, &Values);
    const auto NewRows = FModel->RowsOf(Data);
    const auto& Fields = FModel->Data.Fields;
    // The shortcut needs the same keys in the same order and the same field names in the same
    // order: keys 101, 102 coming back as 102, 101 already mean a rebuild.
    bool Same = NewRows.size() == FModel->Rows.size() && Fields.size() == Data.Fields.size();
    for (size_t I = 0; Same && I < NewRows.size(); ++I)
        Same = NewRows[I].KeyText == FModel->Rows[I].KeyText;
    for (size_t I = 0; Same && I < Fields.size(); ++I)
        Same = Fields[I].Name == Data.Fields[I].Name;
    if (Same) {
        FModel->Update({Owner, false, true}, std::move(Data));
        return;
    }
    FModel->Data = std::move(Data);
    FModel->Rows = NewRows;
    // Stored and typed values are held by row number, so over changed rows they would attach to
    // the wrong records. Clearing Typed also drops what was typed into the extra section.
    FModel->StoredMain.clear();
    FModel->Typed.clear();
    FModel->Build({Owner, true, true});
}

void TSpreadSheet::syncToDataSet(TDataSet* DataSet, ISpreadSheetCallback* Callback) {
    FModel->Sync(DataSet, Callback);
}

void TSpreadSheet::SaveToXML(const XmlElement& Element, std::string& Text) const {
    FModel->WriteStored(Element);
    Text = Element.Xml();
}

std::vector<std::string> TSpreadSheet::PageNames() const {
    // The order matches the page numbers in Typed, where 0 is the main page and 2 the extra
    // section.
    return {FModel->Main->Name(), FModel->Totals->Name(), FModel->ExtraSheet->Name()};
}

const std::string& TSpreadSheet::PrimarySheet() const {
    return FModel->Primary;
}

calc::Value TSpreadSheet::CellValue(const std::string& Page, const std::string& Address) const {
    const calc::Sheet* P = FModel->PageByName(Page);
    const auto Range = calc::ParseAddress(Address);
    if (P == nullptr || !Range)
        return calc::Value();
    // An address that spans several cells gives the value of its top left one.
    return P->GetValue(Range->TopLeft());
}

std::string TSpreadSheet::CellText(const std::string& Page, const std::string& Address) const {
    return SsValue::Shown(CellValue(Page, Address));
}

std::string TSpreadSheet::CellRefusal(const std::string& Page, const std::string& Address) const {
    return FModel->Refusal(Page, Address);
}

void TSpreadSheet::EnterCell(const std::string& Page, const std::string& Address,
                             const std::string& Input) {
    FModel->Enter(Page, Address, Input);
}

bool TSpreadSheet::Modified() const {
    return FModel->Modified;
}

std::string TSpreadSheet::GetPrintData(bool WithTotals) const {
    return FModel->PrintData(WithTotals);
}

const TSSCoords& TSpreadSheet::Columns() const {
    // The reference points into the current model, so Open invalidates it just as the loads do.
    return FModel->Columns;
}

const TSSCoords& TSpreadSheet::ExtraSection() const {
    return FModel->Extra;
}

std::string TSpreadSheet::Attribute(const std::string& Name) const {
    return FModel->AttributeValue(Name);
}

void TSpreadSheet::SetAttribute(const std::string& Name, const std::string& Value) {
    FModel->SetAttributeValue(Name, Value);
}

std::string TSpreadSheet::Caption() const {
    return FModel->Caption;
}

std::string TSpreadSheet::Parameters() const {
    return FModel->ParametersText();
}

int32_t TSpreadSheet::RowCount() const {
    return static_cast<int32_t>(FModel->Rows.size());
}

std::string TSpreadSheet::RowKey(int32_t Row) const {
    // Rows count from 1 outside and from 0 inside: row 1 reads Rows[0], and a number outside 1 to
    // RowCount gives an empty text.
    if (Row < 1 || Row > RowCount())
        return std::string();
    return FModel->Rows[static_cast<size_t>(Row - 1)].KeyText;
}
