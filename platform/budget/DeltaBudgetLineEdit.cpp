/*
 * Keeps triples of numeric fields in the relation base + delta = total, both while the user edits
 * and when rows are loaded, inserted or saved. AddDeltaColumn creates the three fields and appends
 * to FColumns and FFields in step; that shared index lets FieldChanged find the fields to
 * recompute. The Prepare methods work on raw row values instead, at the positions ColumnIndexes
 * caches. Columns are added with the data set closed, between BeginChangeColumns and
 * EndChangeColumns.
 */
#include "platform/budget/DeltaBudgetLineEdit.h"

#include "platform/db/Dbutils.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Stored numbers use '.' whatever the user's settings.
const TFormatSettings& StoredNumbers() {
    static const TFormatSettings Settings = [] {
        TFormatSettings S;
        S.DecimalSeparator = '.';
        S.ThousandSeparator.clear();
        return S;
    }();
    return Settings;
}

// Null, empty and unreadable text all come out as a default TBcd; the reset drops whatever a
// failed parse may have left in Value.
TBcd StoredBcd(const TFieldData& Data) {
    TBcd Value;
    if (!Data.IsNullOrEmpty() && !TryStrToBcd(Data.Text, Value, StoredNumbers()))
        Value = TBcd();
    return Value;
}

TFieldData StoredText(const TBcd& Value) {
    return TFieldData{BcdToStr(Value, StoredNumbers()), false};
}

// A null counts as zero, so a null base with a delta of 5 still gives a total of 5.
TBcd FieldBcd(const TField* Field) {
    return Field->IsNull() ? TBcd() : Field->AsBCD();
}

} // namespace

// Calls nest, and only the outermost closes the data set. Wrapping several AddDeltaColumn calls in
// one pair thus costs one close and one reopen. Active() is read only at that level, because an
// inner call would find the data set already closed.
void TfrDeltaBudgetLineEdit::BeginChangeColumns() {
    if (FChangeLevel++ > 0)
        return;
    FReopen = cdsLines->Active();
    cdsLines->Close();
    Grid->Columns().BeginUpdate();
}

void TfrDeltaBudgetLineEdit::EndChangeColumns() {
    // An End without a Begin does nothing, and the counter cannot fall below zero. From level 2 it
    // drops to 1 and leaves the reopening to the outer call.
    if (FChangeLevel == 0 || --FChangeLevel > 0)
        return;
    Grid->Columns().EndUpdate();
    if (FReopen)
        cdsLines->Open();
}

void TfrDeltaBudgetLineEdit::AddDeltaColumn(const std::string& BaseField,
                                            const std::string& DeltaField,
                                            const std::string& TotalField,
                                            const std::string& CaptionA,
                                            const std::string& CaptionB, const std::string& Title,
                                            int Decimals) {
    // All three names are checked before anything is touched, so a refused column leaves no fields
    // behind.
    for (const std::string* Name : {&BaseField, &DeltaField, &TotalField})
        if (FindDeltaColumn(*Name) != nullptr)
            throw EInvalidOperation("Поле " + *Name + " уже входит в колонку изменений");
    BeginChangeColumns();
    // Balances the Begin above even if adding a field throws; otherwise the data set would stay
    // closed.
    TScopeExit End([this] { EndChangeColumns(); });

    TColumnFields Fields;
    Fields.Base = AddLineField(BaseField, ftFMTBcd, Decimals, CaptionA);
    Fields.Delta = AddLineField(DeltaField, ftFMTBcd, Decimals, CaptionB, true);
    Fields.Total = AddLineField(TotalField, ftFMTBcd, Decimals, CaptionA, true);
    Fields.Base->SetVisible(false);
    Fields.Delta->SetVisible(false);
    Fields.Delta->SetReadOnly(!FDeltaEditMode);
    // The position this column takes in the push_back calls below. The handlers capture the index,
    // not a reference, because growing vectors move their elements; columns must therefore never
    // be removed or reordered.
    const size_t Index = FColumns.size();
    for (TField* Field : {Fields.Base, Fields.Delta, Fields.Total})
        Field->OnChange = [this, Index](TField* Sender) { FieldChanged(Index, Sender); };
    // Only the total gets a grid column; base and delta work behind it as hidden fields.
    Dbutils::AddColumn(Grid, TotalField, fvtNon, Title);
    FColumns.push_back({BaseField, DeltaField, TotalField, Decimals});
    FFields.push_back(Fields);
}

const TfrDeltaBudgetLineEdit::TDeltaColumn*
TfrDeltaBudgetLineEdit::FindDeltaColumn(const std::string& FieldName) const {
    for (const TDeltaColumn& C : FColumns)
        if (SameText(C.Base, FieldName) || SameText(C.Delta, FieldName) ||
            SameText(C.Total, FieldName))
            return &C;
    return nullptr;
}

// Updates the columns that exist; ones added later take the mode from FDeltaEditMode in
// AddDeltaColumn.
void TfrDeltaBudgetLineEdit::SetDeltaEditMode(bool Value) {
    FDeltaEditMode = Value;
    for (const TColumnFields& F : FFields)
        F.Delta->SetReadOnly(!Value);
}

void TfrDeltaBudgetLineEdit::FieldChanged(size_t Column, TField* Sender) {
    // Setting a field below fires its own OnChange and comes back here; the flag stops that second
    // round, which would recompute from half-updated values.
    if (FAdjusting)
        return;
    TRestoreValue Adjusting(FAdjusting, true);
    const TColumnFields& F = FFields[Column];
    if (Sender == F.Total) {
        if (F.Total->IsNull() && F.Base->IsNull()) {
            F.Delta->Clear();
            return;
        }
        // With base 100 and delta 20, typing a total of 150 makes the delta 50 in delta editing;
        // otherwise the delta stays 20 and the base becomes 130.
        if (FDeltaEditMode) {
            F.Delta->SetAsBCD(BcdSubtract(FieldBcd(F.Total), FieldBcd(F.Base)));
            return;
        }
        // Absolute editing: the change stays, the base follows the total.
        F.Base->SetAsBCD(BcdSubtract(FieldBcd(F.Total), FieldBcd(F.Delta)));
        return;
    }
    // The base or the change moved: the total follows.
    if (F.Base->IsNull() && F.Delta->IsNull())
        F.Total->Clear();
    else
        F.Total->SetAsBCD(BcdAdd(FieldBcd(F.Base), FieldBcd(F.Delta)));
}

TfrDeltaBudgetLineEdit::TColumnIndexes
TfrDeltaBudgetLineEdit::Indexes(const TDeltaColumn& Column) const {
    return {LinesDataStore->GetFieldIndex(Column.Base), LinesDataStore->GetFieldIndex(Column.Delta),
            LinesDataStore->GetFieldIndex(Column.Total)};
}

const std::vector<TfrDeltaBudgetLineEdit::TColumnIndexes>&
TfrDeltaBudgetLineEdit::ColumnIndexes() const {
    // Line fields are only ever added: the count tells whether the columns moved.
    const int FieldCount = LinesDataStore->FieldDefs().Count();
    // Looking positions up by name for each row would be costly, so they are rebuilt only when a
    // line field or a delta column was added. The returned reference holds the entries in FColumns
    // order.
    if (FIndexedFieldCount != FieldCount || FIndexes.size() != FColumns.size()) {
        FIndexes.clear();
        for (const TDeltaColumn& C : FColumns)
            FIndexes.push_back(Indexes(C));
        FIndexedFieldCount = FieldCount;
    }
    return FIndexes;
}

// A stored base of 100 loads as total 100 and delta 0. A base without a value leaves the delta
// empty too, so an empty cell does not turn into a zero.
void TfrDeltaBudgetLineEdit::PrepareLoadedRow(TNDataStore::TRowValues& Values) {
    using NPackedRow::TValueIn;
    for (const TColumnIndexes& I : ColumnIndexes()) {
        const TValueIn Base = Values[static_cast<size_t>(I.Base)];
        Values[static_cast<size_t>(I.Total)] = Base;
        Values[static_cast<size_t>(I.Delta)] =
            Base.State == TValueIn::Text || Base.State == TValueIn::Packed ? TValueIn::OfText("0")
                                                                          : TValueIn{};
    }
}

void TfrDeltaBudgetLineEdit::PrepareInsertedRow(std::vector<TFieldData>& Values,
                                                const XmlElement& Row) {
    const std::vector<TColumnIndexes>& All = ColumnIndexes();
    for (size_t K = 0; K < FColumns.size(); ++K) {
        const TDeltaColumn& C = FColumns[K];
        const TColumnIndexes& I = All[K];
        // The total's attribute wins whenever it is present, even if empty: the base is then not
        // consulted and all three values become empty.
        const std::string& Given = Row.HasAttribute(C.Total) ? C.Total : C.Base;
        if (!Row.HasAttribute(Given) || Row.GetAttribute(Given).empty()) {
            Values[static_cast<size_t>(I.Base)] = TFieldData{};
            Values[static_cast<size_t>(I.Delta)] = TFieldData{};
            Values[static_cast<size_t>(I.Total)] = TFieldData{};
            continue;
        }
        // The whole amount of a new row counts as change: 75 gives base 0, delta 75, total 75.
        // Parsing and rewriting brings the text into stored form, and unreadable text becomes
        // zero.
        const TFieldData Current = StoredText(StoredBcd(TFieldData{Row.GetAttribute(Given), false}));
        Values[static_cast<size_t>(I.Base)] = TFieldData{"0", false};
        Values[static_cast<size_t>(I.Delta)] = Current;
        Values[static_cast<size_t>(I.Total)] = Current;
    }
}

// Folds the change into the base, so the next edit is measured from the saved state: 100 + 30 =
// 130 becomes base 130, delta 0, total 130. An empty total empties base and delta as well.
void TfrDeltaBudgetLineEdit::PrepareSavedRow(std::vector<TFieldData>& Values) {
    for (const TColumnIndexes& I : ColumnIndexes()) {
        const TFieldData Total = Values[static_cast<size_t>(I.Total)];
        Values[static_cast<size_t>(I.Base)] = Total;
        Values[static_cast<size_t>(I.Delta)] =
            Total.IsNullOrEmpty() ? TFieldData{} : TFieldData{"0", false};
    }
}
