#pragma once
// The budget packages' handling of a request that creates expense or income
// documents on the server: the result parameters it carries and the
// presentation of what the server created.

#include "platform/host/Clientobj.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

namespace Expbudget_utils {

// What ProcessResult presents; a set of these values ("4" shows the list of
// created documents).
inline constexpr int prmMessages = 1;    // the server's MESSAGES, one box each
inline constexpr int prmDescription = 2; // the server's WORK_DESCRIPTION text
inline constexpr int prmDocuments = 4;   // the created documents in one box
inline constexpr int prmAll = prmMessages | prmDescription | prmDocuments;

// Asks the server to describe its work in the answer:
// work_description_in_res="1" on the request element.
void SetParamsForResult(const XmlElement& Request);

// One document the server reports created: a DOCUMENT element anywhere
// below the answer (ID, DOCUMENTCLASS_ID, DOC_NUMBER, DOC_DATE, CAPTION,
// AMOUNT), in document order.
struct TCreatedDocument {
    std::string ID;
    std::string DocumentClassID;
    std::string Number;
    std::string Date;
    std::string Caption;
    std::string Amount;
};
std::vector<TCreatedDocument> CreatedDocuments(const XmlElement& Root);

// Presents the answer Root of such a request to the user, through message
// boxes (Utils::ShowMessage), as Modes asks:
// - prmMessages: each MESSAGE (TEXT, TYPE 1 information, 2 warning, 3 error)
//   of the first MESSAGES element;
// - prmDescription: the text of the first WORK_DESCRIPTION element, when not
//   empty;
// - prmDocuments: "Созданы документы:" and one line per created document
//   (caption, " № " number, " от " date, each part only when given), or
//   "Документы не созданы" when the answer names none.
// Obj, the host object of the form that sent the request, is kept for the
// documents' opening, which this host does not offer. A null Root shows nothing.
void ProcessResult(const XmlElement& Root, IClientObject* Obj, int Modes);
// true: every presentation; false: none.
void ProcessResult(const XmlElement& Root, IClientObject* Obj, bool Show);

} // namespace Expbudget_utils
