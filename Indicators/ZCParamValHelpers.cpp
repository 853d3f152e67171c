/*
 * Adapts the spreadsheet package's sheet helper and the Excel calculation-book helper to the
 * interfaces the workstation calls, and publishes both through one factory for the process. Each
 * adapter holds its helper by value and forwards every call with the same arguments, so the helper
 * lives as long as the adapter the factory's caller owns. A book's specification is first
 * rewritten as the Excel helper's own settings. InstallParamValHelpers has to run before a window
 * makes its helpers; until then the factory's functions are empty.
 */
#include "Indicators/ZCParamValHelpers.h"

#include "Spreadsheet/CCObsoleteDataEqualizer_Object.h"
#include "Spreadsheet/ExcelHelper.h"
#include "Spreadsheet/SpreadSheetHelper.h"

#include <memory>
#include <string>

namespace {

// The spreadsheet package's helper of one column's sheet.
class TSheetAdapter : public IParamValSheetHelper {
public:
    TSheetAdapter(IClientObject* Owner, TDataSet* Rows, const std::string& ObjectName)
        : FHelper(Owner, Rows, ObjectName) {}

    std::string Link() const override { return FHelper.Link(); }
    void SetLink(const std::string& Value) override { FHelper.SetLink(Value); }
    bool HasCalcBook() override { return FHelper.HasCalcBook(); }
    bool HasLocalCalcBook() override { return FHelper.HasLocalCalcBook(); }
    XmlElement GetCalcBook() override { return FHelper.GetCalcBook(); }
    void ClearChanges() override { FHelper.ClearChanges(); }
    void CloseCancel() override { FHelper.CloseCancel(); }
    void SetFactTable(const std::string& Value) override { FHelper.SetFactTable(Value); }
    void XLEdit(const std::string& ATemplateName, const std::string& AXLEditParams, bool AShow,
                const std::string& ACallContextParams) override {
        FHelper.XLEdit(ATemplateName, AXLEditParams, AShow, ACallContextParams);
    }
    void XLEditClosed(const XmlElement& CalcBook) override { FHelper.XLEditClosed(CalcBook); }
    std::string GetMenuTemplates(const std::string& XMLData) override { return FHelper.GetMenuTemplates(XMLData); }
    bool IsStdTemplate(const std::string& ATemplateName, const std::string& AXMLData) override {
        return FHelper.IsStdTemplate(ATemplateName, AXMLData);
    }

private:
    TSpreadSheetHelper FHelper;
};

// Some fields change their name on the way: Keys become Fields, TemplateKey becomes TemplateName
// and ObjectName becomes ObjName. A field added to the specification has no effect on the book
// until it is copied here too.
TExcelHelperSettings SettingsOf(const TParamValBookSpec& Spec) {
    TExcelHelperSettings Settings;
    Settings.Fields = Spec.Keys;
    Settings.CalcParamID = Spec.CalcParamID;
    Settings.TemplateName = Spec.TemplateKey;
    Settings.Headers = Spec.Headers;
    Settings.ColumnHeaders = Spec.ColumnHeaders;
    Settings.AmtColumns = Spec.AmtColumns;
    Settings.KeyFields = Spec.KeyFields;
    Settings.Subsystem = Spec.Subsystem;
    Settings.ObjName = Spec.ObjectName;
    Settings.Params = Spec.Params;
    return Settings;
}

// The Excel calculation-book helper of one column; no head data set: the
// module's head XML serves.
class TBookAdapter : public IParamValBookHelper {
public:
    TBookAdapter(IClientObject* Owner, TDataSet* Rows, const TParamValBookSpec& Spec)
        : FHelper(Owner, nullptr, Rows, SettingsOf(Spec)) {}

    void LoadCalcBook() override { FHelper.LoadCalcBook(); }
    bool HasCalcBook() override { return FHelper.HasCalcBook(); }
    void XLEditClosed(IClientObject* aDoc, bool CheckIsModified) override {
        FHelper.XLEditClosed(aDoc, CheckIsModified);
    }
    std::string GetCalcBookParams() const override { return FHelper.GetCalcBookParams(); }
    void CalcBookToXML(const XmlElement& Owner) const override { FHelper.CalcBookToXML(Owner); }

private:
    TExcelHelper FHelper;
};

} // namespace

namespace ZCParamValHelpers {

TParamValHelperFactory& ParamValHelperFactory() {
    // Built on the first call, so it can be used whatever the order in which other static objects
    // are initialised. Callers get a reference: what the installation assigns is what later
    // callers see.
    static TParamValHelperFactory Factory;
    return Factory;
}

void InstallParamValHelpers() {
    // A second call assigns equivalent functions again and leaves helpers already made untouched,
    // since they keep no link to the factory.
    TParamValHelperFactory& Factory = ParamValHelperFactory();
    Factory.NewSheetHelper = [](IClientObject* Owner, TDataSet* Rows, const std::string& ObjectName) {
        return std::unique_ptr<IParamValSheetHelper>(std::make_unique<TSheetAdapter>(Owner, Rows, ObjectName));
    };
    Factory.NewBookHelper = [](IClientObject* Owner, TDataSet* Rows, const TParamValBookSpec& Spec) {
        return std::unique_ptr<IParamValBookHelper>(std::make_unique<TBookAdapter>(Owner, Rows, Spec));
    };
    Factory.NewTemplateOfBook = [](const std::string& BookParams, const std::string& Head) {
        // The equalizer lives for this one expression; what leaves the function is a string of its
        // own.
        return TCCObsoleteDataEqualizer(BookParams, Head).NewTemplate();
    };
}

} // namespace ZCParamValHelpers
