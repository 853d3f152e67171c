#include "platform/spreadsheet/Spreadsheet_object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/spreadsheet/SpreadsheetModel.h"

namespace {

std::vector<std::string> CommaItems(const std::string& Text) {
    TStringList List;
    List.SetCommaText(Text);
    std::vector<std::string> Items;
    for (int I = 0; I < List.Count(); ++I)
        Items.push_back(List[I]);
    return Items;
}

} // namespace

TSpreadSheet::TSpreadSheet(TComponent* AOwner, bool ACalculate)
    : TComponent(AOwner), FModel(std::make_unique<TSpreadSheetModel>()), FCalculate(ACalculate) {
    FModel->Build({});
}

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
    Model->ApplyParams(Params);
    Model->KeyFields = CommaItems(KeyFields);
    Model->Data = TSSSynchronizer::ReadDataSet(DataSet, KeyFields);
    Model->RowsFromData();
    Model->Build({Owner, true, true});
    FModel = std::move(Model);
}

void TSpreadSheet::ReCalculate(ISpreadSheetCallback* Owner) {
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
    if (Row < 1 || Row > RowCount())
        return std::string();
    return FModel->Rows[static_cast<size_t>(Row - 1)].KeyText;
}
