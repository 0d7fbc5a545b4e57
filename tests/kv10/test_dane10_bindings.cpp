// The KV-10 editor's bound fields, every table of a layout seen from each of its pages: the
// binding layer's properties (showing writes nothing, an equal fill changes nothing shown, fills
// take the place of an edit in progress, the highlight follows the field's own bits).
#include "core/MyTools.h"
#include "core/ValueTexts.h"
#include "kv10/UnitDane10Lcd.h"
#include "tests/common/BindingProperties.h"
#include "tests/kv10/Dane10Fixture.h"

namespace {
// The pages a grid's cells are seen on (each page binds its fields when first shown); the
// monitoring tab with its stations sub-tab and with its system-codes sub-tab.
struct TKv10Page {
    TTabSheet *TFormDn::*Tab;
    TTabSheet *TFormDn::*Sub = nullptr;
};
const TKv10Page Kv10Pages[] = {{&TFormDn::TabSheetOpc}, {&TFormDn::TabSheetWe}, {&TFormDn::TabSheetStr},
                               {&TFormDn::TabSheetTel}, {&TFormDn::TabSheetMon, &TFormDn::TabSheetStations},
                               {&TFormDn::TabSheetMon, &TFormDn::TabSheetCodesSys}};

// A layout and a page of it.
class Dane10Bindings : public Dane10Test, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    int Layout() const { return std::get<0>(GetParam()); }
    unsigned Seed() const { return unsigned(Layout() * 16 + std::get<1>(GetParam())); }
    void SetUp() override
    {
        Open(Layout());
        for (TTabSheet *TFormDn::*sub : {&TFormDn::TabSheetTelim, &TFormDn::TabSheetCodesSys}) {
            form->PageControl2->SetActivePage(form->*sub);
            Page(form->TabSheetMon);
        }
        for (const TKv10Page &p : Kv10Pages) {
            if (p.Sub) form->PageControl2->SetActivePage(form->*p.Sub);
            Page(form->*p.Tab);
        }
        const TKv10Page &p = Kv10Pages[std::get<1>(GetParam())];
        if (p.Sub) form->PageControl2->SetActivePage(form->*p.Sub);
        main = form->*p.Tab;
        tab = p.Sub ? form->*p.Sub : main;
        Page(main);
    }
    // The page's own fill, then every table's; the fields of every table.
    bound::TWindowFields Fields()
    {
        return {{{PanelImage.data(), PanelImageRef.data(), int(PanelImage.size())}},
                [this] {
                    Page(main);
                    for (TFieldBindings *p : form->Bindings()) p->Refresh();
                },
                [this] { return bound::FieldsOf(form->Bindings()); }};
    }
    TTabSheet *main = nullptr;  // the tab shown
    TTabSheet *tab = nullptr;   // the page of it the fields lie on
};
}  // namespace

TEST_P(Dane10Bindings, ShowingWritesNothingAndTheHighlightIsTheFieldsOwnBits)
{
    SCOPED_TRACE(tab->Caption().toStdString());
    const bound::TWindowFields w = Fields();
    w.Show();
    ASSERT_FALSE(bound::FieldsOn(w.Fields(), tab).empty());
    bound::ExpectShownWithoutWritingAndHighlightedByTheirBits(w, 3, Seed());
}

TEST_P(Dane10Bindings, EveryFillTakesThePlaceOfAnEditInProgress)
{
    SCOPED_TRACE(tab->Caption().toStdString());
    bound::ExpectFillsTakeThePlaceOfEdits(Fields(), Seed());
}

TEST_P(Dane10Bindings, EscapeGivesBackTheBytesAsRead)
{
    SCOPED_TRACE(tab->Caption().toStdString());
    bound::ExpectEscapeGivesBackTheBytes(Fields(), Seed());
}

// The oldest layout, the last without radio monitoring, the first with it; each page.
INSTANTIATE_TEST_SUITE_P(Layouts, Dane10Bindings,
                         ::testing::Combine(::testing::Values(2, 5, 6), ::testing::Range(0, int(std::size(Kv10Pages)))));

// The LCD keypads page: one table over the shown keypad's image, seen on each of its pages for
// two keypads; all four images are checked, so a store into another keypad's image shows too.
// The images have no reference copy: nothing lights.
class Dane10LcdBindings : public Dane10Test, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    int Keypad() const { return std::get<0>(GetParam()); }
    unsigned Seed() const { return unsigned(Keypad() * 4 + std::get<1>(GetParam())); }
    void SetUp() override
    {
        Open(6);
        lcd = form->Lcd;
        TTabSheet *subs[] = {lcd->TabSheet6, lcd->TabSheet4, lcd->TabSheet5};
        sub = subs[std::get<1>(GetParam())];
        Page(form->TabSheetLCD);
    }
    bound::TWindowFields Fields()
    {
        bound::TWindowFields w;
        for (TLcdKeypadImage &img : LcdImages) w.Images.push_back({img.data(), nullptr, int(img.size())});
        w.Show = [this] {
            lcd->TCNrLcd->setCurrentIndex(Keypad() - 1);
            lcd->PageControl1->SetActivePage(sub);
            lcd->PageControl1Change();
            QApplication::processEvents();
        };
        w.Fields = [this] { return bound::FieldsOf({lcd->Fields()}); };
        return w;
    }
    TDane10Lcd *lcd = nullptr;
    TTabSheet *sub = nullptr;
};

TEST_P(Dane10LcdBindings, ShowingWritesNothingAndNothingLights)
{
    SCOPED_TRACE(sub->Caption().toStdString());
    const bound::TWindowFields w = Fields();
    w.Show();
    ASSERT_FALSE(bound::FieldsOn(w.Fields(), sub).empty());
    for (TFieldBinding *b : w.Fields()) EXPECT_FALSE(b->Page().Ref()) << bound::NameOf(*b);
    bound::ExpectShownWithoutWritingAndHighlightedByTheirBits(w, 3, Seed());
}

TEST_P(Dane10LcdBindings, EveryFillTakesThePlaceOfAnEditInProgress)
{
    SCOPED_TRACE(sub->Caption().toStdString());
    const bound::TWindowFields w = Fields();
    const int tried = bound::ExpectFillsTakeThePlaceOfEdits(w, Seed());
    if (sub != lcd->TabSheet6) {
        EXPECT_GT(tried, 0);  // the name cells
    }
}

TEST_P(Dane10LcdBindings, EscapeGivesBackTheBytesAsRead)
{
    SCOPED_TRACE(sub->Caption().toStdString());
    bound::ExpectEscapeGivesBackTheBytes(Fields(), Seed());
}

// Keypads 1 and 3; the options, names and users pages.
INSTANTIATE_TEST_SUITE_P(KeypadsAndPages, Dane10LcdBindings, ::testing::Combine(::testing::Values(1, 3), ::testing::Range(0, 3)));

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
