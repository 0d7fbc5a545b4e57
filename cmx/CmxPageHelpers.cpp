/*
 * Builds the labels, masked edits, eye buttons and fixed-size grids of the pages, and the read and
 * write functions that connect their text to bytes of the panel image. The codecs work on a whole
 * TPanelImage, while a binding hands over just the bytes of its field. So a reader copies those
 * bytes into an empty scratch image and decodes there, and a writer also copies the result back.
 */
#include "cmx/CmxPageHelpers.h"
#include <QPainter>
#include <QScrollBar>
#include <QPixmap>
#include "core/CmxFields.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"

namespace {
TPanelImage Scratch(const TFieldBytes &b)
{
    TPanelImage img{};
    for (std::size_t i = 0; i < b.size() && i < img.size(); ++i) img[int(i)] = b[i];
    return img;
}
}

// Precondition: ofs + b.size() stays within the image. Bytes outside the field read as zero.
TPanelImage CmxAtPlace(int ofs, const TFieldBytes &b)
{
    TPanelImage img{};
    for (std::size_t i = 0; i < b.size(); ++i) img[ofs + int(i)] = b[i];
    return img;
}

QStringList CmxTextLines(int id) { return Tekst(id).split(QLatin1Char('\n')); }

TLabel *CmxLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new TLabel(parent, caption);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

TMaskEdit *CmxEdit(QWidget *parent, const char *name, const QString &mask, int width)
{
    auto *e = new TMaskEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (!mask.isEmpty()) e->SetEditMask(mask);
    e->setFixedWidth(width);
    return e;
}

void CmxFitGrid(TStringGrid *g, int shownRows)
{
    const int line = g->GridLineWidth();
    int w = 2 * g->frameWidth() + line;
    for (int c = 0; c < g->ColCount(); ++c) w += g->ColWidths(c) + line;
    const int rows = shownRows > 0 ? shownRows : g->RowCount();
    int h = 2 * g->frameWidth() + line;
    for (int r = 0; r < rows; ++r) h += g->RowHeights(r) + line;
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (shownRows > 0 && shownRows < g->RowCount()) {
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w += g->verticalScrollBar()->sizeHint().width();
    } else {
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    g->setFixedSize(w, h);
}

TSpeedButton *CmxEyeButton(QWidget *parent, const char *name)
{
    auto *b = new TSpeedButton(parent);
    QPixmap pm(16, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    p.drawEllipse(QRectF(1, 2, 14, 8));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(6, 4, 4, 4));
    // The painter has to end before the pixmap is copied into the icon.
    p.end();
    b->setIcon(QIcon(pm));
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(22, 22);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

TWriteText CmxWriterAt(int ofs, std::function<void(TPanelImage &, const QString &)> write)
{
    return [ofs, write](const QString &s, TFieldBytes &b) {
        TPanelImage img = CmxAtPlace(ofs, b);
        write(img, s);
        // Only the field's own bytes come back; what a codec writes elsewhere in the image is
        // dropped.
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = img[ofs + int(i)];
    };
}

TReadText CmxPhoneReader(int n)
{
    return [n](const TFieldBytes &b) { return CmxReadPhone(Scratch(b), 0, n); };
}

TWriteText CmxPhoneWriter(int ofs, int n)
{
    return CmxWriterAt(ofs, [ofs, n](TPanelImage &img, const QString &s) { CmxWritePhone(img, s, ofs, n); });
}

TReadText CmxTextReader(int n)
{
    return [n](const TFieldBytes &b) { return CmxReadText(Scratch(b), 0, n); };
}

TWriteText CmxTextWriter(int ofs, int n)
{
    return CmxWriterAt(ofs, [ofs, n](TPanelImage &img, const QString &s) { CmxWriteText(img, s, ofs, n); });
}

QString CmxPeriodText(const TFieldBytes &b)
{
    // The limits are compared as two-character texts, and one pair out of range zeroes the whole
    // period: 02 25 10 fails on the hour, while hour 24 passes.
    QString s = IntToHexEven(b[0]) + IntToHexEven(b[1]) + IntToHexEven(b[2]);
    auto above = [&s](int i, const char *max) { return s.mid(2 * i, 2) > QLatin1String(max); };
    if (above(0, "31") || above(1, "24") || above(2, "59")) s = QStringLiteral("000000");
    return s;
}

void CmxSetPeriod(const QString &t, TFieldBytes &b)
{
    if (t.isEmpty()) {
        b[0] = b[1] = b[2] = 0;
        return;
    }
    const QString s = t.leftJustified(6, QLatin1Char(' '));
    for (int i = 0; i < 3; ++i) {
        QString pair = s.mid(2 * i, 2);
        // A blank tens digit counts as 0: " 5" becomes "05" and is stored as 0x05.
        if (!pair[0].isDigit()) pair[0] = QLatin1Char('0');
        b[std::size_t(i)] = std::uint8_t(HexToInt(pair));
    }
}

TFieldBinding &CmxBindPhoneCell(TFieldBindings &f, TStringGrid *g, int row, int ofs, int n, int col)
{
    return f.BindCell(g, col, row, {ofs, n}).Text(CmxPhoneReader(n), CmxPhoneWriter(ofs, n));
}

TFieldBinding &CmxBindBlockingCell(TFieldBindings &f, TStringGrid *g, int k, int row)
{
    const int at = CmxOptionBits2;
    return f.BindCell(g, k, row, {at, 1, 0xE0})
        .Text([at, k](const TFieldBytes &b) { return CmxBlockingInput(CmxAtPlace(at, b)) == k ? QStringLiteral(" X") : QString(); },
              CmxWriterAt(at, [k](TPanelImage &img, const QString &s) {
                  // A mark moves the choice to k. Clearing a cell drops the choice only if k held
                  // it, so blanking another column changes nothing.
                  if (!s.trimmed().isEmpty()) CmxSetBlockingInput(img, k);
                  else if (CmxBlockingInput(img) == k) CmxSetBlockingInput(img, 0);
              }))
        // Lit when this input's being the blocking one changed.
        .HighlightByText()
        .After([&f, g, row](TObject *) {
            // Marking input 2 takes the mark from input 3, so all four cells are read again. f is
            // held by reference and must outlive the binding.
            for (int i = 1; i <= 4; ++i)
                if (TFieldBinding *b = f.FindCell(g, i, row)) b->Refresh();
        });
}
