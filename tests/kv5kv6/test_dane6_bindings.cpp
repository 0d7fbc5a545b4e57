// The KV-6 editor's bound fields, page by page, taken from the editor's own tables: the
// binding layer's properties (showing writes nothing, fills change nothing the user sees and
// take the place of an edit in progress, the highlight follows the field's own bits).
#include "tests/common/BindingProperties.h"
#include "tests/kv5kv6/Dane6Fixture.h"

namespace {
struct TKv6Page {
    TTabSheet *TFormKV6::*Tab;
    TTabSheet *TFormKV6::*Sub;  // a tab of the monitoring page; null for none
};
const TKv6Page Kv6Pages[] = {
    {&TFormKV6::TabSheetOpc, nullptr}, {&TFormKV6::TabSheetLCD, nullptr}, {&TFormKV6::TabSheetWe, nullptr},
    {&TFormKV6::TabSheetStr, nullptr}, {&TFormKV6::TabSheetMon, &TFormKV6::TabSheet13},
    {&TFormKV6::TabSheetMon, &TFormKV6::TabSheet14},
    {&TFormKV6::TabSheetMon, &TFormKV6::TabSheet16},
};

// A panel type and a page of it.
class Dane6Bindings : public Dane6Test, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    int Type() const { return std::get<0>(GetParam()); }
    const TKv6Page &ThePage() const { return Kv6Pages[std::get<1>(GetParam())]; }
    void SetUp() override
    {
        Open(Type());
        if (!form) return;
        const TKv6Page &p = ThePage();
        tab = p.Sub ? form->*p.Sub : form->*p.Tab;
    }
    bound::TWindowFields Fields()
    {
        return {{{PanelImage.data(), PanelImageRef.data(), int(PanelImage.size())},
                 {LcdImages[0].data(), nullptr, int(LcdImages[0].size()), true}},
                [this] {
                    const TKv6Page &p = ThePage();
                    form->PC1->SetActivePage(form->*p.Tab);
                    if (p.Sub) form->PageControl2->SetActivePage(form->*p.Sub);
                    form->PC1Change();
                    QApplication::processEvents();
                },
                [this] { return bound::FieldsOn(bound::FieldsOf(form->Bindings()), tab); }};
    }
    TTabSheet *tab = nullptr;
};
}  // namespace

TEST_P(Dane6Bindings, EveryBoundFieldIsShownWithoutWritingAndHighlightedByItsBits)
{
    ASSERT_NE(form, nullptr);
    SCOPED_TRACE(tab->objectName().toStdString());
    const bound::TWindowFields w = Fields();
    w.Show();
    ASSERT_FALSE(w.Fields().empty());
    bound::ExpectShownWithoutWritingAndHighlightedByTheirBits(w, 4, unsigned(53 + Type()));
}

TEST_P(Dane6Bindings, EveryFillTakesThePlaceOfAnEditInProgress)
{
    ASSERT_NE(form, nullptr);
    SCOPED_TRACE(tab->objectName().toStdString());
    bound::ExpectFillsTakeThePlaceOfEdits(Fields(), unsigned(53 + Type()));
}

TEST_P(Dane6Bindings, EscapeGivesBackTheBytesAsRead)
{
    ASSERT_NE(form, nullptr);
    SCOPED_TRACE(tab->objectName().toStdString());
    bound::ExpectEscapeGivesBackTheBytes(Fields(), unsigned(53 + Type()));
}

INSTANTIATE_TEST_SUITE_P(TypesAndPages, Dane6Bindings,
                         ::testing::Combine(::testing::Values(98, 100, 102), ::testing::Range(0, int(std::size(Kv6Pages)))));
