// Monitoring tab, the event-code sub-tabs: codes of the inputs, partitions and
// system events with their station flags, the test transmission and the AC delay.
#include <QGridLayout>
#include <QToolTip>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "kv10/CodeGridRules.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv10/UnitDane10Lcd.h"
#include "platform/GridCells.h"
#include "platform/MaskEdit.h"
#include "platform/WindowHelpers.h"

namespace {
// Sixteen bytes each, one per input: 784..799 for blocking and 800..815 for unblocking.
constexpr int LineBlockBase = 784, LineUnblockBase = 800;
// First of three bytes in a row: days, hours, minutes.
constexpr int TestPeriodOwn = 817, TestPeriodArmed = 828;
constexpr int ColS1 = 17, ColS2 = 18;  // station flags of the input-code grid
// Row counts include the heading row: seven code rows, or nine with line blocking and unblocking.
constexpr int WeRows8 = 8, WeRows10 = 10;
constexpr int OptZonePlus = 4, OptInputPlus = 5;  // bits of opcje_mon

// In the order of grid rows 1..7, which is also the order of the text lines that name them; a
// change here must be made in the texts too.
Dl_Dt *const InputCodeVars[7] = {&pv::_alarm_lin, &pv::_tamp_lin,    &pv::_trbl_lin,   &pv::_viol_lin,
                                 &pv::_rest_lin,  &pv::_tmplin_res, &pv::_trblin_res};
Dl_Dt *const ZoneCodeVars[4] = {&pv::_zd_str0, &pv::_zd_str1, &pv::_zd_str2, &pv::_zd_str3};
// Indexed by station, then partition; each entry starts two flag bytes, for rows 1..8 and 9..16.
Dl_Dt *const ZoneFlagVars[2][4] = {{&pv::zd_str0_s1, &pv::zd_str1_s1, &pv::zd_str2_s1, &pv::zd_str3_s1},
                                   {&pv::zd_str0_s2, &pv::zd_str1_s2, &pv::zd_str2_s2, &pv::zd_str3_s2}};
// Entry r - 1 belongs to grid row r. The S1 and S2 bits are worked out from the row alone, so
// moving an entry would give its event another event's flags.
Dl_Dt *const Sys1Vars[16] = {&pv::_ac_trbl,   &pv::_ac_rest,   &pv::_batt_trbl, &pv::_batt_rest,
                             &pv::_ovl_out1,  &pv::_ovl_o1res, &pv::_ovl_out2,  &pv::_ovl_o2res,
                             &pv::_ovl_aux,   &pv::_ovl_axres, &pv::_prnt_err,  &pv::_prnt_res,
                             &pv::_progs_on,  &pv::_progs_off, &pv::_dwnl_start, &pv::_dwnl_end};
Dl_Dt *const Sys2Vars[10] = {&pv::_ovl_out7, &pv::_ovl_o7res, &pv::_tlm_trbl, &pv::_ovr_stm,   &pv::_rtc_err,
                             &pv::_ram_err,  &pv::_restart,   &pv::_test_tlm, &pv::_ovl_out4, &pv::_ovl_o4res};
constexpr int Sys1AddrCol = 4, Sys2AddrCol = 2;

// Station flag byte of a flag cell; bit in `bit`. -1 when none.
int WeFlagAddr(int col, int row, int &bit)
{
    // Rows 1..7 have bits 0..6; rows 8 and 9 both use bit 7.
    bit = row >= 8 ? 7 : row - 1;
    return kv10::Addr(col == ColS1 ? pv::zd_we_s1 : pv::zd_we_s2);
}

int ZoneFlagAddr(int col, int row, int &bit)
{
    // Column 6 gives p = 1 and st = 2, the S2 flag of the second partition. A code column gives st
    // = 0 and would index ZoneFlagVars at -1, so callers check IsFlagCell first.
    const int p = (col - 1) / 3, st = (col - 1) % 3;  // st 1: S1, 2: S2
    // The bit starts again in the second byte: row 9 is bit 0 at offset 1.
    bit = (row - 1) % 8;
    return kv10::Addr(*ZoneFlagVars[st - 1][p], row > 8 ? 1 : 0);
}

int Sys1FlagAddr(int col, int row, int &bit)
{
    // Rows 1..8 lie in the first flag byte and 9..16 in the second, so row 10 is bit 1 of zd_sys2.
    bit = (row - 1) % 8;
    if (col == 2) return kv10::Addr(row <= 8 ? pv::zd_sys1_s1 : pv::zd_sys2_s1);
    return kv10::Addr(row <= 8 ? pv::zd_sys1_s2 : pv::zd_sys2_s2);
}


QString TestPeriodMask()
{
    const QString ed = EditionCode();
    if (ed == QLatin1String("CZ")) return QStringLiteral("!99 dny 99 hod. 99 min.;0;_");
    // An unescaped a is a mask character that stands for an input position; the backslash keeps it
    // as a letter.
    const QString days = ed == QLatin1String("GE") ? QStringLiteral("t\\age") : MaskLiteral(Tekst(txt::dnDays));
    return QStringLiteral("!99 ") + days + QStringLiteral(" 99 ") + MaskLiteral(Tekst(txt::dnHours)) + QStringLiteral(" 99 ") +
           MaskLiteral(Tekst(txt::dnMin)) + QStringLiteral(";0;_");
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------------
void TFormDn::BuildCodeTabs()
{
    // Inputs.
    {
        auto *l = new QVBoxLayout(TabSheetCodesIn);
        // Nineteen columns: the row name, sixteen inputs, S1 and S2.
        SG_KodyWE = BuildCodeGrid(TabSheetCodesIn, "SG_KodyWE", 19, WeRows10, 26, 130);
        for (int c = 1; c <= 16; ++c) SG_KodyWE->SetCells(c, 0, QString::number(c));
        SG_KodyWE->SetCells(ColS1, 0, QStringLiteral("S1"));
        SG_KodyWE->SetCells(ColS2, 0, QStringLiteral("S2"));
        // Rows 8 and 9 get their names in ShowInputCodes, as only some device types have them.
        for (int r = 1; r <= 7; ++r) SG_KodyWE->SetCells(0, r, TekstLine(txt::dnCodesInRows, r - 1));
        WireCodeGrid(SG_KodyWE);
        l->addWidget(SG_KodyWE);
        l->addStretch();
    }
    // Partitions.
    {
        auto *l = new QVBoxLayout(TabSheetCodesZone);
        // No gap, so the captions sit directly on the grid below.
        l->setSpacing(0);
        // The partition captions stand over the code columns.
        kv10::BuildZoneCodeGrids(TabSheetCodesZone, l, 4, 18, 150, txt::dnCodesZoneRows, SG_KodyStrX, SG_KodySTR,
                                 [this](TStringGrid *g) { WireCodeGrid(g); });
    }
    // System events, test transmission and AC delay.
    {
        auto *g = new QGridLayout(TabSheetCodesSys);
        QWidget *p = TabSheetCodesSys;
        // The last column of each system grid takes the address, and the row count includes the
        // heading: 16 events here and 10 in SG_sys2.
        SG_Sys1 = BuildCodeGrid(p, "SG_Sys1", 5, 17, 34, 190);
        SG_sys2 = BuildCodeGrid(p, "SG_sys2", 3, 11, 34, 190);
        for (TStringGrid *s : {SG_Sys1, SG_sys2}) s->SetCells(1, 0, Tekst(txt::dnCodesKod));
        SG_Sys1->SetCells(2, 0, QStringLiteral("S1"));
        SG_Sys1->SetCells(3, 0, QStringLiteral("S2"));
        // The address columns hold the code's image address; they are never shown.
        SG_Sys1->SetColWidths(Sys1AddrCol, 0);
        SG_sys2->SetColWidths(Sys2AddrCol, 0);
        WireCodeGrid(SG_Sys1);
        WireCodeGrid(SG_sys2);
        kv10::FitGrid(SG_Sys1);
        kv10::FitGrid(SG_sys2);
        // Spans three layout rows, so that SG_sys2, the test box and the delay box can stack
        // beside it.
        g->addWidget(SG_Sys1, 0, 0, 3, 1, Qt::AlignTop);
        g->addWidget(SG_sys2, 0, 1, Qt::AlignTop);

        GroupBoxTest = BuildTestEdits(p, Tekst(txt::dnTestGroup), "GroupBoxTest", TestPeriodMask(), TestPeriodMask(),
                                      [](int i) { return TekstLine(txt::dnTestLabels, i); });
        g->addWidget(GroupBoxTest, 1, 1, Qt::AlignTop);

        // Their changes and leaving them go through their bindings (BindSystemPage).
        SE_ACdel = kv10::BuildAcDelayBox(p, g, Tekst(txt::dnAcDelay), 0);
    }
}

void TFormDn::WireCodeGrid(TStringGrid *g)
{
    kv10::TCodeGridRoles r;
    // The roles read device type, station mode and code form when they are called, so a newly
    // loaded image needs no new wiring.
    r.Cell = [this, g](int c, int row) { return CodeCell(g, c, row); };
    r.StationMode = [this] { return StationMode(); };
    // The Telim mask keeps its dash in the text, which makes codes of three characters such as
    // 9-A; TelimCellHint counts on that form.
    r.Mask = [] { return TelimInUse() ? QStringLiteral(">A-A;1") : QStringLiteral(">Aa;; "); };
    r.EditFromDigits = [] { return !TelimInUse(); };  // Telim codes are typed in their own form
    // CodeGridKeyDown sets the key to 0 when it has moved the cell itself, and that is passed on
    // as handled.
    r.KeyDown = [this, g](int &k) {
        CodeGridKeyDown(g, k);
        return k == 0;
    };
    if (g == SG_KodyWE) {
        r.Shown = [this](int c, int row) { return InputCodeShown(c, row); };
        // Telim channels C to F do not exist: such a code is no code.
        r.Store = [this](int c, int row, const QString &text) {
            // An empty text gives a null character, which sorts below C and so takes the normal
            // way.
            const QChar first = text.isEmpty() ? QChar() : text[0];
            if (!TelimInUse() || first < QLatin1Char('C') || first > QLatin1Char('F')) return false;
            // The cell is blanked to match the byte, which the caller sets to 0 on true: typing
            // D-3 leaves no code.
            SG_KodyWE->SetCells(c, row, QStringLiteral("  "));
            return true;
        };
        // Blocking and unblocking of a line share one flag bit.
        r.Toggled = [this](int c, int row, bool on) {
            // The rows above have a bit of their own and nothing to follow.
            if (row < 8) return;
            for (int k : {8, 9})
                if (k < SG_KodyWE->RowCount()) SG_KodyWE->SetCells(c, k, on ? QStringLiteral(" X") : QString());
        };
    } else if (g == SG_KodySTR) {
        r.Shown = [this](int c, int row) { return ZoneCodeShown(c, row); };
    } else {
        r.Shown = [this, g](int c, int row) { return SysCodeShown(g, c, row); };
    }
    m_codeGrids.Wire(this, g, r);
    // Without tracking, Qt reports mouse moves only while a button is held, and the Telim hints
    // would not follow the pointer.
    g->setMouseTracking(true);
    g->viewport()->setMouseTracking(true);
    g->OnMouseMove = [this, g](TObject *, TShiftState, int x, int y) { CodeGridMouseMove(g, x, y); };
}

// ---- cell roles ------------------------------------------------------------------------------------
int TFormDn::InputCodeAddr(int col, int row) const
{
    if (col < 1 || col > 16 || row < 1) return -1;
    // One byte per input in each table: row 3, column 5 is _trbl_lin + 4.
    if (row <= 7) return kv10::Addr(*InputCodeVars[row - 1], col - 1);
    // A missing row gives -1, which makes the cell grey and keeps it from being selected.
    if (!IsKv10Telim(DeviceType) || row > 9) return -1;
    return (row == 8 ? LineBlockBase : LineUnblockBase) + col - 1;
}

int TFormDn::ZoneCodeAddr(int col, int row) const
{
    // Only columns 1, 4, 7 and 10 hold codes; the flag columns between them give -1.
    if (col < 1 || col > 10 || (col - 1) % 3 != 0 || row < 1 || row > 18) return -1;
    const int p = (col - 1) / 3;
    if (row <= 16) return kv10::Addr(*ZoneCodeVars[p], row - 1);
    // The two last rows are laid out the other way round: one table per row with a byte per
    // partition, where the rows above have one table per partition.
    return kv10::Addr(row == 17 ? pv::_wewy_us : pv::_tm_kktr, p);
}

int TFormDn::SysCodeAddr(const TStringGrid *g, int row) const
{
    // The address comes from the hidden column that ShowSystemCodes fills, so that must run before
    // the cells are bound.
    const int col = g == SG_Sys1 ? Sys1AddrCol : Sys2AddrCol;
    if (row < 1 || row >= g->RowCount()) return -1;
    const int a = StrToIntDef0(g->Cells(col, row));
    // 0 counts as no address, so an empty text gives -1 like one beyond the image.
    return a > 0 && a < int(PanelImage.size()) ? a : -1;
}

bool TFormDn::IsCodeCell(const TStringGrid *g, int col, int row) const
{
    if (row < 1) return false;
    if (g == SG_KodyWE) return col >= 1 && col <= 16;
    if (g == SG_KodySTR) return col >= 1 && (col - 1) % 3 == 0;
    return col == 1;
}

bool TFormDn::IsFlagCell(const TStringGrid *g, int col, int row) const
{
    if (row < 1) return false;
    if (g == SG_KodyWE) return col == ColS1 || col == ColS2;
    // Rows 17 and 18 have codes but no station flags.
    if (g == SG_KodySTR) return col >= 1 && (col - 1) % 3 != 0 && row <= 16;
    if (g == SG_Sys1) return col == 2 || col == 3;
    return false;
}

kv10::TCodeCell TFormDn::CodeCell(const TStringGrid *g, int col, int row) const
{
    using C = kv10::TCodeCell;
    // The heading row and column have no role. The rows out of use are sorted out next, before the
    // kinds, so that their codes and flags alike are neither bound nor selectable.
    if (col < 1 || row < 1) return {};
    // Rows out of use, flag cells included.
    if ((g == SG_KodySTR && IsKv10V43(DeviceType) && row == 6) || (g == SG_sys2 && !IsKv10Plus(DeviceType) && (row == 9 || row == 10)))
        return {C::Grey};
    int bit = 0;
    const bool dashed = TelimInUse();
    if (g == SG_KodyWE) {
        // The kind stays Code even when the address is -1; drawing and selecting go by the
        // address.
        if (col <= 16) return {C::Code, InputCodeAddr(col, row), 0, dashed};
        if (IsFlagCell(g, col, row)) {
            const int a = WeFlagAddr(col, row, bit);
            return {C::Flag, a, bit};
        }
        return {};
    }
    if (g == SG_KodySTR) {
        // The codes of rows 17 and 18 keep the plain form even while Telim is in use.
        if (IsCodeCell(g, col, row)) return {C::Code, ZoneCodeAddr(col, row), 0, dashed && row <= 16};
        if (IsFlagCell(g, col, row)) {
            const int a = ZoneFlagAddr(col, row, bit);
            return {C::Flag, a, bit};
        }
        // Grey only within the four partitions' columns, 1..12; anything further has no role.
        return col <= 12 ? C{C::Grey} : C{};  // the flag cells of rows 17 and 18
    }
    if (col == 1) return {C::Code, SysCodeAddr(g, row), 0, dashed};
    if (g == SG_Sys1 && (col == 2 || col == 3)) {
        const int a = Sys1FlagAddr(col, row, bit);
        return {C::Flag, a, bit};
    }
    return {};
}

// ---- refresh -----------------------------------------------------------------------------------------
void TFormDn::ShowInputCodes()
{
    TStringGrid *g = SG_KodyWE;
    // The row count is set before the refresh because binding walks the rows present: losing or
    // gaining rows 8 and 9 changes the layout and rebuilds the bindings.
    if (!IsKv10Telim(DeviceType)) {
        g->SetRowCount(WeRows8);
    } else {
        g->SetRowCount(WeRows10);
        g->SetCells(0, 8, Tekst(txt::dnCodesLineBlock).leftJustified(31, QLatin1Char(' ')));
        g->SetCells(0, 9, Tekst(txt::dnCodesLineUnblock).leftJustified(31, QLatin1Char(' ')));
    }
    kv10::FitGrid(g);
    m_codeGrids.Refresh();
}

void TFormDn::ShowSystemCodes()
{
    for (TStringGrid *g : {SG_Sys1, SG_sys2}) {
        const bool first = g == SG_Sys1;
        const int addrCol = first ? Sys1AddrCol : Sys2AddrCol;
        const int rows = first ? 16 : 10;
        for (int r = 1; r <= rows; ++r) {
            // A negative address means the event does not exist in this layout; it is written as
            // an empty text and leaves the row without name and code.
            const int a = kv10::Addr(*(first ? Sys1Vars : Sys2Vars)[r - 1]);
            g->SetCells(addrCol, r, a >= 0 ? QString::number(a) : QString());
            // Read back through SysCodeAddr, so that the name appears under the same range test as
            // the code cell.
            const int back = SysCodeAddr(g, r);
            g->SetCells(0, r, back >= 0 ? SystemEventName(back) : QString());
        }
    }
    // Only now, with the address columns filled, can the roles find the code bytes.
    m_codeGrids.Refresh();
    for (TStringGrid *g : {SG_Sys1, SG_sys2}) kv10::FitGrid(g);
    BindSystemPage();
    // A period the panel does not have is greyed (the binding's highlight colours the others).
    for (TMaskEdit *e : {ME_OMtest, ME_OMtestCZ}) {
        if (m_systemPage->Find(e)->Absent())
            DisableControl(e);
        else
            EnableControl(e);
    }
    m_systemPage->Refresh();
    // Not in this layout: nothing of another file shows.
    for (TMaskEdit *e : {MaskEdit1, ME_OMtest, ME_OMtestCZ})
        if (m_systemPage->Find(e)->Absent()) e->SetText(QString());
    // A number box has no blank state, so an absent delay shows the minimum.
    if (m_systemPage->Find(SE_ACdel)->Absent()) SE_ACdel->SetValue(SE_ACdel->MinValue());
}

// The test transmission and the AC delay as a table of bindings; their addresses follow the
// layout (and the periods the panel's revision), so it is rebuilt when that changes.
void TFormDn::BindSystemPage()
{
    int d = -1, h = -1, m = -1;
    // TestPeriodAddrs may have set some of the three before it fails, so all are reset and the
    // whole period counts as absent.
    if (!TestPeriodAddrs(d, h, m)) d = h = m = -1;
    const bool armed = IsKv10Telim(DeviceType) && PanelRevDate >= 66;
    const int tm = kv10::Addr(pv::czas_tlm, 0, 2), ac = kv10::Addr(pv::ac_trdel);
    // Everything the bindings depend on goes into this text; while it stays the same, the table
    // and the handlers chained to it are kept.
    QString layout = QString::number(DeviceType);
    for (int v : {int(armed), tm, ac, d, h, m}) layout += QLatin1Char(',') + QString::number(v);
    if (m_systemPage && layout == m_systemLayout) return;
    const std::vector<QWidget *> controls = {MaskEdit1, ME_OMtest, ME_OMtestCZ, SE_ACdel};
    // The controls' own handlers are saved once, before the first table chains to them. Saved
    // later, they would be those of bindings about to be destroyed.
    if (!m_systemPage) {
        for (TMaskEdit *e : {MaskEdit1, ME_OMtest, ME_OMtestCZ}) {
            m_systemSlots.push_back(e->OnChange);
            m_systemSlots.push_back(e->OnExit);
        }
        m_systemSlots.push_back(SE_ACdel->OnChange);
        m_systemSlots.push_back(SE_ACdel->OnExit);
    }
    // The controls' own handlers again, and usable, before the new table chains to them.
    m_systemPage.reset();
    // Runs through the slots in the order they were saved, OnChange before OnExit for each
    // control; both loops must list the controls alike.
    std::size_t k = 0;
    for (TMaskEdit *e : {MaskEdit1, ME_OMtest, ME_OMtestCZ}) {
        e->OnChange = m_systemSlots[k++];
        e->OnExit = m_systemSlots[k++];
    }
    SE_ACdel->OnChange = m_systemSlots[k++];
    SE_ACdel->OnExit = m_systemSlots[k++];
    for (QWidget *w : controls) w->setEnabled(true);
    m_systemPage = std::make_unique<TFieldBindings>();
    m_systemLayout = layout;
    TFieldBindings &page = *m_systemPage;

    // Hours and minutes of the day; an invalid entry stores "none" and shows blank once left.
    page.Bind(MaskEdit1, {FieldAddress(tm), 2})
        .Text([](const TFieldBytes &b) { return TimeHHMMText(b.at(0), b.at(1)); },
              [](const QString &t, TFieldBytes &b) { TimeHHMMBytes(t, b.at(0), b.at(1)); })
        .WhenLeftChanged([](TFieldBinding &b) { b.Refresh(); });
    // Days, hours, minutes: typed only (the mask's own changes store nothing); shown as stored when
    // left. Below type 6 the three bytes lie in three partitions' code tables.
    const TFieldSpec periods[2] = {SpreadField({d, h, m}),
                                   armed ? TFieldSpec{TestPeriodArmed, 3} : TFieldSpec{}};
    TMaskEdit *edits[2] = {ME_OMtest, ME_OMtestCZ};
    // The first edit shows the period kept by every layout that has one, the second the armed
    // period, which is an empty field when the panel lacks it.
    for (int i = 0; i < 2; ++i) {
        TMaskEdit *edit = edits[i];
        page.Bind(edit, periods[i])
            .Text([](const TFieldBytes &b) { return ReadBcdPeriod(TBytesIn(b.data(), b.size()), 0, 1, 2); },
                  [edit](const QString &t, TFieldBytes &b) {
                      // The offsets 0, 1, 2 count within the field's gathered bytes, not within
                      // the image, so scattered and adjoining bytes are handled alike.
                      if (edit->hasFocus()) WriteBcdPeriod(TBytesOut(b.data(), b.size()), 0, 1, 2, t);
                  })
            .WhenLeftChanged([](TFieldBinding &b) { b.Refresh(); });
    }
    // Minutes: the number's decimal digits stored as the byte's hexadecimal ones (45 is 0x45).
    page.Bind(SE_ACdel, {FieldAddress(ac), 1})
        .Value([](const TFieldBytes &b) { return StrToIntDef0(IntToHexEven(b.at(0))); },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t(HexToInt(QString::number(v))); });
}

// ---- shown texts -------------------------------------------------------------------------------------
QString TFormDn::InputCodeShown(int col, int row) const
{
    QString t = SG_KodyWE->Cells(col, row);
    // Names, headings and flag texts are drawn as they are; trimming would shift the " X" of a
    // flag.
    if (col < 1 || col > 16 || row < 1) return t;
    t = t.trimmed();
    // A blank digit marks a one-digit code: "3 " is trimmed to "3" and drawn as "3+" when the
    // option bit is set. This is for drawing only, the cell text stays unchanged.
    if (t.size() == 1 && ((kv10::OptionsMon() >> OptInputPlus) & 1)) t += QLatin1Char('+');
    return t;
}

QString TFormDn::ZoneCodeShown(int col, int row) const
{
    QString t = SG_KodySTR->Cells(col, row);
    // The plus rule holds for rows 1..8; codes further down are drawn untrimmed.
    if (row < 1 || row > 8 || !IsCodeCell(SG_KodySTR, col, row)) return t;
    t = t.trimmed();
    if (t.size() == 1 && ((kv10::OptionsMon() >> OptZonePlus) & 1)) t += QLatin1Char('+');
    return t;
}

QString TFormDn::SysCodeShown(const TStringGrid *g, int col, int row) const
{
    const QString t = g->Cells(col, row);
    // Trimmed in rows 1..8 only, and no option adds a plus here.
    return col == 1 && row >= 1 && row <= 8 ? t.trimmed() : t;
}

QString TFormDn::TelimCellHint(const QString &text) const
{
    // Just the three-character dash form has a hint: the first character is the channel, the last
    // a hexadecimal digit.
    if (text.size() != 3) return QString();
    const QChar x = text[0];
    QString channel;
    if (x == QLatin1Char('9'))
        channel = QStringLiteral("Kanal: S1 (Batterie)");
    else if (x == QLatin1Char('A'))
        channel = QStringLiteral("Kanal: S2 (Netz)");
    else if (x == QLatin1Char('B'))
        channel = QStringLiteral("Kanal: S3");
    else
        channel = QStringLiteral("Kanal  : ") + x;
    bool ok = false;
    const int y = QString(text[2]).toInt(&ok, 16);
    // The digit is not the event itself but a place in the panel's own table: for A-3 the byte at
    // TelimBase + 3 is looked up among the known codes. A bad digit or unknown code gives -1 and
    // the question marks.
    const int index = ok ? TelimCodeIndex(PanelImage[TelimBase + y]) : -1;
    return channel + QLatin1Char('\n') + QStringLiteral("Meldung: ") +
           (index >= 0 ? TelimEventName(index) : QStringLiteral("????"));
}

// ---- editing ---------------------------------------------------------------------------------------------
void TFormDn::CodeGridKeyDown(TStringGrid *g, int &k)
{
    const int c = g->Col(), r = g->Row();
    if (g == SG_KodyWE) {
        // In an open editor the key would only move the caret; here it closes the editor and goes
        // to the next input. The last column has nowhere to go.
        if (k == Qt::Key_Right && g->EditorMode() && c < g->ColCount() - 1) {
            g->SetEditorMode(false);
            g->FocusCell(c + 1, r);
            k = 0;
        }
        return;
    }
    if (g != SG_KodySTR || g->EditorMode()) return;
    // Flag cells refuse selection outside station mode 3, and rows 17 and 18 have none, so Left
    // and Right jump three columns from code to code.
    if (StationMode() != 3 || r == 17 || r == 18) {
        if (k == Qt::Key_Right && (c == 1 || c == 4 || c == 7)) {
            g->FocusCell(c + 3, r);
            k = 0;
            return;
        }
        if (k == Qt::Key_Left && (c == 4 || c == 7 || c == 10)) {
            g->FocusCell(c - 3, r);
            k = 0;
            return;
        }
    }
    // Row 6 is grey on these types and cannot be selected, so the cursor steps over it between
    // rows 5 and 7.
    if (IsKv10V43(DeviceType)) {
        if (k == Qt::Key_Up && r == 7) {
            g->FocusCell(c, 5);
            k = 0;
        } else if (k == Qt::Key_Down && r == 5) {
            g->FocusCell(c, 7);
            k = 0;
        }
    }
}

// ---- Telim hints -------------------------------------------------------------------------------------------
void TFormDn::CodeGridMouseMove(TStringGrid *g, int x, int y)
{
    if (!TelimInUse()) {
        // Forgetting the cell makes the next Telim hint be built afresh, even over the same cell.
        if (m_codeHintGrid) g->SetHint(QString());
        m_codeHintGrid = nullptr;
        return;
    }
    int c = 0, r = 0;
    if (!g->MouseToCell(x, y, c, r)) return;
    // Moves within one cell end here, so the hint is built once per cell entered.
    if (g == m_codeHintGrid && c == m_codeHintCol && r == m_codeHintRow) return;
    m_codeHintGrid = g;
    m_codeHintCol = c;
    m_codeHintRow = r;
    // A tip still on screen belongs to the cell just left.
    QToolTip::hideText();
    if (c == 0) return;  // the name column keeps the grid's own hint
    // A failure while building the text ends in an empty hint and does not leave the mouse
    // handler.
    try {
        g->SetHint(TelimCellHint(g->Cells(c, r)));
    } catch (...) {
        g->SetHint(QString());
    }
}

// ---- test transmission and AC trouble ------------------------------------------------------------------
bool TFormDn::TestPeriodAddrs(int &d, int &h, int &m) const
{
    if (IsKv10Telim(DeviceType)) {
        d = TestPeriodOwn;
        h = TestPeriodOwn + 1;
        m = TestPeriodOwn + 2;
        return true;
    }
    // Offset 5 is row 6 of the partitions' grid in the second to fourth partition. CodeCell greys
    // that row on these types, so the period's bytes cannot be edited as codes.
    d = kv10::Addr(pv::_zd_str1, 5);
    h = kv10::Addr(pv::_zd_str2, 5);
    m = kv10::Addr(pv::_zd_str3, 5);
    // The three outputs are set even when the answer is false; callers must not use them then.
    return IsKv10V43(DeviceType) && !IsKv10Telim(DeviceType) && d >= 0 && h >= 0 && m >= 0;
}

