#include "kv10/Dane10Shared.h"
#include <QBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "kv10/Kv10Fields.h"

namespace kv10 {
namespace {
Dl_Dt *TimerVar(int row)
{
    static Dl_Dt *const t[4] = {&pv::timer_0, &pv::timer_1, &pv::timer_2, &pv::timer_3};
    if (row < 1 || row > 4) RaiseRangeError("timer", row, 1, 4);
    return t[row - 1];
}
}

TStringGrid *BuildGlobalTimesGrid(QWidget *parent)
{
    auto *g = new TStringGrid(parent, 2, 4);
    g->setObjectName(QStringLiteral("SG_T"));
    g->SetFixedRows(0);
    g->SetColWidths(0, 190);
    g->SetColWidths(1, 80);
    g->SetDefaultRowHeight(20);
    const int rows[4] = {txt::dnTEntry, txt::dnTExit, txt::dnTAlarm, txt::dnTAcDelay};
    for (int r = 0; r < 4; ++r) g->SetCells(0, r, Tekst(rows[r]));
    g->SetOptions(g->Options() | goEditing);
    g->OnGetEditMask = [](TObject *, int, int row, QString &m) {
        m = QStringLiteral("90 ") + Tekst(row == 3 ? txt::dnMin : txt::dnSec) + QStringLiteral(";1;_");
    };
    return g;
}

TStringGrid *BuildCountersGrid(QWidget *parent)
{
    auto *g = new TStringGrid(parent, 4, 3);
    g->setObjectName(QStringLiteral("SG_L"));
    g->SetDefaultRowHeight(20);
    g->SetDefaultColWidth(40);
    g->SetColWidths(0, 190);
    g->SetCells(0, 0, Tekst(txt::dnLCounters));
    for (int c = 1; c <= 3; ++c) g->SetCells(c, 0, QStringLiteral(" %1").arg(c));
    g->SetCells(0, 1, Tekst(txt::dnLMax));
    g->SetCells(0, 2, Tekst(txt::dnLTime) + QLatin1Char('(') + Tekst(txt::dnSec) + QLatin1Char(')'));
    g->SetOptions(g->Options() | goEditing);
    g->OnGetEditMask = [](TObject *, int, int row, QString &m) {
        m = row == 1 ? QStringLiteral("0") : QStringLiteral("990");
    };
    return g;
}

TStringGrid *BuildTimersGrid(QWidget *parent, int functionWidth, bool withSwitch)
{
    auto *g = new TStringGrid(parent, withSwitch ? 5 : 4, 5);
    g->setObjectName(QStringLiteral("SG_TMR"));
    g->SetDefaultRowHeight(20);
    g->SetColWidths(0, 50);
    g->SetColWidths(1, 60);
    g->SetColWidths(2, 60);
    g->SetColWidths(3, functionWidth);
    if (withSwitch) g->SetColWidths(4, 30);
    const int heads[4] = {txt::dnTmrTimer, txt::dnTmrOn, txt::dnTmrOff, txt::dnTmrFunc};
    for (int c = 0; c < 4; ++c) g->SetCells(c, 0, Tekst(heads[c]));
    if (withSwitch) g->SetCells(4, 0, QStringLiteral("P"));
    for (int r = 1; r <= 4; ++r) g->SetCells(0, r, QStringLiteral(" %1").arg(r));
    g->OnGetEditMask = [](TObject *, int col, int, QString &m) {
        m = col == 3 ? QStringLiteral("A") : QStringLiteral("90:00");
    };
    return g;
}

int CounterAddr(int col, int row)
{
    return row == 1 ? Addr(pv::licz_ll1, col - 1) : Addr(pv::twd_lc1, col - 1);
}

int GlobalTimeAddr(int row) { return row == 3 ? Addr(pv::ac_trdel) : Addr(pv::ee_gt_we, row); }

int TimerTimeAddr(int col, int row) { return Addr(*TimerVar(row), col == 1 ? 0 : 2, 2); }

int TimerFunctionAddr(int row) { return Addr(pv::tim_fun, row <= 2 ? 0 : 1); }

void WritePairSwapped(const QString &text, std::span<std::uint8_t> field)
{
    if (text.size() == 6 && CurrentUserHas(urCommPasswords)) WritePairSwappedCode(field, 0, text);
}

void WireRevealButton(TSpeedButton *b, TEdit *e, bool service)
{
    b->OnMouseDown = [e, service](TObject *, TMouseButton, TShiftState, int, int) {
        if (service ? CurrentUser == 1 : CurrentUserHas(urCommPasswords)) e->SetPasswordChar(QChar());
    };
    b->OnMouseUp = [e](TObject *, TMouseButton, TShiftState, int, int) { e->SetPasswordChar(QLatin1Char('*')); };
}

void StoreServicePassword(const QString &text, bool sixByteForm)
{
    // The service password is a communication secret: the same right guards it.
    const int size = sixByteForm ? 6 : 3;
    if (const int a = Addr(pv::haslo_serw, 0, size); a >= 0)
        WriteServicePassword(text, TBytesOut(PanelImage.data() + a, std::size_t(size)), sixByteForm);
}

void WriteServicePassword(const QString &text, std::span<std::uint8_t> field, bool sixByteForm)
{
    if (!CurrentUserHas(urCommPasswords)) return;
    QString t = text.left(6);
    while (t.size() < 6) t += QLatin1Char('A');
    WriteServiceCode(field, 0, sixByteForm, t);
}

void BuildInputHeadings(QWidget *page, QBoxLayout *lay, const QString &zones, TStaticText *&zonesText,
                        TStaticText *&optionsText)
{
    auto *caps = new QWidget(page);
    caps->setFixedHeight(20);
    zonesText = new TStaticText(caps, zones);
    optionsText = new TStaticText(caps, Tekst(txt::dnTabOpc));
    zonesText->setObjectName(QStringLiteral("StaticText5"));
    optionsText->setObjectName(QStringLiteral("StaticText6"));
    for (TStaticText *t : {zonesText, optionsText}) {
        t->setAlignment(Qt::AlignCenter);
        t->setFrameShape(QFrame::Panel);
        t->setFrameShadow(QFrame::Sunken);
    }
    lay->addWidget(caps);
}

void PlaceInputHeadings(TStringGrid *g, QWidget *zones, int firstZone, int lastZone, QWidget *opts, int firstOpt,
                        int lastOpt)
{
    auto left = [g](int c) { const TRect r = g->CellRect(c, 0); return r.Width() > 0 ? r.Left : 0; };
    auto right = [g](int c) { const TRect r = g->CellRect(c, 0); return r.Width() > 0 ? r.Right : 0; };
    const int x0 = g->x() + g->viewport()->x() - zones->parentWidget()->x();
    const int lo = left(firstOpt);
    opts->setVisible(lo > 0 || g->LeftCol() <= firstOpt);
    opts->move(x0 + lo + 1, 0);
    if (right(lastOpt) > 0) opts->resize(right(lastOpt) - lo + 2, 20);
    const int lz = x0 + left(firstZone);
    zones->move(lz, 0);
    const int rz = x0 + right(lastZone);
    zones->setVisible(right(lastZone) > 0 && rz > lz);
    if (zones->isVisible()) zones->resize(rz - lz + 2, 20);
}

bool ApplyTriggerScope(int mask, TRadioButton *all, TRadioButton *zones, TRadioButton *inputs)
{
    const int scope = (mask >> 5) & 7;
    all->SetEnabled(scope != 0);
    zones->SetEnabled(scope == 2 || scope == 3 || scope >= 6);
    inputs->SetEnabled(scope >= 4);
    if (scope <= 1) all->SetChecked(true);
    if (scope == 2 || scope == 3) {
        zones->SetChecked(true);
        return true;
    }
    return false;
}

QString TriggerText(const std::uint8_t *inputs, int inputBytes, std::uint8_t options, int &kind)
{
    bool any = false;
    for (int i = 0; i < inputBytes; ++i) any = any || inputs[i];
    if (any) {
        kind = 3;
        return Tekst(txt::dnTabWe) + QLatin1Char(':') + BitsToList(inputs, inputBytes);
    }
    const std::uint8_t nib = options & 0x0F;
    if (nib) {
        kind = 2;
        return Tekst(txt::dnTabStr) + QLatin1Char(':') + BitsToList(&nib, 1);
    }
    kind = 1;
    return Tekst(txt::dnWyAll);
}
}
