/*
 * Imports a semicolon-separated table in which rows are territories and value columns are
 * source-data records. After the user confirms, the run loads the settings file and the table,
 * matches the rows to interacting budgets once, and then goes column by column. A column can yield
 * two insert requests: one with a line per matched budget, then one for all budgets with the value
 * of the "ВСЕГО" row. The record's attributes come from the settings sections under the column's
 * one-based number. Bad cells and rows are logged and left out, while a malformed settings date or
 * the user's refusal after a duplicate ends the run; records already inserted are not taken back
 * here.
 */
#include "Indicators/ZCSrcParamValImport1_Form.h"

#include "Indicators/IncomeImportUtils.h"
#include "Planning/PlanningUtils.h"
#include "platform/com/ComObject.h"
#include "platform/db/Nstringutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Nerror.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Utils.h"
#include "platform/xml/Xmlutils.h"

#include <string_view>
#include <utility>

namespace {

// The items of a settings value: separated by ";", and by blanks outside
// double quotes.
void SplitSettingsItems(const std::string& Value, TStrings& Items) {
    Items.SetDelimiter(';');
    Items.SetQuoteChar('"');
    // Non-strict splitting makes blanks separate too, so a name of several words must be quoted in
    // the settings: "a b";c gives the two items a b and c, while a b;c gives three.
    Items.SetStrictDelimiter(false);
    Items.SetDelimitedText(Value);
}

// The first column a key of the column map names; Default when it names none.
int MapColumn(const TStrings& ColumnMap, const std::string& Key, int Default) {
    const std::vector<int> Columns = IncomeImportUtils::MapColumns(ColumnMap, Key);
    return Columns.empty() ? Default : Columns.front();
}

// A date written "dd.mm.yyyy"; false for anything else.
bool ReadSettingsDate(const std::string& Text, TDateTime& Date) {
    // A copy is changed, so the formats used by the rest of the program stay as they are.
    TFormatSettings Settings = FormatSettings();
    Settings.DateSeparator = '.';
    Settings.ShortDateFormat = "dd.mm.yyyy";
    return TryStrToDate(Trim(Text), Date, Settings);
}

// The total record's territory name, in any case. Its ten bytes are checked
// first: the case of every other name need not be mapped.
bool IsTotalName(const std::string& Name) {
    // In UTF-8 the small Cyrillic letters of this word also take two bytes each, so the length
    // test lets "всего" through to the case mapping.
    return Name.size() == std::string_view("ВСЕГО").size() && AnsiUpperCase(Name) == "ВСЕГО";
}

} // namespace

// ---- Value texts ----

namespace ZCSrcParamValImport1_Form {

bool TryNormalizeAmountText(const std::string& Text, std::string& Value) {
    // Group spaces go first and both separators become the local one, because TryStrToCurr reads
    // only that. With a decimal comma, "1 234.5" becomes "1234,5", is read as an amount and is
    // returned as "1234.5".
    std::string S = RemoveDigitGroupSpaces(Text);
    const char Separator = FormatSettings().DecimalSeparator;
    for (char& C : S)
        if (C == ',' || C == '.')
            C = Separator;
    S = Trim(S);
    Currency Amount;
    // An empty cell counts as zero and succeeds. Text that is no number also yields "0" but
    // returns false, so the caller can tell the two apart.
    if (S.empty()) {
        Amount = Currency();
    } else if (!TryStrToCurr(S, Amount)) {
        Value = "0";
        return false;
    }
    Value = StringReplace(CurrToStr(Amount), ",", ".", {rfReplaceAll});
    return true;
}

std::string NormalizeAmountText(const std::string& Text) {
    // Drops the success flag: here a text that is no number simply becomes "0".
    std::string Value;
    TryNormalizeAmountText(Text, Value);
    return Value;
}

void RegisterImportClasses(ZelcorClasses::TClassRegistry& Registry) {
    Registry.RegisterClassFactory("TZCSrcParamValImport1Module", [] {
        return ComPtr<IUnknown>(MakeComObject<TZCSrcParamValImport1Module>());
    });
}

} // namespace ZCSrcParamValImport1_Form

// ---- The module ----

void TZCSrcParamValImport1Module::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmZCSrcParamValImport1>()->Init(ClientObject(), Params());
}

// ---- The dialog ----

TfrmZCSrcParamValImport1::TfrmZCSrcParamValImport1(TComponent* AOwner)
    : TfrmBasicImport(AOwner), FDeltaList(std::make_unique<TStringList>()) {
    SetName("frmZCSrcParamValImport1");
    SetCaption("Импорт данных для расчета межбюджетных трансфертов");
    Constraints()->SetMinHeight(355);
    SetHeight(355);
    // Column numbers in the map count from zero: name, code, then the first value column. Log
    // texts and settings keys use the number plus one.
    FColumnMap.Add("TERRITORY_NAME=0");
    FColumnMap.Add("TERRITORY_CODE=1");
    FColumnMap.Add("FIRST_SRC_COL=2");

    TFormBuilder B(this, this);
    actOpenFile = B.AddAction(alLog, {.Name = "actOpenFile",
                                      .Caption = "...",
                                      .Hint = "Открыть файл",
                                      .OnExecute = [this](TObject* S) { actOpenFileExecute(S); }});
    B.Rows({{.Control = edtFileName,
             .Name = "edtFileName",
             .At = {8, 24, 436, 21},
             .Label = lblFileName,
             .LabelName = "lblFileName",
             .LabelCaption = "Укажите файл с данными:",
             .Anchors = AnchorsLTR}});
    edtFileName->OnDblClick = [this](TObject* S) { actOpenFileExecute(S); };
    // The file name goes first, the messages below it.
    lblMessages->SetTop(52);
    lstLog->SetBounds(8, 68, 436, 136);
    btnSaveMessages->SetTop(210);
    lblProgress->SetTop(240);
    pnlProgress->SetTop(256);
    pnlFileStat->SetTop(278);
    btnAccept->SetTop(304);
    btnCancel->SetTop(304);
    btnAccept->OnClick = [this](TObject* S) { btnAcceptClick(S); };

    OpenDialog = NewComponent<TOpenDialog>(this);
    OpenDialog->SetName("OpenDialog");
    OpenDialog->SetDefaultExt("*.csv");
    OpenDialog->SetFilter(
        "Файлы CSV (разделитель - точка с запятой) (*.csv)|*.csv|Все файлы (*.*)|*.*");
    OpenDialog->SetOptions({ofFileMustExist});
}

TfrmZCSrcParamValImport1::~TfrmZCSrcParamValImport1() {
    // Called in this body because the object is still of this class and FDeltaList still exists;
    // in a base destructor both would be gone.
    DoDestroy();
}

void TfrmZCSrcParamValImport1::FormCreate(TObject* Sender) {
    TfrmBasicImport::FormCreate(Sender);
    // The file name edit carries the button that opens the file dialog.
    btnOpenFile = NewControl<TButton>(this);
    btnOpenFile->SetName("btnOpenFile");
    btnOpenFile->SetParent(edtFileName);
    btnOpenFile->SetAlign(alRight);
    btnOpenFile->SetWidth(21);
    // Sharing the action gives the button the same caption, hint and handler as the action itself.
    // The action must exist by now, as it is created in the constructor.
    btnOpenFile->SetAction(actOpenFile);
    FDeltaList->Clear();
}

void TfrmZCSrcParamValImport1::FormDestroy(TObject* Sender) {
    FDeltaList->Clear();
    TfrmBasicImport::FormDestroy(Sender);
}

void TfrmZCSrcParamValImport1::InitFields() {
    TfrmBasicImport::InitFields();
    edtFileName->SetText(std::string());
}

void TfrmZCSrcParamValImport1::actOpenFileExecute(TObject*) {
    if (OpenDialog->Execute())
        edtFileName->SetText(OpenDialog->FileName());
}

void TfrmZCSrcParamValImport1::btnAcceptClick(TObject*) {
    // Nothing is locked or logged until the path is given, the user has agreed and the log is
    // ready, so the early exits have nothing to undo.
    if (Trim(edtFileName->Text()).empty()) {
        edtFileName->SetFocus();
        throw Exception("Необходимо указать путь к файлу");
    }
    if (Utils::ShowMessage("Начать импорт данных ?", MB_YESNO) != IDYES)
        return;
    if (!InitLog())
        return;
    // Belongs to one run: once the user chooses to go on after a duplicate, it stays false until
    // the next start.
    bool AskOnDuplicate = true;
    const std::vector<TControl*> Running = {btnCancel, lblProgress, pnlFileStat, pnlProgress};
    SetProcessStopped(false);
    DisableControls(Running);
    SetLogLocked(true);
    // Undoes the running state on each way out, including the exception thrown below for a failed
    // import, so the dialog does not stay locked.
    const TScopeExit Idle([&] {
        SetLogLocked(false);
        SetProgressPosition(0, false);
        SetStatText(std::string());
        SetProcessStopped(true);
        EnableControls(Running);
    });
    int Added = 0;
    int Skipped = 0;
    // ImportFile returns 0 for a completed run, 1 for an error and -1 when the user stopped it.
    // Both non-zero results end in the same message; the log holds the cause.
    if (ImportFile(edtFileName->Text(), Added, Skipped, AskOnDuplicate) != 0)
        throw Exception("Импорт не был успешно завершен");
    AddLog(std::string(), "Импорт завершен", -1, ltStatus, true);
    Utils::ShowMessage("Импорт завершен", MB_OK);
}

// ---- The run ----

void TfrmZCSrcParamValImport1::AddColumnLog(const std::string& FileName, const std::string& Msg,
                                            int Row, int Column, TLogType LogType) {
    // Column -1 means the message concerns no single column; otherwise the number is shown
    // counting from one.
    const std::string Text = Column != -1 ? "(Колонка " + IntToStr(Column + 1) + ") " + Msg : Msg;
    // FDeltaList, filled while the file is split, maps a row index to its shift in the source
    // file. With an entry 7=2 a message for row 7 is logged at 9; a row without an entry is not
    // shifted, and -1 stays "no row".
    const int LineIndex =
        Row == -1 ? -1 : Row + StrToIntDef(FDeltaList->Values(IntToStr(Row)), 0);
    AddLog(FileName, Text, LineIndex, LogType, true);
}

// Collects the data rows up to the total row and checks each territory code once, so the column
// loop need not repeat the lookups. Rows after the total are not read, and false means no total
// row was found.
bool TfrmZCSrcParamValImport1::ReadDataRows(const TStrings& Lines, std::vector<TDataRow>& Rows,
                                            int& TotalRow, std::vector<std::string>& TotalFields) const {
    const IncomeImportUtils::TTerritoryLookup Territories;
    const std::vector<int> NameColumns = IncomeImportUtils::MapColumns(FColumnMap, "TERRITORY_NAME");
    const std::vector<int> CodeColumns = IncomeImportUtils::MapColumns(FColumnMap, "TERRITORY_CODE");
    TStringList Fields;
    for (int Row = GetFirstDataRowIndex(); Row < Lines.Count(); ++Row) {
        // Rows are comma text here, not the file's own format: SplitCSVLines has already rewritten
        // them.
        Fields.SetCommaText(Lines[Row]);
        std::vector<std::string> Values;
        Values.reserve(static_cast<std::size_t>(Fields.Count()));
        for (int I = 0; I < Fields.Count(); ++I)
            Values.push_back(Fields[I]);
        if (IsTotalName(IncomeImportUtils::RowValue(Fields, NameColumns))) {
            TotalRow = Row;
            TotalFields = std::move(Values);
            return true;
        }
        // The code is taken from Fields, not from Values, so moving Values in the same initialiser
        // does not affect it. BudgetID starts at -1 and keeps that value for a row that gets a
        // warning.
        TDataRow Data{Row, std::move(Values), IncomeImportUtils::RowValue(Fields, CodeColumns), -1, {}};
        const std::string& Code = Data.Code;
        int Count = 0;
        const int64_t Territory = Code.empty() ? -1 : Territories.FindTerritoryByCode(Code, Count);
        // A row is usable only when its code names exactly one territory and that territory has
        // exactly one budget; the lookup reports no budget as -1 and several as -2. The reason is
        // stored, not logged, because ImportFile logs it for each value column it handles.
        if (Code.empty())
            Data.Warning = "Не указан код территории. Строка будет пропущена";
        else if (Count == 0)
            Data.Warning = "Не удалось найти территорию с кодом " + Code + ". Строка будет пропущена";
        else if (Count > 1)
            Data.Warning = "Найдено более одной территории с кодом " + Code + ". Строка будет пропущена";
        else if (const int64_t Budget = Territories.FindTerritoryBudget(Territory); Budget == -1)
            Data.Warning = "Для территории с кодом " + Code +
                           " не удалось найти взаимодействующий бюджет. Строка будет пропущена";
        else if (Budget == -2)
            Data.Warning = "Для территории с кодом " + Code +
                           " найдено более одного взаимодействующего бюджета. Строка будет пропущена";
        else
            Data.BudgetID = Budget;
        Rows.push_back(std::move(Data));
    }
    return false;
}

bool TfrmZCSrcParamValImport1::ValueText(const std::string& FileName,
                                         const std::vector<std::string>& Fields, int Row, int Column,
                                         std::string& Text) {
    // A row may be shorter than the header. A cell that is absent is warned about and left out,
    // whereas a cell that is present but empty passes as zero.
    if (Column >= static_cast<int>(Fields.size())) {
        AddColumnLog(FileName, "В строке нет значения этой колонки. Значение не будет добавлено", Row,
                     Column, ltWarning);
        return false;
    }
    const std::string& Field = Fields[static_cast<std::size_t>(Column)];
    if (ZCSrcParamValImport1_Form::TryNormalizeAmountText(Field, Text))
        return true;
    AddColumnLog(FileName, "Значение \"" + Field + "\" не является числом. Значение не будет добавлено",
                 Row, Column, ltWarning);
    return false;
}

std::string TSrcParamValInsert::Xml() const {
    // The line elements are held as ready text and placed inside the request element only now, so
    // the same element can be sent again with other lines.
    const std::string_view Content[] = {"<ZC_SRCPARAMVAL_LINE>", Lines, "</ZC_SRCPARAMVAL_LINE>"};
    return Element.XmlAround(Content);
}

bool TfrmZCSrcParamValImport1::AddValueLine(TSrcParamValInsert& Request, int64_t BudgetId,
                                            const std::string& ValueText, bool IsTotal) {
    // The all-budgets record may hold a single line, so the lines gathered for the budgets are
    // dropped first. They must therefore have been sent before the total is added.
    if (IsTotal)
        Request.Lines.clear();
    // Both values are numbers written here: nothing in them needs escaping.
    Request.Lines.append("<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID=\"")
        .append(IntToStr(BudgetId))
        .append("\" PARAM_VALUE=\"")
        .append(ValueText)
        .append("\"/>");
    return true;
}

TfrmZCSrcParamValImport1::TColumnSettings
TfrmZCSrcParamValImport1::ReadColumnSettings(const XmlElement& Request, int Row, int Column,
                                             const std::string& FileName, const TIniFile& Ini) {
    // The sections are named after the object's host name; an object the
    // host made without a name goes by the class it was made as.
    std::string Obj;
    if (IClientObject* Own = GetObj())
        Obj = Own->Name().empty() ? Own->ClassName() : Own->Name();
    // One key serves all the sections of a column: the column with index 2 is described under key
    // 3 in each of them.
    const std::string Key = IntToStr(Column + 1);
    TStringList Items;

    SplitSettingsItems(Ini.ReadString(Obj + "_ZC_SRCREFKIND", Key, ""), Items);
    if (Items.Count() == 0) {
        AddColumnLog(FileName,
                     "Не удалось получить информацию о характеристике исходных данных из "
                     "настроечного файла. Запись не будет добавлена",
                     Row, Column, ltWarning);
        return TColumnSettings::Missing;
    }
    // Attributes go into the request as they are read, so a result other than Read leaves it half
    // filled. The caller then abandons that request and builds a new one for the next column.
    Request.SetAttribute("ZC_SRCREFKIND_NAME", Items[0]);
    if (Items.Count() > 1)
        Request.SetAttribute("ZC_SRCREFKIND_UNITNAME", Items[1]);

    const std::string DateSection = Obj + "_DATE";
    SplitSettingsItems(Ini.ReadString(DateSection, Key, ""), Items);
    if (Items.Count() == 0) {
        AddColumnLog(FileName,
                     "Не удалось получить информацию о дате из настроечного файла. Запись не будет "
                     "добавлена",
                     Row, Column, ltWarning);
        return TColumnSettings::Missing;
    }
    TDateTime Date;
    // A date that is present but unreadable is an error in the settings and ends the whole import,
    // unlike a missing one, which costs only this column.
    if (!ReadSettingsDate(Items[0], Date)) {
        AddColumnLog(FileName,
                     "Дата \"" + Items[0] + "\" (раздел [" + DateSection + "], ключ " + Key +
                         " настроечного файла) не является датой вида ДД.ММ.ГГГГ",
                     Row, Column, ltError);
        return TColumnSettings::Invalid;
    }
    int Year = 0, Month = 0, Day = 0;
    DecodeDate(Date, Year, Month, Day);
    // The second item gives the precision, in any case, and the date is cut to the start of that
    // period: the 17th of May becomes the 1st of January with YEAR and the 1st of May with MONTH.
    // With DAY it is unchanged; for another or missing word no DATE_KIND is set.
    const std::string Kind = Items.Count() > 1 ? AnsiUpperCase(Items[1]) : std::string();
    if (Kind == "YEAR") {
        Request.SetAttribute("DATE_KIND", "0");
        Date = EncodeDate(Year, 1, 1);
    } else if (Kind == "MONTH") {
        Request.SetAttribute("DATE_KIND", "1");
        Date = EncodeDate(Year, Month, 1);
    } else if (Kind == "DAY") {
        Request.SetAttribute("DATE_KIND", "2");
    }
    Request.SetAttribute("SRC_DATE", Nstringutils::DateTimeToNString(Date));

    SplitSettingsItems(Ini.ReadString(Obj + "_PLANINREFSRC", Key, ""), Items);
    // The source is optional: its absence is logged, but the column is still sent.
    if (Items.Count() == 0) {
        AddColumnLog(FileName, "Не удалось получить информацию об источнике из настроечного файла",
                     Row, Column, ltWarning);
        return TColumnSettings::Read;
    }
    Request.SetAttribute("PLANINREFSRC_NAME", Items[0]);
    return TColumnSettings::Read;
}

// Returns 1 for an added record, 0 for a skipped one and 2 when the user ends the import. Most
// failures become a log entry and a 0, so one refused record does not stop the others.
int TfrmZCSrcParamValImport1::SendInsertRequest(const TSrcParamValInsert& Request,
                                                const std::string& FileName, int Row, int Column,
                                                bool& AskOnDuplicate) {
    try {
        // A reply counts as success only if it can be loaded as XML; an answer without a record is
        // logged and skipped.
        if (Xmlutils::LoadFromXML(Servintf::ExecXML(Request.Xml())))
            return 1;
        AddColumnLog(FileName, "Запись не была добавлена: сервер не вернул добавленную запись", Row,
                     Column, ltWarning);
        return 0;
    } catch (const ENError& E) {
        XmlElement Error;
        // Result 3 is the one handled as a duplicate record. Other server errors are logged with
        // their text and the record is skipped without a question.
        if (PlanningUtils::ParseServerErrorXML(E.Msg(), Error) != 3) {
            AddColumnLog(FileName, "Запись не была добавлена. Ошибка: \"" + E.Msg() + "\"", Row,
                         Column, ltWarning);
            return 0;
        }
        AddColumnLog(FileName,
                     "Обнаружена запись, дублирующая существующую. Набор полей и значений: \"" +
                         Error.GetAttribute("KEY_FIELDS_VALUES") + "\". Запись будет пропущена",
                     Row, Column, ltInfo);
        // The duplicate has been logged by now in either case; only the question is left out once
        // the user has agreed to go on.
        if (!AskOnDuplicate)
            return 0;
        if (Utils::ShowMessage(
                "В справочнике существует запись, полностью соответствующая добавляемой записи. В "
                "случае продолжения импорта и повторения подобной ситуации, записи будут "
                "пропущены автоматически.\r\rПродолжить импорт?",
                MB_YESNO | MB_ICONWARNING) == IDYES) {
            // The flag is the caller's variable, passed by reference, so the answer holds for the
            // remaining columns and not just for this record.
            AskOnDuplicate = false;
            return 0;
        }
        AddColumnLog(FileName, "Импорт был прерван", Row, Column, ltInfo);
        return 2;
    } catch (const EAbort&) {
        // Must stand before the general handler, which would otherwise catch an abort as well, log
        // it as a failed record and let the import continue.
        throw;
    } catch (const Exception& E) {
        AddColumnLog(FileName,
                     "Запись не была добавлена. Ошибка: \"" + E.Message() +
                         "\". Структура документа: \"" + Request.Xml() + "\"",
                     Row, Column, ltWarning);
        return 0;
    }
}

int TfrmZCSrcParamValImport1::ImportFile(const std::string& FileName, int& AddedCount,
                                         int& SkippedCount, bool& AskOnDuplicate) {
    AddedCount = 0;
    SkippedCount = 0;
    // Shifts from a previous file would give wrong line numbers in the log.
    FDeltaList->Clear();
    const std::string& SettingsFile = PlanningUtils::ImportSettingsFileName();
    AddLog(FileName, "Загрузка настроечного файла \"" + SettingsFile + "\"", -1, ltOperation, true);
    const TIniFile Ini(SettingsFile);

    AddLog(FileName, "Загрузка строк файла...", -1, ltOperation, true);
    TStringList Lines;
    try {
        Lines.LoadFromFile(FileName);
        // Rewrites the lines as comma text and fills FDeltaList, so the header and rows below can
        // be read with SetCommaText. A failure in loading or splitting gets the same message.
        PlanningUtils::SplitCSVLines(&Lines, '"', ';', FDeltaList.get(),
                                     PlanningUtils::TQuotedEmptyField::Quotes);
    } catch (const Exception&) {
        AddLog(FileName, "Не удалось открыть файл", -1, ltError, true);
        return 1;
    }
    if (Lines.Count() == 0) {
        AddLog(FileName, "Файл пуст", -1, ltError, true);
        return 1;
    }
    const int HeaderRow = GetHeaderRowIndex();
    if (Lines.Count() <= HeaderRow) {
        AddLog(FileName, "В файле нет строки заголовка (строка 5): строк в файле " + IntToStr(Lines.Count()),
               -1, ltError, true);
        return 1;
    }
    TStringList Header;
    Header.SetCommaText(Lines[HeaderRow]);
    // The header alone fixes how many columns are imported: extra cells in a data row are ignored,
    // and missing ones are reported by ValueText.
    const int ColumnCount = Header.Count();
    const int FirstColumn = MapColumn(FColumnMap, "FIRST_SRC_COL", 2);
    // With the default first column 2 the header needs at least three cells.
    if (FirstColumn > ColumnCount - 1) {
        AddColumnLog(FileName, "Количество колонок в файле меньшее, чем требуется", HeaderRow, -1,
                     ltError);
        return 1;
    }
    // The stores have to be filled before ReadDataRows searches for territories and their budgets;
    // with empty ones the codes would not be found.
    TRefDataModule::RefetchEmptyStores({ClientDM().ndsTerritory_, PlanningDM().ndsZCBudget});
    std::vector<TDataRow> Rows;
    int TotalRow = -1;
    std::vector<std::string> TotalFields;
    if (!ReadDataRows(Lines, Rows, TotalRow, TotalFields)) {
        AddLog(FileName, "В файле нет итоговой строки \"ВСЕГО\"", -1, ltError, true);
        return 1;
    }
    const int LastDataRow = TotalRow - 1;
    const int CodeColumn = MapColumn(FColumnMap, "TERRITORY_CODE", 1);
    // Rows are counted from the header for the status text: with the header at 4 and the total at
    // 90 the last data row is 89 and the count is 85.
    const std::string RowCount = IntToStr(LastDataRow - HeaderRow);

    SetProgressMinMax(0, ColumnCount - 1);
    // Created only after the file has passed its checks, so an unusable file gets no summary. From
    // here on the counts are logged on normal return, on a stop and on an exception alike.
    const TScopeExit Counts([&] {
        SetProgressPosition(0, false);
        SetStatText(std::string());
        AddLog(FileName,
               AddedCount > 0 ? "Добавлено записей: " + IntToStr(AddedCount)
                              : std::string("Ни одна запись не была добавлена"),
               -1, ltInfo, true);
        if (SkippedCount > 0)
            AddLog(FileName, "Пропущено записей: " + IntToStr(SkippedCount), -1, ltInfo, true);
    });
    // 1 added, 0 skipped; false when the user stopped the import.
    const auto Count = [&](int Sent) {
        if (Sent == 1)
            ++AddedCount;
        else if (Sent == 0)
            ++SkippedCount;
        return Sent != 2;
    };
    // Each column is independent: it gets its own request, settings and up to two records, and
    // skipping it does not affect the others.
    for (int Column = FirstColumn; Column < ColumnCount; ++Column) {
        SetProgressPosition(Column, false);
        CheckProcessStopped();
        TSrcParamValInsert Request{RequestXML::Reference("ZC_SRCPARAMVAL", "insert",
                                                         {{"FORALLBUDGETS", "0"},
                                                          {"USE_NATIVE_DATABASE_UNIQUE_CONTROL", "0"}}),
                                   {}};
        int LinesAdded = 0;
        for (const TDataRow& Data : Rows) {
            SetStatText("Строка " + IntToStr(Data.Row - HeaderRow) + "/" + RowCount);
            CheckProcessStopped();
            // Rows without a budget were found in ReadDataRows; the message points at the code
            // column, where the cause lies, not at the value column being read.
            if (!Data.Warning.empty()) {
                AddColumnLog(FileName, Data.Warning, Data.Row, CodeColumn, ltWarning);
                continue;
            }
            std::string Value;
            if (!ValueText(FileName, Data.Fields, Data.Row, Column, Value))
                continue;
            AddValueLine(Request, Data.BudgetID, Value, false);
            ++LinesAdded;
        }
        // The settings are read after the rows, so that LinesAdded already tells how many records
        // are lost when they are missing.
        switch (ReadColumnSettings(Request.Element, -1, Column, FileName, Ini)) {
        case TColumnSettings::Invalid:
            return 1;
        case TColumnSettings::Missing:
            // What the column would have sent is not added.
            SkippedCount += LinesAdded > 0 ? 2 : 1;
            // Inside the switch this continues the column loop, so neither the budgets' record nor
            // the total is sent.
            continue;
        case TColumnSettings::Read:
            break;
        }

        if (LinesAdded > 0) {
            // The budgets' record goes first, as the total below replaces its lines. A stop
            // returns -1 at once, and the total of this column is not sent.
            if (!Count(SendInsertRequest(Request, FileName, -1, Column, AskOnDuplicate)))
                return -1;
        } else {
            // Without any budget line only the first record is left out; the total is still read
            // and sent.
            AddColumnLog(FileName,
                         "При чтении неитоговых строк не был добавлен ни один взаимодействующий "
                         "бюджет. Запись будет пропущена",
                         -1, Column, ltWarning);
        }
        std::string TotalValue;
        // An unusable total does not undo the budgets' record already sent for this column.
        if (!ValueText(FileName, TotalFields, TotalRow, Column, TotalValue))
            continue;
        // The element is reused with the attributes read from the settings; only the flag and the
        // lines change. The line for all budgets carries budget 0.
        Request.Element.SetAttribute("FORALLBUDGETS", "1");
        AddValueLine(Request, 0, TotalValue, true);
        if (!Count(SendInsertRequest(Request, FileName, TotalRow, Column, AskOnDuplicate)))
            return -1;
    }
    // Completed means that all columns were gone through, even if each record was skipped; the
    // counts in the log tell the difference.
    return 0;
}
