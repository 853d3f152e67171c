#pragma once
// TCCObsoleteDataEqualizer: the dictionary between legacy Excel calculation
// books and the calculation-sheet templates that replace them. Given a
// book's PARAMS text (cell address = cell ID text, and Template = the old
// template key) and its owner's head text, it answers which new template
// belongs to an old one and back, which row dimensions a book row carries,
// which column dimensions an old column becomes, which server function an
// old reference-data column becomes and with which parameters, whether a
// column is one of the old template's own, and how an old caption reads now.
//
// Answers are comma texts of Name=Value lines (a dimension name of the new
// sheet and its value, a value possibly a "|"-separated header path). New
// template names are mostly held in system parameters, read at the time of
// each call; a parameter that is not set matches no template name.
//
// Plain object, no state beyond its inputs; owned by its creator. Raises
// nothing of its own: what the tables do not list gives empty text, false or -1.

#include "Analysis/CCUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"

#include <cstdint>
#include <string>

class TCCObsoleteDataEqualizer : public TObject {
public:
    TCCObsoleteDataEqualizer(const std::string& Params, const std::string& Head);
    std::string ClassName() const override { return "TCCObsoleteDataEqualizer"; }

    const std::string& NewTemplate() const { return FNewTemplate; }
    // Also sets OldTemplate: the old key of that new template.
    void SetNewTemplate(const std::string& Value);
    const std::string& OldTemplate() const { return FOldTemplate; }
    // Also sets NewTemplate: the new template of that old key.
    void SetOldTemplate(const std::string& Value);

    const std::string& Params() const { return FParams; }
    const std::string& Head() const { return FHead; }
    // Row number = ROWSID text, and column letters = REFSID text, as parsed.
    std::string OldRows() const { return FOldRows.CommaText(); }
    std::string OldFuncParams() const { return FOldFuncParams.CommaText(); }

    // The row dimension lines of sheet row RowIndex (its ROWSID key fields).
    std::string getRow(int32_t RowIndex) const;
    std::string getRow(const std::string& RowIndex) const;
    // The function id of the column's reference; -1 when none.
    int32_t getFuncID(int32_t ColumnIndex) const;
    int32_t getFuncID(const std::string& ColumnName) const;
    // The function's parameters as parameter caption = value lines.
    std::string getFuncParams(int32_t ColumnIndex) const;
    std::string getFuncParams(const std::string& ColumnName) const;
    // True when the column, with its caption in the old book, is one of
    // the old template's own.
    bool isTemplateColumn(int32_t ColumnIndex, const std::string& ColumnCaption) const;
    bool isTemplateColumn(const std::string& ColumnName, const std::string& ColumnCaption) const;
    // The column's dimension lines in the new template. DocCaptions: the old
    // header captions as comma text; Delta: the number of reference-function
    // columns of the old book (standing before the shifted columns); Params:
    // the book's name texts ("ИмяСправочника", "ИмяЭтапа1Таб" ...).
    std::string getColumn(int32_t ColumnIndex, const std::string& DocCaptions, int32_t Delta,
                          const std::string& Params) const;
    std::string getColumn(const std::string& ColumnName, const std::string& DocCaptions,
                          int32_t Delta, const std::string& Params) const;
    // The user-dimension name of a user column: numbered by the count of the
    // captioned non-template columns up to it; empty for a template column.
    std::string getCustomDimensionByColumn(const std::string& ColumnName,
                                           const std::string& DocCaptions) const;
    std::string getNewCaptionByOldCaption(const std::string& Caption) const;

private:
    void parseParams();
    std::string RefsID(const std::string& ColumnName) const;

    std::string FParams;
    std::string FOldTemplate;
    std::string FNewTemplate;
    // Hashed: every cell of a conversion looks its row up.
    TIndexStringList FOldRows;
    TIndexStringList FOldFuncParams;
    std::string FHead;
};

namespace CCObsoleteDataEqualizer_Object {

// The template tables on their own, for the converter and the modules that
// translate template names.
std::string getNewTemplateByOld(const std::string& OldTemplate, const std::string& Head);
std::string getOldTemplateByNew(const std::string& NewTemplate);
// The row dimension a legacy book's row key field becomes; empty when the
// field is not one the books key their rows by.
std::string getRowDimensionName(const std::string& KeyField);

} // namespace CCObsoleteDataEqualizer_Object
