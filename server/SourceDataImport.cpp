#include "server/SourceDataImport.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Nerror.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <string>
#include <vector>

namespace SourceDataImport {

namespace {

// A caption the import names and the record it stands for.
struct TNamedRecord {
    const char* NameAttribute;
    const char* RefName;
    const char* CaptionField;
    const char* IDField;
    const char* What;
    const char* NotFound;
};

constexpr TNamedRecord NamedRecords[] = {
    {"ZC_SRCREFKIND_NAME", "ZC_SRCREFKIND", "CAPTION", "ZC_SRCREFKIND_ID", "Характеристика исходных данных",
     "не найдена"},
    {"ZC_SRCREFKIND_UNITNAME", "UNIT", "NAME", "UNIT_ID", "Единица измерения", "не найдена"},
    {"PLANINREFSRC_NAME", "PLANINREFSRC", "CAPTION", "PLANINREFSRC_ID", "Источник", "не найден"},
};

// The fields that make a source-data record one of its kind.
constexpr const char* KeyFields[] = {"ZC_SRCREFKIND_ID", "UNIT_ID",      "PLANINREFSRC_ID",
                                     "DATE_KIND",        "SRC_DATE",     "FORALLBUDGETS"};

// The lowest ID among the records of RefName whose Field is Caption.
std::string FindByCaption(TAppServer& Server, const TNamedRecord& Named, const std::string& Caption) {
    const std::vector<XmlElement> Found = Server.ListRecords(Named.RefName, {{Named.CaptionField, Caption}});
    return Found.empty() ? std::string() : Found.front().GetAttribute("ID");
}

void ResolveNames(const XmlElement& Record, TAppServer& Server) {
    for (const TNamedRecord& Named : NamedRecords) {
        if (!Record.HasAttribute(Named.NameAttribute))
            continue;
        const std::string Caption = Trim(Record.GetAttribute(Named.NameAttribute));
        Record.RemoveAttribute(Named.NameAttribute);
        if (Caption.empty())
            continue;
        const std::string ID = FindByCaption(Server, Named, Caption);
        if (ID.empty())
            TAppServer::Fail(404, std::string(Named.What) + " \"" + Caption + "\" " + Named.NotFound +
                                      " в справочнике " + Named.RefName);
        Record.SetAttribute(Named.IDField, ID);
    }
}

// "Field=value" of every key field, the captions of the named records beside their IDs.
std::string KeyFieldsValues(const XmlElement& Record, TAppServer& Server) {
    std::string Text;
    for (const char* Field : KeyFields) {
        std::string Value = Record.GetAttribute(Field);
        for (const TNamedRecord& Named : NamedRecords) {
            int64_t ID = 0;
            if (std::string_view(Named.IDField) != Field || !TAppServer::ParseID(Value, ID))
                continue;
            if (const XmlElement Target = Server.ReadRecord(Named.RefName, ID))
                Value += " (" + Target.GetAttribute(Named.CaptionField) + ")";
        }
        Text += (Text.empty() ? "" : ", ") + std::string(Field) + "=" + Value;
    }
    return Text;
}

// A request that asks the server to keep source-data records unique itself
// (USE_NATIVE_DATABASE_UNIQUE_CONTROL "0") is refused when a stored record
// other than this one has the same key: 3054 with the key as XML.
void CheckUnique(const XmlElement& Record, TAppServer& Server) {
    RecordStore::TAttributeList Filters;
    for (const char* Field : KeyFields)
        Filters.emplace_back(Field, Record.GetAttribute(Field));
    for (const XmlElement& Stored : Server.ListRecords("ZC_SRCPARAMVAL", Filters)) {
        if (Stored.GetAttribute("ID") == Record.GetAttribute("ID"))
            continue;
        const XmlElement Error = Xmlutils::CreateDocumentWithRoot("ERROR");
        Error.SetAttribute("REF_NAME", "ZC_SRCPARAMVAL");
        Error.SetAttribute("ID", Stored.GetAttribute("ID"));
        Error.SetAttribute("KEY_FIELDS_VALUES", KeyFieldsValues(Record, Server));
        throw ENError(3054, "3054" + Error.Xml());
    }
}

void PrepareImportedRecord(const XmlElement& Record, TAppServer& Server) {
    ResolveNames(Record, Server);
    if (!Record.HasAttribute("USE_NATIVE_DATABASE_UNIQUE_CONTROL"))
        return;
    const bool OwnControl = Record.GetAttribute("USE_NATIVE_DATABASE_UNIQUE_CONTROL") == "0";
    Record.RemoveAttribute("USE_NATIVE_DATABASE_UNIQUE_CONTROL");
    if (OwnControl)
        CheckUnique(Record, Server);
}

} // namespace

void Register(TAppServer& Server) {
    Server.RegisterSaveRule("ZC_SRCPARAMVAL", PrepareImportedRecord);
}

} // namespace SourceDataImport
