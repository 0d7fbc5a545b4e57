/*
 * Builds the grids, edits and headings of the editor pages, works out which stored byte stands
 * behind a grid cell, and ties the two together. The address functions turn a cell's column and
 * row into an address; the Bind functions hand that address to a binding with one rule for showing
 * the bytes and one for storing typed text. A store rule changes the bytes it is handed, and
 * refuses a text by leaving them as they were. A grid has to be built before it is bound, since
 * the bindings rely on the row and column order laid out here. The password rules check the
 * current user's right at the moment of storing.
 */
#include "kv10/Dane10Shared.h"
#include <QBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "kv10/Kv10Fields.h"

namespace kv10 {
namespace {
// Rows count from 1 and the table from 0, so row 1 is timer_0. The range check has to stay ahead
// of the indexing, because row is used unchecked after it.
Dl_Dt *TimerVar(int row)
{
    static Dl_Dt *const t[4] = {&pv::timer_0, &pv::timer_1, &pv::timer_2, &pv::timer_3};
    if (row < 1 || row > 4) RaiseRangeError("timer", row, 1, 4);
    return t[row - 1];
}
}

// The functions in the returned columns outlive this call, so they capture the helpers and
// lastType by value; references would dangle. Each store function undoes its text function: with
// lastType 20 a typed 12 becomes the BCD byte 0x12 and is decoded back to 12 for the type's name.
// The delay needs no decimal conversion, as its digits are read as hexadecimal: a typed 45 is
// stored as 0x45 and shown as 45.
std::vector<TInputColumn> TypedInputColumns(int lastType)
{
    const auto unit = [](int id) { return QLatin1Char(' ') + Tekst(id); };
    const auto num = [](const QString &t) { return StrToIntDef0(t); };
    return {
        {&pv::czulosc_we, "9990", [unit](std::uint8_t b) { return QString::number(ReadSensitivityMs(b)) + unit(txt::dnMs); },
         [num](const QString &t) { return SensitivityByte(num(t)); }},
        {&pv::typ_czujnik, "0", [](std::uint8_t b) { return InputWiringName(b, true); },
         [num](const QString &t) { return std::uint8_t(std::min(num(t), 5)); }},
        {&pv::typ_wejscia, "90", [](std::uint8_t b) { return InputTypeName(BcdToByte(b), true); },
         [num, lastType](const QString &t) { return ByteToBcd(std::min(num(t), lastType)); }},
        {&pv::czas_na_we, "90", [unit](std::uint8_t b) { return IntToHexEven(b) + unit(txt::dnSec); },
         [](const QString &t) { return std::uint8_t(HexToInt(t) & 0xFF); }},
    };
}

TStringGrid *BuildGlobalTimesGrid(QWidget *parent)
{
    auto *g = new TStringGrid(parent, 2, 4);
    g->setObjectName(QStringLiteral("SG_T"));
    // There is no heading row here, so a grid row is directly the row GlobalTimeAddr expects.
    g->SetFixedRows(0);
    g->SetColWidths(0, 190);
    g->SetColWidths(1, 80);
    g->SetDefaultRowHeight(20);
    const int rows[4] = {txt::dnTEntry, txt::dnTExit, txt::dnTAlarm, txt::dnTAcDelay};
    for (int r = 0; r < 4; ++r) g->SetCells(0, r, Tekst(rows[r]));
    g->SetOptions(g->Options() | goEditing);
    // The 1 after the first semicolon keeps the mask's literals in the text, so an edited value
    // arrives with its unit. BindGlobalTimes therefore reads just the first two characters.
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
    // The maximum count takes a single digit and the time up to three; BindCounters applies the
    // real limits when it stores.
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
    // The function mask accepts a letter as well as a digit because the code is one hexadecimal
    // digit: functions 10 and 11 are typed as A and B.
    g->OnGetEditMask = [](TObject *, int col, int, QString &m) {
        m = col == 3 ? QStringLiteral("A") : QStringLiteral("90:00");
    };
    return g;
}

// Columns count from 1 and bytes from 0, so column 3 is the byte at offset 2. A row other than 1
// is taken as the time row.
int CounterAddr(int col, int row)
{
    return row == 1 ? Addr(pv::licz_ll1, col - 1) : Addr(pv::twd_lc1, col - 1);
}

// The first three times lie side by side in ee_gt_we; the fourth has a variable of its own, so the
// row can't simply serve as an offset for it.
int GlobalTimeAddr(int row) { return row == 3 ? Addr(pv::ac_trdel) : Addr(pv::ee_gt_we, row); }

// A timer variable keeps the on time in bytes 0 and 1 and the off time in bytes 2 and 3. A row
// outside 1..4 ends in TimerVar's range error.
int TimerTimeAddr(int col, int row) { return Addr(*TimerVar(row), col == 1 ? 0 : 2, 2); }

// Two timers share a byte: rows 1 and 2 get byte 0, rows 3 and 4 byte 1. The address alone doesn't
// tell them apart; BindTimers picks the nibble.
int TimerFunctionAddr(int row) { return Addr(pv::tim_fun, row <= 2 ? 0 : 1); }

// With another length, or without the right, the field keeps its bytes, so a half-typed password
// never replaces the stored one.
void WritePairSwapped(const QString &text, std::span<std::uint8_t> field)
{
    if (text.size() == 6 && CurrentUserHas(urCommPasswords)) WritePairSwappedCode(field, 0, text);
}

void WireRevealButton(TSpeedButton *b, TEdit *e, bool service)
{
    // The right is tested on each press, so a change of user counts without wiring again. The edit
    // is captured as a pointer and has to live as long as the button can be pressed.
    b->OnMouseDown = [e, service](TObject *, TMouseButton, TShiftState, int, int) {
        if (service ? CurrentUser == 1 : CurrentUserHas(urCommPasswords)) e->SetPasswordChar(QChar());
    };
    // Releasing masks the edit without any test, so it ends up hidden whoever pressed.
    b->OnMouseUp = [e](TObject *, TMouseButton, TShiftState, int, int) { e->SetPasswordChar(QLatin1Char('*')); };
}

void WriteServicePassword(const QString &text, std::span<std::uint8_t> field, bool sixByteForm)
{
    // The service password is a communication secret: the same right guards it.
    if (!CurrentUserHas(urCommPasswords)) return;
    // The code handed on is exactly six characters long: "12" becomes "12AAAA", a longer text is
    // cut, and an empty one becomes "AAAAAA" and is stored, not skipped.
    QString t = text.left(6);
    while (t.size() < 6) t += QLatin1Char('A');
    WriteServiceCode(field, 0, sixByteForm, t);
}

void BuildEditorTabs(TPageControl *pc, const TEditorTabs &t)
{
    // The pairs hold references to the caller's pointers, so the assignment in the loop sets the
    // window's own members. The order of the entries is the order in which the pages are created.
    const std::pair<TTabSheet *&, const char *> tabs[] = {
        {t.Info, "TabSheetInfo"}, {t.Opc, "TabSheetOpc"}, {t.Lcd, "TabSheetLCD"}, {t.We, "TabSheetWe"},
        {t.Str, "TabSheetStr"},   {t.Wy, "TabSheetWy"},   {t.Mon, "TabSheetMon"}, {t.Tel, "TabSheetTel"}};
    for (const auto &[sheet, name] : tabs) {
        sheet = new TTabSheet(pc);
        sheet->setObjectName(QString::fromLatin1(name));
    }
}

QVBoxLayout *WidgetColumn(std::initializer_list<QWidget *> widgets)
{
    // The layout has no parent yet; the caller has to set it on a widget or add it to another
    // layout, which then owns it.
    auto *col = new QVBoxLayout;
    for (QWidget *w : widgets) col->addWidget(w);
    col->addStretch();
    return col;
}

bool Kv10NewerPhone() { return IsKv10Telim(DeviceType); }

TReadText PhoneReader(TNewerPhone newer)
{
    // The form is asked for at every read, not once at binding, so the same reader follows a
    // change of device type.
    return [newer](const TFieldBytes &b) {
        const TBytesIn in(b.data(), b.size());
        return newer() ? ReadPhoneNumber(in, 0) : ReadPhoneNumberPlain(in, 0);
    };
}

TWriteText PhoneWriter()
{
    return [](const QString &t, TFieldBytes &b) {
        // The test counts the number's digits, not the characters of the text. Beyond 16 the bytes
        // stay as they are, and the caller has to show the stored number again.
        if (PhoneNumberDigits(t) <= 16) WritePhoneNumber(t, TBytesOut(b.data(), b.size()), 0);
    };
}

void BindGlobalTimes(TFieldBindings &page, TStringGrid *g, bool paintedByGrid)
{
    for (int r = 0; r < 4; ++r) {
        const int unit = r == 3 ? txt::dnMin : txt::dnSec;
        // A stored 0x30 shows as "30" and the unit; on the way back the left two characters are
        // read as hexadecimal and give 0x30 again, so no decimal conversion may be added to one
        // side alone.
        page.BindCell(g, 1, r, {FieldAddress(GlobalTimeAddr(r)), 1, 0})
            .Text([unit](const TFieldBytes &b) { return IntToHexEven(b.at(0)) + QLatin1Char(' ') + Tekst(unit); },
                  [](const QString &t, TFieldBytes &b) { b.at(0) = std::uint8_t(HexToInt(t.left(2)) & 0xFF); })
            .PaintedByGrid(paintedByGrid);
    }
}

void BindCounters(TFieldBindings &page, TStringGrid *g, bool paintedByGrid)
{
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            // The limit is applied before the value is narrowed to a byte: a typed 300 stores 255,
            // where a bare cast would leave 44.
            const int limit = r == 1 ? 7 : 255;
            page.BindCell(g, c, r, {FieldAddress(CounterAddr(c, r)), 1, 0})
                .Text([](const TFieldBytes &b) { return QString::number(b.at(0)); },
                      [limit](const QString &t, TFieldBytes &b) { b.at(0) = std::uint8_t(std::min(StrToIntDef0(t), limit)); })
                .PaintedByGrid(paintedByGrid);
        }
}

void BindTimers(TFieldBindings &page, TStringGrid *g, std::function<QString(int, int)> functionText, bool keepOnEmpty)
{
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 2; ++c)
            page.BindCell(g, c, r, {FieldAddress(TimerTimeAddr(c, r)), 2, 0})
                .Text([](const TFieldBytes &b) { return TimeHHMMText(b.at(0), b.at(1)); },
                      [](const QString &t, TFieldBytes &b) { TimeHHMMBytes(t, b.at(0), b.at(1)); })
                .PaintedByGrid();
        // Odd rows own the high nibble and even rows the low one, so rows 1 and 2 can share a byte
        // without touching each other's function.
        const std::uint8_t nib = r % 2 ? 0xF0 : 0x0F;
        const int shift = r % 2 ? 4 : 0;
        page.BindCell(g, 3, r, {FieldAddress(TimerFunctionAddr(r)), 1, nib})
            .Text([functionText, r, nib, shift](const TFieldBytes &b) { return functionText(r, (b.at(0) & nib) >> shift); },
                  [keepOnEmpty, nib, shift](const QString &t, TFieldBytes &b) {
                      if (keepOnEmpty && t.trimmed().isEmpty()) return;
                      int v = int(HexToInt(t.left(1)));
                      // B (11) is the last function code; a typed C reads as 12 and becomes 0.
                      if (v > 11) v = 0;
                      // The neighbouring timer's nibble is kept: with 0x35 stored, typing A in row
                      // 1 gives 0xA5.
                      b.at(0) = std::uint8_t((b.at(0) & ~nib) | (v << shift));
                  })
            .PaintedByGrid();
    }
}

void BuildPasswordEdits(QWidget *box, TEdit *&cent, TEdit *&komp, TEdit *&service)
{
    cent = new TEdit(box);
    komp = new TEdit(box);
    service = new TEdit(box);
    cent->setObjectName(QStringLiteral("Edit2"));
    komp->setObjectName(QStringLiteral("Edit3"));
    service->setObjectName(QStringLiteral("Edit4"));
    for (TEdit *e : {cent, komp, service}) e->SetMaxLength(6);
}

void BindPasswords(TFieldBindings &page, TEdit *cent, TEdit *komp, TEdit *service, bool sixByteService)
{
    // Showing stores nothing: a pattern the edit cannot show (the service password does not show
    // every byte back) stays.
    for (auto [e, v] : {std::pair{cent, &pv::has_cent}, std::pair{komp, &pv::has_komp}})
        page.Bind(e, {FieldAddress(Addr(*v, 0, 3)), 3, 0})
            .Text([](const TFieldBytes &b) { return ReadPairSwappedCode(TBytesIn(b.data(), b.size()), 0); },
                  [](const QString &t, TFieldBytes &b) { WritePairSwapped(t, TBytesOut(b.data(), b.size())); })
            .NoHighlight();
    // One flag sets the address length, the bound length and the form read and written; the three
    // have to agree.
    const bool six = sixByteService;
    page.Bind(service, {FieldAddress(Addr(pv::haslo_serw, 0, six ? 6 : 3)), six ? 6 : 3, 0})
        .Text([six](const TFieldBytes &b) { return ReadServiceCode(TBytesIn(b.data(), b.size()), 0, six); },
              [six](const QString &t, TFieldBytes &b) { WriteServicePassword(t, TBytesOut(b.data(), b.size()), six); })
        .NoHighlight();
}

void BuildInputHeadings(QWidget *page, QBoxLayout *lay, const QString &zones, TStaticText *&zonesText,
                        TStaticText *&optionsText)
{
    // The strip has no layout on purpose: PlaceInputHeadings moves and sizes the two headings by
    // hand, and a layout would override it.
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
    // A cell scrolled out of view has an empty rectangle, so 0 from these two helpers means "not
    // on screen".
    auto left = [g](int c) { const TRect r = g->CellRect(c, 0); return r.Width() > 0 ? r.Left : 0; };
    auto right = [g](int c) { const TRect r = g->CellRect(c, 0); return r.Width() > 0 ? r.Right : 0; };
    // Turns a grid column's position into one on the strip. Both x values are taken from their own
    // parents, so the grid and the strip have to be children of the same widget.
    const int x0 = g->x() + g->viewport()->x() - zones->parentWidget()->x();
    const int lo = left(firstOpt);
    opts->setVisible(lo > 0 || g->LeftCol() <= firstOpt);
    opts->move(x0 + lo + 1, 0);
    // When the last option column is out of view the heading keeps its previous width.
    if (right(lastOpt) > 0) opts->resize(right(lastOpt) - lo + 2, 20);
    const int lz = x0 + left(firstZone);
    zones->move(lz, 0);
    const int rz = x0 + right(lastZone);
    // The zones heading disappears once its last column is out of view. If only the first one is
    // scrolled away, it starts at the viewport's left edge and covers what remains.
    zones->setVisible(right(lastZone) > 0 && rz > lz);
    // isVisible() is also false while the page itself is hidden, so the width is set only by a
    // call made when the page is on screen.
    if (zones->isVisible()) zones->resize(rz - lz + 2, 20);
}

bool ApplyTriggerScope(int mask, TRadioButton *all, TRadioButton *zones, TRadioButton *inputs)
{
    // A mask of 0x60 gives scope 3. Within the scope, the zones button needs the bit worth 2 and
    // the inputs button the bit worth 4.
    const int scope = (mask >> 5) & 7;
    all->SetEnabled(scope != 0);
    zones->SetEnabled(scope == 2 || scope == 3 || scope >= 6);
    inputs->SetEnabled(scope >= 4);
    // A type with no choice is forced to "all" and one limited to zones is forced to zones; for
    // scope 4 and above the checked button is left to the caller.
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
    // Inputs take precedence: one set bit in these bytes is enough to ignore the zones.
    for (int i = 0; i < inputBytes; ++i) any = any || inputs[i];
    if (any) {
        kind = 3;
        return Tekst(txt::dnTabWe) + QLatin1Char(':') + BitsToList(inputs, inputBytes);
    }
    // Just the low half of options names zones; for 0x35 the list is made from 5, and the upper
    // bits have no effect on the text.
    const std::uint8_t nib = options & 0x0F;
    if (nib) {
        kind = 2;
        return Tekst(txt::dnTabStr) + QLatin1Char(':') + BitsToList(&nib, 1);
    }
    kind = 1;
    return Tekst(txt::dnWyAll);
}
}
