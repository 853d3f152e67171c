#pragma once
// What the sheet helper's tests share: the owner module that opens sheets
// (it answers the sheet's callback and hands the editor's host events to its
// helper as the owners do), an editor double that keeps the payload it was
// given, and the lines data set of three budgets.

#include "Spreadsheet/SpreadSheetHelper.h"

#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/spreadsheet/Ssutils.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The owner of a helper: records the host events and what the sheet writes
// back; event 0 of the helper's editor takes the sheet back, event 1 cancels.
class TSheetOwner : public TClientObject, public ISpreadSheetCallback {
public:
    TSpreadSheetHelper* Helper = nullptr;
    std::vector<std::string> Events;
    std::vector<std::string> Written;
    std::map<std::string, std::string> Values;

    std::string GetCustomParams(const std::string& Params) override;
    std::string getCustomValues(int32_t RowID, const std::string& FieldName) override;
    void setCustomValues(const std::string& FieldName, const std::string& Value) override;
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data, bool& Handled) override;

protected:
    void* GetInterface(const TGUID& Iid) override;
};

// An owner that takes no results: it offers no ISpreadSheetCallback.
class TPlainOwner : public TClientObject {};

// The editor double: keeps every text handed to it and how often it was
// shown; XMLData answers Answer. With Refusal set, taking a payload raises it.
class TRecordingEditor : public TClientObject, public virtual IDocument {
public:
    std::vector<std::string> Given;
    int Shown = 0;
    std::string Answer;
    std::string Refusal;

    void Show() override { ++Shown; }
    void Load(int64_t) override {}
    int64_t Get_ID() override { return 0; }
    std::string XMLData() override { return Answer; }
    void SetXMLData(const std::string& Value) override;

protected:
    void* GetInterface(const TGUID& Iid) override;
};

// Budgets 101 (level 4), 102 (level 5) and 103 (level 6) with an amount and
// an empty result.
struct THelperLines {
    std::unique_ptr<TNDataStore> Store;
    std::unique_ptr<TNDataSet> Lines;

    THelperLines();
    // The field's values in record order, as texts.
    std::vector<std::string> Column(const std::string& Field) const;
};

// A kernel serving the host's sheet editors and the owners, with one owner made.
struct THelperHost {
    TKernel Kernel;
    ComPtr<TSheetOwner> Owner;

    THelperHost();
    ~THelperHost();
    // The editor double takes the place of "SPREADSHEETDOC"; returns the
    // list of doubles made, in order.
    std::vector<ComPtr<TRecordingEditor>>& UseRecordingEditor();

private:
    std::vector<ComPtr<TRecordingEditor>> FEditors;
};
