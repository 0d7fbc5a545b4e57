// The KV-6 editor's bound fields, page by page, taken from the editor's own tables: the
// binding layer's properties (showing writes nothing, fills change nothing the user sees and
// take the place of an edit in progress, the highlight follows the field's own bits).
#include "tests/common/BindingProperties.h"
#include "tests/kv5kv6/Dane6Fixture.h"

namespace {
struct TPage {
    TTabSheet *TFormKV6::*Tab;
    TTabSheet *TFormKV6::*Sub;  // a tab of the monitoring page; null for none
};
const TPage Pages[] = {
    {&TFormKV6::TabSheetOpc, nullptr}, {&TFormKV6::TabSheetLCD, nullptr}, {&TFormKV6::TabSheetWe, nullptr},
    {&TFormKV6::TabSheetStr, nullptr}, {&TFormKV6::TabSheetMon, &TFormKV6::TabSheet13},
    {&TFormKV6::TabSheetMon, &TFormKV6::TabSheet14},
    {&TFormKV6::TabSheetMon, &TFormKV6::TabSheet16},
};

bound::TWindowFields PageFields(TFormKV6 *f, const TPage &p)
{
    TTabSheet *tab = p.Sub ? f->*p.Sub : f->*p.Tab;
    auto show = [f, p] {
        f->PC1->SetActivePage(f->*p.Tab);
        if (p.Sub) f->PageControl2->SetActivePage(f->*p.Sub);
        f->PC1Change();
        QApplication::processEvents();
    };
    auto fields = [f, tab] {
        std::vector<TFieldBinding *> on;
        for (TFieldBinding *b : bound::FieldsOf(f->Bindings()))
            if (b->Control() && tab->isAncestorOf(b->Control())) on.push_back(b);
        return on;
    };
    return {{{PanelImage.data(), PanelImageRef.data(), int(PanelImage.size())},
             {LcdImages[0].data(), nullptr, int(LcdImages[0].size()), true}},
            show,
            fields};
}
}  // namespace

TEST_F(Dane6Test, EveryBoundFieldIsShownWithoutWritingAndHighlightedByItsBits)
{
    for (int type : {98, 100, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        for (const TPage &p : Pages) {
            const bound::TWindowFields w = PageFields(form, p);
            w.Show();
            SCOPED_TRACE((p.Sub ? form->*p.Sub : form->*p.Tab)->objectName().toStdString());
            ASSERT_FALSE(w.Fields().empty());
            bound::ExpectShownWithoutWritingAndHighlightedByTheirBits(w, 4, 53 + type);
        }
        delete form;
        form = nullptr;
    }
}

TEST_F(Dane6Test, EveryFillTakesThePlaceOfAnEditInProgress)
{
    for (int type : {98, 100, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        for (const TPage &p : Pages) {
            const bound::TWindowFields w = PageFields(form, p);
            SCOPED_TRACE((p.Sub ? form->*p.Sub : form->*p.Tab)->objectName().toStdString());
            bound::ExpectFillsTakeThePlaceOfEdits(w, 53 + type);
        }
        delete form;
        form = nullptr;
    }
}
