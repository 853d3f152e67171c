#pragma once
// The kernel's helpers that add store field definitions, data-set fields and
// grid columns in one call, one at a time or as a table of rows.

#include "platform/db/DBGridEh.h"
#include "platform/db/NDataStore.h"

#include <initializer_list>
#include <string>

namespace Dbutils {

// The kernel's own numbers for field-definition types.
inline constexpr int ndtString = 1;
inline constexpr int ndtInt64 = 2;
inline constexpr int ndtDecimal = 3;
inline constexpr int ndtDateTime = 4;
inline constexpr int ndtCurrency = 5;
inline constexpr int ndtDate = 6;

// The field type of a kernel type number (ftUnknown for an unknown one).
TFieldType KernelFieldType(int DataType);

// A field definition of the store; the existing one when the store has that
// name already. The kernel form takes a type number: ndtString with Size
// characters (a text of 2048 characters: AddFieldDef(Store, Name,
// ndtString, 2048)), ndtInt64, ndtDecimal with Size decimals, ...;
// EDatabaseError "Unknown field type N" for another number.
TNFieldDef* AddFieldDef(TNDataStore* Store, const std::string& Name, int DataType, int Size = 0);
TNFieldDef* AddFieldDef(TNDataStore* Store, const std::string& Name, TFieldType DataType,
                        int Size = 0);
TNFieldDef* AddCurrencyFieldDef(TNDataStore* Store, const std::string& Name);
// A text definition of Size characters.
TNFieldDef* AddStringFieldDef(TNDataStore* Store, const std::string& Name, int Size = 2048);

// One field of a data set as a form describes it. Handle, when given, is the
// form's member that receives the field.
struct TFieldSpec {
    TField** Handle = nullptr;
    std::string FieldName{};
    TFieldType DataType = ftString;
    int Size = 0;
    std::string DisplayLabel{};
    bool Required = false;
    bool Visible = true;
    TFieldKind Kind = fkData;
};

// Data fields added to a closed data set (EDatabaseError otherwise), owned
// by the data set's owner (the data set itself without one), with the
// display label given (the field name when empty) and no event handlers.
// A field of that name that the data set has already is returned as it is
// (EDatabaseError when it is of another kind).
//
// With Store the field is one of the store's columns as well: the store gets
// its definition (a data field's only), and the field is named after the
// data set ("cds_Doc_CAPTION" of the data set "cds_Doc_"), as the persistent
// fields of a form's own record are.
TField* AddField(TDataSet* DataSet, const TFieldSpec& Spec, TNDataStore* Store = nullptr);
// The rows in order.
void AddFields(TDataSet* DataSet, std::initializer_list<TFieldSpec> Specs,
               TNDataStore* Store = nullptr);
TStringField* AddStringField(TDataSet* DataSet, const std::string& Name, int Size = 2048,
                             const std::string& DisplayLabel = std::string());
TLargeintField* AddLargeintField(TDataSet* DataSet, const std::string& Name,
                                 const std::string& DisplayLabel = std::string());
TCurrencyField* AddCurrencyField(TDataSet* DataSet, const std::string& Name,
                                 const std::string& DisplayLabel = std::string());
// A field of any type (NewFieldOfType), with the same rules.
TField* AddField(TDataSet* DataSet, const std::string& Name, TFieldType DataType, int Size = 0,
                 const std::string& DisplayLabel = std::string());

// A new column of the grid for the field: its first footer of FooterType
// (none for fvtNon), its title Title (the field's display label when empty).
TColumnEh* AddColumn(TDBGridEh* Grid, const std::string& FieldName,
                     TFooterValueType FooterType = fvtNon,
                     const std::string& Title = std::string());

// One column as a form describes it; a width of 0 keeps the column's own.
struct TColumnSpec {
    std::string FieldName{};
    std::string Title{};
    int Width = 0;
    bool Visible = true;
    bool ReadOnly = false;
};

// The columns in order; the grid hears of them once, when all are there.
void AddColumns(TDBGridEh* Grid, std::initializer_list<TColumnSpec> Specs);

} // namespace Dbutils
