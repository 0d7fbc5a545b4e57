#include "comm/KeypadParts.h"
#include <algorithm>
#include <QKeyEvent>
#include "comm/Online.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/UnitConst.h"
#include "platform/VclGrid.h"

TZShape *NewKeypadShape(QWidget *parent, int x, int y, int w, int h, const QString &text, bool bold, int pen)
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

TLabel *NewKeypadLabel(QWidget *parent, int x, int y, const QString &text)
{
    auto *l = new TLabel(parent, text);
    l->move(x, y);
    l->adjustSize();
    return l;
}

std::uint8_t ImageVarByte(const Dl_Dt &v, int offset)
{
    if (v.a == NoVarAddress || v.a + offset >= 1024 || v.a + offset < 0) return 0;
    return PanelImage[v.a + offset];
}

QString KeypadLcdName(int base, int slot) { return ReadLcdName16(LcdImages[0], base, slot).trimmed(); }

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

int KeypadCharCode(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c == QLatin1Char('#')) return KeyHash;
    if (c == QLatin1Char('*')) return KeyStar;
    return -1;
}

int KeypadKeyCode(int qtKey)
{
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) return KeyHash;
    if (qtKey == Qt::Key_Delete) return KeyStar;
    return -1;
}

bool KeypadEvent(QObject *o, QEvent *e, const std::array<TZShape *, 12> &keys, bool visible, const TKeypadInput &in)
{
    if (auto *key = dynamic_cast<TZShape *>(o); key && std::find(keys.begin(), keys.end(), key) != keys.end()) {
        if (e->type() == QEvent::MouseButtonPress) {
            in.Down(key);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            in.Up(key);
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && visible) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (in.KeyDown(k->key())) return true;
        const QString t = k->text();
        if (t.size() == 1 && t.at(0).isPrint()) {
            in.KeyPress(t.at(0));
            return true;
        }
    }
    return false;
}
