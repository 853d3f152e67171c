#pragma once
// What the tests of the add-column dialogs and the column list share: host
// pickers whose records the test gives (a choice in them is the next
// identifier the test names), the tests' opener, the dialogs made by class
// through a kernel of the test's own, and the system's context.

#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "Spreadsheet/ExcelAddRef_Object.h"
#include "platform/com/ComObject.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/host/Referenceedit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/UserSettings.h"
#include "platform/xml/Xmlutils.h"
#include "support/OpenerModule.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AddRefTestKit {

using TestOpener::FormOf;
using TestOpener::TOpenerModule;

// The records of the host references the pickers open, by reference name;
// lives as long as the test that fills it.
class TPickerRecords {
public:
    // Rows of "ID|CAPTION" (the caption also stands in NAME, PROPNAME and CODE).
    void Set(const std::string& RefName, const std::vector<std::string>& Rows) {
        auto Store = std::make_unique<TNDataStore>(nullptr);
        for (const char* Field : {"ID", "CAPTION", "NAME", "PROPNAME", "CODE"})
            Store->AddFieldDef(Field, ftString, 255);
        for (const std::string& Row : Rows) {
            const std::size_t Bar = Row.find('|');
            const std::string ID = Row.substr(0, Bar);
            const std::string Text = Bar == std::string::npos ? ID : Row.substr(Bar + 1);
            Store->AddRow({ID, Text, Text, Text, Text});
        }
        Store->SetActive(true);
        FStores[RefName] = std::move(Store);
    }
    TNDataStore* Store(const std::string& RefName) {
        auto It = FStores.find(RefName);
        return It == FStores.end() ? nullptr : It->second.get();
    }
    // The next choice made in any picker.
    void ChooseNext(const std::string& ID) { FChoices.push_back(ID); }
    bool TakeChoice(std::string& ID) {
        if (FChoices.empty())
            return false;
        ID = FChoices.front();
        FChoices.pop_front();
        return true;
    }

    static TPickerRecords*& Current() {
        static TPickerRecords* Records = nullptr;
        return Records;
    }

private:
    std::map<std::string, std::unique_ptr<TNDataStore>> FStores;
    std::deque<std::string> FChoices;
};

// A picker of one host reference over the test's records.
class TRecordsPicker : public TStdReferenceObject {
public:
    void InternalInit() override {
        TStdReferenceObject::InternalInit();
        if (TPickerRecords* Records = TPickerRecords::Current())
            SetDataStore(Records->Store(ClassName()));
    }
    bool Select() override {
        std::string ID;
        TPickerRecords* Records = TPickerRecords::Current();
        return Records != nullptr && Records->TakeChoice(ID) && FindRecord("ID", Variant(ID));
    }
};

// A window the dialogs open on their own (a source list): records its parameters.
class TListWindow : public TClientObject {
public:
    explicit TListWindow(std::vector<std::string>* AShown) : FShown(AShown) {}
    void Show() override { FShown->push_back(ClassName() + " " + Params()); }

private:
    std::vector<std::string>* FShown;
};

template <class T> void Serve(TKernel& Kernel, const std::string& ClassName,
                              TKernelClassKind Kind = kkAny) {
    Kernel.RegisterClass(ClassName, [] { return ComPtr<IClientObject>(MakeComObject<T>()); }, Kind);
}

// The kernel, opener, server, user and picker records of one test; the
// dialogs are children "NewRef" of the opener.
class TAddRefSession {
public:
    TAddRefSession() {
        SysDM().Reset();
        SysDM().SetBudgetID(70);
        SysDM().SetWorkYear(2015);
        SysDM().SetWorkDate(EncodeDate(2015, 3, 16));
        UserSettings().Clear();
        TPickerRecords::Current() = &Records;
        Serve<TParamValRefExcelReference>(Kernel, "PARAMVAL_XL_REF");
        Serve<TSrcParamValRefExcelReference>(Kernel, "SRCPARAMVAL_XL_REF");
        Serve<TARMFFPRefExcelReference>(Kernel, "ARM_FFP_XL_REF");
        Serve<TPlanInRefExcelReference>(Kernel, "PLANINREF_XL_REF");
        Serve<TPlanInDocRefExcelReference>(Kernel, "PLANINDOCUMENT_XL_REF");
        Serve<TPlanInProgDocRefExcelReference>(Kernel, "PLANINPROGDOC_XL_REF");
        Serve<TZCSubventionExcelAddRefReference>(Kernel, "ZC_SUBVENTION_XL_REF");
        Serve<TZCSubsidyExcelAddRefReference>(Kernel, "ZC_SUBSIDY_XL_REF");
        Serve<TAssReqExcelAddRefReference>(Kernel, "ZC_ASSREQ_XL_REF");
        Serve<TAssRefExcelAddRefReference>(Kernel, "ZC_ASSREF_XL_REF");
        Serve<TZCInvProjRefExcelReference>(Kernel, "ZC_INVPROJ_XL_REF");
        Serve<TZCExcelRefReference>(Kernel, "ZCEXCELREFREFERENCE");
        Serve<TZCExcelTemplateDocument>(Kernel, "ZC_EXCELTEMPLATEDOC");
        for (const char* Ref :
             {"ZC_PARAMVALTYPE", "ZC_FUND", "ZC_VER", "ZC_SRCREFKIND", "PLANINREFSRC", "PLANINREFKIND",
              "UNIT", "FINSOURCE", "KESD", "KD", "KES", "PLANINVAULTBUDGLEVEL", "BUDGLEVEL",
              "SP_VERTREE", "PLANINDOCTYPE", "ESTKIND", "PL_OBJPROP", "SP_CATEGORY", "KFSR", "KCSR",
              "KVR", "KESR", "KADMR", "KDF", "KDE", "KDR", "FSR"})
            Serve<TRecordsPicker>(Kernel, Ref, kkReference);
        for (const char* List : {"ZC_SRCPARAMVAL", "PLANINREF"})
            Kernel.RegisterClass(List, [this] {
                return ComPtr<IClientObject>(MakeComObject<TListWindow>(&ListsShown));
            });
        Kernel.RegisterClass("OPENER", [this] {
            return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Events));
        });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    ~TAddRefSession() {
        Dialog = nullptr;
        Opener = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        TPickerRecords::Current() = nullptr;
        UserSettings().Clear();
        SysDM().Reset();
    }
    TAddRefSession(const TAddRefSession&) = delete;
    TAddRefSession& operator=(const TAddRefSession&) = delete;

    // A dialog of that class, child "NewRef" of the opener.
    template <class F> F& Open(const std::string& ClassName, const std::string& Params = "") {
        if (Dialog)
            Opener->Set_Children("NewRef", nullptr);
        Dialog = Kernel.CreateChildObject(ClassName, Opener.Get(), "NewRef", Params);
        F* Form = FormOf<F>(Dialog.Get());
        if (Form == nullptr)
            throw Exception("no dialog of class " + ClassName);
        return *Form;
    }
    // The parameter text of the column the dialog's record makes (the REFSID
    // value without its quoting as one entry).
    std::string ColumnParams() const {
        return AnsiDequotedStr(VarToStr(Dialog->Get_FieldValues("REFSID")), '"');
    }
    // The user picks ID in the picker Edit opens.
    void Choose(TCustomReferenceEdit* Edit, const std::string& ID) {
        Records.ChooseNext(ID);
        Edit->EditButtonClick();
    }
    // The user chooses item Index of a drop-down list.
    static void ChooseItem(TComboBox* Box, int Index) {
        Box->SetItemIndex(Index);
        if (Box->OnClick)
            Box->OnClick(Box);
    }
    // The user types a caption (the field takes it).
    static void TypeCaption(TfrmCommonExcelAddRef& Form, const std::string& Text) {
        if (!Form.cds_Doc->Editing())
            Form.cds_Doc->Edit();
        Form.cds_Doc_CAPTION->SetAsString(Text);
    }
    // The message the dialog's checks raise; empty when they pass.
    static std::string CheckMessage(TStdObjectForm& Form) {
        try {
            Form.Validate();
        } catch (const EAbort&) {
            return "<abort>";
        } catch (const Exception& E) {
            return E.Message();
        }
        return std::string();
    }
    // The user closes the dialog with OK or Cancel; its choices are saved.
    static void Close(TStdObjectForm& Form, bool Ok) {
        if (Ok)
            Form.Validate();
        TCloseAction Action = caHide;
        Form.FormClose(&Form, Action);
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    TPickerRecords Records;
    std::vector<std::string> Events;
    std::vector<std::string> ListsShown;
    ComPtr<IClientObject> Opener;
    ComPtr<IReference> Dialog;
};

// The record of a request's answer written back as the DOM writes it.
inline std::string Canonical(const std::string& Text) {
    return Xmlutils::LoadFromXML(Text).Xml();
}

} // namespace AddRefTestKit
