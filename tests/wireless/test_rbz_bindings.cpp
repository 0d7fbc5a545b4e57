// The controller window's bound fields, taken from the window's own bindings: showing the
// window writes nothing, a fill with what is shown changes nothing, a fill takes the place
// of what the user's edit left (Esc and undo give the filled bytes back), and the changed
// highlight follows the field's bits against the reference.
#include <bit>
#include <cstring>
#include <random>
#include "platform/FieldBinding.h"
#include "tests/common/UiInput.h"
#include "tests/wireless/RbzFixture.h"

namespace {
void ShowWindow(TFormRbz *f)
{
    f->ShowSettings();
    f->ShowDevices();
    f->ShowIdentifier();
}

// Every field the window binds: its settings, the device grid's records and names.
std::vector<TFieldBinding *> AllFields(TFormRbz *f)
{
    std::vector<TFieldBinding *> all = f->Bindings().All();
    for (TFieldBindings *page : {&f->DeviceBindings(), &f->NameBindings()})
        for (TFieldBinding *b : page->All())
            if (!b->Absent()) all.push_back(b);
    return all;
}

// A cell's colour as painted (inside its border, off its text).
QColor CellColour(const TFieldBinding &b)
{
    auto *g = static_cast<TStringGrid *>(b.Control());
    const TRect r = g->CellRect(b.Col(), b.Row());
    const QImage im = g->viewport()->grab().toImage();
    return im.pixelColor(r.Right - 3, r.Bottom - 3);
}

// A cell the grid shows whole (the grid is not scrolled by the test).
bool CellInView(const TFieldBinding &b)
{
    auto *g = dynamic_cast<TStringGrid *>(b.Control());
    if (!g || g->ColWidths(b.Col()) <= 3) return false;
    const TRect r = g->CellRect(b.Col(), b.Row());
    return r.Width() > 3 && r.Bottom < g->viewport()->height() && r.Right < g->viewport()->width();
}

// The colour a bound field is shown in.
QColor ColourOf(const TFieldBinding &b)
{
    QWidget *w = b.Control();
    if (auto *c = dynamic_cast<TCheckBox *>(w)) return ToQColor(c->Color());
    if (auto *c = dynamic_cast<TRadioButton *>(w)) return ToQColor(c->Color());
    if (auto *c = dynamic_cast<TRadioGroup *>(w)) return ToQColor(c->Color());
    if (auto *c = dynamic_cast<TMaskEdit *>(w)) return ToQColor(c->Color());
    if (dynamic_cast<TStringGrid *>(w)) return CellInView(b) ? CellColour(b) : QColor();
    ADD_FAILURE() << "a bound control of no known kind: " << w->objectName().toStdString();
    return QColor();
}

// What a bound field shows.
QString Shown(const TFieldBinding &b)
{
    QWidget *w = b.Control();
    if (auto *c = dynamic_cast<TCheckBox *>(w)) return QString::number(c->Checked());
    if (auto *c = dynamic_cast<TRadioButton *>(w)) return QString::number(c->Checked());
    if (auto *c = dynamic_cast<TRadioGroup *>(w)) return QString::number(c->ItemIndex());
    if (auto *c = dynamic_cast<TMaskEdit *>(w)) return c->Text();
    if (auto *g = dynamic_cast<TStringGrid *>(w)) return g->Cells(b.Col(), b.Row());
    ADD_FAILURE() << "a bound control of no known kind: " << w->objectName().toStdString();
    return QString();
}

std::string NameOf(const TFieldBinding &b)
{
    QWidget *w = b.Control();
    QString n = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (dynamic_cast<TStringGrid *>(w)) n += QStringLiteral(" [%1,%2]").arg(b.Col()).arg(b.Row());
    return n.toStdString() + " @" + std::to_string(b.Field().Address);
}

// Random bytes in the images and the names area, each reference differing in some of them.
void RandomImages(std::mt19937 &rng)
{
    for (int i = 0; i < 1024; ++i) PanelImage[i] = std::uint8_t(rng());
    for (int i = 0; i < 768; ++i) LcdImages[0][i] = std::uint8_t(0x20 + rng() % 0x5F);
    PanelImageRef = PanelImage;
    std::memcpy(LcdImages[1].data(), LcdImages[0].data(), 768);
    for (int k = 0; k < 60; ++k) PanelImageRef[int(rng() % 512)] ^= std::uint8_t(1u << (rng() % 8));
    for (int k = 0; k < 10; ++k) LcdImages[1][int(rng() % 768)] ^= 1;
}

// The reference byte of a field's own bit (the first of its mask).
std::uint8_t &RefByteOf(const TFieldBinding &b, std::uint8_t &bit)
{
    const TFieldSpec s = b.Field();
    const std::uint32_t mask = s.Mask ? s.Mask : 0xFFu;
    const int k = std::countr_zero(mask);
    bit = std::uint8_t(1u << (k % 8));
    const bool names = b.Control() && b.Col() == 1 && dynamic_cast<TStringGrid *>(b.Control()) == FormRbz->SG_cz;
    return names ? LcdImages[1][s.Address + k / 8] : PanelImageRef[s.Address + k / 8];
}

bool SameImages(const TPanelImage &img, const TPanelImage &ref, const TLcdImages &names)
{
    return PanelImage == img && PanelImageRef == ref && std::memcmp(LcdImages[0].data(), names[0].data(), 768) == 0 &&
           std::memcmp(LcdImages[1].data(), names[1].data(), 768) == 0;
}
}  // namespace

TEST_F(RbzTest, EveryBoundFieldIsShownWithoutWritingAndHighlightedByItsBits)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    TFormRbz *f = FormRbz;
    ASSERT_NE(f, nullptr);
    f->resize(1150, 760);
    const QColor changed = ToQColor(clChanged);
    std::mt19937 rng(53);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        RandomImages(rng);
        const TPanelImage img = PanelImage, ref = PanelImageRef;
        const TLcdImages names = LcdImages;
        ShowWindow(f);
        EXPECT_TRUE(SameImages(img, ref, names));
        const std::vector<TFieldBinding *> all = AllFields(f);
        ASSERT_GT(all.size(), f->Bindings().All().size());
        std::vector<QString> shown;
        for (TFieldBinding *b : all) shown.push_back(Shown(*b));
        // The same fill again: the same controls, the same bytes.
        ShowWindow(f);
        EXPECT_TRUE(SameImages(img, ref, names));
        ASSERT_EQ(AllFields(f), all);
        for (std::size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(NameOf(*all[i]));
            EXPECT_EQ(Shown(*all[i]), shown[i]);
            const QColor c = ColourOf(*all[i]);
            if (c.isValid()) {
                EXPECT_EQ(c == changed, all[i]->Highlights() && all[i]->Changed());
            }
        }
    }
    // Each field alone: equal to its reference it is not highlighted, one of its own bits
    // changed in the reference it is; a bit outside the field does not count.
    PanelImageRef = PanelImage;
    std::memcpy(LcdImages[1].data(), LcdImages[0].data(), 768);
    ShowWindow(f);
    int cellsSeen = 0;  // the grids' cells in view take part
    for (TFieldBinding *b : AllFields(f)) {
        SCOPED_TRACE(NameOf(*b));
        if (!ColourOf(*b).isValid()) continue;
        cellsSeen += dynamic_cast<TStringGrid *>(b->Control()) != nullptr;
        EXPECT_NE(ColourOf(*b), changed);
        std::uint8_t bit = 0;
        std::uint8_t &r = RefByteOf(*b, bit);
        r ^= bit;
        b->Highlight();
        EXPECT_EQ(ColourOf(*b) == changed, b->Highlights());
        r ^= bit;
        const TFieldSpec s = b->Field();
        if (s.Mask && s.Size == 1 && (~s.Mask & 0xFF)) {
            r ^= std::uint8_t(~s.Mask & 0xFF);
            b->Highlight();
            EXPECT_NE(ColourOf(*b), changed);
            r ^= std::uint8_t(~s.Mask & 0xFF);
        }
        b->Highlight();
    }
    EXPECT_GT(cellsSeen, 0);
}

TEST_F(RbzTest, AFillTakesThePlaceOfAGridEditAndItsEsc)
{
    OpenAndRead();
    TStringGrid *g = FormRbz->SG_cz;
    const int filter = 16;  // position 1's filter
    // An edit in progress; a read's fill then brings other bytes.
    g->setFocus();
    g->FocusCell(7, 1);
    g->ShowEditor();
    ASSERT_TRUE(g->EditorMode());
    g->InplaceEditor()->SelectAll();
    ui::Type(g->InplaceEditor(), QStringLiteral("33"));
    ASSERT_EQ(PanelImage[filter], 33);
    PanelImage[filter] = PanelImageRef[filter] = 12;
    FormRbz->ShowDevices();
    EXPECT_EQ(g->Cells(7, 1), QStringLiteral("12"));
    // Esc gives back what the cell held before the edit: the edit began before the fill,
    // so the fill's bytes stay.
    ui::Key(g->InplaceEditor(), Qt::Key_Escape, QString(QChar(27)));
    EXPECT_EQ(PanelImage[filter], 12);
}

TEST_F(RbzTest, AFillTakesThePlaceOfTheIdentifierEditsEscAndUndo)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    TFormRbz *f = FormRbz;
    ASSERT_NE(f, nullptr);
    f->MaskEdit1->SetFocus();
    f->MaskEdit1->SetSelStart(0);
    ui::Type(f->MaskEdit1, QStringLiteral("A1B2C3D4E5F6A7B8"));
    ASSERT_EQ(PanelImage[224], 0xA1);
    // A read brings other bytes; the window shows them.
    for (int i = 0; i < 8; ++i) PanelImage[224 + i] = PanelImageRef[224 + i] = std::uint8_t(0x10 + i);
    f->ShowIdentifier();
    EXPECT_EQ(f->MaskEdit1->Text(), QStringLiteral("1011121314151617"));
    EXPECT_EQ(f->MaskEdit1->Color(), clWindow);
    const TPanelImage filled = PanelImage;
    ui::Key(f->MaskEdit1, Qt::Key_Escape, QString(QChar(27)));
    EXPECT_EQ(PanelImage, filled);
    ui::Key(f->MaskEdit1, Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
    EXPECT_EQ(PanelImage, filled);
    EXPECT_EQ(f->MaskEdit1->Text(), QStringLiteral("1011121314151617"));
}
