// The KV-5 editor's bound fields, page by page, taken from the editor's own tables: the
// binding layer's properties (showing writes nothing, fills change nothing the user sees and
// take the place of an edit in progress, the highlight follows the field's own bits).
#include "tests/common/BindingProperties.h"
#include "tests/kv5kv6/Dane5Fixture.h"

namespace {
bound::TWindowFields PageFields(TFormKV5 *f, TTabSheet *tab)
{
    auto show = [f, tab] {
        f->PageControl1->SetActivePage(tab);
        f->PageControl1Change();
        QApplication::processEvents();
    };
    auto fields = [f, tab] {
        std::vector<TFieldBinding *> on;
        for (TFieldBinding *b : bound::FieldsOf(f->Bindings()))
            if (b->Control() && tab->isAncestorOf(b->Control())) on.push_back(b);
        return on;
    };
    return {{{PanelImage.data(), PanelImageRef.data(), int(PanelImage.size())}}, show, fields};
}
}  // namespace

TEST_F(Dane5Test, EveryBoundFieldIsShownWithoutWritingAndHighlightedByItsBits)
{
    for (int version : {7, 10}) {
        SCOPED_TRACE(version);
        ASSERT_NO_FATAL_FAILURE(Open(version));
        for (TTabSheet *tab : {form->TabSheet2, form->TabSheet3, form->TabSheet4}) {
            SCOPED_TRACE(tab->objectName().toStdString());
            const bound::TWindowFields w = PageFields(form, tab);
            w.Show();
            ASSERT_FALSE(w.Fields().empty());
            bound::ExpectShownWithoutWritingAndHighlightedByTheirBits(w, 4, 53 + version);
        }
        delete form;
        form = nullptr;
    }
}

TEST_F(Dane5Test, EveryFillTakesThePlaceOfAnEditInProgress)
{
    for (int version : {7, 10}) {
        SCOPED_TRACE(version);
        ASSERT_NO_FATAL_FAILURE(Open(version));
        for (TTabSheet *tab : {form->TabSheet2, form->TabSheet3, form->TabSheet4}) {
            SCOPED_TRACE(tab->objectName().toStdString());
            bound::ExpectFillsTakeThePlaceOfEdits(PageFields(form, tab), 53 + version);
        }
        delete form;
        form = nullptr;
    }
}
