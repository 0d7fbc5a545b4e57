#include "comm/KeypadParts.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "platform/VclGrid.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"

namespace keypad {
TZShape *NewShape(QWidget *parent, int x, int y, int w, int h, const QString &text, bool bold, int pen)
{
    auto *s = new TZShape(parent);
    s->SetShape(stEllipse);
    s->setGeometry(x, y, w, h);
    s->Brush().SetColor(clBtnFace);
    s->Pen().SetColor(clBlack);
    s->Pen().SetWidth(pen);
    QFont f = s->Font().Font();
    f.setBold(bold);
    s->SetFont(f, clBlack);
    s->SetText(text);
    s->SetShowText(true);
    s->SetCenteredText(true);
    return s;
}

TLabel *NewLabel(QWidget *parent, int x, int y, const QString &text)
{
    auto *l = new TLabel(parent, text);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QString LcdName(int base, int slot) { return ReadLcdName16(LcdImages[0], base, slot).trimmed(); }

// Image byte at a variable's address plus an offset, 0 when the layout lacks it.
std::uint8_t VarByte(const Dl_Dt &v, int offset)
{
    if (v.a == NoVarAddress || v.a + offset >= 1024 || v.a + offset < 0) return 0;
    return PanelImage[v.a + offset];
}

void FillModemDetailsGrid(TStringGrid *g, const std::uint8_t *r)
{
    for (int row = 0; row < 16; ++row) {
        g->SetCells(0, row, IntToHexEven(std::uint32_t(row + 1)));
        g->SetCells(1, row, BitsToText(r[16 + row], 8));
    }
    for (int row = 0; row < 10; ++row) g->SetCells(2, row, BitsToText(r[32 + row], 8));
    for (int row = 0; row < 4; ++row) g->SetCells(3, row, BitsToText(r[39 + row], 8));
    g->SetCells(2, 15, BitsToText(r[38], 8));
}
}  // namespace keypad
