// The KV-10 editor's bound fields, every page of a layout: showing writes nothing, an equal
// fill changes nothing shown, the highlight follows the field's own bits.
#include "core/MyTools.h"
#include "core/ValueTexts.h"
#include "tests/common/BoundFieldsCheck.h"
#include "tests/kv10/Dane10Fixture.h"

class Dane10Bindings : public Dane10Test, public ::testing::WithParamInterface<int> {};

TEST_P(Dane10Bindings, ShowingWritesNothingAndTheHighlightIsTheFieldsOwnBits)
{
    Open(GetParam());
    form->PageControl2->SetActivePage(form->TabSheetTelim);
    Page(form->TabSheetMon);
    form->PageControl2->SetActivePage(form->TabSheetStations);
    // Every page binds its fields when first shown; a grid's cells are seen on their own page.
    for (TTabSheet *p : {form->TabSheetOpc, form->TabSheetWe, form->TabSheetStr, form->TabSheetTel, form->TabSheetMon}) {
        SCOPED_TRACE(p->Caption().toStdString());
        Page(p);
        ui::CheckBoundFields(form->FieldPages(), PanelImage, PanelImageRef, 2, unsigned(GetParam()));
    }
}

// A Telim slot's byte shows in its list and its code edit; either edit shows in the other.
TEST_F(Dane10Test, TelimSlotShowsItsByteInBothControls)
{
    Open(6);
    form->PageControl2->SetActivePage(form->TabSheetTelim);
    Page(form->TabSheetMon);
    TComboBox *cb = form->TelimCombos[3];
    TEdit *ed = form->TelimEdits[3];
    const std::uint8_t ref = PanelImageRef[TelimBase + 3];
    struct TCase {
        const char *what;
        std::function<void()> edit;
    };
    const int item = (TelimCodeIndex(ref) + 1) % TelimEventCount;  // another event than the file's
    const TCase cases[] = {
        {"event chosen", [&] {
             cb->SetItemIndex(item);
             cb->OnChange(cb);  // as a user's choice
         }},
        {"code typed", [&] { ed->SetText(QStringLiteral("7F")); }},
        {"the file's code typed", [&] { ed->SetText(IntToHexEven(ref)); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        const std::uint8_t b = PanelImage[TelimBase + 3];
        EXPECT_EQ(ed->Text(), IntToHexEven(b));
        EXPECT_EQ(cb->ItemIndex(), TelimCodeIndex(b));
        const TColor want = b != ref ? clChanged : clWindow;
        EXPECT_EQ(cb->Color(), want);
        EXPECT_EQ(ed->Color(), want);
    }
    EXPECT_EQ(PanelImage[TelimBase + 3], ref);
    EXPECT_EQ(TelimCodeIndex(0x7F), -1);  // a code of no event shows no item
}

// The oldest layout, the last without radio monitoring, the first with it.
INSTANTIATE_TEST_SUITE_P(Layouts, Dane10Bindings, ::testing::Values(2, 5, 6));
