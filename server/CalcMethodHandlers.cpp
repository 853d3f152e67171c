#include "server/CalcMethodHandlers.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace CalcMethodHandlers {

namespace {

constexpr const char* LineName = "ZC_SUBFINLINE";

std::string AmountText(Currency Value) {
    return CurrToStr(Value, FormatSettingsWithPoint());
}

std::string NumberText(double Value) {
    return FloatToStr(Value, FormatSettingsWithPoint());
}

double Number(const std::string& Text) {
    return StrToFloatDef(Trim(Text), 0.0, FormatSettingsWithPoint());
}

// What a method works on and answers: the document's lines (rows of the
// record's ZC_SUBFINLINE), its REMARK and the messages of the answer.
struct TCalculation {
    XmlElement Record;
    XmlElement Params;
    std::vector<XmlElement> Lines;
    std::vector<std::string> Warnings;
    std::string MethodCaption;
    // Set when the method found nothing to calculate with: the answer then
    // carries only its messages and the document stays as it was.
    bool Refused = false;
};

using TMethod = std::function<void(TCalculation& Calc, TAppServer& Server)>;

// ---- Method 1: the product of up to three source-data indicators ----

// The value a parameter block gives a budget: the source-data record the
// block names (indicator group, source, unit, kind of data, and the date
// when it has one); "for all budgets" (FORM_TERRITORY 1) takes the record's
// line of budget 0, else the line of the budget. Null when the record or the
// budget's line is missing.
struct TBlock {
    std::string Name;
    bool ForAllBudgets = false;
    XmlElement Source;

    bool ValueFor(const std::string& Budget, double& Value) const {
        const XmlElement Container = Source.FirstElementByTagName("ZC_SRCPARAMVAL_LINE");
        if (!Container)
            return false;
        const std::string Wanted = ForAllBudgets ? "0" : Budget;
        for (const XmlElement& Line : Xmlutils::GetChildElements(Container, "ZC_SRCPARAMVAL_LINE"))
            if (Line.GetAttribute("ZC_BUDGET_ID") == Wanted) {
                Value = Number(Line.GetAttribute("PARAM_VALUE"));
                return true;
            }
        return false;
    }
};

XmlElement FindSource(TAppServer& Server, const XmlElement& Block) {
    std::vector<std::pair<std::string, std::string>> Filter;
    for (const char* Field : {"ZC_SRCREFKIND_ID", "PLANINREFSRC_ID", "UNIT_ID", "PLANINREFKIND_ID"})
        if (const std::string Value = Block.GetAttribute(Field); !Value.empty())
            Filter.emplace_back(Field, Value);
    const std::string Date = Block.GetAttribute("SRC_DATE").substr(0, 10);
    for (const XmlElement& Record : Server.ListRecords("ZC_SRCPARAMVAL", Filter))
        if (Date.empty() || Record.GetAttribute("SRC_DATE").substr(0, 10) == Date)
            return Server.ReadRecord("ZC_SRCPARAMVAL", StrToInt64Def(Record.GetAttribute("ID"), 0));
    return XmlElement();
}

void CalcIndicatorProduct(TCalculation& Calc, TAppServer& Server) {
    std::vector<TBlock> Blocks;
    for (const char* Tag : {"BLOCK1", "BLOCK2", "BLOCK3"}) {
        const XmlElement Block = Calc.Params ? Calc.Params.FirstChildElement(Tag) : XmlElement();
        if (!Block)
            continue;
        TBlock B{Block.GetAttribute("BLOCK_NAME"), Block.GetAttribute("FORM_TERRITORY") == "1",
                 FindSource(Server, Block)};
        if (!B.Source) {
            Calc.Warnings.push_back("Множитель \"" + B.Name + "\": исходные данные не найдены");
            Calc.Refused = true;
        }
        Blocks.push_back(std::move(B));
    }
    if (Blocks.empty()) {
        Calc.Warnings.push_back("Не заданы параметры метода расчета");
        Calc.Refused = true;
    }
    if (Calc.Refused)
        return;
    for (const XmlElement& Line : Calc.Lines) {
        const std::string Budget = Line.GetAttribute("ZC_BUDGET_ID");
        double Product = 1;
        std::string Text;
        for (const TBlock& B : Blocks) {
            double Value = 0;
            if (!B.ValueFor(Budget, Value))
                Calc.Warnings.push_back("Множитель \"" + B.Name + "\": нет значения для бюджета " +
                                        Budget);
            Product *= Value;
            Text += (Text.empty() ? "" : " × ") + NumberText(Value);
        }
        Line.SetAttribute("AMOUNT", AmountText(Currency(Product)));
        Line.SetAttribute("CALCSTR", Text);
    }
}

// ---- Coefficients: every amount of a line times COEF ----

void CalcByCoefficient(TCalculation& Calc, TAppServer&) {
    const std::string Coefficient = Calc.Params ? Calc.Params.GetAttribute("COEF") : std::string();
    if (Trim(Coefficient).empty()) {
        Calc.Warnings.push_back("Не задан коэффициент метода расчета (COEF)");
        Calc.Refused = true;
        return;
    }
    const double Factor = Number(Coefficient);
    for (const XmlElement& Line : Calc.Lines) {
        for (const char* Amount : {"AMOUNT", "AMOUNT2YEAR", "AMOUNT3YEAR"})
            Line.SetAttribute(Amount,
                              AmountText(Currency(Number(Line.GetAttribute(Amount)) * Factor)));
        Line.SetAttribute("CALCSTR", "× " + NumberText(Factor));
    }
}

// The methods the server runs, by class name; nothing else is ever run.
const std::pair<std::string_view, TMethod> Methods[] = {
    {"zelcor.calc.PopulationShareMethod", CalcIndicatorProduct},
    {"zelcor.calc.CoefficientMethod", CalcByCoefficient},
};

const TMethod* FindMethod(std::string_view ClassName) {
    for (const auto& [Name, Method] : Methods)
        if (Name == ClassName)
            return &Method;
    return nullptr;
}

// <PLCALCMETHODACTORPROCESSOR action="calc" JAVACLASS_NAME DOCUMENT_NAME>
// with the document's record and the parameter XML.
std::string CalcMethod(const XmlElement& Request, TAppServer& Server) {
    const std::string ClassName = Request.GetAttribute("JAVACLASS_NAME");
    const TMethod* Method = FindMethod(ClassName);
    if (Method == nullptr)
        TAppServer::Fail(404, "Метод расчета \"" + ClassName +
                                  "\" сервером не выполняется: " + TAppServer::Describe(Request));
    const std::string DocumentName = Request.GetAttribute("DOCUMENT_NAME");
    if (DocumentName != "ZC_SUBVENTIONFK" && DocumentName != "ZC_SUBSIDYFSSR")
        TAppServer::Fail(400, "Метод расчета не применяется к документу \"" + DocumentName +
                                  "\": " + TAppServer::Describe(Request));
    TCalculation Calc;
    // The answer is built on a copy: the request stays as it came.
    const XmlElement Given = Request.FirstChildElement(DocumentName);
    if (!Given)
        TAppServer::Fail(400, "В запросе нет документа " + DocumentName + ": " +
                                  TAppServer::Describe(Request));
    const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("PLCALCMETHODACTORPROCESSOR");
    Calc.Record = Reply.AppendChild(Given).AsElement();
    for (XmlElement Child = Request.FirstChildElement(); Child; Child = Child.NextSiblingElement())
        if (Child.TagName() != DocumentName)
            Calc.Params = Child;
    if (const XmlElement Container = Calc.Record.FirstChildElement(LineName))
        Calc.Lines = Xmlutils::GetChildElements(Container, LineName);
    const std::vector<XmlElement> Described =
        Server.ListRecords("PL_CALCMETHOD", {{"JAVACLASS_NAME", ClassName}});
    Calc.MethodCaption = Described.empty() ? ClassName : Described.front().GetAttribute("CAPTION");

    (*Method)(Calc, Server);
    if (Calc.Refused)
        Reply.RemoveChild(Calc.Record);
    else
        Calc.Record.SetAttribute("REMARK", "Рассчитано методом \"" + Calc.MethodCaption + "\"");
    if (!Calc.Warnings.empty()) {
        const XmlElement Messages = Reply.AppendElement("MESSAGES");
        for (const std::string& Text : Calc.Warnings) {
            const XmlElement Message = Messages.AppendElement("MESSAGE");
            Message.SetAttribute("TEXT", Text);
            Message.SetAttribute("TYPE", "2");
        }
    }
    return Reply.Xml();
}

} // namespace

void Register(TAppServer& Server) {
    Server.RegisterHandler("PLCALCMETHODACTORPROCESSOR", "calc", CalcMethod);
}

} // namespace CalcMethodHandlers
