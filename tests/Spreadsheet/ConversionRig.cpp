/*
 * Builds the surroundings of a conversion test: sheet texts in engine XML, and a kernel whose
 * function dialogs answer from a script. A dialog created as "CCFUNCTION" keeps the parameters it
 * is handed and passes them, with the function's ID from its own object parameters, to the
 * script's Answer, logging calls on the way. All such dialogs share the rig's one TDialogScript
 * through a plain pointer, so the rig must outlive them. The rig also fills a function table in
 * the analysis data module and empties it when it ends.
 */
#include "ConversionRig.h"

#include "platform/com/ComObject.h"
#include "platform/sys/Analysis_dm.h"
#include "platform/db/NDataStore.h"
#include "platform/xml/Xmlutils.h"

namespace {

// Works in one pass over the source, so the ampersand of an entity just written is not escaped
// again. Apostrophes stay as they are, because the attributes built here are in double quotes.
std::string Escaped(const std::string& Text) {
    std::string Out;
    for (char C : Text) {
        switch (C) {
        case '"': Out += "&quot;"; break;
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        default: Out += C;
        }
    }
    return Out;
}

// The function dialog of the tests: answers from the rig's script.
class TFunctionDialog : public TStdAbstractReference, public virtual ICustomCalcAddFunc {
public:
    explicit TFunctionDialog(TDialogScript* AScript) : FScript(AScript) {}

    // Has to come before getFunctionData, which hands on the text kept here; without it the script
    // gets an empty one.
    void setParams(const std::string& Params) override {
        FParams = Params;
        FScript->Calls.push_back(Name() + ": " + Params);
    }
    std::string getFunctionData() override {
        // The function's ID comes from the parameters the object was created with, not from
        // FParams. If they load as no element, the script gets an empty ID.
        const XmlElement Task = Xmlutils::LoadFromXML(TClientObject::Params());
        return FScript->Answer(Task ? Task.GetAttribute("FUNC_ID") : std::string(), FParams);
    }
    void Close(bool AReleaseName) override {
        // Logged before the base closes the object, while the name is still there to read.
        FScript->Calls.push_back(Name() + " closed");
        TStdAbstractReference::Close(AReleaseName);
    }

protected:
    void* GetInterface(const TGUID& Iid) override {
        // The added interface is tried first; the other identifiers go to the base, which keeps
        // the object usable as an ordinary reference.
        if (void* P = OfferInterfaces<ICustomCalcAddFunc>(this, Iid))
            return P;
        return TStdAbstractReference::GetInterface(Iid);
    }

private:
    TDialogScript* FScript;
    std::string FParams;
};

} // namespace

std::string CellGUID(const std::string& Column, int Row) {
    std::string Tail = Column + "R" + std::to_string(Row);
    // For column "C" and row 5 the tail is "CR5", so 29 zeros follow the Z and the whole has 33
    // characters. The tail may not exceed 32 characters, as the subtraction is unsigned.
    return "Z" + std::string(32 - Tail.size(), '0') + Tail;
}

std::string SheetXml(const TSheetSpec& Spec) {
    std::string Cells;
    for (const auto& [Row, Values] : Spec.Rows)
        for (const TSheetColumn& Column : Spec.Columns) {
            Cells += "<CELL AMOUNT=\"\" CALC=\"\" CC_GUID=\"" + CellGUID(Column.Letters, Row) + "\" FORMULA=\"\"><DIM>";
            // Values are matched to the dimension names by position, so each row needs at least as
            // many values as there are row dimensions.
            for (std::size_t I = 0; I < Spec.RowDimensions.size(); ++I)
                Cells += "<DIM NAME=\"" + Escaped(Spec.RowDimensions[I]) + "\" VAL=\"" + Escaped(Values[I]) + "\"/>";
            for (const auto& [Name, Value] : Column.Lines)
                Cells += "<DIM NAME=\"" + Escaped(Name) + "\" TEXT=\"" + Escaped(Value) + "\"/>";
            Cells += "</DIM></CELL>";
        }
    std::string Dimensions;
    // The number runs on through both loops: two row dimensions take orders 1 and 2 with IDs 101
    // and 102, and the first column dimension takes order 3 with ID 0.
    int Order = 1;
    for (const std::string& Name : Spec.RowDimensions)
    {
        Dimensions += "<DIMENSION DIMENSION_ID=\"10" + std::to_string(Order) + "\" NAME=\"" + Escaped(Name) +
                      "\" IS_VISIBLE=\"1\" DIM_ORDER=\"" + std::to_string(Order) + "\" READONLY=\"1\"/>";
        ++Order;
    }
    // Columns usually repeat the same line names; each name is declared once, where it first
    // appears.
    std::set<std::string> Seen;
    for (const TSheetColumn& Column : Spec.Columns)
        for (const auto& Line : Column.Lines)
            if (Seen.insert(Line.first).second)
                Dimensions += "<DIMENSION DIMENSION_ID=\"0\" NAME=\"" + Escaped(Line.first) +
                              "\" IS_VISIBLE=\"1\" DIM_ORDER=\"" + std::to_string(Order++) + "\" READONLY=\"" +
                              (Spec.ReadOnly.count(Line.first) ? "1" : "0") + "\"/>";
    return "<SHEET VERSION=\"1\" NAME=\"Шаблон\"><CELL>" + Cells + "</CELL><DIMENSION>" + Dimensions +
           "</DIMENSION></SHEET>";
}

std::string ColumnTask(const std::string& Caption) {
    return "<ROOT><TASK INDEX=\"1\" Caption=\"" + Escaped(Caption) + "\"><FUNCPARAMS/></TASK></ROOT>";
}

TConversionRig::TConversionRig() {
    Server.On().Name("FUNCTION").Action("getFuncDims").Reply("<ROOT/>");
    Kernel.RegisterClass("HOST", [] { return ComPtr<IClientObject>(MakeComObject<TClientObject>()); });
    Kernel.RegisterClass(
        "CCFUNCTION", [this] { return ComPtr<IClientObject>(MakeComObject<TFunctionDialog>(&Dialogs)); },
        kkReference);
    Kernel.RegisterClass(
        "PLAINFUNC", [] { return ComPtr<IClientObject>(MakeComObject<TStdAbstractReference>()); }, kkReference);
    AnalysisDM().ndsCCFunction->AddRow({"16", "Показатель проекта", "PLAINFUNC"});
    // The default answer names the new column after the "Заголовок формы" parameter. A test may
    // put its own function in its place.
    Dialogs.Answer = [](const std::string&, const std::string& Params) {
        TStringList List;
        List.SetCommaText(Params);
        return ColumnTask(List.Values("Заголовок формы"));
    };
    // Created last, since the kernel must already know the class "HOST".
    Host = Kernel.CreateTopLevelObject("HOST", "");
}

TConversionRig::~TConversionRig() {
    // The host is let go before the kernel is cleared and the released objects are processed, all
    // while Dialogs still exists.
    Host = nullptr;
    Kernel.Clear();
    Clientobject::ProcessReleased();
    AnalysisDM().ndsCCFunction->PutXMLData(XmlElement());
}
