#pragma once
// The calculation sheets and calculation books of the indicator-values
// workstation's value columns, as the workstation calls them: one sheet
// helper and one book helper per column (1..70, 71 for the tax potential,
// IBR and INP). The spreadsheet package's sheet helper and the Excel
// calculation-book helper stand behind these interfaces; they are installed
// once in the process's factory (ParamValHelperFactory). While nothing is
// installed the workstation makes no helpers: no column has a sheet or a
// book, and the column menu items have no templates.

#include "platform/db/DB.h"
#include "platform/host/Clientobj.h"
#include "platform/rtl/Variant.h"
#include "platform/xml/XmlDom.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The calculation sheet of one value column. Owned by the workstation's form,
// which holds its host object and rows data set for it: both outlive it.
class IParamValSheetHelper {
public:
    virtual ~IParamValSheetHelper() = default;
    // The server link of the sheet ("ZCPARAMVAL=2;15;3;1;7").
    virtual std::string Link() const = 0;
    virtual void SetLink(const std::string& Value) = 0;
    // A sheet exists for the link (held here, or stored on the server).
    virtual bool HasCalcBook() = 0;
    // A sheet is held here, not yet saved.
    virtual bool HasLocalCalcBook() = 0;
    // The sheet as the "SPREADSHEET" element a save carries in "CALCTABLES".
    virtual XmlElement GetCalcBook() = 0;
    // Drops the held sheet: the next use reads the stored one.
    virtual void ClearChanges() = 0;
    // The sheet editor closed without taking its changes.
    virtual void CloseCancel() = 0;
    // The fact table the sheet is opened with.
    virtual void SetFactTable(const std::string& Value) = 0;
    // Opens (AShow) or prepares the sheet on ATemplateName with the column
    // description AXLEditParams (comma text: CELL_TEMPLATES, PARAMFIELDS, ...).
    virtual void XLEdit(const std::string& ATemplateName, const std::string& AXLEditParams, bool AShow,
                        const std::string& ACallContextParams) = 0;
    // Takes the sheet back (CalcBook, or the open editor's when null) and
    // writes its results into the rows.
    virtual void XLEditClosed(const XmlElement& CalcBook) = 0;
    // The template menu (kind=name comma text) for the owner's XMLData.
    virtual std::string GetMenuTemplates(const std::string& XMLData) = 0;
    virtual bool IsStdTemplate(const std::string& ATemplateName, const std::string& AXMLData) = 0;
};

// Name=Value lines of a book helper (range name = field).
using TParamValRangeList = std::vector<std::pair<std::string, std::string>>;

// What a column's Excel calculation book is made with.
struct TParamValBookSpec {
    // FIELD1..FIELD4 of the stored book.
    std::array<Variant, 4> Keys;
    // The book's calculation parameter: the column number, "IBR" or "INP".
    std::string CalcParamID;
    // The system parameter holding the template workbook.
    std::string TemplateKey;
    TParamValRangeList Headers;
    TParamValRangeList ColumnHeaders;
    TParamValRangeList AmtColumns;
    std::string KeyFields;
    int Subsystem = 2;
    // The name of the book's child document ("CalcBook7").
    std::string ObjectName;
    // Name=Value lines passed to the book document.
    std::string Params;
};

// The Excel calculation book of one value column, kept from older data.
// Owned as the sheet helper is.
class IParamValBookHelper {
public:
    virtual ~IParamValBookHelper() = default;
    // Reads the stored book of the helper's keys from the server.
    virtual void LoadCalcBook() = 0;
    // The helper holds a loaded book with content.
    virtual bool HasCalcBook() = 0;
    // Takes the book back from the closed document aDoc and writes its
    // amounts into the rows.
    virtual void XLEditClosed(IClientObject* aDoc, bool CheckIsModified) = 0;
    // The range metadata of the book held (empty without one).
    virtual std::string GetCalcBookParams() const = 0;
    // The book's save form on Owner (keys, CALCPARAM_ID and the book).
    virtual void CalcBookToXML(const XmlElement& Owner) const = 0;
};

// How the helpers are made: Owner is the module's host object (its sheet
// callback answers the sheet), Rows the lines data set, ObjectName the sheet's
// child name ("ZC_PARAMVAL:PARAMVALTYPE=2_7").
struct TParamValHelperFactory {
    std::function<std::unique_ptr<IParamValSheetHelper>(IClientObject* Owner, TDataSet* Rows,
                                                        const std::string& ObjectName)>
        NewSheetHelper;
    std::function<std::unique_ptr<IParamValBookHelper>(IClientObject* Owner, TDataSet* Rows,
                                                       const TParamValBookSpec& Spec)>
        NewBookHelper;
    // The calculation-sheet template that replaces an old Excel book, from
    // the book's range metadata (BookParams) and the document head; empty
    // when it knows none. Filled with the old-template equalizer.
    std::function<std::string(const std::string& BookParams, const std::string& Head)> NewTemplateOfBook;
};

namespace ZCParamValHelpers {

// The process's factory, empty until the helpers' package installs itself;
// read by every workstation when it makes its helpers.
TParamValHelperFactory& ParamValHelperFactory();
// Fills the factory with the spreadsheet package's sheet helper and the
// Excel calculation-book helper.
void InstallParamValHelpers();

} // namespace ZCParamValHelpers
