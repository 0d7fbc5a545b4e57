// Properties every bound field of an editor keeps, checked over the editor's own bindings:
// showing writes neither image; an equal second fill changes nothing the user sees (value,
// caret, highlight); the highlight shown is Changed(); a bit of the field's own in the
// reference lights it, a bit outside its mask does not.
#pragma once
#include <map>
#include <random>
#include <gtest/gtest.h>
#include "platform/FieldBinding.h"
#include "platform/MaskEdit.h"
#include "tests/common/GridInput.h"

namespace ui {
// What a bound control or cell shows: its value and caret, then its highlight colour.
struct TShownField {
    QString value;
    int caret = -1;
    TColor color = clWindow;
    bool seen = true;  // false: a cell scrolled out of sight, no colour
};

// What each field shows; each grid is painted once (twice when a field is its current cell, which
// shows the selection colour). A cell out of sight shows no colour.
inline std::vector<TShownField> ShownFields(const std::vector<TFieldBinding *> &fields)
{
    std::vector<TShownField> shown(fields.size());
    std::map<TStringGrid *, QImage> painted, paintedAway;
    auto paint = [](TStringGrid *g) { return g->viewport()->grab().toImage(); };
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const TFieldBinding &b = *fields[k];
        TShownField &s = shown[k];
        QWidget *w = b.Control();
        if (auto *g = dynamic_cast<TStringGrid *>(w)) {
            s.value = g->Cells(b.Col(), b.Row());
            const TRect r = g->CellRect(b.Col(), b.Row());
            const QPoint at(r.Right - 3, r.Bottom - 3);  // clear of the text
            if (!g->isVisible() || r.Width() <= 0 || r.Height() <= 0 || !g->viewport()->rect().contains(at)) {
                s.seen = false;
                continue;
            }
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
            s.color = FromQColor(img->pixelColor(at));
            continue;
        }
        auto set = [&s](const QString &value, int caret, TColor color) {
            s.value = value;
            s.caret = caret;
            s.color = color;
        };
        if (auto *c = dynamic_cast<TCheckBox *>(w)) set(QString::number(c->Checked()), -1, c->Color());
        else if (auto *r = dynamic_cast<TRadioGroup *>(w)) set(QString::number(r->ItemIndex()), -1, r->Color());
        else if (auto *c = dynamic_cast<TComboBox *>(w)) set(QString::number(c->ItemIndex()), -1, c->Color());
        else if (auto *e = dynamic_cast<TSpinEdit *>(w)) set(QString::number(e->Value()), -1, e->Color());
        else if (auto *m = dynamic_cast<TMaskEdit *>(w)) set(m->text(), m->cursorPosition(), m->Color());
        else if (auto *e = dynamic_cast<TEdit *>(w)) set(e->text(), e->cursorPosition(), e->Color());
        else if (auto *r = dynamic_cast<TRadioButton *>(w)) set(QString::number(r->Checked()), -1, r->Color());
    }
    return shown;
}

// The bindings of pages over image and ref (the pages' own images), over `rounds` random pairs.
inline void CheckBoundFields(const std::vector<TFieldBindings *> &pages, TPanelImage &image, TPanelImage &ref,
                             int rounds = 3, unsigned seed = 1)
{
    std::mt19937 rnd(seed);
    std::vector<TFieldBinding *> fields;
    for (TFieldBindings *p : pages)
        for (TFieldBinding *b : p->All())
            if (!b->Absent() && b->Control()) fields.push_back(b);
    ASSERT_FALSE(fields.empty());
    auto refresh = [&pages] {
        for (TFieldBindings *p : pages) p->Refresh();
    };
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = std::uint8_t(rnd());
            ref[i] = round == 0 ? image[i] : std::uint8_t(rnd());  // the first pair equal
        }
        const TPanelImage imageBefore = image, refBefore = ref;
        refresh();
        ASSERT_TRUE(image == imageBefore) << "showing wrote the image";
        ASSERT_TRUE(ref == refBefore) << "showing wrote the reference";
        const std::vector<TShownField> first = ShownFields(fields);
        refresh();
        ASSERT_TRUE(image == imageBefore);
        const std::vector<TShownField> again = ShownFields(fields);
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const TFieldBinding &b = *fields[k];
            SCOPED_TRACE(::testing::Message() << b.Control()->objectName().toStdString() << " " << b.Col() << ","
                                              << b.Row() << " at " << b.Field().Address);
            EXPECT_EQ(again[k].value, first[k].value) << "an equal fill changed the value";
            EXPECT_EQ(again[k].caret, first[k].caret) << "an equal fill moved the caret";
            EXPECT_EQ(again[k].color, first[k].color);
            if (again[k].seen) {
                EXPECT_EQ(again[k].color == clChanged, b.Highlights() && b.Changed());
            }
        }
    }
    // A bit of the field's own in the reference lights it, one outside its mask does not
    // (a field highlighted by its text lights when the text differs).
    ref = image;
    refresh();
    for (TFieldBinding *b : fields) {
        if (!b->Highlights()) continue;
        const TFieldSpec f = b->Field();
        SCOPED_TRACE(::testing::Message() << b->Control()->objectName().toStdString() << " " << b->Col() << ","
                                          << b->Row() << " at " << f.Address);
        const int bits = 8 * (f.Mask ? std::min(f.Size, 4) : f.Size);
        std::vector<int> own, other;
        for (int bit = 0; bit < bits; ++bit) (!f.Mask || (f.Mask >> bit) & 1 ? own : other).push_back(bit);
        for (const std::vector<int> *set : {&own, &other}) {
            if (set->empty()) continue;
            const int bit = (*set)[rnd() % set->size()];
            std::uint8_t &r = ref[std::size_t(f.Address + bit / 8)];
            r ^= std::uint8_t(1u << (bit % 8));
            b->Highlight();
            const bool lit = b->HighlightsByText() ? b->ComparedText(TImageBytes(image)) != b->ComparedText(TImageBytes(ref))
                                                   : set == &own;
            EXPECT_EQ(b->Changed(), lit) << "bit " << bit;
            const TShownField s = ShownFields({b}).front();
            if (s.seen) {
                EXPECT_EQ(s.color == clChanged, lit) << "bit " << bit;
            }
            r ^= std::uint8_t(1u << (bit % 8));
            b->Highlight();
        }
    }
    ASSERT_TRUE(ref == image);
}
}  // namespace ui
