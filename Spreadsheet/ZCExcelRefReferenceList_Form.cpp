/*
 * Lists the columns of a calculation book from rows held in memory and records the user's actions
 * on them as marks. LoadRows fills OwnDataStore, cds shows it through a filter, and deleting or
 * editing a column only changes fields of its row. An edit spans two calls: EditActionExecute
 * opens a child dialog and remembers the row, and NotifyEvent later writes the dialog's result
 * into that row. GetFieldValues reads the marks from the store itself, so rows hidden by the
 * filter are still reported.
 */
#include "Spreadsheet/ZCExcelRefReferenceList_Form.h"

#include "platform/db/Dbutils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

namespace ZCExcelRefReferenceList_Form {

// Works on UTF-32 so that positions count characters, since a Cyrillic letter takes two bytes in
// UTF-8. Only the last 16 characters are searched, so an earlier bracket in a long caption is not
// taken for the address: with 30 characters the search starts at index 14. "Сумма (C5)" renamed to
// "Итого" gives "Итого (C5)".
std::string RenamedCaption(const std::string& NewCaption, const std::string& OldCaption) {
    const std::u32string Old = Utf8ToUtf32(OldCaption);
    const std::size_t Start = Old.size() > 16 ? Old.size() - 16 : 0;
    const std::size_t At = Old.find(U" (", Start);
    return NewCaption + (At == std::u32string::npos ? OldCaption : Utf32ToUtf8(Old.substr(At)));
}

} // namespace ZCExcelRefReferenceList_Form

namespace {

const std::string EditorChild = "MODIFIEDREF";

// A comma text of one value per row of the store whose Flag is 1, null when none is.
Variant MarkedValues(const TNDataStore& Store, const std::string& Flag, const std::string& Value) {
    const int FlagField = Store.GetFieldIndex(Flag);
    const int ValueField = Store.GetFieldIndex(Value);
    TStringList Values;
    for (int Row = 0; Row < Store.GetRecordCount(); ++Row)
        if (StrToIntDef(Store.GetAsString(Row, FlagField), 0) == 1)
            Values.Add(Store.GetAsString(Row, ValueField));
    // CommaText quotes a value that itself holds commas, as a column's parameter text does, so
    // each row stays one item.
    return Values.Count() == 0 ? Variant::MakeNull() : Variant(Values.CommaText());
}

} // namespace

TfrmZCExcelRefReferenceList::TfrmZCExcelRefReferenceList(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("frmZCExcelRefReferenceList");
    SetCaption("Справочные колонки");
    OwnDataStore->SetIndexFields("ID");
    OwnDataStore->SetPacketSize(100);
    OwnDataStore->AddHeadFieldDef("RECORD_COUNT", ftLargeint);
    const struct {
        TField** Handle;
        const char* Name;
        TFieldType Type;
        int Size;
        const char* Label;
    } Fields[] = {
        {&cdsID, "ID", ftString, 2000, ""},
        {&cdsCAPTION, "CAPTION", ftString, 2000, "Колонка"},
        {&cdsDELETED, "DELETED", ftLargeint, 0, ""},
        {&cdsMODIFIED, "MODIFIED", ftLargeint, 0, "Изменен"},
        {&cdsID_MODIFIED, "ID_MODIFIED", ftString, 2000, ""},
    };
    // The store and the dataset must agree on each field's name, type and size, so both are built
    // from one table.
    for (const auto& F : Fields) {
        OwnDataStore->AddFieldDef(F.Name, F.Type, F.Size);
        *F.Handle = Dbutils::AddField(cds, F.Name, F.Type, F.Size, F.Label);
    }
    Dbutils::AddColumns(Grid, {{.FieldName = "CAPTION", .Title = "Колонка", .Width = 450}});
    cds->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) { cdsFilterRecord(DataSet, Accept); };
    cds->SetFiltered(true);
    for (TAction* Hidden : {RefreshAction, NewAction, SetupAction, NewCopyAction})
        Hidden->SetVisible(false);
}

void TfrmZCExcelRefReferenceList::LoadRows() {
    // The dataset is closed while the store's rows are replaced.
    cds->Close();
    OwnDataStore->Clear();
    if (const std::string Rows = GetFormParamValue("ROWS"); !Rows.empty()) {
        OwnDataStore->PutXMLData(Servintf::ParseResult(Rows).DocumentElement());
        const int Deleted = OwnDataStore->GetFieldIndex("DELETED");
        const int Modified = OwnDataStore->GetFieldIndex("MODIFIED");
        for (int Row = 0; Row < OwnDataStore->GetRecordCount(); ++Row) {
            OwnDataStore->SetAsString(Row, Deleted, "0");
            OwnDataStore->SetAsString(Row, Modified, "0");
        }
    }
    // Done for an empty ROWS too, so the list opens with no rows.
    OwnDataStore->SetActive(true);
    cds->Open();
}

void TfrmZCExcelRefReferenceList::RefreshList(bool) {
    if (cds->Active())
        cds->Refresh();
}

std::string TfrmZCExcelRefReferenceList::ColumnRefName(const std::string& Params) {
    TStringList P;
    P.SetCommaText(Params);
    std::string Name;
    // A DOCUMENTCLASS_ID shuts out the later branches even when its number is not listed; the name
    // then comes from REFNAME and PARAM_ID is not looked at. "REFNAME=ABC" alone gives ABC_XL_REF.
    if (const std::string DocClass = P.Values("DOCUMENTCLASS_ID"); !DocClass.empty()) {
        switch (StrToInt(DocClass)) {
        case 8:
            Name = "ZC_ASSREQ_XL_REF";
            break;
        case 9:
            Name = "ZC_ASSREF_XL_REF";
            break;
        default:
            break;
        }
    } else if (const std::string Param = P.Values("PARAM_ID"); !Param.empty()) {
        // TfrmZCSubFinDocExcelAddRef has one reference name for both document classes and writes
        // the class as PARAM_ID, so this number tells the two editors apart.
        switch (StrToInt(Param)) {
        case 121:
            Name = "ZC_SUBVENTION_XL_REF";
            break;
        case 122:
            Name = "ZC_SUBSIDY_XL_REF";
            break;
        default:
            break;
        }
    } else if (P.CommaText().find("GROUPKIF") != std::string::npos) {
        Name = "PLANINDOC_XL_REF";
    }
    if (Name.empty())
        Name = P.Values("REFNAME");
    if (Name.find("_XL_REF") == std::string::npos)
        Name += "_XL_REF";
    return Name;
}

void TfrmZCExcelRefReferenceList::cdsFilterRecord(TDataSet* DataSet, bool& Accept) {
    Accept = DataSet->FieldByName("DELETED")->AsInteger() != 1;
}

void TfrmZCExcelRefReferenceList::DeleteActionExecute(TObject*) {
    if (!cds->Active() || cds->IsEmpty())
        return;
    const auto MarkCurrent = [this] {
        cds->Edit();
        cdsDELETED->SetAsInteger(1);
        cds->Post();
    };
    TBMListEh& Selected = Grid->SelectedRows();
    // The bookmarks are copied first, since a posted mark makes its row fail the filter and the
    // live selection may change during the loop.
    if (Selected.Count() > 0) {
        std::vector<TBookmark> Rows;
        for (int I = 0; I < Selected.Count(); ++I)
            Rows.push_back(Selected[I]);
        for (const TBookmark& Row : Rows) {
            cds->GotoBookmark(Row);
            MarkCurrent();
        }
    } else {
        MarkCurrent();
    }
    cds->Refresh();
    Selected.Refresh();
}

void TfrmZCExcelRefReferenceList::EditActionExecute(TObject*) {
    IClientObject* Obj = GetObj();
    if (Obj == nullptr || !cds->Active() || cds->IsEmpty())
        return;
    // A column edited before reopens with its latest parameters, not those it was loaded with.
    const std::string Params = cdsMODIFIED->AsInteger() == 1 ? cdsID_MODIFIED->AsString() : cdsID->AsString();
    // An editor that is still open is only shown again, and FEditedRowID stays on the row it was
    // opened for.
    ComPtr<IReference> Editor = Obj->Get_Children(EditorChild).As<IReference>();
    if (!Editor) {
        // "PARAM_ID=121,ZC_FUND_ID=5" becomes a REFS element holding one REF with those two
        // attributes; entries without a name are skipped.
        const XmlElement Refs = Xmlutils::CreateDocumentWithRoot("REFS");
        const XmlElement Ref = Refs.AppendElement("REF");
        TStringList Pairs;
        Pairs.SetCommaText(Params);
        for (int I = 0; I < Pairs.Count(); ++I)
            if (const std::string Name = Pairs.Names(I); !Name.empty())
                Ref.SetAttribute(Name, Pairs.ValueFromIndex(I));
        TStringList ChildParams;
        ChildParams.Add("REFPARAMS=" + Refs.Xml());
        const std::string Class = ColumnRefName(Params);
        // The result belongs to this row, whichever row is current when it arrives.
        FEditedRowID = cds->GetCurrentRowID();
        Editor = Obj->Kernel().CreateChildObject(Class, Obj, EditorChild, ChildParams.CommaText());
        if (!Editor)
            return;
    }
    Editor->Show();
    // An editor that is not active after Show is dropped; otherwise the next edit would find it
    // and create no new one.
    if (!Editor->Get_Active())
        Obj->Set_Children(EditorChild, nullptr);
}

void TfrmZCExcelRefReferenceList::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                              bool& Handled) {
    TStdListForm::NotifyEvent(Sender, EventCode, Data, Handled);
    if (EventCode != hecResult || Sender == nullptr || Sender->Name() != EditorChild)
        return;
    ComPtr<IReference> Editor = ComPtr<IClientObject>(Sender).As<IReference>();
    // Locating also moves the cursor, so the writes below reach the edited row; if the row cannot
    // be found, the result is ignored.
    if (!Editor || !cds->LocateByRowID(FEditedRowID))
        return;
    const std::string Params = AnsiDequotedStr(VarToStr(Editor->Get_FieldValues("REFSID")), '"');
    TStringList Pairs;
    Pairs.SetCommaText(Params);
    cds->Edit();
    // ID stays as loaded, so the column can still be identified by it beside the new text in
    // ID_MODIFIED.
    cdsMODIFIED->SetAsInteger(1);
    cdsID_MODIFIED->SetAsString(Params);
    cdsCAPTION->SetAsString(
        ZCExcelRefReferenceList_Form::RenamedCaption(Pairs.Values("CAPTION"), cdsCAPTION->AsString()));
    cds->Post();
    Handled = true;
}

Variant TfrmZCExcelRefReferenceList::GetFieldValues(const std::string& FieldName) {
    if (FieldName == "DELETED")
        return MarkedValues(*OwnDataStore, "DELETED", "ID");
    if (FieldName == "MODIFIED")
        return MarkedValues(*OwnDataStore, "MODIFIED", "ID");
    // Rows are picked by the same flag as for MODIFIED, so the two lists match by position: the
    // second item of one belongs to the second of the other.
    if (FieldName == "ID_MODIFIED")
        return MarkedValues(*OwnDataStore, "MODIFIED", "ID_MODIFIED");
    return Variant::MakeNull();
}

bool TfrmZCExcelRefReferenceList::Select() {
    TStdListForm::Select();
    return OwnDataStore->GetRecordCount() > 0;
}

void TfrmZCExcelRefReferenceList::SelectActionUpdate(TObject*) {
    SelectAction->SetEnabled(IsReference() && !RefReadOnly() && cds->Active() &&
                             OwnDataStore->GetRecordCount() > 0);
}
