/*
 * Holds one workbook for a control and controls its lifetime. Creating, loading, destroying and
 * the destructor all go through Embed, which closes the old book before taking the new one, so
 * handles given out earlier stop working. Editing is passed to a process-wide editor that must be
 * installed before the open verb is used. Methods that need a workbook raise when none is open.
 */
#include "platform/excel/Nolectnr.h"

#include "platform/excel/ExcelBook.h"
#include "platform/excel/ExcelFaults.h"
#include "platform/excel/XlsxReader.h"
#include "platform/rtl/StrUtils.h"

namespace {

// The static is built on first use and is null until an editor is installed; returning a reference
// lets the setters assign through it.
std::shared_ptr<IWorkbookEditor>& Editor() {
    static std::shared_ptr<IWorkbookEditor> Installed;
    return Installed;
}

[[noreturn]] void Empty() {
    Excel::Detail::Fail("Контейнер OLE не содержит объекта");
}

} // namespace

void SetWorkbookEditor(std::shared_ptr<IWorkbookEditor> E) {
    Editor() = std::move(E);
}

bool WorkbookEditorInstalled() {
    return Editor() != nullptr;
}

ScopedWorkbookEditor::ScopedWorkbookEditor(std::shared_ptr<IWorkbookEditor> E) : FPrevious(Editor()) {
    Editor() = std::move(E);
}

// Restores what the constructor found, so nested scopes must end in reverse order of their
// creation.
ScopedWorkbookEditor::~ScopedWorkbookEditor() {
    Editor() = std::move(FPrevious);
}

TNOleContainer::TNOleContainer(TComponent* AOwner) : TCustomControl(AOwner) {}

TNOleContainer::~TNOleContainer() {
    Embed(Excel::Workbook());
}

// Book must not be the one already held, since that one is closed first. An unset handle empties
// the container. The extent belongs to the old object and is reset with it.
void TNOleContainer::Embed(Excel::Workbook Book) {
    if (FBook.Book())
        FBook.Book()->Close();
    FBook = std::move(Book);
    FExtent = {0, 0};
}

void TNOleContainer::CreateObject(std::string_view OleClassName, bool Linked) {
    ExcelFaults::Check("TNOleContainer.CreateObject");
    if (Linked)
        Excel::Detail::Fail("Контейнер OLE не поддерживает связанные объекты");
    const std::string_view Prefix = "Excel.Sheet";
    // Accepts the prefix alone or followed by a dot, in either case of letters: "Excel.Sheet.8"
    // passes, "Excel.Sheets" does not.
    if (!AnsiSameText(OleClassName.substr(0, Prefix.size()), Prefix) ||
        (OleClassName.size() > Prefix.size() && OleClassName[Prefix.size()] != '.'))
        Excel::Detail::Fail("Класс объекта \"" + std::string(OleClassName) + "\" не зарегистрирован");
    Embed(Excel::Workbook(Excel::Detail::OpenBook(XlsxPackage::NewWorkbook())));
}

void TNOleContainer::DestroyObject() {
    ExcelFaults::Check("TNOleContainer.DestroyObject");
    Embed(Excel::Workbook());
}

TObjectState TNOleContainer::State() const {
    return FBook.IsOpen() ? osRunning : osEmpty;
}

Excel::Workbook TNOleContainer::OleObject() const {
    ExcelFaults::Check("TNOleContainer.OleObject");
    if (!FBook.IsOpen())
        Empty();
    return FBook;
}

std::vector<uint8_t> TNOleContainer::SaveToVariant() const {
    ExcelFaults::Check("TNOleContainer.SaveToVariant");
    if (!FBook.IsOpen())
        Empty();
    const std::string Bytes = FBook.Book()->Save();
    return std::vector<uint8_t>(Bytes.begin(), Bytes.end());
}

void TNOleContainer::LoadFromVariant(std::span<const uint8_t> Bytes) {
    ExcelFaults::Check("TNOleContainer.LoadFromVariant");
    // The new workbook stands whole before the current one goes.
    XlsxPackage Package =
        XlsxReader::Load(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
    Embed(Excel::Workbook(Excel::Detail::OpenBook(std::move(Package))));
}

void TNOleContainer::DoVerb(int32_t Verb) {
    ExcelFaults::Check("TNOleContainer.DoVerb");
    if (!FBook.IsOpen())
        Empty();
    // The check for an object comes first, so an empty container raises even for verbs that
    // otherwise do nothing.
    if (Verb != ovOpen)
        return;
    if (!Editor())
        Excel::Detail::Fail("Редактор книг не установлен: книгу не открыть в отдельном окне");
    // The editor may replace the object; it stays alive for the call.
    const std::shared_ptr<IWorkbookEditor> Current = Editor();
    Current->EditWorkbook(*this);
}

void TNOleContainer::SetContentExtent(int32_t Width, int32_t Height) {
    ExcelFaults::Check("TNOleContainer.SetContentExtent");
    if (!FBook.IsOpen())
        Empty();
    FExtent = {Width, Height};
}

std::pair<int32_t, int32_t> TNOleContainer::ContentExtent() const {
    if (!FBook.IsOpen())
        Empty();
    return FExtent;
}
