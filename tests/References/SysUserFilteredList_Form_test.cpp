// The filtered system users picker: USER_LIST read by the comma-text rules,
// whole identifiers compared, the rows an opener marks and reads back, and
// nothing to edit.

#include "References/SysUserFilteredList_Form.h"

#include "RefBookTestKit.h"
#include "References/SysUserFiltered_Object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace RefBookTestKit;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Gives each test four users, one panel and one menu in the shared system stores, and a kernel
// that serves the filtered picker by class name. The users are stored in the order petrov, ivanov,
// sidorov, admin, which differs from the order by name, so the expected lists also show that the
// picker sorts.
class SysUserFilteredTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystem();
        SysDM().SysUser->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><U ID="5" VERSION="1" MENU_ID="2" USERNAME="petrov" REALNAME="Петров П.П." PANEL_ID="1" USER_LOCKED="0"/>)"
            R"(<U ID="12" VERSION="1" USERNAME="ivanov" REALNAME="Иванов И.И." USER_LOCKED="1"/>)"
            R"(<U ID="125" VERSION="1" USERNAME="sidorov" REALNAME="Сидоров С.С."/>)"
            R"(<U ID="1" VERSION="1" USERNAME="admin" REALNAME="Администратор"/></LIST>)"));
        // Panel 1 and menu 2 are the ones petrov's record refers to; the other users have neither,
        // so the looked-up captions are checked on petrov.
        SysDM().ndsPanel_->PutXMLData(Xmlutils::LoadFromXML(R"(<LIST><P ID="1" CAPTION="Планирование"/></LIST>)"));
        SysDM().ndsMenu_->PutXMLData(Xmlutils::LoadFromXML(R"(<LIST><M ID="2" CAPTION="Главное меню"/></LIST>)"));
        Serve<TSysUserFilteredReference>(Kernel, "SYSUSER_FILTERED", kkReference);
    }
    void TearDown() override {
        // The picker is released while the kernel that made it still has its classes, and the
        // shared stores are reset last, after the form that reads them has been let go.
        Picker = nullptr;
        Kernel.Clear();
        SysDM().Reset();
    }

    TSysUserFilteredListForm& OpenPicker(const std::string& Params, IClientObject* Opener = nullptr) {
        // The new picker replaces the one held before, so a form reference from an earlier call
        // must not be used after the next call. The child name "users" is given only with an
        // opener, and it comes back in the opener's event text.
        Picker = Kernel.CreateChildObject("SYSUSER_FILTERED", Opener, Opener ? "users" : "", Params);
        Picker->Show();
        return *FormOf<TSysUserFilteredListForm>(Picker.Get());
    }
    static std::vector<std::string> Listed(TSysUserFilteredListForm& Form) {
        std::vector<std::string> Names;
        // Walks the form's own data set and not the user store, so the result has the filter and
        // the sorting applied. The walk leaves the cursor at the end.
        for (Form.cds->First(); !Form.cds->Eof(); Form.cds->Next())
            Names.push_back(Form.cds->FieldByName("USERNAME")->AsString());
        return Names;
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IReference> Picker;
};

TEST_F(SysUserFilteredTest, OnlyTheListedUsersAreOffered) {
    struct Case {
        const char* Name;
        const char* Params;
        std::vector<std::string> Users;
    };
    // Parameters are split at commas outside quotes. USER_LIST=5,12 therefore falls into
    // "USER_LIST=5" and a separate "12", and only user 5 is left; with quotes around the whole
    // entry both identifiers stay together. The users 1, 12 and 125 share leading digits, so a
    // comparison by part of the text would let in extra rows.
    const Case Cases[] = {
        {"no list", "", {"admin", "ivanov", "petrov", "sidorov"}},
        {"an empty list", "USER_LIST=", {"admin", "ivanov", "petrov", "sidorov"}},
        {"a quoted list", R"("USER_LIST=5,12")", {"ivanov", "petrov"}},
        {"an unquoted list keeps its first identifier", "USER_LIST=5,12", {"petrov"}},
        {"whole identifiers only", "USER_LIST=12", {"ivanov"}},
        {"a longer identifier", "USER_LIST=125", {"sidorov"}},
        {"unknown identifiers", R"("USER_LIST=99,1")", {"admin"}},
        {"beside other parameters", R"(MULTISELECT=1,"USER_LIST=1,125")", {"admin", "sidorov"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSysUserFilteredListForm& Form = OpenPicker(C.Params);
        EXPECT_THAT(Listed(Form), ElementsAreArray(C.Users));
        // The filter works on the users already in the store, so opening the picker sends nothing
        // to the server.
        EXPECT_EQ(Server.RequestCount(), 0u);
    }
}

TEST_F(SysUserFilteredTest, TheUserListIsTheValueOfItsEntry) {
    EXPECT_EQ(OpenPicker(R"("USER_LIST=5,12")").UserList(), "5,12");
    EXPECT_EQ(OpenPicker("USER_LIST=5,12").UserList(), "5");
    EXPECT_EQ(OpenPicker("").UserList(), "");
}

TEST_F(SysUserFilteredTest, TheObjectActivatesTheUserStore) {
    // The store is switched off first, so the check below can pass only if creating the object
    // switches it on again.
    SysDM().SysUser->SetActive(false);
    ComPtr<IReference> Made = Kernel.CreateChildObject("SYSUSER_FILTERED", nullptr, "", "");
    auto* Reference = dynamic_cast<TSysUserFilteredReference*>(Made.Get());
    ASSERT_NE(Reference, nullptr);
    EXPECT_EQ(Reference->DataStore(), SysDM().SysUser);
    EXPECT_TRUE(SysDM().SysUser->Active());
    // The picker form waits until it is shown.
    EXPECT_EQ(Reference->Form(), nullptr);
}

TEST_F(SysUserFilteredTest, TheOpenerMarksRowsAndReadsTheChoiceBack) {
    // The opener writes to this vector through a pointer, so the vector is declared first and
    // outlives it.
    std::vector<std::string> Events;
    ComPtr<IClientObject> Opener = MakeComObject<TOpenerModule>(&Events);
    Opener->Initialize(&Kernel, nullptr, "OPENER", "opener", "");
    TSysUserFilteredListForm& Form = OpenPicker(R"(MULTISELECT=1,"USER_LIST=5,12,125")", Opener.Get());
    EXPECT_EQ(Form.EditorName(), "SYSUSER");
    EXPECT_TRUE(Form.IsReference());
    auto* Handler = dynamic_cast<IAdvancedReferenceHandler*>(&Form);
    ASSERT_NE(Handler, nullptr);
    // The rows are marked by identifier through the handler interface, and user 5 stays listed but
    // unmarked. The same text "12,125" then comes back from GetSelectedRows and, after the select
    // action, in the event the opener records.
    Handler->SelectRows("12,125");
    EXPECT_EQ(Handler->GetSelectedRows(), "12,125");
    Form.SelectAction->Execute();
    EXPECT_THAT(Events, ElementsAre("0 users ID=12,125"));
    // The picker was created with the opener as its owner, so it is released first.
    Picker = nullptr;
    Opener = nullptr;
}

TEST_F(SysUserFilteredTest, TheListShowsTheUsersColumnsAndNothingToEdit) {
    TSysUserFilteredListForm& Form = OpenPicker("");
    EXPECT_EQ(Form.Caption(), "Пользователи системы");
    std::vector<std::string> Columns;
    for (TColumnEh* Column : Form.Grid->VisibleColumns())
        Columns.push_back(Column->FieldName());
    EXPECT_THAT(Columns, ElementsAre("USERNAME", "REALNAME", "EMAIL", "MENU_CAPTION", "PANEL_CAPTION",
                                     "ORG_CAPTION", "REMARK", "USER_LOCKED", "COMMENTARY"));
    EXPECT_EQ(Form.Grid->ColumnByName("USERNAME")->Title()->SortMarker(), smDownEh);
    TColumnEh* Locked = Form.Grid->ColumnByName("USER_LOCKED");
    EXPECT_TRUE(Locked->Checkboxes());
    EXPECT_EQ(Locked->CheckedValue(), "1");
    EXPECT_EQ(Locked->UncheckedValue(), "0");
    // The cursor has to stand on petrov before the two captions are read, since FieldByName
    // returns the value of the current row.
    ASSERT_TRUE(Form.cds->Locate("USERNAME", Variant("petrov")));
    EXPECT_EQ(Form.cds->FieldByName("PANEL_CAPTION")->AsString(), "Планирование");
    EXPECT_EQ(Form.cds->FieldByName("MENU_CAPTION")->AsString(), "Главное меню");

    // The actions are updated first, so the checks see the state the form's update handlers give
    // them and not the initial one.
    Form.ActionList->UpdateAll();
    for (TAction* Action : {Form.NewAction, Form.EditAction, Form.DeleteAction, Form.SetupAction}) {
        SCOPED_TRACE(Action->Name());
        EXPECT_FALSE(Action->Visible());
        EXPECT_FALSE(Action->Enabled());
    }
    // For these three only the disabled state is checked; whether they are visible is left open.
    for (TAction* Action : {Form.NewCopyAction, Form.act_RestoreFilter, Form.FilterPnlAction}) {
        SCOPED_TRACE(Action->Name());
        EXPECT_FALSE(Action->Enabled());
    }
}

} // namespace
