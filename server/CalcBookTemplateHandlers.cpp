#include "server/CalcBookTemplateHandlers.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace CalcBookTemplateHandlers {

namespace {

constexpr const char* TemplateRef = "SP_DOC_TEMPLATE";
// The workbook and range metadata a template record holds as text children.
constexpr const char* TemplateParts[] = {"PARAMS", "XL_TEMPLATE"};

XmlElement Record(const XmlElement& Request, TAppServer& Server) {
    int64_t ID = 0;
    if (!TAppServer::ParseID(Request.GetAttribute("ID"), ID))
        TAppServer::Fail(400, "Неверный идентификатор записи: " + TAppServer::Describe(Request));
    const XmlElement Found = Server.ReadRecord(TemplateRef, ID);
    if (!Found)
        TAppServer::Fail(404, "Запись не найдена: " + TAppServer::Describe(Request) + " ID=\"" +
                                  Request.GetAttribute("ID") + "\"");
    return Found;
}

// A template record as the calculation book reads it: a REFERENCE element
// with the record's attributes, then PARAMS and XL_TEMPLATE.
std::string ReadTemplate(const XmlElement& Request, TAppServer& Server) {
    const XmlElement Stored = Record(Request, Server);
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("REFERENCE");
    Reply.SetAttribute("ref_name", TemplateRef);
    Stored.ForEachAttribute([&Reply](std::string_view Name, std::string_view Value) {
        Reply.SetAttribute(Name, Value);
    });
    for (const char* Part : TemplateParts)
        if (const XmlElement Text = Stored.FirstChildElement(Part))
            Reply.AppendElement(Part).SetText(Text.Text());
    return Reply.Xml();
}

// The attributes are the record, PARAMS and XL_TEMPLATE its texts; the
// picker lists a template by NAME, its DESCRIPTION unless it has one.
std::string InsertTemplate(const XmlElement& Request, TAppServer& Server) {
    if (!Request.GetAttribute("ID").empty())
        TAppServer::Fail(400, "Новая запись не может иметь идентификатор: " + TAppServer::Describe(Request));
    const XmlElement Made = Xmlutils::CreateDocumentWithRoot(TemplateRef);
    Request.ForEachAttribute([&Made](std::string_view Name, std::string_view Value) {
        if (Name != "ref_name" && Name != "action")
            Made.SetAttribute(Name, Value);
    });
    if (Made.GetAttribute("NAME").empty())
        Made.SetAttribute("NAME", Made.GetAttribute("DESCRIPTION"));
    for (const char* Part : TemplateParts)
        if (const XmlElement Sent = Request.FirstChildElement(Part))
            Made.AppendElement(Part).SetText(Sent.Text());
    const XmlElement Saved = Server.SaveRecord(TemplateRef, Made);
    // The reply names the record; the workbook is not sent back.
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot(TemplateRef);
    Saved.ForEachAttribute([&Reply](std::string_view Name, std::string_view Value) {
        Reply.SetAttribute(Name, Value);
    });
    return Reply.Xml();
}

// The template categories are the system's own, fixed (the pickers of the
// modules ask for them by number); they are no records, so they take no
// identifiers from the database's sequence.
constexpr const char* CategoryRef = "SP_CATEGORY";
constexpr struct {
    const char* ID;
    const char* Caption;
} Categories[] = {
    {"401", "Общие шаблоны расчетов"},
    {"402", "Индекс бюджетных расходов"},
    {"403", "Индекс налогового потенциала"},
    {"404", "Коэффициенты расчета"},
    {"405", "Показатели расчета"},
    {"406", "Показатели расчета ФР"},
    {"407", "Субвенции"},
    {"408", "Субсидии"},
};

std::string ListCategories(const XmlElement&, TAppServer&) {
    const XmlElement List = Xmlutils::CreateDocumentWithRoot("LIST");
    List.SetAttribute("ref_name", CategoryRef);
    List.SetAttribute("RECORD_COUNT", std::to_string(std::size(Categories)));
    for (const auto& C : Categories) {
        const XmlElement Row = List.AppendElement(CategoryRef);
        Row.SetAttribute("ID", C.ID);
        Row.SetAttribute("CAPTION", C.Caption);
    }
    return List.Xml();
}

// Being the system's own, the categories are not changed through requests.
std::string RefuseChange(const XmlElement& Request, TAppServer&) {
    TAppServer::Fail(400, "Справочник только для чтения: " + TAppServer::Describe(Request));
}

// Values in millionths: the amounts' kopecks and the six decimals of the
// indices (1.050293) both stay exact in the sum. A sum of many large amounts
// passes int64's range in millionths, hence the wider type.
using TUnits = __int128;
constexpr int UnitDecimals = 6;
constexpr TUnits UnitsPerOne = 1000000;
constexpr TUnits LargestAmount = TUnits(9000000000000) * UnitsPerOne;

// A plain decimal ("-12345678901.23") read digit by digit: through a double,
// an amount of ten billion comes back with its kopecks a millionth off.
// False for any other form, and past twenty whole digits.
bool ParseDecimal(std::string_view Text, TUnits& Units) {
    size_t I = 0;
    const bool Negative = !Text.empty() && Text[0] == '-';
    if (Negative || (!Text.empty() && Text[0] == '+'))
        ++I;
    const auto IsDigit = [&Text](size_t At) { return At < Text.size() && Text[At] >= '0' && Text[At] <= '9'; };
    TUnits Value = 0;
    int Whole = 0;
    for (; IsDigit(I); ++I, ++Whole)
        Value = Value * 10 + (Text[I] - '0');
    int Decimals = 0;
    bool RoundUp = false;
    if (I < Text.size() && Text[I] == '.')
        for (++I; IsDigit(I); ++I, ++Decimals) {
            if (Decimals < UnitDecimals)
                Value = Value * 10 + (Text[I] - '0');
            else if (Decimals == UnitDecimals)
                RoundUp = Text[I] >= '5';
        }
    if (I != Text.size() || Whole + Decimals == 0 || Whole > 20)
        return false;
    for (int D = Decimals; D < UnitDecimals; ++D)
        Value *= 10;
    if (RoundUp)
        ++Value;
    Units = Negative ? -Value : Value;
    return true;
}

bool ParseAmount(const std::string& Text, TUnits& Units) {
    if (Text.empty())
        return false;
    if (!ParseDecimal(Text, Units)) {
        // Other number forms (an exponent, say).
        char* End = nullptr;
        const double Value = std::strtod(Text.c_str(), &End);
        if (End == Text.c_str() || *End != '\0' || !std::isfinite(Value) || std::fabs(Value) >= 9.0e12)
            return false;
        Units = std::llround(Value * double(UnitsPerOne));
    }
    return Units > -LargestAmount && Units < LargestAmount;
}

std::string AmountText(TUnits Units) {
    const bool Negative = Units < 0;
    unsigned __int128 Rest = Negative ? -static_cast<unsigned __int128>(Units) : static_cast<unsigned __int128>(Units);
    // The digits from the last, at least one before the decimal point.
    std::string Digits;
    for (; Rest != 0 || Digits.size() <= UnitDecimals; Rest /= 10)
        Digits.push_back(static_cast<char>('0' + static_cast<int>(Rest % 10)));
    std::reverse(Digits.begin(), Digits.end());
    std::string Text = Digits.substr(0, Digits.size() - UnitDecimals);
    std::string Fraction = Digits.substr(Digits.size() - UnitDecimals);
    while (!Fraction.empty() && Fraction.back() == '0')
        Fraction.pop_back();
    if (!Fraction.empty())
        Text += "." + Fraction;
    return (Negative ? "-" : "") + Text;
}

// The reference whose records give a column's values: a column made by the
// indicator-values dialog names the dialog, its values are the indicators'.
std::string SourceRef(const XmlElement& Column) {
    const std::string RefName = Column.GetAttribute("REFNAME");
    return RefName == "PARAMVAL_XL_REF" ? std::string("ZC_PARAMVAL") : RefName;
}

std::string ValueField(const XmlElement& Column) {
    if (SourceRef(Column) != "ZC_PARAMVAL")
        return "AMOUNT";
    const std::string Param = Column.GetAttribute("PARAM_ID");
    if (Param == "-2")
        return "VALAMOUNT";
    if (Param == "-3")
        return "NPAMOUNT";
    return "PARAMVAL" + Param;
}

// Attributes of a column that describe it rather than choose records.
bool Describes(std::string_view Name) {
    return Name == "CAPTION" || Name == "REFNAME" || Name == "PARAM_ID" || Name.starts_with("_");
}

std::vector<XmlElement> SourceRecords(const XmlElement& Column, TAppServer& Server) {
    const std::string RefName = SourceRef(Column);
    if (RefName.empty() || !Server.HasReference(RefName))
        return {};
    return Server.ListRecords(RefName);
}

std::string ValueOf(const XmlElement& Column, const XmlElement& Row, const std::vector<XmlElement>& Records) {
    std::map<std::string, std::string, std::less<>> Wanted;
    Column.ForEachAttribute([&Wanted](std::string_view Name, std::string_view Value) {
        if (!Describes(Name))
            Wanted.emplace(std::string(Name), std::string(Value));
    });
    Row.ForEachAttribute([&Wanted](std::string_view Name, std::string_view Value) {
        if (Name.ends_with("_ID"))
            Wanted.insert_or_assign(std::string(Name), std::string(Value));
    });
    const std::string Field = ValueField(Column);
    TUnits Sum = 0;
    bool Any = false;
    for (const XmlElement& R : Records) {
        bool Agrees = true;
        for (const auto& [Name, Value] : Wanted)
            if (R.HasAttribute(Name) && R.GetAttribute(Name) != Value) {
                Agrees = false;
                break;
            }
        TUnits Units = 0;
        if (Agrees && ParseAmount(R.GetAttribute(Field), Units)) {
            Sum += Units;
            Any = true;
        }
    }
    return Any ? AmountText(Sum) : std::string();
}

std::string RefsAmount(const XmlElement& Request, TAppServer& Server) {
    const XmlElement Refs = Request.FirstChildElement("REFS");
    const XmlElement Rows = Request.FirstChildElement("ROWS");
    if (!Refs || !Rows)
        TAppServer::Fail(400, "В запросе нет колонок (REFS) или строк (ROWS): " + TAppServer::Describe(Request));
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("EXCELREFCALC");
    const XmlElement Out = Reply.OwnerDocument().ImportNode(Rows, true).AsElement();
    Reply.AppendChild(Out);
    std::vector<XmlElement> Columns;
    for (XmlElement C = Refs.FirstChildElement("REFSID"); C; C = C.NextSiblingElement("REFSID"))
        Columns.push_back(C);
    // Each column's records are read once for all rows.
    std::vector<std::vector<XmlElement>> Records;
    for (const XmlElement& C : Columns)
        Records.push_back(SourceRecords(C, Server));
    for (XmlElement Row = Out.FirstChildElement("ROW"); Row; Row = Row.NextSiblingElement("ROW"))
        for (std::size_t J = 0; J < Columns.size(); ++J)
            if (const std::string Value = ValueOf(Columns[J], Row, Records[J]); !Value.empty())
                Row.SetAttribute("AMOUNT" + std::to_string(J + 1), Value);
    return Reply.Xml();
}

} // namespace

std::string ColumnValue(const XmlElement& Column, const XmlElement& Row, TAppServer& Server) {
    return ValueOf(Column, Row, SourceRecords(Column, Server));
}

void Register(TAppServer& Server) {
    Server.RegisterReference(TemplateRef);
    Server.RegisterHandler(TemplateRef, "read", ReadTemplate);
    Server.RegisterHandler(TemplateRef, "insert", InsertTemplate);
    Server.RegisterReference(CategoryRef);
    Server.RegisterHandler(CategoryRef, "list", ListCategories);
    for (const char* Change : {"perform", "insert", "delete"})
        Server.RegisterHandler(CategoryRef, Change, RefuseChange);
    Server.RegisterHandler("EXCELREFCALC", "get_refs_amount", RefsAmount);
}

} // namespace CalcBookTemplateHandlers
