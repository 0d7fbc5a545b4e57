// KV-6 monitoring tab: the sub-tab switch and "Stacje i opcje" (two stations, the
// station mode, the monitoring options, the import). Rules shared with the KV-10
// editor live in kv10/Dane10Stations.cpp.
#include <QGridLayout>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Import.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv5kv6/UnitDane6.h"
#include "platform/FieldBinding.h"
#include "platform/GridCells.h"
#include "platform/MaskEdit.h"

namespace {
// Station 1 has its own branch and any other number falls to station 2; the callers loop st from 1
// to 2. FormatVar and IdentVar follow the same rule, so one loop body can bind either station.
Dl_Dt &PhoneVar(int st) { return st == 1 ? pv::nr_tel_s1 : pv::nr_tel_s2; }
Dl_Dt &FormatVar(int st) { return st == 1 ? pv::format_s1 : pv::format_s2; }
Dl_Dt &IdentVar(int st) { return st == 1 ? pv::id_s1 : pv::id_s2; }

}

// The address counts from the start of the image. The number's form follows NewerPhone(), so it
// depends on the current DeviceType and not on the image.
QString TFormKV6::ReadPhoneAt(const TPanelImage &img, int addr)
{
    const TBytesIn b(img.data(), img.size());
    return NewerPhone() ? ReadPhoneNumber(b, addr) : ReadPhoneNumberPlain(b, addr);
}

// Sets the length of both format lists. An item's index is the format byte, so 13 items offer
// bytes 0 to 12 and 16 items offer 0 to 15.
int TFormKV6::FormatCount() { return IsKv6Plus(DeviceType) ? 16 : 13; }

void TFormKV6::BuildStationsTab()
{
    auto *g = new QGridLayout(TabSheet13);
    QWidget *p = TabSheet13;
    kv10::BuildStationBoxes(p, g, EditTS1, EditTS2, ComboBox_FS1, ComboBox_FS2);
    for (TEdit *e : {EditTS1, EditTS2})
        e->OnKeyPress = [](TObject *, TKeyChar &k) {
            // Code units up to 20 pass, which keeps Backspace (8) and Enter (13) working, and so
            // do those from 123 up. Between them a key must be in PhoneDigits, or it becomes 0 and
            // is dropped.
            const char16_t u = k.unicode();
            if (!(u <= 20 || u >= 123 || PhoneDigits.contains(QChar(u)))) k = 0;
        };
    // Column 0 holds the row label and columns 1 and 2 the stations, so the column number doubles
    // as the station number in BindStations.
    SG_ID = new TStringGrid(p, 3, 2);
    SG_ID->setObjectName(QStringLiteral("SG_ID"));
    SG_ID->SetColWidths(0, 110);
    SG_ID->SetDefaultRowHeight(20);
    SG_ID->SetCells(0, 1, Tekst(txt::k6Identyfikatory));
    for (int c = 1; c <= 2; ++c) SG_ID->SetCells(c, 0, Tekst(txt::dnStStation) + QStringLiteral(" %1").arg(c));
    SG_ID->SetOptions(SG_ID->Options() | goEditing);
    SG_ID->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("CCCC;0;_"); };
    // The editor starts from both digits of each byte.
    SG_ID->OnGetEditText = [this](TObject *, int c, int r, QString &v) {
        if (const TFieldBinding *b = BoundCell(SG_ID, c, r); b && !b->Absent()) {
            // The bytes are read instead of the cell's text because the cell shows a zero digit as
            // a blank, while the editor has to offer the digit itself.
            const TFieldBytes id = b->ReadBytes(b->Page().Image());
            v = IdentCellText(id.at(0), id.at(1), true, true);
        }
    };
    SG_ID->OnKeyPress = [](TObject *, TKeyChar &k) { kv10::HexKeyFilter(k); };
    SG_ID->OnDrawCell = [this](TObject *, int c, int r, const TRect &rect, TGridDrawState) {
        if (c < 1 || r < 1) return;
        QString t = SG_ID->Cells(c, r);
        // Fewer than three characters are no complete identifier and are drawn as an empty cell:
        // "12" shows nothing, "123" shows.
        if (t.size() < 3) t.clear();
        kv10::PaintCell(SG_ID, rect, t, CellChanged(SG_ID, c, r), clWindow, clWindowText, true);
    };
    kv10::WireGrid(this, SG_ID, nullptr);
    kv10::FitGrid(SG_ID);
    g->addWidget(SG_ID, 1, 0, Qt::AlignLeft | Qt::AlignTop);

    RGStacje = kv10::BuildStationModes(p);
    g->addWidget(RGStacje, 1, 1);

    auto *opt = new TGroupBox(p, TekstLine(txt::dnStLabels, 3));
    auto *ol = new QVBoxLayout(opt);
    TCheckBox **mb[4] = {&CB_Mb4, &CB_Mb5, &CB_Mb6, &CB_Mb7};
    for (int k = 0; k < 4; ++k) {
        auto *cb = new TCheckBox(opt, TekstLine(txt::dnStOptions, k + 2));
        cb->setObjectName(QStringLiteral("CB_Mb%1").arg(k + 4));
        // The Tag is the bit number within the byte of opcje_mon. BindStations turns it into the
        // mask 1 << Tag, so CB_Mb4 gets 0x10 and CB_Mb7 gets 0x80.
        cb->Tag = k + 4;
        *mb[k] = cb;
        ol->addWidget(cb);
    }
    auto *cb30 = new TCheckBox(opt, Tekst(txt::dnOpt20));
    cb30->setObjectName(QStringLiteral("CheckBox30"));
    cb30->Tag = 14;
    // The slot number is what CheckBox(30) looks up in BindStations, so the box must be registered
    // here before the tab is first shown.
    m_boxes[30] = cb30;
    ol->addWidget(cb30);
    g->addWidget(opt, 2, 0);

    BitBtn7 = kv10::BuildImportButton(p, g, 2);
    BitBtn7->OnClick = [this](TObject *s) { BitBtn7Click(s); };
}

// A sub-tab is filled when it becomes the active one, so values changed elsewhere in the meantime
// appear on entry. Any other page needs no work here.
void TFormKV6::PageControl2Change(TObject *)
{
    TTabSheet *p = PageControl2->ActivePage();
    if (p == TabSheet13) {
        ShowStations();
    } else if (p == TabSheet14) {
        ShowInputCodes();
        ShowZoneCodes();
    } else if (p == TabSheet16) {
        ShowSystemCodes();
    }
}

void TFormKV6::BindStations()
{
    // The listed controls belong to this page of bindings. A null result means there is nothing to
    // bind now, and the rest is skipped.
    TFieldBindings *page = Rebind(m_stations, {RGStacje, EditTS1, EditTS2, ComboBox_FS1, ComboBox_FS2});
    if (!page) return;
    const int om = FieldAddress(kv10::Addr(pv::opcje_mon));
    // The station mode takes the two low bits of a byte it shares with CB_Mb4 to CB_Mb7, so the
    // writer keeps the other six. With 0xF1 stored, choosing mode 2 gives 0xF0 | 2 = 0xF2.
    page->Bind(RGStacje, {om, 1, 0x03})
        .Value([](const TFieldBytes &b) { return kv10::ItemOfMode(b.at(0) & 3); },
               [](int item, TFieldBytes &b) { b.at(0) = std::uint8_t((b.at(0) & ~3) | kv10::ModeOfItem(item)); });
    // Each number fills 8 bytes, two digits to a byte. The length check runs after the store
    // attempt and puts the stored number back in the edit if the typed one was refused.
    for (int st = 1; st <= 2; ++st)
        page->Bind(st == 1 ? EditTS1 : EditTS2, {FieldAddress(kv10::Addr(PhoneVar(st), 0, 8)), 8, 0})
            .Text(PhoneReader(), PhoneWriter())
            .HighlightByText()
            .After([this, st](TObject *) { RefuseLongPhone(st == 1 ? EditTS1 : EditTS2); });
    // These four share one byte with the station mode. Each mask names a single bit, so a box
    // leaves its neighbours alone.
    for (TCheckBox *cb : {CB_Mb4, CB_Mb5, CB_Mb6, CB_Mb7}) page->Bind(cb, {om, 1, 1u << cb->Tag});
    TCheckBox *cb30 = CheckBox(30);
    BindOptionBoxes(*page, &cb30, 1);
    // A format the list lacks shows no item and stays; the lists hold no Telim item.
    for (int st = 1; st <= 2; ++st) page->Bind(st == 1 ? ComboBox_FS1 : ComboBox_FS2, {FieldAddress(kv10::Addr(FormatVar(st))), 1, 0});
    // Identifier: two bytes, the digits of each exchanged, a zero digit blank; 3 or 4 digits store.
    for (int st = 1; st <= 2; ++st)
        page->BindCell(SG_ID, st, 1, {FieldAddress(kv10::Addr(IdentVar(st), 0, 2)), 2, 0})
            .Text([](const TFieldBytes &b) { return CodeByteText(b.at(0), false) + CodeByteText(b.at(1), false); },
                  kv10::IdentWriter())
            // A stored identifier is shown as stored.
            .After([this, st](TObject *) {
                QString t = SG_ID->Cells(st, 1).trimmed();
                t.remove(QLatin1Char('_'));
                // More than two characters after the blanks are stripped means the entry was
                // complete, and the cell is redrawn from the bytes. "12__" counts as two and stays
                // as typed, "123_" counts as three and is refreshed.
                if (TFieldBinding *b = BoundCell(SG_ID, st, 1); b && t.size() > 2) b->Refresh();
            })
            .PaintedByGrid();
}

// The lists are rebuilt on each showing because their length depends on the device type. They must
// be complete before Fill, which selects the item for the stored format byte.
void TFormKV6::ShowStations()
{
    for (TComboBox *fs : {ComboBox_FS1, ComboBox_FS2}) {
        fs->Items().Clear();
        for (int n = 0; n < FormatCount(); ++n) fs->Items().Add(IntToHexEven(n) + QStringLiteral(": ") + MonitoringFormatName(n));
    }
    BindStations();
    Fill(m_stations);
    SG_ID->Invalidate();
}

void TFormKV6::RGStacjeClick(TObject *) { StoreBound(RGStacje); }

// The sender selects the binding, so one handler can serve several option boxes. The dynamic_cast
// gives null for a sender that is no QObject.
void TFormKV6::CB_Mb2Click(TObject *Sender) { StoreBound(dynamic_cast<QObject *>(Sender)); }

void TFormKV6::EditTS1Change(TObject *) { StoreBound(EditTS1); }

void TFormKV6::EditTS2Change(TObject *) { StoreBound(EditTS2); }

void TFormKV6::ComboBox_FS1Change(TObject *) { StoreBound(ComboBox_FS1); }

void TFormKV6::ComboBox_FS2Change(TObject *) { StoreBound(ComboBox_FS2); }

void TFormKV6::SG_IDSetEditText(int col, int row, const QString &text)
{
    if (TFieldBinding *b = BoundCell(SG_ID, col, row); b && !b->Absent()) {
        // Store takes no text argument, so the typed text has to be in the cell before the call.
        SG_ID->SetCells(col, row, text);
        b->Store();
    }
}

// ---- event codes ------------------------------------------------------------------------------
namespace {
// The same two bits are edited by CB_Mb4 and CB_Mb5 on the stations tab. They change how
// one-character codes are displayed, not the codes themselves.
constexpr int OptZonePlus = 4, OptInputPlus = 5;  // bits of opcje_mon
// Data rows and columns without the headings; the grids are created one row larger. CodeCell
// indexes the tables below by row - 1, so table sizes and grid sizes have to change together.
constexpr int WeCols = 8, WeRows = 5, ZoneRows = 11, Sys1Rows = 19, Sys2Rows = 9;

Dl_Dt *const InputCodeVars[WeRows] = {&pv::_alarm_lin, &pv::_tamp_lin, &pv::_viol_lin, &pv::_rest_lin,
                                      &pv::_tmplin_res};
// The first index is the zone and the second the station, in both this table and the next.
// SysFlagVars further down is the other way round: station first, then flag byte.
Dl_Dt *const ZoneFlagVars[2][2] = {{&pv::zd_str0_s1, &pv::zd_str0_s2}, {&pv::zd_str1_s1, &pv::zd_str1_s2}};
Dl_Dt *const ZoneTailFlagVars[2][2] = {{&pv::KK_S1_ST1, &pv::KK_S2_ST1}, {&pv::KK_S1_ST2, &pv::KK_S2_ST2}};
// The position decides the grid row and also the flag bit that CodeCell computes for it. Inserting
// an entry would shift the S1 and S2 flags of all rows after it.
Dl_Dt *const Sys1Vars[Sys1Rows] = {&pv::_ac_trbl,    &pv::_ac_rest,   &pv::_batt_trbl, &pv::_batt_rest,
                                   &pv::_ovl_out1,   &pv::_ovl_o1res, &pv::_ovl_out2,  &pv::_ovl_o2res,
                                   &pv::_ovl_aux,    &pv::_ovl_axres, &pv::_progs_on,  &pv::_progs_off,
                                   &pv::_dwnl_start, &pv::_dwnl_end,  &pv::_alrm_fik,  &pv::_alrm_pan,
                                   &pv::_alrm_auxk,  &pv::_alrm_tmpm, &pv::_alrm_3h};
// The last entry, row 9, is the one to which SysCodeShown may add a plus.
Dl_Dt *const Sys2Vars[Sys2Rows] = {&pv::_bzp_trbl, &pv::_bzp_res,  &pv::_tlm_trbl, &pv::_ovr_stm, &pv::_rtc_err,
                                   &pv::_ram_err,  &pv::_restart,  &pv::_test_tlm, &pv::_rtc_prog};
Dl_Dt *const SysFlagVars[2][3] = {{&pv::zd_sys1_s1, &pv::zd_sys2_s1, &pv::zd_sys3_s1},
                                  {&pv::zd_sys1_s2, &pv::zd_sys2_s2, &pv::zd_sys3_s2}};

// Trimmed; one character gets "+" when the option bit is set.
QString WithPlus(QString t, bool plus)
{
    // Trimming comes first so that a padded single character is recognised: "3 " becomes "3+" with
    // the option set, while "31" and an empty text stay without a plus.
    t = t.trimmed();
    if (plus && t.size() == 1) t += QLatin1Char('+');
    return t;
}

QString TestPeriodMask()
{
    // In an edit mask the letter a is an input position, so the backslash makes it plain text. The
    // other words go through MaskLiteral for the same reason.
    const QString days = EditionCode() == QLatin1String("GE") ? QStringLiteral("t\\age") : MaskLiteral(Tekst(txt::dnDays));
    return QStringLiteral("!99 ") + days + QStringLiteral(" 99 ") + MaskLiteral(Tekst(txt::dnHours)) + QStringLiteral(" 99 ") +
           MaskLiteral(Tekst(txt::dnMin)) + QStringLiteral(";0;_");
}
}


// The single map from a grid cell to its place in the image: a code with its address, or a flag
// with address and bit. An empty result marks a cell that holds neither. Drawing labels, editing
// and refreshing rely on it through CodeRoles and ShowSystemCodes.
kv10::TCodeCell TFormKV6::CodeCell(const TStringGrid *g, int col, int row) const
{
    using C = kv10::TCodeCell;
    // This test protects the table lookups below, which use row - 1 and col - 1 without further
    // checks.
    if (row < 1 || col < 1 || row >= g->RowCount()) return {};
    if (g == SG_KodyWE) {
        // The row picks the event and the column the input: column 3 of row 2 is the code at
        // offset 2 of _tamp_lin.
        if (col <= WeCols) return {C::Code, kv10::Addr(*InputCodeVars[row - 1], col - 1)};
        // Columns 9 and 10 are the S1 and S2 flags, one byte per station, with rows 1 to 5 on bits
        // 0 to 4.
        if (col <= WeCols + 2) return {C::Flag, kv10::Addr(col == WeCols + 1 ? pv::zd_we_s1 : pv::zd_we_s2), row - 1};
        return {};
    }
    if (g == SG_KodySTR) {
        if (col > 6) return {};
        // The six columns are two groups of three. Column 5 gives p = 4 / 3 = 1 and k = 4 % 3 = 1,
        // the S1 flag of the second zone.
        const int p = (col - 1) / 3, k = (col - 1) % 3;  // zone, 0 code / 1 S1 / 2 S2
        if (k == 0) {
            if (row <= 8) return {C::Code, kv10::Addr(p == 0 ? pv::_arm_s0 : pv::_arm_s1, row - 1)};
            // Rows 9 to 11 have one code per zone, so here the zone is the offset and the row
            // picks the variable, the reverse of the first eight rows.
            const Dl_Dt &v = row == 9 ? pv::kont_s1 : row == 10 ? pv::nkont_s1 : pv::v_KasAlarmuStr1;
            return {C::Code, kv10::Addr(v, p)};
        }
        if (row <= 8) return {C::Flag, kv10::Addr(*ZoneFlagVars[p][k - 1]), row - 1};
        // The last three rows have flag bytes of their own and count from bit 0 again: row 11 is
        // bit 2.
        return {C::Flag, kv10::Addr(*ZoneTailFlagVars[p][k - 1]), row - 9};
    }
    if (g == SG_Sys1) {
        if (col == 1) return {C::Code, kv10::Addr(*Sys1Vars[row - 1])};
        if (col == 2 || col == 3) {
            // The 19 rows are spread over three flag bytes as 8, 6 and 5 bits. Row 10 falls in
            // byte 1 at bit 1, row 19 in byte 2 at bit 4.
            const int byte = row <= 8 ? 0 : row <= 14 ? 1 : 2, bit = row <= 8 ? row - 1 : row <= 14 ? row - 9 : row - 15;
            return {C::Flag, kv10::Addr(*SysFlagVars[col - 2][byte]), bit};
        }
        return {};
    }
    if (g == SG_sys2 && col == 1) return {C::Code, kv10::Addr(*Sys2Vars[row - 1])};
    return {};
}

QString TFormKV6::InputCodeShown(int col, int row) const
{
    return WithPlus(SG_KodyWE->Cells(col, row), (kv10::OptionsMon() >> OptInputPlus) & 1);
}

QString TFormKV6::ZoneCodeShown(int col, int row) const
{
    // The zone plus applies to the first six rows; later rows show their text unchanged apart from
    // trimming.
    return WithPlus(SG_KodySTR->Cells(col, row), row <= 6 && ((kv10::OptionsMon() >> OptZonePlus) & 1));
}

QString TFormKV6::SysCodeShown(const TStringGrid *g, int col, int row) const
{
    if (g == SG_Sys1) return g->Cells(col, row);
    return WithPlus(g->Cells(col, row), row == 9 && ((kv10::OptionsMon() >> OptZonePlus) & 1));
}

// Collects the callbacks that give the shared code-grid logic its KV-6 rules. The grid is
// recognised by comparing g with the form's members, so a member must be assigned before its roles
// are requested.
kv10::TCodeGridRoles TFormKV6::CodeRoles(TStringGrid *g)
{
    kv10::TCodeGridRoles r;
    r.Cell = [this, g](int c, int row) { return CodeCell(g, c, row); };
    r.StationMode = [this] { return StationMode(); };
    r.Mask = [] { return QStringLiteral("CC;0; "); };
    r.EditFromDigits = [] { return true; };
    if (g == SG_KodyWE) {
        r.Shown = [this](int c, int row) { return InputCodeShown(c, row); };
        r.KeyDown = [g](int &k) {
            // Right in an open editor moves on to the next cell, so a row can be typed without
            // leaving the keyboard. In the last column the key is not taken and returns false.
            if (k != Qt::Key_Right || !g->EditorMode() || g->Col() >= g->ColCount() - 1) return false;
            g->SetEditorMode(false);
            g->FocusCell(g->Col() + 1, g->Row());
            return true;
        };
    } else if (g == SG_KodySTR) {
        r.Shown = [this](int c, int row) { return ZoneCodeShown(c, row); };
        // Over the flag columns that cannot be entered.
        r.KeyDown = [this, g](int &k) {
            // In station mode 3 the flag columns can be reached, so the arrows keep their normal
            // step. Otherwise Right goes from column 1 to 4 and Left from 4 to 1.
            if (g->EditorMode() || StationMode() == 3) return false;
            if (k == Qt::Key_Right && g->Col() == 1) return g->FocusCell(4, g->Row()), true;
            if (k == Qt::Key_Left && g->Col() == 4) return g->FocusCell(1, g->Row()), true;
            return false;
        };
    } else {
        r.Shown = [this, g](int c, int row) { return SysCodeShown(g, c, row); };
    }
    return r;
}

void TFormKV6::BuildCodeTabs()
{
    {
        auto *l = new QVBoxLayout(TabSheet14);
        l->setSpacing(0);
        SG_KodyWE = BuildCodeGrid(TabSheet14, "SG_KodyWE", 11, WeRows + 1, 30, 140);
        for (int c = 1; c <= WeCols; ++c) SG_KodyWE->SetCells(c, 0, QString::number(c));
        SG_KodyWE->SetCells(9, 0, QStringLiteral("S1"));
        SG_KodyWE->SetCells(10, 0, QStringLiteral("S2"));
        for (int r = 1; r <= WeRows; ++r) SG_KodyWE->SetCells(0, r, TekstLine(txt::k6CodesInRows, r - 1));
        m_codeGrids.Wire(this, SG_KodyWE, CodeRoles(SG_KodyWE));
        kv10::FitGrid(SG_KodyWE);
        const int gl = SG_KodyWE->GridLineWidth();
        auto *caps = new QHBoxLayout;
        caps->setContentsMargins(0, 0, 0, 0);
        caps->setSpacing(0);
        // The captions must line up with the grid below: skip the label column, then span 8 and 2
        // columns of 30 pixels plus a grid line each. The 30 repeats the column width given to
        // BuildCodeGrid, so both have to change together.
        caps->addSpacing(SG_KodyWE->ColWidths(0) + gl);
        StaticTextWe = new TStaticText(TabSheet14, TekstLine(txt::k6CodesCaps, 0));
        StaticTextWe->setFixedWidth(WeCols * (30 + gl));
        StaticTextWe->setAlignment(Qt::AlignCenter);
        StaticTextSt = new TStaticText(TabSheet14, TekstLine(txt::k6CodesCaps, 1));
        StaticTextSt->setFixedWidth(2 * (30 + gl));
        StaticTextSt->setAlignment(Qt::AlignCenter);
        caps->addWidget(StaticTextWe);
        caps->addWidget(StaticTextSt);
        caps->addStretch();
        l->addLayout(caps);
        l->addWidget(SG_KodyWE);
        l->addSpacing(16);

        kv10::BuildZoneCodeGrids(TabSheet14, l, 2, ZoneRows, 170, txt::k6CodesZoneRows, SG_KodyStrX, SG_KodySTR,
                                 [this](TStringGrid *g) { m_codeGrids.Wire(this, g, CodeRoles(g)); });
    }
    {
        auto *g = new QGridLayout(TabSheet16);
        QWidget *p = TabSheet16;
        SG_Sys1 = BuildCodeGrid(p, "SG_Sys1", 5, Sys1Rows + 1, 34, 190);
        SG_sys2 = BuildCodeGrid(p, "SG_sys2", 3, Sys2Rows + 1, 34, 190);
        for (TStringGrid *s : {SG_Sys1, SG_sys2}) s->SetCells(1, 0, Tekst(txt::dnCodesKod));
        SG_Sys1->SetCells(2, 0, QStringLiteral("S1"));
        SG_Sys1->SetCells(3, 0, QStringLiteral("S2"));
        SG_Sys1->SetColWidths(4, 0);  // the address column of the layout, kept empty
        SG_sys2->SetColWidths(2, 0);
        for (TStringGrid *s : {SG_Sys1, SG_sys2}) {
            m_codeGrids.Wire(this, s, CodeRoles(s));
            kv10::FitGrid(s);
        }
        g->addWidget(SG_Sys1, 0, 0, 3, 1, Qt::AlignTop);
        g->addWidget(SG_sys2, 0, 1, Qt::AlignTop);

        // BuildTestEdits hands back its inner layout here, so that box 34 can be added beneath the
        // edits it created.
        QGridLayout *tl = nullptr;
        GroupBox4 = BuildTestEdits(p, TekstLine(txt::k5MonTexts, 9), "GroupBox4", TestPeriodMask(),
                                   QStringLiteral("!99 dni 99 godz. 99 min.;0;_"),
                                   [](int i) { return TekstLine(txt::k5MonTexts, 10 + i); }, &tl);
        auto *cb34 = new TCheckBox(GroupBox4, TekstLine(txt::k5MonTexts, 7));
        cb34->setObjectName(QStringLiteral("CheckBox34"));
        cb34->Tag = 13;
        m_boxes[34] = cb34;
        tl->addWidget(cb34, 3, 0, 1, 2);
        g->addWidget(GroupBox4, 1, 1, Qt::AlignTop);

        SE_ACdel = kv10::BuildAcDelayBox(p, g, TekstLine(txt::k5MonTexts, 8), 1);
    }
}

void TFormKV6::ShowInputCodes() { m_codeGrids.Refresh(); }

void TFormKV6::ShowSystemCodes()
{
    for (TStringGrid *g : {SG_Sys1, SG_sys2}) {
        for (int r = 1; r < g->RowCount(); ++r) {
            // The label comes from the address of the row's code, so CodeCell must know the grid.
            // A negative address leaves the label empty.
            const kv10::TCodeCell code = CodeCell(g, 1, r);
            g->SetCells(0, r, code.Addr >= 0 ? SystemEventName(code.Addr) : QString());
        }
    }
    m_codeGrids.Refresh();
    BindSystem();
    Fill(m_system);
    // An absent delay field still needs a number in the spin box, and 1 is shown. Blocking the
    // signals keeps this from passing for a user's change.
    if (const TFieldBinding *b = Bound(SE_ACdel); b && b->Absent()) {
        const QSignalBlocker blk(SE_ACdel);
        SE_ACdel->SetValue(1);
    }
    const bool newer = IsKv6V6(DeviceType);
    if (!newer) {
        ME_OMtestCZ->SetEnabled(false);
        CheckBox(34)->SetEnabled(false);
    }
}

void TFormKV6::BindSystem()
{
    TFieldBindings *page = Rebind(m_system, {SE_ACdel, MaskEdit1, ME_OMtest, ME_OMtestCZ});
    if (!page) return;
    // Decimal digits stored as a hexadecimal byte (15 is 15 hex).
    page->Bind(SE_ACdel, {FieldAddress(kv10::Addr(pv::ac_trdel)), 1, 0})
        .Value([](const TFieldBytes &b) { return StrToIntDef0(IntToHexEven(b.at(0))); },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t(HexToInt(QString::number(v))); });
    // A changed time left shows as stored.
    page->Bind(MaskEdit1, {FieldAddress(kv10::Addr(pv::czas_tlm, 0, 2)), 2, 0})
        .Text([](const TFieldBytes &b) { return TimeHHMMText(b.at(0), b.at(1)); },
              [](const QString &t, TFieldBytes &b) { TimeHHMMBytes(t, b.at(0), b.at(1)); })
        .WhenLeftChanged([](TFieldBinding &b) { b.Refresh(); });
    // Days, hours, minutes: typed only (the mask's own changes store nothing); shown as stored when left.
    for (auto [e, v] : {std::pair{ME_OMtest, &pv::maxcz_tlm}, std::pair{ME_OMtestCZ, &pv::v_TrTestPoArmed}}) {
        // A plain copy is needed because a lambda cannot capture a structured binding before
        // C++20.
        TMaskEdit *edit = e;
        page->Bind(edit, {FieldAddress(kv10::Addr(*v, 0, 3)), 3, 0})
            .Text([](const TFieldBytes &b) { return ReadBcdPeriod(TBytesIn(b.data(), b.size()), 0, 1, 2); },
                  [edit](const QString &t, TFieldBytes &b) {
                      // Without focus the text was changed by the program or the mask, and writing
                      // it could replace stored bytes that nobody edited.
                      if (edit->hasFocus()) WriteBcdPeriod(TBytesOut(b.data(), b.size()), 0, 1, 2, t);
                  })
            .WhenLeftChanged([](TFieldBinding &b) { b.Refresh(); });
    }
    TCheckBox *cb34 = CheckBox(34);
    BindOptionBoxes(*page, &cb34, 1);
}

