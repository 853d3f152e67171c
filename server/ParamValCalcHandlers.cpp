/*
 * Stores, replaces, removes and returns Excel books kept under five key attributes. StoredBooks is
 * the lookup for both reading and writing, so the two agree on which records belong to a set of
 * keys. StoreCalcBook handles one form, for callers elsewhere as well as for SaveBooks, which runs
 * it on each child element of a request and then replies through ListBook, in the shape of a list.
 */
#include "server/ParamValCalcHandlers.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <array>
#include <string>
#include <vector>

namespace ParamValCalcHandlers {

namespace {

constexpr const char* RefName = "ZC_PARAMVALCALC";
constexpr std::array<const char*, 5> KeyNames = {"FIELD1", "FIELD2", "FIELD3", "FIELD4", "CALCPARAM_ID"};

// A key left out of a request is an empty one: the book of FIELD1..FIELD3 is
// not the book of FIELD1..FIELD4.
bool SameKeys(const XmlElement& A, const XmlElement& B) {
    for (const char* Name : KeyNames)
        if (A.GetAttribute(Name) != B.GetAttribute(Name))
            return false;
    return true;
}

// ListRecords narrows by CALCPARAM_ID and SameKeys compares the rest. A book stored with FIELD4
// "7" is not found by keys without FIELD4.
std::vector<XmlElement> StoredBooks(const XmlElement& Keys, TAppServer& Server) {
    std::vector<XmlElement> Found;
    for (const XmlElement& Record : Server.ListRecords(RefName, {{"CALCPARAM_ID", Keys.GetAttribute("CALCPARAM_ID")}}))
        if (SameKeys(Record, Keys))
            Found.push_back(Record);
    return Found;
}

// The stored book as the client reads it: the workbook and the PARAMS text
// as CDATA children.
std::string ListBook(const XmlElement& Request, TAppServer& Server) {
    if (!Request.HasAttribute("CALCPARAM_ID"))
        TAppServer::Fail(400, "Не указан параметр расчета (CALCPARAM_ID): " + TAppServer::Describe(Request));
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot(RefName);
    const std::vector<XmlElement> Books = StoredBooks(Request, Server);
    // No stored book is a normal answer, an element without ID or children, not an error.
    if (Books.empty())
        return Reply.Xml();
    // StoreCalcBook also takes the last record, so a list reads the one a save goes over.
    const XmlElement& Book = Books.back();
    for (const char* Name : KeyNames)
        if (!Book.GetAttribute(Name).empty())
            Reply.SetAttribute(Name, Book.GetAttribute(Name));
    Reply.SetAttribute("ID", Book.GetAttribute("ID"));
    Xmlutils::AppendCDATA(Reply.AppendElement("CALC_BOOK"), Book.GetAttribute("CALC_BOOK"));
    if (Book.HasAttribute("PARAMS"))
        Xmlutils::AppendCDATA(Reply.AppendElement("PARAMS"), Book.GetAttribute("PARAMS"));
    return Reply.Xml();
}

std::string SaveBooks(const XmlElement& Request, TAppServer& Server) {
    int Count = 0;
    for (XmlNode Node = Request.FirstChild(); Node; Node = Node.NextSibling()) {
        if (!Node.IsElement())
            continue;
        // The child's tag name is not checked; its attributes serve as the keys.
        StoreCalcBook(Node.AsElement(), Server);
        ++Count;
    }
    if (Count == 0)
        TAppServer::Fail(400, "Запрос без расчетных книг: " + TAppServer::Describe(Request));
    return ListBook(Request.FirstChild().AsElement(), Server);
}

} // namespace

void StoreCalcBook(const XmlElement& Owner, TAppServer& Server) {
    if (Owner.GetAttribute("CALCPARAM_ID").empty())
        TAppServer::Fail(400, "Не указан параметр расчета (CALCPARAM_ID) расчетной книги");
    const std::vector<XmlElement> Stored = StoredBooks(Owner, Server);
    const XmlElement Sent = Owner.FirstChildElement(RefName);
    // Stays null when the form has no book, so the next test covers a missing child, a missing
    // CALC_BOOK and an empty one alike.
    const XmlElement Workbook = Sent ? Sent.FirstChildElement("CALC_BOOK") : XmlElement();
    if (!Workbook || Workbook.Text().empty()) {
        // Removes every record under the keys, not just the last, or an older one would turn up in
        // the next list.
        for (const XmlElement& Old : Stored) {
            int64_t ID = 0;
            if (TAppServer::ParseID(Old.GetAttribute("ID"), ID))
                Server.DeleteRecord(RefName, ID);
        }
        return;
    }
    const XmlElement Record = Xmlutils::CreateDocumentWithRoot(RefName);
    // The ID makes the save go over the stored record instead of adding a second one under the
    // same keys.
    if (!Stored.empty())
        Record.SetAttribute("ID", Stored.back().GetAttribute("ID"));
    // Keys come from Owner, the element the lookup used, and not from the nested book.
    for (const char* Name : KeyNames)
        Record.SetAttribute(Name, Owner.GetAttribute(Name));
    Record.SetAttribute("CAPTION", Sent.GetAttribute("CAPTION"));
    Record.SetAttribute("ACTUAL_FLAG", Sent.GetAttribute("ACTUAL_FLAG"));
    Record.SetAttribute("CALC_BOOK", Workbook.Text());
    // Set only when sent, because ListBook tells a missing PARAMS from an empty one.
    if (const XmlElement Params = Sent.FirstChildElement("PARAMS"))
        Record.SetAttribute("PARAMS", Params.Text());
    Server.SaveRecord(RefName, Record);
}

void Register(TAppServer& Server) {
    Server.RegisterHandler(RefName, "list", ListBook);
    Server.RegisterHandler(RefName, "perform", SaveBooks);
}

} // namespace ParamValCalcHandlers
