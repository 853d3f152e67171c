#pragma once
// The module of a zchost session that opened a legacy calculation book and
// wants it converted into a calculation sheet ("calcbook"): it offers one
// sheet template and, for it, the empty calculation sheet read from a file,
// and prints the sheet it is handed back. Owned by the host's list of
// top-level objects.

#include "platform/analysis/Cccustomcalc.h"
#include "platform/host/Clientobject.h"

#include <iosfwd>
#include <string>

class TConversionOwner : public TClientObject, public virtual ICustomCalcConversionResult {
public:
    TConversionOwner(std::ostream& Out, std::string Template, std::string Sheet)
        : FOut(Out), FTemplate(std::move(Template)), FSheet(std::move(Sheet)) {}

    std::string getCalcBook(const std::string& Template, const std::string& Params) override;
    void setCalcBook(const std::string& CalcBook, const std::string& Params) override;
    std::string getTemplate(const std::string& Params) override;
    std::string getDocumentHead() override { return {}; }

protected:
    void* GetInterface(const TGUID& Iid) override;

private:
    std::ostream& FOut;
    std::string FTemplate;
    std::string FSheet;
};
