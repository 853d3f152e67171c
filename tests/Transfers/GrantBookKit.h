#pragma once
// Doubles of the grant workstation's helpers for the tests of its
// calculation commands, Excel books and results: Excel helpers that record
// the settings they were made with and what they were asked, sheet helpers
// that record their events, and a closed child (a book or any named child)
// answering as scripted.

#include "GrantTestKit.h"

#include "Spreadsheet/ExcelHelper.h"
#include "platform/com/ComObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GrantBookKit {

// What the doubles were asked, in order ("XLEdit ARM_PART1_SUM", "ZC_FFPGRANT:ARM_PART2_SUM
// closed" ...), and what they answer.
struct TBookLog {
    std::vector<std::string> Events;
    std::vector<TExcelHelperSettings> Made;
    std::map<std::string, bool> Stored;      // CalcParamID -> HasCalcBook
    std::map<std::string, bool> SheetExists; // sheet object name -> HasCalcBook
};

class TBookHelper : public TExcelHelper {
public:
    TBookHelper(TBookLog& Log, IClientObject* Owner, TDataSet* Rows,
                const TExcelHelperSettings& Settings)
        : TExcelHelper(Owner, nullptr, Rows, Settings), FLog(Log) {}
    bool HasCalcBook() override { return FLog.Stored[CalcParamID()]; }
    ComPtr<IDocument> XLEdit(bool aShow, bool ReadOnly) override {
        FLog.Events.push_back("XLEdit " + CalcParamID() + (aShow ? " shown" : "") +
                              (ReadOnly ? " read-only" : ""));
        return {};
    }
    void XLEditClosed(IClientObject* aDoc, bool CheckIsModified) override {
        FLog.Events.push_back("XLEditClosed " + CalcParamID() + " " +
                              (aDoc != nullptr ? aDoc->Name() : std::string("-")) +
                              (CheckIsModified ? " checked" : ""));
    }

private:
    TBookLog& FLog;
};

class TSheetHelper : public IFFPGrantCalcSheet {
public:
    TSheetHelper(TBookLog& Log, std::string Name) : FLog(Log), FName(std::move(Name)) {}
    const std::string& Link() const override { return FLink; }
    void SetLink(const std::string& Value) override { FLink = Value; }
    bool HasCalcBook() override { return FLog.SheetExists[FName]; }
    std::string GetMenuTemplates(const std::string&) override { return {}; }
    bool HasLocalCalcBook() const override { return false; }
    XmlElement CalcBook() override { return {}; }
    void SetFactTable(const std::string&) override {}
    bool IsStdTemplate(const std::string&, const std::string&) override { return false; }
    ComPtr<IDocument> XLEdit(const std::string& TemplateName, const std::string&, bool Show,
                             const std::string&) override {
        FLog.Events.push_back(FName + " opened " + TemplateName + (Show ? " shown" : ""));
        return {};
    }
    void ClearChanges() override {}
    void XLEditClosed(const XmlElement&) override { FLog.Events.push_back(FName + " closed"); }
    void CloseCancel() override { FLog.Events.push_back(FName + " cancelled"); }

private:
    TBookLog& FLog;
    std::string FName;
    std::string FLink;
};

// A child of the workstation as the host reports it closed: a document and
// a calculation book whose answers the test sets.
class TClosedChild : public TClientObject, public virtual IDocument, public virtual IPlanInCalcBook {
public:
    std::string Answer;
    bool Calc = true;
    bool Modified = true;

    void Show() override {}
    void Load(int64_t) override {}
    int64_t Get_ID() override { return 0; }
    std::string XMLData() override { return Answer; }
    void SetXMLData(const std::string&) override {}
    XmlElement GetRows() override { return {}; }
    void SetRows(const XmlElement&) override {}
    XmlElement GetRanges(const TStrings&) override { return {}; }
    bool CanCalc() override { return Calc; }
    bool IsModified() override { return Modified; }
    int64_t SpDocTemplateId() override { return 0; }
    Variant GetValue(const std::string&) override { return Variant::MakeNull(); }

protected:
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IDocument, IPlanInCalcBook>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

// The workstation with recording helpers: the Excel books always, the sheets
// while CustomCalc is on.
class GrantBookTest : public GrantTestKit::GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        TFFPGrantHelperMaker& Maker = ZCFFPGrantHelpers::HelperMaker();
        Maker.ExcelBook = [this](IClientObject* Owner, TDataSet* Rows,
                                 const TExcelHelperSettings& Settings) {
            Log.Made.push_back(Settings);
            return std::make_unique<TBookHelper>(Log, Owner, Rows, Settings);
        };
        Maker.CalcSheet = [this](IClientObject*, TDataSet*, const std::string& Name) {
            return std::make_unique<TSheetHelper>(Log, Name);
        };
        Maker.CustomCalcEnabled = [this] { return CustomCalc; };
        Kernel.RegisterClass(
            "CLOSED_CHILD", [] { return ComPtr<IClientObject>(MakeComObject<TClosedChild>()); },
            kkDocument);
    }

    // A child of the workstation named Name, as the host made it.
    ComPtr<TClosedChild> Child(const std::string& Name) {
        const ComPtr<IDocument> Made = Kernel.CreateObject("CLOSED_CHILD", Module.Get(), Name, "");
        return ComPtr<TClosedChild>(dynamic_cast<TClosedChild*>(Made.Get()));
    }

    // The settings the helper of CalcParamID was made with last.
    const TExcelHelperSettings& MadeFor(const std::string& CalcParamID) {
        for (auto It = Log.Made.rbegin(); It != Log.Made.rend(); ++It)
            if (It->CalcParamID == CalcParamID)
                return *It;
        static const TExcelHelperSettings None;
        ADD_FAILURE() << "no helper made for " << CalcParamID;
        return None;
    }

    TBookLog Log;
    bool CustomCalc = false;
};

// Name=Value lines of a helper's list, in order.
inline std::vector<std::string> RangeLines(const TExcelRangeFields& Fields) {
    std::vector<std::string> Texts;
    for (const auto& [Range, Field] : Fields)
        Texts.push_back(Range + "=" + Field);
    return Texts;
}

} // namespace GrantBookKit
