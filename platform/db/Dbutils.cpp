#include "platform/db/Dbutils.h"

#include "platform/rtl/SysUtils.h"

namespace Dbutils {

namespace {

template <class T>
T* AddTyped(TDataSet* DataSet, const std::string& Name, TFieldType DataType, int Size,
            const std::string& DisplayLabel) {
    TField* Field = AddField(DataSet, Name, DataType, Size, DisplayLabel);
    auto* Typed = dynamic_cast<T*>(Field);
    if (Typed == nullptr)
        throw EDatabaseError("Field '" + Name + "' is of another type");
    return Typed;
}

} // namespace

TFieldType KernelFieldType(int DataType) {
    switch (DataType) {
    case ndtString:
        return ftString;
    case ndtInt64:
        return ftLargeint;
    case ndtDecimal:
        return ftFMTBcd;
    case ndtDateTime:
        return ftDateTime;
    case ndtCurrency:
        return ftCurrency;
    case ndtDate:
        return ftDate;
    default:
        return ftUnknown;
    }
}

TNFieldDef* AddFieldDef(TNDataStore* Store, const std::string& Name, int DataType, int Size) {
    const TFieldType Type = KernelFieldType(DataType);
    if (Type == ftUnknown)
        throw EDatabaseError("Unknown field type " + IntToStr(DataType));
    return AddFieldDef(Store, Name, Type, Size);
}

TNFieldDef* AddFieldDef(TNDataStore* Store, const std::string& Name, TFieldType DataType,
                        int Size) {
    if (TNFieldDef* Existing = Store->FieldDefs().Find(Name))
        return Existing;
    return Store->AddFieldDef(Name, DataType, Size);
}

TNFieldDef* AddCurrencyFieldDef(TNDataStore* Store, const std::string& Name) {
    return AddFieldDef(Store, Name, ftCurrency);
}

TNFieldDef* AddStringFieldDef(TNDataStore* Store, const std::string& Name, int Size) {
    return AddFieldDef(Store, Name, ftString, Size);
}

TField* AddField(TDataSet* DataSet, const std::string& Name, TFieldType DataType, int Size,
                 const std::string& DisplayLabel) {
    if (TField* Existing = DataSet->FindField(Name)) {
        if (Existing->DataType() != DataType)
            throw EDatabaseError("Field '" + Name + "' is of another type");
        return Existing;
    }
    if (DataSet->Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
    TComponent* Owner = DataSet->Owner() != nullptr ? DataSet->Owner() : DataSet;
    TField* Field = NewFieldOfType(Owner, DataType);
    try {
        Field->SetFieldName(Name);
        if (Size > 0)
            Field->SetSize(Size);
        if (!DisplayLabel.empty())
            Field->SetDisplayLabel(DisplayLabel);
        Field->SetDataSet(DataSet);
    } catch (...) {
        Field->Free();
        throw;
    }
    return Field;
}

TStringField* AddStringField(TDataSet* DataSet, const std::string& Name, int Size,
                             const std::string& DisplayLabel) {
    return AddTyped<TStringField>(DataSet, Name, ftString, Size, DisplayLabel);
}

TLargeintField* AddLargeintField(TDataSet* DataSet, const std::string& Name,
                                 const std::string& DisplayLabel) {
    return AddTyped<TLargeintField>(DataSet, Name, ftLargeint, 0, DisplayLabel);
}

TCurrencyField* AddCurrencyField(TDataSet* DataSet, const std::string& Name,
                                 const std::string& DisplayLabel) {
    return AddTyped<TCurrencyField>(DataSet, Name, ftCurrency, 0, DisplayLabel);
}

TColumnEh* AddColumn(TDBGridEh* Grid, const std::string& FieldName, TFooterValueType FooterType,
                     const std::string& Title) {
    TColumnEh* Column = Grid->Columns().Add();
    Column->SetFieldName(FieldName);
    if (!Title.empty())
        Column->Title()->SetCaption(Title);
    if (FooterType != fvtNon)
        Column->Footer()->SetValueType(FooterType);
    return Column;
}

} // namespace Dbutils
