// Record XML into a data store and back, as forms fill their stores from
// server replies: the rows a store writes read into a new store and write the
// same text; a store with typed fields shows the same rows through a data
// set sorted on them, each value read as its field's type or refused.

#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Component.h"
#include "platform/xml/Xmlutils.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace {

// Writes Store into a new document's root named like Root, rows named like
// Root's first child (as a list reply names them), and returns its text.
std::string Written(const TNDataStore& Store, const XmlElement& Root) {
    const XmlElement Out = Xmlutils::CreateDocumentWithRoot(Root.TagName());
    const XmlElement First = Root.FirstChildElement();
    Store.GetXMLData(Out, First ? First.TagName() : "ROW");
    return Out.Xml();
}

void UntypedRoundTrip(const XmlElement& Root) {
    TComponent Owner(nullptr);
    auto* Store = NewComponent<TNDataStore>(&Owner);
    Store->AddHeadFieldDef("RECORD_COUNT");
    Store->PutXMLData(Root);
    const std::string Once = Written(*Store, Root);

    auto* Again = NewComponent<TNDataStore>(&Owner);
    Again->AddHeadFieldDef("RECORD_COUNT");
    const XmlElement Read = Xmlutils::LoadFromXML(Once);
    fuzz::Check(bool(Read), "the store's text does not parse");
    Again->PutXMLData(Read);
    fuzz::CheckEqual(Once, Written(*Again, Read), "the store's rows read into another store");
    fuzz::Check(Again->GetRecordCount() == Store->GetRecordCount(), "the row count changed");
}

void TypedView(const XmlElement& Root) {
    TComponent Owner(nullptr);
    auto* Store = NewComponent<TNDataStore>(&Owner);
    Store->AddFieldDef("ID", ftLargeint);
    Store->AddFieldDef("VERSION", ftInteger);
    Store->AddFieldDef("CAPTION", ftString, 100);
    Store->AddFieldDef("AMOUNT", ftBCD, 2);
    Store->AddFieldDef("RATE", ftFloat);
    Store->AddFieldDef("SUMMA", ftCurrency);
    Store->AddFieldDef("DATE", ftDateTime);
    Store->AddFieldDef("CHECKED", ftBoolean);
    Store->SetKeyFields("ID");
    Store->SetActive(true);
    Store->PutXMLData(Root);
    const std::string Once = Written(*Store, Root);

    auto* View = NewComponent<TNDataSet>(&Owner);
    View->SetDataStore(Store);
    View->SetIndexFields("AMOUNT;CAPTION;DATE");
    try {
        View->Open();
    } catch (const Exception&) {
        return; // a value its field's type refuses, met while sorting
    }
    int Records = 0;
    for (View->First(); !View->Eof(); View->Next()) {
        ++Records;
        for (int I = 0; I < View->FieldCount(); ++I) {
            try {
                (void)View->Fields().Fields(I)->AsString();
                (void)View->Fields().Fields(I)->AsFloat();
            } catch (const Exception&) {
                // A text the field's type does not read.
            }
        }
        try {
            (void)Store->LookupValues("CAPTION;AMOUNT", View->FieldByName("ID")->AsVariant());
        } catch (const Exception&) {
        }
    }
    fuzz::Check(Records == Store->GetRecordCount(), "the data set shows another number of rows");
    try {
        (void)View->GetSumAmountBCD("AMOUNT");
    } catch (const Exception&) {
    }
    fuzz::CheckEqual(Once, Written(*Store, Root), "reading through a data set changed the store");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const XmlElement Root = Xmlutils::LoadFromXML(fuzz::AsText(Data, Size));
    if (!Root)
        return 0;
    UntypedRoundTrip(Root);
    TypedView(Root);
    return 0;
}
