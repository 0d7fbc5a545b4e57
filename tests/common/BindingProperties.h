// Properties every bound field of a window holds, checked over the window's own bindings:
// showing writes nothing (image and reference stay byte-identical); a second fill with what is
// shown changes nothing the user sees (value, caret, colour); the colour shown is the binding's
// Changed() (the painted pixels for a cell in sight); a bit of the field's own in the reference
// lights it and a bit outside its mask does not (a field highlighted by its text lights exactly
// when the compared texts differ); and every fill takes the place of an edit in progress: Esc,
// undo and the pending record give back the filled bytes; Esc after the user's keys in a masked
// edit gives back the bytes as read, whatever they show as.
#pragma once
#include <gtest/gtest.h>
#include <bit>
#include <cstring>
#include <functional>
#include <map>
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

// The bindings of tables whose control is still there, in their order; absent fields only
// with withAbsent.
inline std::vector<TFieldBinding *> FieldsOf(const std::vector<TFieldBindings *> &pages, bool withAbsent = true)
{
    std::vector<TFieldBinding *> all;
    for (TFieldBindings *p : pages)
        for (TFieldBinding *b : p->All())
            if (b->Control() && (withAbsent || !b->Absent())) all.push_back(b);
    return all;
}

// The fields whose control lies on a page.
inline std::vector<TFieldBinding *> FieldsOn(const std::vector<TFieldBinding *> &fields, const QWidget *page)
{
    std::vector<TFieldBinding *> on;
    for (TFieldBinding *b : fields)
        if (b->Control() && page->isAncestorOf(b->Control())) on.push_back(b);
    return on;
}

inline std::string NameOf(const TFieldBinding &b)
{
    QWidget *w = b.Control();
    if (!w) return "(gone)";
    QString n = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (dynamic_cast<TStringGrid *>(w)) n += QStringLiteral(" [%1,%2]").arg(b.Col()).arg(b.Row());
    return n.toStdString() + " @" + std::to_string(b.Field().Address);
}

// What a bound control or cell shows: its value and caret, and its colour (invalid for a cell
// out of sight: a hidden grid, a hidden column or row, a cell scrolled away).
struct TShownField {
    QString Value;
    int Caret = -1;
    QColor Colour;
};

// The value a bound field shows.
inline QString ValueOf(const TFieldBinding &b)
{
    QWidget *w = b.Control();
    if (auto *c = dynamic_cast<TCheckBox *>(w)) return QString::number(c->Checked());
    if (auto *c = dynamic_cast<TRadioButton *>(w)) return QString::number(c->Checked());
    if (auto *c = dynamic_cast<TRadioGroup *>(w)) return QString::number(c->ItemIndex());
    if (auto *c = dynamic_cast<TMaskEdit *>(w)) return c->Text() + QLatin1Char('|') + c->EditText();
    if (auto *c = dynamic_cast<TEdit *>(w)) return c->Text();
    if (auto *c = dynamic_cast<TSpinEdit *>(w)) return QString::number(c->Value());
    if (auto *c = dynamic_cast<TComboBox *>(w)) return QString::number(c->ItemIndex());
    if (auto *g = dynamic_cast<TStringGrid *>(w)) return g->Cells(b.Col(), b.Row());
    ADD_FAILURE() << "a bound control of no known kind: " << NameOf(b);
    return QString();
}

// The point of a cell its colour is read at (inside its border, off its text, left of a
// control placed over the cell); false for a cell out of sight.
inline bool CellPoint(const TFieldBinding &b, QPoint &at)
{
    auto *g = static_cast<TStringGrid *>(b.Control());
    if (!g->isVisible()) return false;
    const TRect r = g->CellRect(b.Col(), b.Row());
    if (r.Width() <= 3 || r.Height() <= 3) return false;
    at = QPoint(r.Right - 3, r.Bottom - 3);
    for (bool moved = true; moved;) {
        moved = false;
        for (QWidget *c : g->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible() && c->geometry().contains(at)) {
                at.setX(c->geometry().left() - 3);
                moved = true;
            }
    }
    return at.x() > r.Left + 3 && g->viewport()->rect().contains(at);
}

// What each field shows; each grid is painted once (twice when a field is its current cell,
// which shows the selection colour: then another cell is made current for the paint).
inline std::vector<TShownField> ShownFields(const std::vector<TFieldBinding *> &fields)
{
    std::vector<TShownField> shown(fields.size());
    std::map<TStringGrid *, QImage> painted, paintedAway;
    auto paint = [](TStringGrid *g) { return g->viewport()->grab().toImage(); };
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const TFieldBinding &b = *fields[k];
        TShownField &s = shown[k];
        s.Value = ValueOf(b);
        QWidget *w = b.Control();
        if (auto *g = dynamic_cast<TStringGrid *>(w)) {
            QPoint at;
            if (!CellPoint(b, at)) continue;
            if (!painted.count(g)) painted[g] = paint(g);
            QImage *img = &painted[g];
            if (b.Col() == g->Col() && b.Row() == g->Row()) {
                if (!paintedAway.count(g)) {
                    const int c = g->Col(), row = g->Row();
                    if (!g->FocusCell(c + 1 < g->ColCount() ? c + 1 : g->FixedCols(), row) || g->Col() == c)
                        g->FocusCell(c, row + 1 < g->RowCount() ? row + 1 : g->FixedRows());
                    paintedAway[g] = paint(g);
                    g->FocusCell(c, row);
                }
                img = &paintedAway[g];
            }
            s.Colour = img->pixelColor(at);
            continue;
        }
        auto set = [&s](TColor c, int caret) {
            s.Colour = ToQColor(c);
            s.Caret = caret;
        };
        if (auto *c = dynamic_cast<TCheckBox *>(w)) set(c->Color(), -1);
        else if (auto *c = dynamic_cast<TRadioButton *>(w)) set(c->Color(), -1);
        else if (auto *c = dynamic_cast<TRadioGroup *>(w)) set(c->Color(), -1);
        else if (auto *c = dynamic_cast<TComboBox *>(w)) set(c->Color(), -1);
        else if (auto *c = dynamic_cast<TSpinEdit *>(w)) set(c->Color(), -1);
        else if (auto *c = dynamic_cast<TMaskEdit *>(w)) set(c->Color(), c->cursorPosition());
        else if (auto *c = dynamic_cast<TEdit *>(w)) set(c->Color(), c->cursorPosition());
    }
    return shown;
}

inline TShownField ShownField(const TFieldBinding &b) { return ShownFields({const_cast<TFieldBinding *>(&b)}).front(); }

// Random bytes in the images. Round 0: each reference equal to its image; odd rounds: each
// reference differing in some bits; the others: each reference random of its own.
inline void RandomImages(const std::vector<TImagePair> &images, std::mt19937 &rng, int round)
{
    auto byte = [&rng](const TImagePair &p) { return p.Printable ? std::uint8_t(0x20 + rng() % 0x5F) : std::uint8_t(rng()); };
    for (const TImagePair &p : images) {
        for (int i = 0; i < p.Size; ++i) p.Image[i] = byte(p);
        if (!p.Ref) continue;
        if (round > 0 && round % 2 == 0) {
            for (int i = 0; i < p.Size; ++i) p.Ref[i] = byte(p);
            continue;
        }
        std::memcpy(p.Ref, p.Image, std::size_t(p.Size));
        if (round == 0) continue;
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

// A field's bits (of its little-endian value, as its mask counts them): its own and those
// of its bytes outside the mask.
inline void BitsOf(const TFieldSpec &f, std::vector<int> &own, std::vector<int> &other)
{
    const int bits = 8 * (f.Mask ? std::min(f.Size, 4) : f.Size);
    for (int bit = 0; bit < bits; ++bit) (!f.Mask || (f.Mask >> bit) & 1 ? own : other).push_back(bit);
}

// Showing writes nothing; a second fill changes nothing the user sees; the colour is Changed();
// each field alone lights by its own bits only. Returns the cells whose colour was seen.
inline int ExpectShownWithoutWritingAndHighlightedByTheirBits(const TWindowFields &w, int rounds, unsigned seed)
{
    const QColor changed = ToQColor(clChanged);
    std::mt19937 rng(seed);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        RandomImages(w.Images, rng, round);
        const TSnapshot before = Snapshot(w.Images);
        w.Show();
        EXPECT_TRUE(Snapshot(w.Images) == before) << "showing wrote an image";
        if (w.Shown) w.Shown();
        const std::vector<TFieldBinding *> all = w.Fields();
        const std::vector<TShownField> first = ShownFields(all);
        // The same fill again: the same controls, the same bytes, the same look.
        w.Show();
        EXPECT_TRUE(Snapshot(w.Images) == before) << "a second fill wrote an image";
        EXPECT_EQ(w.Fields(), all);
        if (w.Fields() != all) return 0;
        const std::vector<TShownField> again = ShownFields(all);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const TFieldBinding &b = *all[i];
            SCOPED_TRACE(NameOf(b));
            EXPECT_EQ(again[i].Value, first[i].Value) << "an equal fill changed the value";
            EXPECT_EQ(again[i].Caret, first[i].Caret) << "an equal fill moved the caret";
            EXPECT_EQ(again[i].Colour, first[i].Colour);
            if (again[i].Colour.isValid()) {
                EXPECT_EQ(again[i].Colour == changed, b.Highlights() && b.Changed());
            }
        }
    }
    // Each field alone, its references equal to the images: not lit; a bit of its own flipped
    // in the reference (its first, a random one) lights it, a bit outside its mask (a random
    // one, all of them) does not; a field highlighted by its text lights when the texts differ.
    for (const TImagePair &p : w.Images)
        if (p.Ref) std::memcpy(p.Ref, p.Image, std::size_t(p.Size));
    w.Show();
    int cellsSeen = 0;
    for (TFieldBinding *b : w.Fields()) {
        SCOPED_TRACE(NameOf(*b));
        const bool seen = ShownField(*b).Colour.isValid();
        cellsSeen += seen && dynamic_cast<TStringGrid *>(b->Control()) != nullptr;
        if (seen) {
            EXPECT_NE(ShownField(*b).Colour, changed);
        }
        EXPECT_FALSE(b->Changed());
        const TImageBytes img = b->Page().Image(), ref = b->Page().Ref();
        if (!ref || b->Absent()) continue;
        const TFieldSpec f = b->Field();
        std::vector<int> own, other;
        BitsOf(f, own, other);
        std::vector<std::pair<const char *, std::vector<int>>> flips;
        if (!own.empty()) {
            flips.push_back({"its first bit", {own.front()}});
            flips.push_back({"a bit of its own", {own[rng() % own.size()]}});
        }
        if (!other.empty()) {
            flips.push_back({"a bit outside its mask", {other[rng() % other.size()]}});
            flips.push_back({"every bit outside its mask", other});
        }
        for (const auto &[what, bits] : flips) {
            auto flip = [&, &bits = bits] {
                for (int bit : bits) ref.Data[f.ByteAddress(bit / 8)] ^= std::uint8_t(1u << (bit % 8));
            };
            flip();
            b->Highlight();
            const bool ownBits = bits.size() == 1 && (!f.Mask || (f.Mask >> bits.front()) & 1);
            const bool lit = b->HighlightsByText() ? b->ComparedText(img) != b->ComparedText(ref) : ownBits;
            EXPECT_EQ(b->Changed(), lit) << what << " " << bits.front();
            if (seen) {
                EXPECT_EQ(ShownField(*b).Colour == changed, b->Highlights() && lit) << what << " " << bits.front();
            }
            flip();
            b->Highlight();
        }
    }
    for (const TImagePair &p : w.Images)
        if (p.Ref) {
            EXPECT_EQ(std::memcmp(p.Ref, p.Image, std::size_t(p.Size)), 0) << "the check left a reference changed";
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
        std::uint8_t &d = img.Data[s.ByteAddress(i)];
        d = std::uint8_t(d ^ (std::uint8_t(rng()) & mb));
        if (ref) ref.Data[s.ByteAddress(i)] = d;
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
    // A fill that brings other bytes may bind a page anew: each field is found again by its
    // control and cell after every fill, never kept across one.
    auto again = [&w](const QWidget *c, int col, int row) -> TFieldBinding * {
        for (TFieldBinding *f : w.Fields())
            if (f->Control() == c && f->Col() == col && f->Row() == row) return f;
        return nullptr;
    };
    const std::size_t count = w.Fields().size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<TFieldBinding *> now = w.Fields();
        if (i >= now.size()) break;
        TFieldBinding *b = now[i];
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
        const int col = b->Col(), row = b->Row();
        w.Show();
        b = again(c, col, row);
        if (!b) {
            ADD_FAILURE() << "a fill lost the field's binding";
            return tried;
        }
        const TSnapshot filled = Snapshot(w.Images);
        const QString text = ValueOf(*b);
        EXPECT_FALSE(b->ChangePending());
        ui::Key(target, Qt::Key_Escape, QString(QChar(27)));
        EXPECT_TRUE(Snapshot(w.Images) == filled);
        if (line) {
            ui::Key(target, Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
            EXPECT_TRUE(Snapshot(w.Images) == filled);
            EXPECT_EQ(ValueOf(*b), text);
        }
        if (g && g->EditorMode()) g->HideEditor();
        w.Show();
    }
    return tried;
}
// Esc after a key of the user's in a masked edit: the edit shows again what it showed and every
// image holds again what it held, also where the field's bytes do not show back (random bytes);
// an Esc the window's key filter takes leaves text and bytes as typed. Returns the edits tried.
inline int ExpectEscapeGivesBackTheBytes(const TWindowFields &w, unsigned seed)
{
    std::mt19937 rng(seed);
    RandomImages(w.Images, rng, 1);
    w.Show();
    int tried = 0;
    const std::size_t count = w.Fields().size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<TFieldBinding *> now = w.Fields();
        if (i >= now.size()) break;
        TFieldBinding *b = now[i];
        auto *e = dynamic_cast<TMaskEdit *>(b->Control());
        if (b->Absent() || !e || !e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
        if (dynamic_cast<TStringGrid *>(e->parentWidget())) continue;  // a cell's editor: the grid's
        SCOPED_TRACE(NameOf(*b));
        e->setFocus();
        QApplication::processEvents();
        if (!e->hasFocus()) continue;
        const TSnapshot before = Snapshot(w.Images);
        const QString shown = e->EditText();
        e->SetSelStart(0);
        ui::Type(e, QStringLiteral("1"));
        if (e->EditText() == shown) continue;  // the key was not taken
        ++tried;
        const TSnapshot typed = Snapshot(w.Images);
        const QString typedText = e->EditText();
        ui::Key(e, Qt::Key_Escape, QString(QChar(27)));
        if (e->EditText() == typedText) {
            // A key filter of the window's took the Esc: it stored nothing either.
            EXPECT_TRUE(Snapshot(w.Images) == typed) << "an Esc the edit did not take stored";
        } else {
            EXPECT_EQ(e->EditText(), shown);
            EXPECT_TRUE(Snapshot(w.Images) == before) << "Esc left bytes of the typing";
        }
        w.Show();
    }
    return tried;
}
}  // namespace bound
