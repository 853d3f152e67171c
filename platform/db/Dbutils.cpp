/*
 * Each kind of helper ends in one routine: the field definition calls in the TFieldType form of
 * AddFieldDef, the field calls in the TFieldSpec form of AddField, and AddColumns in AddColumn.
 * Definitions and fields are looked up by name first, so a repeated call returns what is there.
 * Columns are not looked up, so a repeated call adds another.
 */
#include "platform/db/Dbutils.h"

#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"

namespace Dbutils {

namespace {

// AddField compares only DataType, while callers here need the C++ class as well. The cast catches
// an existing field of the right DataType but of another class.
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
    // Numbers outside 1 to 6 end here, and AddFieldDef turns the ftUnknown into an exception.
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
    // The match is by name alone; DataType and Size are not compared with the existing definition.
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

TField* AddField(TDataSet* DataSet, const TFieldSpec& Spec, TNDataStore* Store) {
    // This lookup precedes the open check, so asking for a field that is already there works on an
    // open data set too. Only a new field needs the data set closed.
    if (TField* Existing = DataSet->FindField(Spec.FieldName)) {
        if (Existing->DataType() != Spec.DataType)
            throw EDatabaseError("Field '" + Spec.FieldName + "' is of another type");
        return Existing;
    }
    if (DataSet->Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
    if (Store != nullptr && Spec.Kind == fkData)
        Store->AddFieldDef(Spec.FieldName, Spec.DataType, Spec.Size, Spec.Required);
    TComponent* Owner = DataSet->Owner() != nullptr ? DataSet->Owner() : DataSet;
    TField* Field = NewFieldOfType(Owner, Spec.DataType);
    {
        // Until SetDataSet has succeeded, nothing else has taken the field in, so an exception
        // from any setter frees it. The block ends there because afterwards the data set holds the
        // field.
        TScopeFailure Discard([Field] { Field->Free(); });
        if (Store != nullptr)
            Field->SetName(DataSet->Name() + Spec.FieldName);
        // Name, size, required flag and label are set before SetDataSet, so the data set receives
        // a field that is already described.
        Field->SetFieldName(Spec.FieldName);
        if (Spec.Size > 0)
            Field->SetSize(Spec.Size);
        Field->SetRequired(Spec.Required);
        if (!Spec.DisplayLabel.empty())
            Field->SetDisplayLabel(Spec.DisplayLabel);
        Field->SetDataSet(DataSet);
    }
    if (Spec.Kind != fkData)
        Field->SetFieldKind(Spec.Kind);
    if (!Spec.Visible)
        Field->SetVisible(false);
    // Written last, so an exception earlier leaves the form's member as it was.
    if (Spec.Handle != nullptr)
        *Spec.Handle = Field;
    return Field;
}

void AddFields(TDataSet* DataSet, std::initializer_list<TFieldSpec> Specs, TNDataStore* Store) {
    // A row that throws ends the loop; the rows before it stay added.
    for (const TFieldSpec& Spec : Specs)
        AddField(DataSet, Spec, Store);
}

TField* AddField(TDataSet* DataSet, const std::string& Name, TFieldType DataType, int Size,
                 const std::string& DisplayLabel) {
    // The rest of the spec keeps its defaults: not required, visible, fkData. No store is passed,
    // so no store definition is added and the field gets no component name.
    return AddField(DataSet, TFieldSpec{nullptr, Name, DataType, Size, DisplayLabel});
}

TStringField* AddStringField(TDataSet* DataSet, const std::string& Name, int Size,
                             const std::string& DisplayLabel) {
    return AddTyped<TStringField>(DataSet, Name, ftString, Size, DisplayLabel);
}

TLargeintField* AddLargeintField(TDataSet* DataSet, const std::string& Name,
                                 const std::string& DisplayLabel) {
    // A Size of 0 means that SetSize is not called and the field keeps its own size.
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
    // Footer() is not touched for fvtNon, so such a column gets no footer settings from here.
    if (FooterType != fvtNon)
        Column->Footer()->SetValueType(FooterType);
    return Column;
}

void AddColumns(TDBGridEh* Grid, std::initializer_list<TColumnSpec> Specs) {
    // Lasts to the end of the function, so the widths and flags set in the loop belong to the same
    // update as the new columns.
    TUpdateBracket Update(Grid->Columns());
    for (const TColumnSpec& Spec : Specs) {
        TColumnEh* Column = AddColumn(Grid, Spec.FieldName, fvtNon, Spec.Title);
        if (Spec.Width > 0)
            Column->SetWidth(Spec.Width);
        if (!Spec.Visible)
            Column->SetVisible(false);
        if (Spec.ReadOnly)
            Column->SetReadOnly(true);
    }
}

} // namespace Dbutils
