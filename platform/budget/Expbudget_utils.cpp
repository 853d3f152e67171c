/*
 * Marks a request so that the answer describes the server's work, and turns that answer into
 * message boxes. ProcessResult runs up to three stages in a fixed order, messages, description,
 * then documents, and each bit of Modes switches one of them on. CreatedDocuments does the parsing
 * for the last stage and can also be called alone; nothing is kept between calls.
 */
#include "platform/budget/Expbudget_utils.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"

namespace Expbudget_utils {

namespace {

// A missing, non-numeric or unknown TYPE gives 0, which adds no icon bits to MB_OK, so the text is
// still shown, only without an icon.
int MessageIcon(const std::string& Type) {
    switch (StrToIntDef(Type, 0)) {
    case 1:
        return MB_ICONINFORMATION;
    case 2:
        return MB_ICONWARNING;
    case 3:
        return MB_ICONERROR;
    default:
        return 0;
    }
}

std::string DocumentLine(const TCreatedDocument& D) {
    std::string Line = D.Caption;
    if (!D.Number.empty())
        Line += " № " + D.Number;
    if (!D.Date.empty())
        Line += " от " + D.Date;
    // Without a caption the line would begin with the blank of " № " or " от "; Trim removes it.
    return Trim(Line);
}

} // namespace

void SetParamsForResult(const XmlElement& Request) {
    if (Request)
        Request.SetAttribute("work_description_in_res", "1");
}

std::vector<TCreatedDocument> CreatedDocuments(const XmlElement& Root) {
    std::vector<TCreatedDocument> Result;
    if (!Root)
        return Result;
    for (const XmlElement& D : Root.GetElementsByTagName("DOCUMENT"))
        Result.push_back({D.GetAttribute("ID"), D.GetAttribute("DOCUMENTCLASS_ID"),
                          D.GetAttribute("DOC_NUMBER"), D.GetAttribute("DOC_DATE"),
                          D.GetAttribute("CAPTION"), D.GetAttribute("AMOUNT")});
    return Result;
}

void ProcessResult(const XmlElement& Root, IClientObject*, int Modes) {
    if (!Root)
        return;
    if ((Modes & prmMessages) != 0)
        if (const XmlElement Messages = Root.FirstElementByTagName("MESSAGES"))
            for (XmlElement M = Messages.FirstChildElement("MESSAGE"); M;
                 M = M.NextSiblingElement("MESSAGE")) {
                const std::string Text = Trim(M.GetAttribute("TEXT"));
                if (!Text.empty())
                    Utils::ShowMessage(Text, MB_OK | MessageIcon(M.GetAttribute("TYPE")));
            }
    if ((Modes & prmDescription) != 0)
        if (const XmlElement Description = Root.FirstElementByTagName("WORK_DESCRIPTION")) {
            const std::string Text = Trim(Description.Text());
            if (!Text.empty())
                Utils::ShowMessage(Text, MB_OK | MB_ICONINFORMATION);
        }
    if ((Modes & prmDocuments) != 0) {
        const std::vector<TCreatedDocument> Documents = CreatedDocuments(Root);
        // Unlike empty messages or an empty description, which are passed over, an empty list is
        // reported to the user.
        if (Documents.empty()) {
            Utils::ShowMessage("Документы не созданы", MB_OK | MB_ICONWARNING);
            return;
        }
        std::string Text = "Созданы документы:";
        for (const TCreatedDocument& D : Documents)
            Text += "\r\n" + DocumentLine(D);
        Utils::ShowMessage(Text, MB_OK | MB_ICONINFORMATION);
    }
}

void ProcessResult(const XmlElement& Root, IClientObject* Obj, bool Show) {
    // The conditional yields an int, so this reaches the int overload instead of calling itself.
    // true passes 1 | 2 | 4 = 7; false passes 0, which fails every mask test.
    ProcessResult(Root, Obj, Show ? prmAll : 0);
}

} // namespace Expbudget_utils
