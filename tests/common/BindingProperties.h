// Properties every bound field of a window holds, checked over the window's own bindings:
// showing writes nothing (image and reference stay byte-identical), a second fill with what
// is shown changes nothing, the colour shown is the binding's Changed() (the painted pixels
// for a cell), a flipped bit of the field in the reference lights it and a bit outside its
// mask does not; and every fill takes the place of an edit in progress: Esc, undo and the
// pending record give back the filled bytes.
#pragma once
#include <gtest/gtest.h>
#include <bit>
#include <cstring>
#include <functional>
#include <random>
#include <vector>
#include <QApplication>
#include <QImage>
#include "platform/FieldBinding.h"
#include "platform/MaskEdit.h"
#include "platform/VclGrid.h"
#include "tests/common/UiInput.h"

namespace bound {
// An image the window's fields live in and its reference copy (null: none).
struct TImagePair {
    std::uint8_t *Image = nullptr;
    std::uint8_t *Ref = nullptr;
    int Size = 0;
    bool Printable = false;  // text bytes (names): 0x20..0x7E
};

struct TWindowFields {
    std::vector<TImagePair> Images;
    std::function<void()> Show;                             // the fill of every bound page
    std::function<std::vector<TFieldBinding *>()> Fields;  // every bound field, in the window's order
    std::function<void()> Shown = nullptr;                  // the window's own checks after each round's fill
};

// The bindings of tables, in their order; absent fields only with withAbsent.
inline std::vector<TFieldBinding *> FieldsOf(const std::vector<TFieldBindings *> &pages, bool withAbsent = true)
{
    std::vector<TFieldBinding *> all;
    for (TFieldBindings *p : pages)
        for (TFieldBinding *b : p->All())
            if (withAbsent || !b->Absent()) all.push_back(b);
    return all;
}

inline std::string NameOf(const TFieldBinding &b)
{
    QWidget *w = b.Control();
    if (!w) return "(gone)";
    QString n = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (dynamic_cast<TStringGrid *>(w)) n += QStringLiteral(" [%1,%2]").arg(b.Col()).arg(b.Row());
    return n.toStdString() + " @" + std::to_string(b.Field().Address);
}

// A cell the grid shows whole (the grid is not scrolled by the check).
inline bool CellInView(const TFieldBinding &b)
{
    auto *g = dynamic_cast<TStringGrid *>(b.Control());
    if (!g || !g->isVisible() || g->ColWidths(b.Col()) <= 3 || g->RowHeights(b.Row()) <= 3) return false;
    const TRect r = g->CellRect(b.Col(), b.Row());
    return r.Width() > 3 && r.Height() > 3 && r.Bottom < g->viewport()->height() && r.Right < g->viewport()->width();
}

// A cell's colour as painted (inside its border, off its text).
inline QColor CellColour(const TFieldBinding &b)
{
    auto *g = static_cast<TStringGrid *>(b.Control());
    const TRect r = g->CellRect(b.Col(), b.Row());
    const QImage im = g->viewport()->grab().toImage();
    return im.pixelColor(r.Right - 3, r.Bottom - 3);
}

// The colour a bound field is shown in; invalid for a cell out of view.
inline QColor ColourOf(const TFieldBinding &b)
{
    QWidget *w = b.Control();
    if (auto *c = dynamic_cast<TCheckBox *>(w)) return ToQColor(c->Color());
    if (auto *c = dynamic_cast<TRadioButton *>(w)) return ToQColor(c->Color());
    if (auto *c = dynamic_cast<TRadioGroup *>(w)) return ToQColor(c->Color());
    if (auto *c = dynamic_cast<TMaskEdit *>(w)) return ToQColor(c->Color());
    if (auto *c = dynamic_cast<TEdit *>(w)) return ToQColor(c->Color());
    if (auto *c = dynamic_cast<TSpinEdit *>(w)) return ToQColor(c->Color());
    if (auto *c = dynamic_cast<TComboBox *>(w)) return ToQColor(c->Color());
    if (dynamic_cast<TStringGrid *>(w)) return CellInView(b) ? CellColour(b) : QColor();
    ADD_FAILURE() << "a bound control of no known kind: " << NameOf(b);
    return QColor();
}

// What a bound field shows.
inline QString Shown(const TFieldBinding &b)
{
    QWidget *w = b.Control();
    if (auto *c = dynamic_cast<TCheckBox *>(w)) return QString::number(c->Checked());
    if (auto *c = dynamic_cast<TRadioButton *>(w)) return QString::number(c->Checked());
    if (auto *c = dynamic_cast<TRadioGroup *>(w)) return QString::number(c->ItemIndex());
    if (auto *c = dynamic_cast<TMaskEdit *>(w)) return c->Text();
    if (auto *c = dynamic_cast<TEdit *>(w)) return c->Text();
    if (auto *c = dynamic_cast<TSpinEdit *>(w)) return QString::number(c->Value());
    if (auto *c = dynamic_cast<TComboBox *>(w)) return QString::number(c->ItemIndex());
    if (auto *g = dynamic_cast<TStringGrid *>(w)) return g->Cells(b.Col(), b.Row());
    ADD_FAILURE() << "a bound control of no known kind: " << NameOf(b);
    return QString();
}

// Random bytes in the images, each reference differing in some of them.
inline void RandomImages(const std::vector<TImagePair> &images, std::mt19937 &rng)
{
    for (const TImagePair &p : images) {
        for (int i = 0; i < p.Size; ++i)
            p.Image[i] = p.Printable ? std::uint8_t(0x20 + rng() % 0x5F) : std::uint8_t(rng());
        if (!p.Ref) continue;
        std::memcpy(p.Ref, p.Image, std::size_t(p.Size));
        for (int k = 0; k < std::max(10, p.Size / 16); ++k)
            p.Ref[int(rng() % unsigned(p.Size))] ^= p.Printable ? std::uint8_t(1) : std::uint8_t(1u << (rng() % 8));
    }
}

using TSnapshot = std::vector<std::vector<std::uint8_t>>;
inline TSnapshot Snapshot(const std::vector<TImagePair> &images)
{
    TSnapshot s;
    for (const TImagePair &p : images) {
        s.emplace_back(p.Image, p.Image + p.Size);
        if (p.Ref) s.emplace_back(p.Ref, p.Ref + p.Size);
    }
    return s;
}

// The reference byte of a field's own bit (the first of its mask); null without a reference.
inline std::uint8_t *RefByteOf(const TFieldBinding &b, std::uint8_t &bit)
{
    const TImageBytes ref = b.Page().Ref();
    if (!ref || b.Absent()) return nullptr;
    const TFieldSpec s = b.Field();
    const std::uint32_t mask = s.Mask ? s.Mask : 0xFFu;
    const int k = std::countr_zero(mask);
    bit = std::uint8_t(1u << (k % 8));
    return &ref.Data[s.Address + k / 8];
}

// Showing writes nothing; a second fill changes nothing the user sees; the colour is Changed().
// Returns the cells whose colour was seen.
inline int ExpectShownWithoutWritingAndHighlightedByTheirBits(const TWindowFields &w, int rounds, unsigned seed)
{
    const QColor changed = ToQColor(clChanged);
    std::mt19937 rng(seed);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        RandomImages(w.Images, rng);
        const TSnapshot before = Snapshot(w.Images);
        w.Show();
        EXPECT_TRUE(Snapshot(w.Images) == before);
        if (w.Shown) w.Shown();
        const std::vector<TFieldBinding *> all = w.Fields();
        std::vector<QString> shown;
        for (TFieldBinding *b : all) shown.push_back(Shown(*b));
        // The same fill again: the same controls, the same bytes.
        w.Show();
        EXPECT_TRUE(Snapshot(w.Images) == before);
        EXPECT_EQ(w.Fields(), all);
        if (w.Fields() != all) return 0;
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
    for (const TImagePair &p : w.Images)
        if (p.Ref) std::memcpy(p.Ref, p.Image, std::size_t(p.Size));
    w.Show();
    int cellsSeen = 0;
    for (TFieldBinding *b : w.Fields()) {
        SCOPED_TRACE(NameOf(*b));
        if (!ColourOf(*b).isValid()) continue;
        cellsSeen += dynamic_cast<TStringGrid *>(b->Control()) != nullptr;
        EXPECT_NE(ColourOf(*b), changed);
        std::uint8_t bit = 0;
        std::uint8_t *r = RefByteOf(*b, bit);
        if (!r) continue;
        *r ^= bit;
        b->Highlight();
        EXPECT_EQ(ColourOf(*b) == changed, b->Highlights());
        *r ^= bit;
        const TFieldSpec s = b->Field();
        if (s.Mask && s.Size == 1 && (~s.Mask & 0xFF)) {
            *r ^= std::uint8_t(~s.Mask & 0xFF);
            b->Highlight();
            EXPECT_NE(ColourOf(*b), changed);
            *r ^= std::uint8_t(~s.Mask & 0xFF);
        }
        b->Highlight();
    }
    return cellsSeen;
}

// Other bytes for a field in its image and reference alike, as a read brings them.
inline void NewFieldBytes(const TFieldBinding &b, std::mt19937 &rng)
{
    const TFieldSpec s = b.Field();
    const TImageBytes img = b.Page().Image(), ref = b.Page().Ref();
    for (int i = 0; i < s.Size; ++i) {
        const std::uint8_t mb = s.Mask == 0 || i >= 4 ? 0xFF : std::uint8_t(s.Mask >> (8 * i));
        std::uint8_t &d = img.Data[s.Address + i];
        d = std::uint8_t(d ^ (std::uint8_t(rng()) & mb));
        if (ref) ref.Data[s.Address + i] = d;
    }
}

// An edit begun before a fill (a line edit's typing, a cell's editor): the fill takes its
// place, so Esc and undo give back the filled bytes and text, and no change is left pending.
// Returns the edits tried.
inline int ExpectFillsTakeThePlaceOfEdits(const TWindowFields &w, unsigned seed)
{
    std::mt19937 rng(seed);
    int tried = 0;
    w.Show();
    for (TFieldBinding *b : w.Fields()) {
        QWidget *c = b->Control();
        if (b->Absent() || !c || !c->isVisible() || !c->isEnabled()) continue;
        auto *g = dynamic_cast<TStringGrid *>(c);
        auto *line = qobject_cast<QLineEdit *>(c);
        if (!line && !g) continue;
        SCOPED_TRACE(NameOf(*b));
        c->setFocus();
        QWidget *target = c;
        if (g) {
            if (!g->FocusCell(b->Col(), b->Row()) || !(g->Options() & goEditing)) continue;
            g->ShowEditor();
            if (!g->EditorMode()) continue;  // a cell the grid does not edit
            target = g->InplaceEditor();
        }
        ui::Type(target, QStringLiteral("1"));
        ++tried;
        NewFieldBytes(*b, rng);
        w.Show();
        const TSnapshot filled = Snapshot(w.Images);
        const QString text = Shown(*b);
        EXPECT_FALSE(b->ChangePending());
        ui::Key(target, Qt::Key_Escape, QString(QChar(27)));
        EXPECT_TRUE(Snapshot(w.Images) == filled);
        if (line) {
            ui::Key(target, Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
            EXPECT_TRUE(Snapshot(w.Images) == filled);
            EXPECT_EQ(Shown(*b), text);
        }
        if (g && g->EditorMode()) g->HideEditor();
        w.Show();
    }
    return tried;
}
}  // namespace bound
