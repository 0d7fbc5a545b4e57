// The KV-5 editor's bound fields, page by page, taken from the editor's own tables: the
// binding layer's properties (showing writes nothing, fills change nothing the user sees and
// take the place of an edit in progress, the highlight follows the field's own bits).
#include "tests/common/BindingProperties.h"
#include "tests/kv5kv6/Dane5Fixture.h"

namespace {
TTabSheet *TFormKV5::*const Kv5Pages[] = {&TFormKV5::TabSheet2, &TFormKV5::TabSheet3, &TFormKV5::TabSheet4};

// A version and a page of it.
class Dane5Bindings : public Dane5Test, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    int Version() const { return std::get<0>(GetParam()); }
    void SetUp() override
    {
        Open(Version());
        tab = form->*Kv5Pages[std::get<1>(GetParam())];
    }
    bound::TWindowFields Fields()
    {
        return {{{PanelImage.data(), PanelImageRef.data(), int(PanelImage.size())}},
                [this] { Page(tab); },
                [this] { return bound::FieldsOn(bound::FieldsOf(form->Bindings()), tab); }};
    }
    TTabSheet *tab = nullptr;
};
}  // namespace

TEST_P(Dane5Bindings, EveryBoundFieldIsShownWithoutWritingAndHighlightedByItsBits)
{
    SCOPED_TRACE(tab->objectName().toStdString());
    const bound::TWindowFields w = Fields();
    w.Show();
    ASSERT_FALSE(w.Fields().empty());
    bound::ExpectShownWithoutWritingAndHighlightedByTheirBits(w, 4, unsigned(53 + Version()));
}

TEST_P(Dane5Bindings, EveryFillTakesThePlaceOfAnEditInProgress)
{
    SCOPED_TRACE(tab->objectName().toStdString());
    bound::ExpectFillsTakeThePlaceOfEdits(Fields(), unsigned(53 + Version()));
}

TEST_P(Dane5Bindings, EscapeGivesBackTheBytesAsRead)
{
    SCOPED_TRACE(tab->objectName().toStdString());
    bound::ExpectEscapeGivesBackTheBytes(Fields(), unsigned(53 + Version()));
}

INSTANTIATE_TEST_SUITE_P(VersionsAndPages, Dane5Bindings,
                         ::testing::Combine(::testing::Values(7, 10), ::testing::Range(0, int(std::size(Kv5Pages)))));
