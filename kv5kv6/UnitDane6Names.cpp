// KV-6 names page: the keypad names of inputs, outputs, zones and users, kept in
// image 1 of LcdImages in the KV-10 keypad layout.
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/Teksty.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv5kv6/UnitDane6.h"
#include "platform/FieldBinding.h"

namespace {
// Sixteen optional characters, one for each byte of a name slot, with a space for a blank.
const QString NameMask = QStringLiteral("cccccccccccccccc;1; ");

TStringGrid *NameGrid(QWidget *parent, const char *name, int rows, const QString &header)
{
    auto *g = new TStringGrid(parent, 2, rows + 1);
    g->setObjectName(QString::fromLatin1(name));
    g->SetDefaultRowHeight(18);
    g->SetColWidths(0, 28);
    g->SetColWidths(1, 150);
    g->SetOptions(g->Options() | goEditing);
    g->SetFontName(QStringLiteral("Liberation Mono"));
    g->SetCells(1, 0, header);
    // Each row counts as 19 pixels, 18 plus its grid line, and 8 are added for the frame. Eight
    // inputs give 9 * 19 + 8 = 179. All rows fit, which is why the scroll bars can be off.
    g->setFixedSize(28 + 150 + 8, (rows + 1) * 19 + 8);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return g;
}
}

void TFormKV6::BuildNamesPage()
{
    auto *lay = new QHBoxLayout(TabSheetLCD);
    SGwe = NameGrid(TabSheetLCD, "SGwe", 8, TekstLine(txt::k6NameHeads, 0));
    SGwy = NameGrid(TabSheetLCD, "SGwy", 5, TekstLine(txt::k6NameHeads, 1));
    SGstr = NameGrid(TabSheetLCD, "SGstr", 2, TekstLine(txt::k6NameHeads, 2));
    // Thirteen rows: the first is labelled M, the other twelve are numbered from 1 by NameLabel.
    SGusr = NameGrid(TabSheetLCD, "SGusr", 13, TekstLine(txt::k6NameHeads, 3));
    lay->addLayout(kv10::WidgetColumn({SGwe, SGwy}));
    lay->addLayout(kv10::WidgetColumn({SGstr}));
    lay->addLayout(kv10::WidgetColumn({SGusr}));
    lay->addStretch();
    for (TStringGrid *g : {SGwe, SGwy, SGstr, SGusr}) {
        g->OnGetEditMask = [this, g](TObject *, int c, int r, QString &m) { SGweGetEditMask(g, c, r, m); };
    }
}

// Start address of the grid's block of names; BindNames adds 16 per row. An unknown grid gives -1.
int TFormKV6::NameBase(const TStringGrid *g) const
{
    if (g == SGwe) return LcdInputNamesAddr;
    if (g == SGwy) return LcdOutputNamesAddr;
    if (g == SGstr) return LcdPartitionNamesAddr;
    if (g == SGusr) return LcdUserNamesAddr;
    return -1;
}

QString TFormKV6::NameLabel(const TStringGrid *g, int row) const
{
    if (g == SGstr) return QStringLiteral(" ") + QChar('A' + row - 1);
    // The M row takes the first slot, so the numbered labels lag one behind the rows: row 2 is
    // labelled as 1.
    if (g == SGusr) return row == 1 ? QStringLiteral(" M") : LcdRowLabel(row - 1);
    return LcdRowLabel(row);
}

QString TFormKV6::NameDefault(const TStringGrid *g, int row) const
{
    // The line numbers follow the order of the headings in BuildNamesPage, and a grid that matches
    // none of the first three is taken for the users.
    const int line = g == SGwe ? 0 : g == SGwy ? 1 : g == SGstr ? 2 : 3;
    return TekstLine(txt::k6NameDefaults, line) + NameLabel(g, row);
}

void TFormKV6::BindNames()
{
    // The bindings are created once and kept, since neither the image nor the slot addresses
    // change between showings.
    if (!m_names.Fields) {
        // Image 1 of LcdImages has no reference copy: no highlight.
        m_names.Fields = std::make_unique<TFieldBindings>(TImageBytes(LcdImages[0]), TImageBytes());
        // Row r uses the 16 bytes from NameBase(g) + (r - 1) * 16, so row 3 starts 32 bytes into
        // the block.
        for (TStringGrid *g : {SGwe, SGwy, SGstr, SGusr})
            for (int r = 1; r < g->RowCount(); ++r)
                // An empty slot shows its default; the default is stored only by an edit.
                m_names.Fields->BindCell(g, 1, r, {NameBase(g) + (r - 1) * 16, 16, 0})
                    .Text([this, g, r](const TFieldBytes &b) {
                              const QString name = ReadLcdName16(TBytesIn(b.data(), b.size()), 0, 1);
                              return HasVisibleChars(name) ? name : NameDefault(g, r);
                          },
                          [](const QString &t, TFieldBytes &b) { WriteLcdName16(TBytesOut(b.data(), b.size()), 0, 1, t); });
    }
}

void TFormKV6::ShowNames()
{
    // Must come first: m_names.Fields is null until BindNames has run, and it is dereferenced
    // below.
    BindNames();
    for (TStringGrid *g : {SGwe, SGwy, SGstr, SGusr})
        for (int r = 1; r < g->RowCount(); ++r) g->SetCells(0, r, NameLabel(g, r));
    m_names.Fields->Refresh();
    for (TStringGrid *g : {SGwe, SGwy, SGstr, SGusr}) g->Invalidate();
}

void TFormKV6::SGweGetEditMask(TStringGrid *, int col, int, QString &mask)
{
    if (col == 1) mask = NameMask;
}

void TFormKV6::SGweSetEditText(TStringGrid *g, int col, int row, const QString &text)
{
    // A cell without a binding, such as one in the label column, ignores the text.
    if (TFieldBinding *b = BoundCell(g, col, row)) b->WriteString(text);
}
