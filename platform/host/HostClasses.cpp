/*
 * Registers creators for the host's client objects with the kernel and builds the windows those
 * objects show. A created object makes its form, then hands it itself and its parameter text
 * through Init, and the form reads single parameters back by name. The list forms lay out columns
 * and switch on a row filter in their constructors, and the filters judge rows by those
 * parameters. The document form copies its parent keys from the parameters into the record, while
 * the calculation method dialog trades its text with the caller through Select and GetFieldValues.
 */
#include "platform/host/HostClasses.h"

#include "platform/db/Dbutils.h"
#include "platform/db/Nstringutils.h"
#include "platform/com/ComObject.h"
#include "platform/host/Clientobject.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// These names serve both as fields of the document record and as parameters of the form, so an
// entry added here is declared and filled without further code. The keys are kept as text of up to
// 50 characters.
const char* const ParentFields[] = {"PL_PARENT_ID",          "PL_PARENT_DOCUMENT_ID",
                                    "PL_PARENT_DOCUMENTCLASS_ID", "PL_PARENT_CALCMETHOD",
                                    "PL_PARENT_VERTREE_ID",  "PL_PARENT_ESTIMATE_ID"};

// A list picker of the host that the user works modally (the template and
// category pickers).
template <class TListForm> class TModalListReference : public TStdReferenceObject {
public:
    // Init gets true as its last argument, so the list opens as a reference to choose from, and
    // the caller receives ownership of the form.
    std::unique_ptr<TStdCustomForm> CreateListForm() override {
        auto Form = MakeForm<TListForm>();
        Form->Init(ClassName(), this, Params(), true);
        return Form;
    }
    void Show() override {
        EnsureForm();
        StartShowing();
        PrepareHandler();
        // The result event goes out only on mrOk; another modal result takes the closing path
        // instead. Both calls name their base class, which bypasses virtual dispatch and runs
        // exactly those versions.
        if (TStdReferenceObject::ShowModal() == mrOk)
            DispatchEvent(hecResult);
        else
            TStdAbstractReference::FormClosed();
    }
};

// An expense document worked modally: OK saves it and tells the owner.
class TAssDocumentObject : public TStdDocument {
public:
    void InternalInit() override {
        TStdDocument::InternalInit();
        CreateForm<TfrmAssDocument>()->Init(ClassName(), this, Params());
    }
    void Show() override {
        // Without a form there is nothing to close either, so FormClosed is skipped too. With one,
        // it runs whatever the modal result was.
        if (Form() == nullptr)
            return;
        Form()->ShowModal();
        FormClosed();
    }
};

// A reference whose window is a parameter dialog rather than a list. One class serves whatever
// names RegisterCalcMethodClass is given, and the form is not told which.
class TCalcMethodReference : public TStdReference {
public:
    void InternalInit() override {
        TStdReference::InternalInit();
        CreateForm<TfrmCalcMethodParams>()->Init(this, Params());
    }
};

// The PLANINREF window a calculation-book dialog opens.
class TPlanInRefModule : public TClientObject {
public:
    void InternalInit() override {
        TClientObject::InternalInit();
        // False opens the list as a plain window, not as a reference.
        CreateForm<TfrmPlanInRefList>()->Init(ClassName(), this, Params(), false);
    }
};

// One column of a choice list. Name ties together the store field, the data set field and the grid
// column, so it must be the same in all three. The string columns give a Size, the others pass 0.
// With Shown false the field is still loaded, so a filter can read it, but the grid has no column
// for it.
struct TListColumn {
    const char* Name;
    TFieldType Type;
    int Size;
    const char* Label;
    bool Shown = true;
};

// A host list the user only looks through or chooses from: its columns in
// the store, the data set and the grid, its filter, and no editing actions.
void MakeChoiceList(TStdListForm& List, std::initializer_list<TListColumn> Columns,
                    TFilterRecordEvent Filter) {
    for (const TListColumn& C : Columns) {
        List.OwnDataStore->AddFieldDef(C.Name, C.Type, C.Size);
        Dbutils::AddField(List.cds, C.Name, C.Type, C.Size, C.Label);
        if (C.Shown)
            Dbutils::AddColumn(List.Grid, C.Name);
    }
    // The handler is in place before filtering goes on, so no row is judged without it.
    List.cds->OnFilterRecord = std::move(Filter);
    List.cds->SetFiltered(true);
    List.NewAction->SetVisible(false);
    List.EditAction->SetVisible(false);
    List.DeleteAction->SetVisible(false);
}

// The subsystem a template list is opened for (its SUBSYSTYPE parameter;
// empty: any), and whether a row is of it: a row of no subsystem is of all.
std::string ListSubsystem(const TStdListForm& List) {
    // Trimmed, so a parameter of blanks counts as no subsystem.
    return Trim(List.GetFormParamValue("SUBSYSTYPE"));
}

// The comparison is by text: for subsystem "3", rows holding "3" or nothing pass and a row holding
// "5" does not.
bool OfSubsystem(TDataSet* DataSet, const std::string& Subsystem) {
    const std::string Own = DataSet->FieldByName("SUBSYSTYPE")->AsString();
    return Subsystem.empty() || Own.empty() || Own == Subsystem;
}

// Makes a factory, not an object: each call of the returned function creates a new T and hands it
// over as a counted interface pointer.
template <class T> TClientObjectCreator Creator() {
    return [] { return ComPtr<IClientObject>(MakeComObject<T>()); };
}

} // namespace

namespace HostClasses {

void RegisterHostClasses(TKernel& Kernel) {
    Kernel.RegisterClass("SP_DOC_TEMPLATE", Creator<TModalListReference<TfrmSpDocTemplateList>>(), kkReference);
    Kernel.RegisterClass("SP_CATEGORY", Creator<TModalListReference<TfrmSpCategoryList>>(), kkReference);
    // Both document names share one object class; the form tells them apart by the class name
    // passed to its Init.
    Kernel.RegisterClass("ASSREQUEST", Creator<TAssDocumentObject>(), kkDocument);
    Kernel.RegisterClass("ASSREFERENCE", Creator<TAssDocumentObject>(), kkDocument);
    Kernel.RegisterClass("PLANINREF", Creator<TPlanInRefModule>());
}

// The name comes from the caller, so this can be called once for each calculation method class.
void RegisterCalcMethodClass(TKernel& Kernel, const std::string& ClientObjectName) {
    Kernel.RegisterClass(ClientObjectName, Creator<TCalcMethodReference>(), kkReference);
}

} // namespace HostClasses

// ---- TfrmPlanInRefList ----

TfrmPlanInRefList::TfrmPlanInRefList(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("frmPlanInRefList");
    SetCaption("Отчетные данные и иные сведения для прогноза");
    MakeChoiceList(*this,
                   {{"ID", ftLargeint, 0, "Код"},
                    {"REFKIND_ID", ftLargeint, 0, "Тип справочных данных"},
                    {"REFSRC_ID", ftLargeint, 0, "Источник данных"},
                    {"UNIT_ID", ftLargeint, 0, "Единица измерения"},
                    {"FSD_ID", ftLargeint, 0, "КВФО"},
                    {"KESD_CODE", ftString, 255, "КОСГУ"},
                    {"KD_CODE", ftString, 255, "КВД"},
                    {"BUDGLEVEL_ID", ftLargeint, 0, "Уровень бюджета"},
                    {"PERIOD_DATE", ftDate, 0, "Дата"},
                    {"AMOUNT", ftString, 255, "Значение"}},
                   [this](TDataSet* DataSet, bool& Accept) { cdsFilterRecord(DataSet, Accept); });
}

// A row must pass each key parameter that is set and then lie within the dates. A key parameter
// may hold several values: REFSRC "4;7" keeps rows whose REFSRC_ID is 4 or 7 and drops one with 5.
// An empty parameter sets no condition.
void TfrmPlanInRefList::cdsFilterRecord(TDataSet* DataSet, bool& Accept) {
    const auto Listed = [](const std::string& List, const std::string& Value) {
        TStringList Items;
        Items.SetDelimiter(';');
        // Without strict mode spaces would split the text as well, breaking a value that contains
        // one.
        Items.SetStrictDelimiter(true);
        Items.SetDelimitedText(List);
        return Items.IndexOf(Value) >= 0;
    };
    // Parameter and field names often differ, as with REFFSD and FSD_ID, so a new key needs both.
    // The field must also be among the columns made in the constructor, where FieldByName finds
    // it.
    const struct {
        const char* Param;
        const char* Field;
    } Keys[] = {{"REFKIND", "REFKIND_ID"}, {"REFSRC", "REFSRC_ID"}, {"UNIT_ID", "UNIT_ID"},
                {"REFFSD", "FSD_ID"},      {"REFKES", "KESD_CODE"}, {"REFKD", "KD_CODE"},
                {"BUDGLEVEL_ID", "BUDGLEVEL_ID"}};
    for (const auto& K : Keys) {
        const std::string Wanted = GetFormParamValue(K.Param);
        if (!Wanted.empty() && !Listed(Wanted, DataSet->FieldByName(K.Field)->AsString())) {
            Accept = false;
            return;
        }
    }
    const TDateTime Date = DataSet->FieldByName("PERIOD_DATE")->AsDateTime();
    const std::string From = GetFormParamValue("DATE_FROM");
    const std::string Till = GetFormParamValue("DATE_TILL");
    // Both bounds are inclusive. The empty test comes first in each half, so empty text never
    // reaches the date conversion.
    Accept = (From.empty() || Date >= Nstringutils::NStringToDateTime(From)) &&
             (Till.empty() || Date <= Nstringutils::NStringToDateTime(Till));
}

// ---- TfrmSpDocTemplateList ----

TfrmSpDocTemplateList::TfrmSpDocTemplateList(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("frmSpDocTemplateList");
    SetCaption("Шаблоны расчетных таблиц");
    // ID and SUBSYSTYPE stay out of the grid, but the filter needs SUBSYSTYPE in the data set.
    MakeChoiceList(*this,
                   {{"ID", ftLargeint, 0, "Код", false},
                    {"NAME", ftString, 255, "Наименование"},
                    {"DESCRIPTION", ftString, 255, "Описание"},
                    {"CATEGORY_ID", ftLargeint, 0, "Категория"},
                    {"SUBSYSTYPE", ftLargeint, 0, "Подсистема", false}},
                   [this](TDataSet* DataSet, bool& Accept) { cdsFilterRecord(DataSet, Accept); });
}

void TfrmSpDocTemplateList::Init(const std::string& AEditorName, IClientObject* AObj,
                                 const std::string& AEditParams, bool AIsReference) {
    // The base Init comes first because it takes in the parameter text that the lines below read.
    TStdListForm::Init(AEditorName, AObj, AEditParams, AIsReference);
    TStringList Categories;
    Categories.SetCommaText(GetFormParamValue("VIEW_CATEGORIES"));
    // Cleared first, so a repeated Init replaces the categories instead of adding to them. Blank
    // entries are dropped: "12,,15" leaves 12 and 15, and "," leaves an empty list, which means no
    // restriction. A blank kept here would match rows without a category.
    FCategories.clear();
    for (int I = 0; I < Categories.Count(); ++I)
        if (!Trim(Categories[I]).empty())
            FCategories.push_back(Trim(Categories[I]));
    FSubsystem = ListSubsystem(*this);
}

// A row without a category is shown only when no categories were asked for, whereas a row without
// a subsystem fits whichever one was asked for.
void TfrmSpDocTemplateList::cdsFilterRecord(TDataSet* DataSet, bool& Accept) {
    const std::string Category = DataSet->FieldByName("CATEGORY_ID")->AsString();
    Accept = (FCategories.empty() ||
              std::find(FCategories.begin(), FCategories.end(), Category) != FCategories.end()) &&
             OfSubsystem(DataSet, FSubsystem);
}

// ---- TfrmSpCategoryList ----

TfrmSpCategoryList::TfrmSpCategoryList(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("frmSpCategoryList");
    SetCaption("Категории шаблонов");
    MakeChoiceList(*this,
                   {{"ID", ftLargeint, 0, "Код"},
                    {"CAPTION", ftString, 255, "Наименование"},
                    {"SUBSYSTYPE", ftLargeint, 0, "Подсистема"}},
                   [this](TDataSet* DataSet, bool& Accept) {
                       // Categories are narrowed by subsystem alone, under the same rule as the
                       // templates, so both pickers agree for one SUBSYSTYPE.
                       Accept = OfSubsystem(DataSet, FSubsystem);
                   });
}

void TfrmSpCategoryList::Init(const std::string& AEditorName, IClientObject* AObj,
                              const std::string& AEditParams, bool AIsReference) {
    TStdListForm::Init(AEditorName, AObj, AEditParams, AIsReference);
    FSubsystem = ListSubsystem(*this);
}

// ---- TfrmAssDocument ----

TfrmAssDocument::TfrmAssDocument(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
    SetName("frmAssDocument");
    SetWidth(420);
    SetHeight(200);
    // The record's fields are declared before the edits below bind to them by name.
    AddDocField(ftLargeint, "ID");
    AddDocField(ftLargeint, "VERSION");
    for (const char* Parent : ParentFields)
        AddDocField(ftString, Parent, 50);
    AddDocField(ftString, "DOC_NUMBER", 20, true, "Номер");
    AddDocField(ftDate, "DOC_DATE", 0, false, "Дата");
    AddDocField(ftString, "REMARK", 255, false, "Комментарий");
    // Sets up one line of the form: a label at the left and an edit bound to the document's data
    // source. It is generic because the edits are of different classes. Name must start with a
    // three-letter prefix, since Name + 3 skips it: "edtDocDate" gives "lblDocDate". The label
    // sits 4 pixels lower than the edit to line up with its text.
    auto Row = [this](auto* Edit, const char* Name, const char* Field, const char* Caption,
                      int Top) {
        auto* Label = NewControl<TLabel>(this);
        Label->SetName(std::string("lbl") + (Name + 3));
        Label->SetParent(this);
        Label->SetCaption(Caption);
        Label->SetBounds(8, Top + 4, 90, 13);
        Edit->SetName(Name);
        Edit->SetParent(this);
        Edit->SetBounds(104, Top, 300, 21);
        Edit->SetDataSource(ds_Doc);
        Edit->SetDataField(Field);
        Label->SetFocusControl(Edit);
    };
    edtDocNumber = NewControl<TDBEdit>(this);
    Row(edtDocNumber, "edtDocNumber", "DOC_NUMBER", "Номер:", 8);
    edtDocDate = NewControl<TDBDateEdit>(this);
    Row(edtDocDate, "edtDocDate", "DOC_DATE", "Дата:", 36);
    edtRemark = NewControl<TDBEdit>(this);
    Row(edtRemark, "edtRemark", "REMARK", "Комментарий:", 64);
}

void TfrmAssDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                           const std::string& AParams) {
    // A name other than ASSREQUEST gets the second title, which suits the two names registered for
    // this form.
    const std::string Caption =
        AProcessorName == "ASSREQUEST" ? "Бюджетная заявка" : "Справка об ассигнованиях";
    // The three captions are set before the base Init, and UpdateFormCaption runs last, once the
    // form's state is known.
    SetNewCaption(Caption + " (создание)");
    SetEditCaption(Caption);
    SetViewCaption(Caption + " (просмотр)");
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    SetDefaultValues();
    UpdateFormCaption();
}

void TfrmAssDocument::SetDefaultValues() {
    TStdSimpleDocDBForm::SetDefaultValues();
    // The values go into record 0, so with no record there is nowhere to write them. The base
    // defaults have already run, so the parent keys replace whatever those put in the same fields.
    if (str_Doc->GetRecordCount() == 0)
        return;
    // Written into the record as it stands: the number is still to come.
    for (const char* Parent : ParentFields)
        str_Doc->SetAsString(0, str_Doc->GetFieldIndex(Parent), GetFormParamValue(Parent));
}

// ---- TfrmCalcMethodParams ----

TfrmCalcMethodParams::TfrmCalcMethodParams(TComponent* AOwner) : TStdCustomForm(AOwner) {
    SetName("frmCalcMethodParams");
    SetCaption("Параметры метода расчета");
    SetBorderStyle(bsDialog);
    SetWidth(480);
    SetHeight(320);
    lblMethod = NewControl<TLabel>(this);
    lblMethod->SetName("lblMethod");
    lblMethod->SetParent(this);
    lblMethod->SetBounds(8, 8, 460, 13);
    memParams = NewControl<TMemo>(this);
    memParams->SetName("memParams");
    memParams->SetParent(this);
    memParams->SetBounds(8, 28, 460, 220);
    const TDialogButtons Buttons = AddDialogButtons(this, 312, 256);
    // The OK button is kept because SetRefReadOnly switches it.
    btnOK = Buttons.OK;
    btnCancel = Buttons.Cancel;
}

void TfrmCalcMethodParams::Init(IClientObject* AObj, const std::string& AParams) {
    SetObj(AObj);
    // The parameter text must be set before GetFormParamValue can find PL_CALCMETHOD_ID in it.
    SetParamText(AParams);
    const std::string ID = GetFormParamValue("PL_CALCMETHOD_ID");
    // The lookup runs only while the method data set is open. A closed set gives null, and so does
    // an ID that is not found; VarToStr turns null into empty text, and the label falls back to
    // the ID, for example "Метод расчета 17".
    const std::string Caption =
        VarToStr(PlanningDM().cdsPlCalcMethod->Active()
                     ? PlanningDM().cdsPlCalcMethod->Lookup("ID", Variant(ID), "CAPTION")
                     : Variant::MakeNull());
    lblMethod->SetCaption(Caption.empty() ? "Метод расчета " + ID : Caption);
}

// The text stays readable and Cancel stays enabled; only editing and confirming are switched off.
void TfrmCalcMethodParams::SetRefReadOnly(bool Value) {
    memParams->SetReadOnly(Value);
    btnOK->SetEnabled(!Value);
}

// No record is searched for: under the key name PARAMS_XML the value itself becomes the memo's
// text, and null empties it. Another key name returns false and leaves the text alone.
bool TfrmCalcMethodParams::Select(const std::string& KeyFields, const Variant& KeyValues) {
    if (!SameText(Trim(KeyFields), "PARAMS_XML"))
        return false;
    memParams->SetText(VarToStr(KeyValues));
    return true;
}

// The way back from Select: PARAMS_XML gives the memo's current text, with the user's edits in it.
// The method ID comes from the parameters as passed in, and an unknown name gives null rather than
// an error.
Variant TfrmCalcMethodParams::GetFieldValues(const std::string& FieldName) {
    if (SameText(FieldName, "PARAMS_XML"))
        return Variant(memParams->Text());
    if (SameText(FieldName, "PL_CALCMETHOD_ID"))
        return Variant(GetFormParamValue("PL_CALCMETHOD_ID"));
    return Variant::MakeNull();
}
