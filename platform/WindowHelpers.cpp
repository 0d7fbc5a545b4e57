#include "platform/WindowHelpers.h"
#include <QScrollArea>
#include <QVBoxLayout>
#include "platform/MaskEdit.h"
#include "platform/VclGrid.h"

QWidget *ScrollingPage(QWidget *page, const QString &scrollName, bool noMargins)
{
    auto *outer = new QVBoxLayout(page);
    if (noMargins) outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    if (!scrollName.isEmpty()) scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *box = new QWidget;
    scroll->setWidget(box);
    return box;
}

namespace {
template <class T>
void SetEdit(T *e, bool on)
{
    e->SetEnabled(on);
    e->SetReadOnly(!on);
    e->SetColor(on ? clWindow : clBtnFace);
    e->SetFontColor(on ? clWindowText : clBtnShadow);
}
template <class T>
void SetColoured(T *c, bool on)
{
    c->SetEnabled(on);
    c->SetColor(on ? clWindow : clBtnFace);
    c->SetFontColor(on ? clWindowText : clBtnShadow);
}
void SetControl(QWidget *control, bool on)
{
    if (!control) return;
    if (auto *m = dynamic_cast<TMaskEdit *>(control)) SetEdit(m, on);
    else if (auto *e = dynamic_cast<TEdit *>(control)) SetEdit(e, on);
    else if (auto *s = dynamic_cast<TSpinEdit *>(control)) SetEdit(s, on);
    else if (auto *c = dynamic_cast<TComboBox *>(control)) SetColoured(c, on);
    else if (auto *g = dynamic_cast<TStringGrid *>(control)) SetColoured(g, on);
    else control->setEnabled(on);
}

struct BitCells {
    int bytes, bits;
};
BitCells Layout(int bitCount)
{
    if (bitCount < 8) return {bitCount > 0 ? 1 : 0, std::max(0, bitCount)};
    return {bitCount / 8, 8};
}
void CheckBuffer(std::size_t size, int firstByte, int bytes)
{
    if (firstByte < 0 || static_cast<long long>(firstByte) + bytes > static_cast<long long>(size))
        RaiseRangeError("bit buffer", firstByte, 0, static_cast<long long>(size) - bytes);
}
}

void EnableControl(QWidget *control) { SetControl(control, true); }
void DisableControl(QWidget *control) { SetControl(control, false); }

bool CellSelected(int col, int row, const TStringGrid *grid)
{
    if (col == grid->Col() && row == grid->Row()) return true;
    const TGridRect s = grid->Selection();
    return col >= s.Left && col <= s.Right && row >= s.Top && row <= s.Bottom;
}

void HighlightSelectedCell(int col, int row, TStringGrid *grid)
{
    if (!CellSelected(col, row, grid)) return;
    grid->Canvas()->Font().SetColor(clHighlightText);
    grid->Canvas()->Brush().SetColor(clHighlight);
}

void AutoSizeColumn(TStringGrid *grid, int col)
{
    if (col < 0 || col >= grid->ColCount() || grid->RowCount() < 1) return;
    QString widest;
    int best = -1;
    for (int r = 1; r < grid->RowCount(); ++r) {
        QString t = grid->Cells(col, r);
        while (!t.isEmpty() && t.back() == ' ') t.chop(1);
        const int w = grid->Canvas()->TextWidth(t);
        if (w > best) {
            best = w;
            widest = t;
        }
    }
    if (widest.isEmpty()) return;
    grid->SetColWidths(col, best + 5);
}

QString PadToTextWidth(const TCanvas &canvas, const QString &text, const QString &reference)
{
    QString t = text;
    const int target = canvas.TextWidth(reference);
    if (canvas.TextWidth(QStringLiteral(" ")) <= 0) return t;
    while (canvas.TextWidth(t) < target) t += ' ';
    return t;
}

void BitsToCells(const std::uint8_t *buffer, std::size_t bufferSize, int firstByte, TStringGrid *grid,
                 int startCol, int startRow, int bitCount, bool alongRow, bool highestFirst)
{
    const BitCells l = Layout(bitCount);
    CheckBuffer(bufferSize, firstByte, l.bytes);
    for (int i = 0; i < l.bytes; ++i) {
        const std::uint8_t b = buffer[firstByte + i];
        for (int j = 0; j < l.bits; ++j) {
            const int bit = highestFirst ? 7 - j : j;
            const int c = alongRow ? startCol + 8 * i + j : startCol;
            const int r = alongRow ? startRow : startRow + 8 * i + j;
            grid->SetCells(c, r, (b >> bit) & 1 ? QStringLiteral(" X") : QString());
        }
    }
}

void CellsToBits(std::uint8_t *buffer, std::size_t bufferSize, int firstByte, TStringGrid *grid, int startCol,
                 int startRow, int bitCount, bool alongRow, bool highestFirst)
{
    const BitCells l = Layout(bitCount);
    CheckBuffer(bufferSize, firstByte, l.bytes);
    for (int i = 0; i < l.bytes; ++i) {
        std::uint8_t b = buffer[firstByte + i];
        for (int j = 0; j < l.bits; ++j) {
            const int bit = highestFirst ? 7 - j : j;
            const int c = alongRow ? startCol + 8 * i + j : startCol;
            const int r = alongRow ? startRow : startRow + 8 * i + j;
            if (grid->Cells(c, r) == QStringLiteral(" X"))
                b = static_cast<std::uint8_t>(b | (1u << bit));
            else
                b = static_cast<std::uint8_t>(b & ~(1u << bit));
        }
        buffer[firstByte + i] = b;
    }
}
