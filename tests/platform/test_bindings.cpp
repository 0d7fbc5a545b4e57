// Field bindings over an image pair of the test's own: refresh, store on a
// user's edit only, changed highlight, absent variables, bounds.
#include <gtest/gtest.h>
#include <QVBoxLayout>
#include "platform/FieldBinding.h"
#include "platform/VclForm.h"
#include "tests/common/UiInput.h"
#include "tests/devices/Pty.h"

namespace {
struct BindingFixture : ::testing::Test {
    TPanelImage img{}, ref{};
    TFieldBindings page{&img, &ref};
    void SetUp() override
    {
        img.fill(0);
        ref.fill(0);
    }
};
// BCD byte codec, as the editors' encodings come.
int ReadBcd(const TFieldBytes &b) { return (b[0] >> 4) * 10 + (b[0] & 15); }
void WriteBcd(int v, TFieldBytes &b) { b[0] = static_cast<std::uint8_t>(((v / 10) << 4) | (v % 10)); }
}

TEST_F(BindingFixture, CheckBoxStoresOnlyItsBitOnAUserChangeAndHighlights)
{
    TCheckBox cb;
    int clicks = 0;
    cb.OnClick = [&](TObject *) { ++clicks; };
    page.Bind(&cb, {10, 1, 0x04});
    img[10] = 0x04 | 0x01;
    ref[10] = 0x04;
    page.Refresh();
    EXPECT_TRUE(cb.Checked());
    EXPECT_EQ(clicks, 1);  // the page's own handler ran for the code change
    EXPECT_EQ(img[10], 0x05);  // the refresh stored nothing
    EXPECT_EQ(cb.Color(), clBtnFace);  // bit 0 differs, but it is not this box's bit
    cb.SetChecked(false);  // as the user's click
    EXPECT_EQ(img[10], 0x01);
    EXPECT_EQ(cb.Color(), clChanged);
    cb.SetChecked(true);
    EXPECT_EQ(img[10], 0x05);
    EXPECT_EQ(cb.Color(), clBtnFace);  // equal to the reference again
    EXPECT_EQ(ref[10], 0x04);  // the reference is never written
}

TEST_F(BindingFixture, ValueControlsUseTheirEncodingAndBitRange)
{
    TRadioGroup rg;
    for (const char *s : {"a", "b", "c", "d"}) rg.Items().Add(s);
    TSpinEdit se;
    se.SetMinValue(0);
    se.SetMaxValue(99);
    TComboBox combo;
    combo.Items().Add("x");
    combo.Items().Add("y");
    page.Bind(&rg, {20, 1, 0x30});  // bits 4-5 select the item
    page.Bind(&se, {21, 1}).Value(ReadBcd, WriteBcd);
    page.Bind(&combo, {22, 1});
    img[20] = 0x2F;
    img[21] = 0x42;
    img[22] = 7;  // no such item: nothing chosen
    ref = img;
    page.Refresh();
    EXPECT_EQ(rg.ItemIndex(), 2);
    EXPECT_EQ(se.Value(), 42);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(se.Color(), clWindow);
    rg.SetItemIndex(1);
    EXPECT_EQ(img[20], 0x1F);  // only bits 4-5 changed
    EXPECT_EQ(rg.Color(), clChanged);
    se.SetValue(7);
    EXPECT_EQ(img[21], 0x07);
    EXPECT_EQ(se.Color(), clChanged);
    combo.SetItemIndex(1);  // from code: a combo box runs nothing, so nothing is stored
    EXPECT_EQ(img[22], 7);
}

TEST_F(BindingFixture, TextFieldsAndAbsentVariablesAndBounds)
{
    TMaskEdit me;
    me.SetEditMask("!99:99;1;_");
    TEdit absent;
    int rule = 0;
    page.Bind(&me, {30, 2})
        .Text([](const TFieldBytes &b) { return QString::asprintf("%02X:%02X", b[0], b[1]); },
              [](const QString &t, TFieldBytes &b) {
                  b[0] = static_cast<std::uint8_t>(t.mid(0, 2).toInt(nullptr, 16));
                  b[1] = static_cast<std::uint8_t>(t.mid(3, 2).toInt(nullptr, 16));
              })
        .After([&](TObject *) { ++rule; });
    page.Bind(&absent, {AbsentAddress, 1});
    img[30] = 0x12;
    img[31] = 0x30;
    img[AbsentAddress] = 0x55;
    page.Refresh();
    EXPECT_EQ(me.Text(), "12:30");
    EXPECT_EQ(rule, 0);
    EXPECT_FALSE(absent.Enabled());
    EXPECT_EQ(absent.Text(), "");  // never read
    me.SetFocus();
    me.selectAll();
    ui::Type(&me, "0815");
    EXPECT_EQ(img[30], 0x08);
    EXPECT_EQ(img[31], 0x15);
    EXPECT_GE(rule, 1);
    EXPECT_EQ(me.Color(), clChanged);
    absent.SetText("9");  // a change of an absent field writes nothing
    EXPECT_EQ(img[AbsentAddress], 0x55);
    // A field that does not fit in the image is refused when bound.
    TEdit e2;
    EXPECT_THROW(page.Bind(&e2, {1020, 8}), ERangeError);
}

// A field whose bytes lie apart (days, hours, minutes of a period in three tables): read, stored
// and highlighted by those bytes alone, in field order; the bytes between them are not its own.
TEST_F(BindingFixture, SpreadFieldIsItsBytesAlone)
{
    TMaskEdit me;
    me.SetEditMask("!99 99 99;0;_");
    TFieldBinding &b = page.Bind(&me, SpreadField({40, 60, 50}))
                           .Text([](const TFieldBytes &f) { return QString::asprintf("%02X%02X%02X", f.at(0), f.at(1), f.at(2)); },
                                 [](const QString &t, TFieldBytes &f) {
                                     const QString d = t.rightJustified(6, QLatin1Char('0'));
                                     for (int i = 0; i < 3; ++i) f.at(std::size_t(i)) = std::uint8_t(d.mid(2 * i, 2).toInt(nullptr, 16));
                                 });
    EXPECT_EQ(b.Field().Size, 3);
    for (int a = 40; a <= 60; ++a) img[a] = ref[a] = std::uint8_t(a);
    img[40] = 0x01;
    img[60] = 0x02;
    img[50] = 0x03;
    ref[40] = 0x01;
    ref[60] = 0x02;
    ref[50] = 0x03;
    page.Refresh();
    EXPECT_EQ(me.Text(), "010203");
    EXPECT_FALSE(b.Changed());
    // Only its own bytes light it.
    for (int a = 40; a <= 60; ++a) {
        SCOPED_TRACE(a);
        ref[a] ^= 0x10;
        EXPECT_EQ(b.Changed(), a == 40 || a == 50 || a == 60);
        ref[a] ^= 0x10;
    }
    TPanelImage before = img;
    me.SetFocus();
    me.selectAll();
    ui::Type(&me, "112233");
    before[40] = 0x11;
    before[60] = 0x22;
    before[50] = 0x33;
    EXPECT_EQ(img, before);  // its bytes, and nothing between them
    EXPECT_EQ(me.Color(), clChanged);
    // One address the layout lacks: the whole field is absent.
    TEdit absent;
    TFieldBinding &none = page.Bind(&absent, SpreadField({40, -1, 50}));
    EXPECT_TRUE(none.Absent());
    none.Refresh();
    EXPECT_FALSE(absent.Enabled());
    // A byte out of the image is refused when bound.
    TEdit e2;
    EXPECT_THROW(page.Bind(&e2, SpreadField({10, 1024})), ERangeError);
}

TEST_F(BindingFixture, GridCellsFollowTheImageAndStoreAtEveryKeystroke)
{
    TForm form;
    form.resize(300, 120);
    TStringGrid grid(&form, 3, 2);
    grid.setGeometry(0, 0, 300, 120);
    grid.SetOptions(grid.Options() | goEditing);
    grid.OnGetEditMask = [](TObject *, int, int, QString &m) { m = "990"; };
    page.BindCell(&grid, 1, 1, {40, 1});
    img[40] = 12;
    ref[40] = 12;
    page.Refresh();
    EXPECT_EQ(grid.Cells(1, 1), "12");
    form.show();
    grid.setFocus();
    ui::Type(&grid, "2");
    EXPECT_EQ(img[40], 2);
    ui::Type(grid.InplaceEditor(), "55");
    EXPECT_EQ(img[40], 255);
    const TRect r = grid.CellRect(1, 1);
    ui::Key(grid.InplaceEditor(), Qt::Key_Return, QString(QChar(13)));
    QImage shot = grid.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(r.Right - 3, r.Bottom - 3), ToQColor(clChanged));
    img[40] = 12;  // equal again: the next paint shows the normal colour
    shot = grid.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(r.Right - 3, r.Bottom - 3), ToQColor(clWindow));
}

// A pair of radio buttons standing for the two values of one bit: the one the image holds is
// checked, a user's check stores its value, both share the highlight.
TEST_F(BindingFixture, RadioButtonsStandForValuesOfTheirBits)
{
    TForm form;
    auto *no = new TRadioButton(&form), *nc = new TRadioButton(&form);
    page.Bind(no, {5, 1, 0x02}, 0);
    page.Bind(nc, {5, 1, 0x02}, 1);
    img[5] = ref[5] = 0x02 | 0x01;
    page.Refresh();
    EXPECT_TRUE(nc->Checked());
    EXPECT_FALSE(no->Checked());
    EXPECT_EQ(img[5], 0x03);
    no->SetChecked(true);  // as the user's click
    EXPECT_EQ(img[5], 0x01);
    EXPECT_EQ(no->Color(), clChanged);
    EXPECT_EQ(nc->Color(), clChanged);
    nc->SetChecked(true);
    EXPECT_EQ(img[5], 0x03);
    EXPECT_EQ(no->Color(), clBtnFace);
    EXPECT_EQ(nc->Color(), clBtnFace);
    img[5] = 0x01;  // a fill: the other button
    page.Refresh();
    EXPECT_TRUE(no->Checked());
    EXPECT_EQ(img[5], 0x01);
}

// Fields in a buffer of another size than the image, bounded by that buffer; a cell the grid's
// own handler paints is passed to it with the binding's highlight at hand.
TEST(BindingBuffers, OtherBuffersAndCellsThePagePaints)
{
    CheckedArray<std::uint8_t, 2048> names{}, namesRef{};
    TFieldBindings page{&names, &namesRef};
    TForm form;
    form.resize(300, 120);
    TStringGrid grid(&form, 3, 2);
    grid.setGeometry(0, 0, 300, 120);
    int painted = 0;
    bool changedSeen = false;
    TFieldBinding *cell = nullptr;
    grid.OnDrawCell = [&](TObject *, int c, int r, const TRect &, TGridDrawState) {
        if (c == 1 && r == 1) {
            ++painted;
            changedSeen = cell->Changed();
        }
    };
    cell = &page.BindCell(&grid, 1, 1, {2000, 2}).PaintedByGrid();
    names[2000] = 7;
    page.Refresh();
    EXPECT_EQ(grid.Cells(1, 1), "7");
    EXPECT_EQ(cell->ReadInt(), 7);
    form.show();
    (void)grid.viewport()->grab();
    EXPECT_GT(painted, 0);
    EXPECT_TRUE(changedSeen);
    EXPECT_THROW(page.BindCell(&grid, 2, 1, {2047, 2}), ERangeError);
}

// One table pointed at buffers in turn (keypad images): it reads and stores the buffer it points
// at only; bytes too few for a field are refused.
TEST(BindingBuffers, RepointedTableReadsAndStoresItsNewBytesOnly)
{
    CheckedArray<std::uint8_t, 2048> a{}, b{};
    CheckedArray<std::uint8_t, 16> small{};
    TFieldBindings page{TImageBytes(a), TImageBytes()};
    TCheckBox cb;
    TSpinEdit se;
    se.SetMaxValue(255);
    page.Bind(&cb, {100, 1, 0x02});
    page.Bind(&se, {2000, 1});
    a[100] = 0x02;
    a[2000] = 5;
    b[100] = 0x01;
    b[2000] = 9;
    page.Refresh();
    EXPECT_TRUE(cb.Checked());
    EXPECT_EQ(se.Value(), 5);
    page.SetImages(TImageBytes(b), TImageBytes());
    EXPECT_EQ(page.Image().Data, b.data());
    page.Refresh();
    EXPECT_FALSE(cb.Checked());
    EXPECT_EQ(se.Value(), 9);
    EXPECT_EQ(b[100], 0x01);  // showing stored nothing
    cb.SetChecked(true);  // as the user's click
    se.SetValue(11);
    EXPECT_EQ(b[100], 0x03);
    EXPECT_EQ(b[2000], 11);
    EXPECT_EQ(a[100], 0x02);
    EXPECT_EQ(a[2000], 5);
    EXPECT_THROW(page.SetImages(TImageBytes(small), TImageBytes()), ERangeError);
    EXPECT_EQ(page.Image().Data, b.data());  // refused: the table keeps its bytes
}

namespace {
// One control kind with a rule that fires when the control is left after a user's change:
// values below 50 become 50. `user` changes the control as the user would, to 7.
struct LeaveRuleCase {
    const char *name;
    std::function<QWidget *(QWidget *parent)> make;
    std::function<TFieldBinding &(TFieldBindings &, QWidget *)> bind;
    std::function<void(QWidget *)> user;
    std::function<TNotifyEvent &(QWidget *)> exit;
};
template <class C>
LeaveRuleCase LeaveCase(const char *name, std::function<void(C *)> user, std::function<void(C *)> init = nullptr)
{
    return {name,
            [init](QWidget *p) {
                auto *c = new C(p);
                if (init) init(c);
                return c;
            },
            [](TFieldBindings &f, QWidget *w) -> TFieldBinding & { return f.Bind(static_cast<C *>(w), {50, 1}); },
            [user](QWidget *w) { user(static_cast<C *>(w)); },
            [](QWidget *w) -> TNotifyEvent & { return static_cast<C *>(w)->OnExit; }};
}
struct LeaveRule : ::testing::TestWithParam<LeaveRuleCase> {};
}

// Each record of a pending change: set by the user's edit, kept by a refill that finds the
// bytes the edit left, forgotten by a refill that brings others (a read, a file, an undo) and
// by the rule's own store and refresh; the rule runs only for the user's change.
TEST_P(LeaveRule, OnlyTheUsersChangeSinceTheLastFillIsLeftChanged)
{
    const LeaveRuleCase &c = GetParam();
    TPanelImage img{}, ref{};
    TFieldBindings page{&img, &ref};
    TForm form;
    QWidget *w = c.make(&form);
    int runs = 0, stores = 0;
    c.bind(page, w)
        .After([&](TObject *) { ++stores; })
        .WhenLeftChanged([&](TFieldBinding &b) {
            ++runs;
            if (b.ReadInt(img) >= 50) return;
            b.WriteInt(50);
            b.Refresh();
        });
    auto leave = [&] { c.exit(w)(w); };
    auto read = [&](std::uint8_t v) {
        img[50] = ref[50] = v;
        page.Refresh();
    };
    read(60);
    ASSERT_EQ(stores, 0);

    // The user's change, left: the rule makes it 50; the rule's refresh is no change of the user.
    c.user(w);
    ASSERT_EQ(img[50], 7);
    EXPECT_TRUE(page.Find(w)->ChangePending());
    leave();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(img[50], 50);
    EXPECT_FALSE(page.Find(w)->ChangePending());
    const int storesAfterRule = stores;
    leave();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(stores, storesAfterRule);

    // Changed, then a read of another value: leaving keeps what was read.
    c.user(w);
    read(5);
    EXPECT_FALSE(page.Find(w)->ChangePending());
    leave();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(img[50], 5);
    // Changed, then an undo to the reference: the same.
    c.user(w);
    ref[50] = 3;
    img = ref;
    page.Refresh();
    leave();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(img[50], 3);
    // Changed, then a file with the same value but another reference: the file's value stays.
    c.user(w);
    ref[50] = 9;
    page.Refresh();
    leave();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(img[50], 7);

    // A refill that finds the user's bytes (a periodic refresh) keeps the change pending.
    read(60);
    c.user(w);
    page.Refresh();
    page.Find(w)->Refresh();
    EXPECT_TRUE(page.Find(w)->ChangePending());
    leave();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(img[50], 50);

    // A single binding's refresh that changes what the control shows stores nothing.
    const int before = stores;
    img[50] = 8;
    page.Find(w)->Refresh();
    EXPECT_EQ(stores, before);
    EXPECT_EQ(img[50], 8);
    EXPECT_FALSE(page.Find(w)->ChangePending());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, LeaveRule,
    ::testing::Values(LeaveCase<TMaskEdit>("MaskEdit", [](TMaskEdit *e) { e->SetText("7"); }),
                      LeaveCase<TEdit>("Edit", [](TEdit *e) { e->SetText("7"); }),
                      LeaveCase<TSpinEdit>("SpinEdit", [](TSpinEdit *e) { e->SetValue(7); },
                                           [](TSpinEdit *e) {
                                               e->SetMinValue(0);
                                               e->SetMaxValue(255);
                                           }),
                      LeaveCase<TComboBox>("ComboBox",
                                           [](TComboBox *e) {
                                               e->SetItemIndex(7);
                                               if (e->OnChange) e->OnChange(e);  // as the user's choice
                                           },
                                           [](TComboBox *e) {
                                               for (int i = 0; i < 64; ++i) e->Items().Add(QString::number(i));
                                           })),
    [](const ::testing::TestParamInfo<LeaveRuleCase> &i) { return std::string(i.param.name); });

// Esc in a bound masked edit gives the field back its bytes from before the user's keys, whatever
// the text Esc returns to reads as (a time no clock has, a digit the mask cannot show, bytes after
// a text's end); without a key of the user's since that text was set, Esc stores nothing. A fill
// in between is the new start. (A plain edit, a spin edit and the lists have no Esc of their own;
// a grid cell's editor is checked with the grids.)
namespace {
struct EscCodec {
    const char *name;
    const char *mask;
    std::vector<std::uint8_t> bytes, filled;  // as read; as a later fill brings them
    TReadText read;
    TWriteText write;
};
QString HexDigits(const TFieldBytes &b)
{
    QString t;
    for (std::uint8_t c : b) t += QString::asprintf("%02X", c);
    return t;
}
std::vector<EscCodec> EscCodecs()
{
    return {
        {"time of day, none shown for 25:70", "!99:99;1;_", {0x25, 0x70}, {0x31, 0x99},
         [](const TFieldBytes &b) {
             const QString t = HexDigits(b);
             return t.left(2) <= "23" && t.mid(2) <= "59" ? t.left(2) + ":" + t.mid(2) : QString();
         },
         [](const QString &t, TFieldBytes &b) {
             bool h = false, m = false;
             const int hh = t.mid(0, 2).trimmed().toInt(&h, 16), mm = t.mid(3, 2).trimmed().toInt(&m, 16);
             b.at(0) = h && m ? std::uint8_t(hh) : 0x99;
             b.at(1) = h && m ? std::uint8_t(mm) : 0x99;
         }},
        {"hexadecimal digits under a digit mask", "!99 99 99;0;_", {0x4A, 0x0B, 0xC0}, {0xFF, 0x12, 0xE1}, HexDigits,
         [](const QString &t, TFieldBytes &b) {
             const QString d = t.rightJustified(6, QLatin1Char('0'));
             for (int i = 0; i < 3; ++i) b.at(std::size_t(i)) = std::uint8_t(d.mid(2 * i, 2).trimmed().toInt(nullptr, 16));
         }},
        {"text ending at a zero byte, unmasked", "", {'A', 0, 'Z'}, {'B', 0, 'Y'},
         [](const TFieldBytes &b) {
             QString t;
             for (std::uint8_t c : b) {
                 if (!c) break;
                 t += QChar(c);
             }
             return t;
         },
         [](const QString &t, TFieldBytes &b) {
             for (std::size_t i = 0; i < b.size(); ++i) b[i] = i < std::size_t(t.size()) ? std::uint8_t(t[int(i)].unicode()) : 0;
         }},
    };
}
enum class EscStep { TypeEsc, TypeTwiceEsc, TypeFillTypeEsc, Esc, TypeLeaveComeBackEsc };
}  // namespace

TEST(BindingEscape, EscGivesBackTheFieldsBytesWhateverItsTextReadsAs)
{
    constexpr int At = 50;
    for (const EscCodec &c : EscCodecs())
        for (EscStep step : {EscStep::TypeEsc, EscStep::TypeTwiceEsc, EscStep::TypeFillTypeEsc, EscStep::Esc,
                             EscStep::TypeLeaveComeBackEsc}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", step " << int(step));
            TPanelImage img{}, ref{};
            TFieldBindings page{&img, &ref};
            TForm form;
            auto *l = new QVBoxLayout(&form);
            auto *e = new TMaskEdit(&form);
            auto *other = new TEdit(&form);
            l->addWidget(e);
            l->addWidget(other);
            e->SetEditMask(c.mask);
            const int n = int(c.bytes.size());
            int rules = 0;
            page.Bind(e, {At, n}).Text(c.read, c.write).After([&](TObject *) { ++rules; });
            auto put = [&](const std::vector<std::uint8_t> &b) {
                for (int i = 0; i < n; ++i) img[At + i] = ref[At + i] = b[std::size_t(i)];
            };
            auto bytes = [&] { return std::vector<std::uint8_t>(img.begin() + At, img.begin() + At + n); };
            put(c.bytes);
            page.Refresh();
            form.show();
            form.activateWindow();
            e->setFocus();
            ASSERT_TRUE(WaitFor([&] { return e->hasFocus(); }));
            e->SetSelStart(0);
            std::vector<std::uint8_t> want = c.bytes;
            QString wantText = e->EditText();
            switch (step) {
            case EscStep::TypeEsc: ui::Type(e, "1"); break;
            case EscStep::TypeTwiceEsc: ui::Type(e, "12"); break;
            case EscStep::TypeFillTypeEsc:
                ui::Type(e, "1");
                put(c.filled);
                page.Refresh();  // a read while the user types
                want = c.filled;
                wantText = e->EditText();
                e->SetSelStart(0);
                ui::Type(e, "2");
                break;
            case EscStep::Esc: break;
            case EscStep::TypeLeaveComeBackEsc:
                ui::Type(e, "1");
                other->setFocus();
                ASSERT_TRUE(WaitFor([&] { return other->hasFocus(); }));
                e->setFocus();
                ASSERT_TRUE(WaitFor([&] { return e->hasFocus(); }));
                want = bytes();  // the typed value is the one Esc keeps now
                wantText = e->EditText();
                break;
            }
            if (step != EscStep::Esc && step != EscStep::TypeLeaveComeBackEsc) {
                ASSERT_NE(bytes(), want) << "typing stores";
            }
            const int rulesBefore = rules;
            ui::Key(e, Qt::Key_Escape, QString(QChar(27)));
            EXPECT_EQ(e->EditText(), wantText);
            EXPECT_EQ(bytes(), want);
            EXPECT_EQ(e->Color(), want == std::vector<std::uint8_t>(ref.begin() + At, ref.begin() + At + n) ? clWindow : clChanged);
            const bool undid = step != EscStep::Esc && step != EscStep::TypeLeaveComeBackEsc;
            EXPECT_EQ(rules, rulesBefore + (undid ? 1 : 0));  // the page rule sees the bytes given back
            // Esc again: nothing more to give back.
            ui::Key(e, Qt::Key_Escape, QString(QChar(27)));
            EXPECT_EQ(bytes(), want);
        }
}
