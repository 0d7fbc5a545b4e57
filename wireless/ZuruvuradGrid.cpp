// The controller window's device grid and its input/output strips.
#include <algorithm>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "platform/FieldBinding.h"
#include "platform/WindowHelpers.h"
#include "platform/T10Dlg.h"
#include "wireless/RbzImage.h"
#include "wireless/RbzLink.h"
#include "wireless/UnitZuruvurad.h"

using u8 = std::uint8_t;

namespace {
constexpr TColor clCellBack = 0xB8E4F8;

// Sets brush, font colour and weight on each call, so nothing carries over from the cell painted
// before; bold in particular falls back to off unless asked for.
void Fill(TCanvas *cv, const TRect &r, TColor back, TColor font, const QString &text, bool bold = false)
{
    cv->Brush().SetColor(back);
    cv->Font().SetColor(font);
    cv->Font().SetBold(bold);
    cv->TextRect(r, r.Left + 2, r.Top + 2, text);
}

// Line n of the grid's list: the headers 0-12, then the state texts.
QString G(int n) { return TekstLine(txt::rbGridTexts, n); }
enum { gAktywny = 13, gPasywny, gBylSabotaz, gSlabaBateria, gByloNiskie, gBrakKomunikacji, gBrakObecnosci, gBylBrakObecnosci,
       gZawszeAkt };
// Column 9's header doubles as the state text for a present tamper.
constexpr int gSabotaz = 9;

QString Headers(int c) { return c < 13 ? G(c) : QString(); }
}  // namespace

// Rebuilds the cell bindings only when the set of used positions changes. The set is kept as a
// string of '1' and '0', one character per position; with the same string the present bindings
// stay and a refresh of the rows is enough.
void TFormRbz::BindDevices()
{
    QString layout;
    for (int p = 1; p <= rbz::Positions; ++p) layout += DevicePositionUsed(p) ? QLatin1Char('1') : QLatin1Char('0');
    if (m_devices && layout == m_devicesLayout) return;
    m_devices.reset();
    m_names.reset();
    SG_cz->OnDrawCell = [this](TObject *, int c, int r, const TRect &rc, TGridDrawState st) { SG_czDrawCell(c, r, rc, st); };
    SG_cz->OnSetEditText = [this](TObject *, int c, int r, const QString &v) { SG_czSetEditText(c, r, v); };
    SG_cz->OnGetEditText = nullptr;
    m_devicesLayout = layout;
    // Names lie in LcdImages and the other bound columns in PanelImage, so there are two binding
    // sets; DeviceCell picks between them by column.
    m_names = std::make_unique<TFieldBindings>(&LcdImages[0], &LcdImages[1]);
    m_devices = std::make_unique<TFieldBindings>(&PanelImage, &PanelImageRef);
    TFieldBindings &page = *m_devices;
    // A store repaints the grid: the rows below follow what a row shows.
    const auto repaint = [this](TObject *) { SG_cz->Invalidate(); };
    // Leaves the bytes as they are, so a store on the type or serial column changes nothing in the
    // image.
    const auto shownOnly = [](const QString &, TFieldBytes &) {};
    for (int p = 1; p <= rbz::Positions; ++p) {
        const bool used = layout[p - 1] == QLatin1Char('1');
        const int i = p - 1, a = RbzRecordAddr(p);
        // An unused position is still bound, but to AbsentAddress; SG_czSetEditText tests for that
        // before it stores.
        const auto at = [used](int addr) { return used ? addr : AbsentAddress; };
        m_names->BindCell(SG_cz, 1, p, {at(16 * i), 16})
            .Text([](const TFieldBytes &b) { return ReadName16(TBytesIn(b.data(), b.size()), 0, 1); },
                  [](const QString &t, TFieldBytes &b) {
                      // Padded and cut to exactly 16 characters, so a shorter name also overwrites
                      // the tail of the longer one before it.
                      WriteName16(TBytesOut(b.data(), b.size()), 0, 1, t.leftJustified(16, QLatin1Char(' ')).left(16));
                  })
            .After(repaint)
            .PaintedByGrid();
        page.BindCell(SG_cz, 2, p, {at(rbz::TypeAddr + i), 1})
            .Text([](const TFieldBytes &b) { return WirelessDeviceTypeName(b[0]); }, shownOnly)
            .NoHighlight()
            .PaintedByGrid();
        page.BindCell(SG_cz, 3, p, {at(a), 3})
            .Text([](const TFieldBytes &b) { return SerialText(RbzSerialOf(b.data())); }, shownOnly)
            .NoHighlight()
            .PaintedByGrid();
        // Cells show normalised values; the image keeps its bytes until the user edits the cell.
        page.BindCell(SG_cz, 4, p, {at(rbz::ConfigAddr + i), 1})
            .Text([p](const TFieldBytes &b) { return ConfigCellText(ConfigKindOf(p), ConfigNormalised(RbzType(p), b[0])); },
                  [p](const QString &t, TFieldBytes &b) { b[0] = ConfigFromEdit(ConfigKindOf(p), t, b[0]); })
            .After(repaint)
            .PaintedByGrid();
        // The byte counts from 0 and the cell from 1: typing 48 stores 47, typing 0 stores 0. A
        // byte of 48 or more shows as 1.
        page.BindCell(SG_cz, 5, p, {at(a + 3), 1})
            .Text([](const TFieldBytes &b) { return QString::number((b[0] >= 48 ? 0 : b[0]) + 1); },
                  [](const QString &t, TFieldBytes &b) { b[0] = u8(std::clamp(StrToIntDef0(t.trimmed()) - 1, 0, 47)); })
            .After(repaint)
            .PaintedByGrid();
        // Also counted from 0, but a number above 24 is stored as 255: typing 24 gives 23, typing
        // 25 gives 255. SG_czDrawCell paints a text instead of the number for bytes above 23.
        page.BindCell(SG_cz, 6, p, {at(a + 4), 1})
            .Text([](const TFieldBytes &b) { return QString::number(b[0] + 1); },
                  [](const QString &t, TFieldBytes &b) {
                      const int n = StrToIntDef0(t.trimmed());
                      b[0] = n - 1 > 23 ? u8(255) : u8(std::max(n - 1, 0));
                  })
            .After(repaint)
            .PaintedByGrid();
        page.BindCell(SG_cz, 7, p, {at(rbz::FilterAddr + i), 1})
            .Text([](const TFieldBytes &b) { return QString::number(std::min<int>(b[0], 50)); },
                  [](const QString &t, TFieldBytes &b) { b[0] = u8(std::clamp(StrToIntDef0(t.trimmed()), 0, 50)); })
            .After(repaint)
            .PaintedByGrid();
    }
}

// Returns null until BindDevices has run, so callers test the result. Testing m_devices covers
// m_names too, as the names are built first and dropped last.
TFieldBinding *TFormRbz::DeviceCell(int col, int row)
{
    if (!m_devices) return nullptr;
    return col == 1 ? m_names->FindCell(SG_cz, col, row) : m_devices->FindCell(SG_cz, col, row);
}

// Column 0 doubles as the mark of a used row: the draw, select, edit and delete handlers skip a
// row where it is empty.
void TFormRbz::FillDeviceRow(int p)
{
    const bool used = DevicePositionUsed(p);
    SG_cz->SetCells(0, p, used ? QString::number(p) : QString());
    // ShowDeviceStatus passes over unused positions, so old state texts would stay here unless
    // they are cleared now.
    if (!used)
        for (int c = 8; c < 14; ++c) SG_cz->SetCells(c, p, QString());
    for (int c = 1; c <= 7; ++c)
        if (TFieldBinding *b = DeviceCell(c, p)) b->Refresh();
}

// The order matters: BindDevices must precede FillDeviceRow, which refreshes cells through the
// bindings, and the state texts come last because they are written only to used rows.
void TFormRbz::ShowDevices()
{
    for (int c = 0; c < 14; ++c) SG_cz->SetCells(c, 0, Headers(c));
    // Column 13 holds the raw counter and is folded to zero width outside service mode.
    SG_cz->SetColWidths(13, ServiceMode() ? 30 : 0);
    BindDevices();
    for (int p = 1; p <= rbz::Positions; ++p) FillDeviceRow(p);
    ShowDeviceStatus();
    SG_cz->Invalidate();
}

// Turns the status byte into texts for columns 8 to 13. A present state has its bit in the high
// half and the remembered one sits four bits lower: 0x40 and 4, 0x80 and 8, 0x20 and 2. For
// example 0x14 gives gAktywny in column 8, gBylSabotaz in column 9 and OK in column 10.
void TFormRbz::ShowDeviceStatus()
{
    if (ControllerVersion.isEmpty()) return;
    const QDateTime now = RbzClock();
    for (int p = 1; p <= rbz::Positions; ++p) {
        if (!DevicePositionUsed(p)) continue;
        const int i = p - 1;
        const u8 s = RbzDeviceStatus(p);
        if (ServiceMode()) SG_cz->SetCells(13, p, QString::number(RbzCounters[std::size_t(i)]));
        SG_cz->SetCells(8, p, (s & 0x10) ? G(gAktywny) : G(gPasywny));
        SG_cz->SetCells(9, p, (s & 0x40) ? G(gSabotaz) : (s & 4) ? G(gBylSabotaz) : QStringLiteral("OK"));
        SG_cz->SetCells(10, p, (s & 0x80) ? G(gSlabaBateria) : (s & 8) ? G(gByloNiskie) : QStringLiteral("OK"));
        // Stays 0 while bit 0x20 is set; that blanks the quality figure in column 12 and puts the
        // device below any log limit of 1 or more.
        int a = 0;
        if (s & 0x20) {
            SG_cz->SetCells(11, p, G(gBrakKomunikacji));
        } else {
            a = SignalPercent(RbzLevels[std::size_t(i)]);
            QString t = QString::number(a) + QLatin1Char('%');
            if (ServiceMode()) t += QStringLiteral(" (") + QString::number(RbzLevels[std::size_t(i)]) + QLatin1Char(')');
            SG_cz->SetCells(11, p, t);
        }
        const int q = LinkQualityPercent(RbzCounters[std::size_t(i)], 12 * (RbzPollPeriod(true) + 1), TestStart, now);
        // A quality outside 1 to 100 is left blank rather than shown. With 87 and bit 2 set the
        // cell reads "  87%, " followed by the gBylBrakObecnosci text.
        QString cell = (q >= 1 && q <= 100 && a != 0) ? QStringLiteral("  ") + QString::number(q) + QLatin1Char('%') : QString();
        const QString absent = (s & 0x20) ? G(gBrakObecnosci) : (s & 2) ? G(gBylBrakObecnosci) : QString();
        if (!absent.isEmpty()) cell += (cell.isEmpty() ? QString() : QStringLiteral(", ")) + absent;
        SG_cz->SetCells(12, p, cell);
        // Adds a line on every call while the level is under the limit, so the log grows at the
        // pace of the status refresh.
        if (CheckBox6->Checked() && a < SpinEdit1->Value()) AppendDeviceLog(p);
    }
    SG_cz->Invalidate();
}

// The column is only checked for range; the whole viewport is repainted.
void TFormRbz::RedrawGridColumn(int col)
{
    if (col < 0 || col >= SG_cz->ColCount()) return;
    SG_cz->viewport()->update();
}

// Takes the text from the grid but the colours straight from the status byte and the binding, so a
// change of state needs a repaint to show. The header row and unused rows return at once.
void TFormRbz::SG_czDrawCell(int col, int row, const TRect &r, TGridDrawState state)
{
    if (row < 1 || row > rbz::Positions || SG_cz->Cells(0, row).isEmpty()) return;
    TCanvas *cv = SG_cz->Canvas();
    const int i = row - 1;
    const u8 s = RbzDeviceStatus(row);
    // With bit 0x20 set the state columns turn silver, since their last known values no longer
    // count as live.
    const bool f = s & 0x20;
    const QString cell = SG_cz->Cells(col, row);
    TFieldBinding *field = DeviceCell(col, row);
    const TColor byRef = field && field->Changed() ? clChanged : clWindow;
    switch (col) {
    case 1: {
        // The changed colour goes before the selection colour, so an edited name stays marked
        // while its row is selected.
        if (byRef == clChanged) Fill(cv, r, clChanged, clBlack, cell);
        else if (state & gdSelected) Fill(cv, r, clHighlight, clHighlightText, cell);
        else Fill(cv, r, clWindow, clBlack, cell);
        break;
    }
    case 2: case 3: case 12: case 13: {
        QString t = cell;
        // A row of type 0 below one of these two devices is shown as its continuation: "^" and a
        // bracketed role. Row 1 has nothing above it and is left out.
        if (col == 2 && row >= 2 && RbzType(row) == 0) {
            const QString above = SG_cz->Cells(2, row - 1);
            // Bold is set before measuring because Fill draws this column in bold; the padding
            // then brings the bracket under the one above.
            cv->Font().SetBold(true);
            if (above.contains(Tekst(txt::rbMdt101)))
                t = PadToTextWidth(*cv, QStringLiteral("^"), above.left(above.indexOf(QLatin1Char('(')))) + QLatin1Char('(') + Tekst(txt::rbWejscieNC) + QLatin1Char(')');
            else if (above.contains(Tekst(txt::rbSrn105)))
                t = PadToTextWidth(*cv, QStringLiteral("^"), above.left(above.indexOf(QLatin1Char('(')))) + QLatin1Char('(') + Tekst(txt::rbSygnOptyczna) + QLatin1Char(')');
        }
        Fill(cv, r, f ? clSilver : clCellBack, clBlack, t, col == 2);
        break;
    }
    case 4: {
        const TConfigKind k = ConfigKindOf(row);
        if (!field) break;
        // Normalised in the same way as the bound text, so an odd stored byte is painted by its
        // meaning while the image keeps it.
        const u8 b = ConfigNormalised(RbzType(row), u8(field->ReadInt()));
        Fill(cv, r, byRef, clBlack, ConfigShownText(k, b, field->ReadString()));
        break;
    }
    case 5: Fill(cv, r, byRef, clBlack, cell); break;
    case 6: Fill(cv, r, byRef, clBlack, field && field->ReadInt() > 23 ? G(gZawszeAkt) : cell); break;
    case 7: Fill(cv, r, byRef, clBlack, cell); break;
    case 8: {
        TColor back = (s & 0x10) ? clGreen : clGray, font = (s & 0x10) ? clYellow : clBlack;
        const TColor marker = (s & 0x10) ? clRed : clLime;
        if (f) back = clSilver, font = clGray;
        Fill(cv, r, back, font, cell);
        // One bit per position, lowest first: row 11 has i = 10, which is bit 2 of byte 1. The
        // marker is left out when communication is lost.
        if (!f && ((m_session->Violations[std::size_t(i / 8)] >> (i % 8)) & 1)) {
            cv->Brush().SetColor(marker);
            cv->FillRect(TRect{r.Right - 13, r.Top + 3, r.Right - 3, r.Bottom - 3});
        }
        break;
    }
    case 9: case 10: {
        // The same bit pairs as in ShowDeviceStatus, so colour and text agree: red for now, maroon
        // for remembered, green for neither.
        const u8 now = col == 9 ? 0x40 : 0x80, was = col == 9 ? 4 : 8;
        const TColor back = f ? clSilver : (s & now) ? clRed : (s & was) ? clMaroon : clGreen;
        Fill(cv, r, back, f ? clGray : clYellow, cell);
        break;
    }
    case 11: {
        // A row cut off by the lower edge of the viewport is not painted in this column.
        if (r.Bottom > SG_cz->viewport()->height()) break;
        const TRect top{r.Left, r.Top, r.Right, r.Bottom - 5};
        cv->Brush().SetColor(f ? clSilver : clCellBack);
        cv->Font().SetColor(clBlack);
        cv->TextRect(top, r.Left + (r.Width() - cv->TextWidth(cell)) / 2, r.Top + 1, cell);
        const TRect bar{r.Left, r.Bottom - 5, r.Right, r.Bottom};
        const u8 raw = RbzLevels[std::size_t(i)];
        // No level or no communication fills the whole bar red, so it can't be taken for a merely
        // short one.
        if (raw == 0 || f) {
            cv->Brush().SetColor(clRed);
            cv->FillRect(bar);
        } else {
            const int v = SignalPercent(raw);
            // Integer share of the cell width: 40 percent of 80 pixels gives 32 coloured pixels,
            // and the other 48 are painted gray.
            const int w = v * r.Width() / 100;
            cv->Brush().SetColor(v < 20 ? TColor(0x0080FF) : v < 30 ? clYellow : v < 50 ? TColor(0x00FF80) : clLime);
            cv->FillRect(TRect{r.Left, bar.Top, r.Left + w, r.Bottom});
            cv->Brush().SetColor(clGray);
            cv->FillRect(TRect{r.Left + w, bar.Top, r.Right, r.Bottom});
        }
        break;
    }
    default: break;
    }
}

// The cell may still be selected; what changes is the grid's goEditing option, set afresh for each
// selected cell. Editing needs a used row, an editable column, a non-empty mask in column 4 and a
// CB_TYP index other than 10.
void TFormRbz::SG_czSelectCell(int col, int row, bool &)
{
    bool edit = col == 1 || (col >= 4 && col <= 7);
    if (col == 4 && SG_cz->Cells(4, row) == QStringLiteral("-")) edit = false;
    if (col == 4 && row >= 1 && row <= rbz::Positions && ConfigEditMask(ConfigKindOf(row)).isEmpty()) edit = false;
    if (row < 1 || SG_cz->Cells(0, row).isEmpty()) edit = false;
    if (CB_TYP->ItemIndex() == 10) edit = false;
    const TGridOptions o = SG_cz->Options();
    SG_cz->SetOptions(edit ? (o | goEditing) : (o & ~TGridOptions(goEditing)));
}

// The name mask has 16 places, matching the 16 stored characters. The two-digit mask lets through
// up to 99, so the narrower ranges are enforced by the store functions in BindDevices.
void TFormRbz::SG_czGetEditMask(int col, int row, QString &value)
{
    if (col == 1) value = QStringLiteral("cccccccccccccccc");
    else if (col == 4 && row >= 1 && row <= rbz::Positions) value = ConfigEditMask(ConfigKindOf(row));
    else value = QStringLiteral("99");
}

// The editable cells are bound: an edit of one stores through its binding.
void TFormRbz::SG_czSetEditText(int col, int row, const QString &)
{
    if (row < 1 || row > rbz::Positions || SG_cz->Cells(0, row).isEmpty()) return;
    if (TFieldBinding *b = DeviceCell(col, row); b && !b->Absent()) b->Store();
}

// Deletes the device in the selected row after a confirmation, together with the further positions
// it takes up.
void TFormRbz::BitBtn6Click()
{
    const int p = SG_cz->Row();
    if (p < 1 || p > rbz::Positions || SG_cz->Cells(0, p).isEmpty()) return;
    const QString q = Tekst(txt::rbUsunac) + QString::number(p) + QStringLiteral(": \"") + RbzName(p) + QStringLiteral("\"?");
    if (T10Dlg::Message(q, T10Dlg::Confirmation, true) != T10Dlg::Yes) return;
    auto clear = [](int pos) {
        const int a = RbzRecordAddr(pos);
        for (int k = 0; k < 8; ++k) PanelImage[a + k] = 0;
    };
    // Type and serial number are read before anything is cleared, as they decide which other
    // records go too.
    const u8 t = RbzType(p);
    if (t == 0) {
        const std::uint32_t s = RbzSerial(p);
        // From a row of type 0 the rest of the device is found by serial number, up to three
        // positions either way: row 5 searches 2 to 8, row 1 searches 1 to 4.
        for (int q2 = std::max(1, p - 3); q2 <= std::min(rbz::Positions, p + 3); ++q2)
            if (q2 != p && DevicePositionUsed(q2) && RbzSerial(q2) == s) clear(q2);
    }
    const int n = DevicePositionsCount(t);
    // From the device's own row the positions after it are cleared: with n = 3 at row 4 these are
    // 5 and 6. The bound keeps a device near the end inside the table.
    if (t != 0)
        for (int k = 1; k < n && p + k <= rbz::Positions; ++k) clear(p + k);
    clear(p);
    RbzSetName(p, QString(16, QLatin1Char(' ')));
    ShowDevices();
    Button3Click(nullptr);
    AskSync();
    if (p < rbz::Positions) SG_cz->FocusCell(1, p + 1);
    else SG_cz->FocusCell(1, p);
}

// Makes a file name from position and device name, replacing characters that Windows refuses.
// Position 3 named "A/B" gives "3.A_B", 13 spaces and ".log"; the number keeps devices with equal
// names apart.
QString TFormRbz::DeviceLogName(int position)
{
    QString name;
    for (QChar c : RbzName(position).leftJustified(16, QLatin1Char(' ')).left(16)) {
        const bool bad = c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
                         c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') ||
                         c == QLatin1Char('>') || c == QLatin1Char('|');
        name += bad ? QLatin1Char('_') : c;
    }
    if (name.startsWith(QLatin1Char('.'))) name[0] = QLatin1Char('_');
    return QString::number(position) + QLatin1Char('.') + name + QStringLiteral(".log");
}

void TFormRbz::AppendDeviceLog(int position)
{
    const int i = position - 1;
    const u8 raw = RbzLevels[std::size_t(i)];
    QString line = RbzClock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  p: ") +
                   QString::number(SignalPercent(raw)) + QStringLiteral("%   ") + QString::number(raw);
    // Padding keeps the columns lined up: the part before takes at most 34 characters for a level
    // up to 100%. The counter has room for four digits, and a longer one pushes the rest to the
    // right.
    line = line.leftJustified(35, QLatin1Char(' ')) + QStringLiteral(" cnt.: ") + QString::number(RbzDeviceCounter(position));
    line = line.leftJustified(46, QLatin1Char(' ')) + QStringLiteral(" st.: ") + BitsToText(RbzDeviceStatus(position), 8) +
           QStringLiteral(" zg.: ") + BitsToText(RbzJamState(), 8) + QStringLiteral(" p.z.: ") +
           QString::number(RbzJamLevel()) + QStringLiteral(" l.z.: ") + QString::number(RbzJamCount());
    AppendLineToFile(DeviceLogName(position), line);
}

// ---- strips ------------------------------------------------------------------------

void TFormRbz::SG_WYDrawCell(int col, int row, const TRect &r)
{
    // Outputs run 24 to a row: row 1, column 2 is n = 26, held in bit 2 of byte 3.
    const int n = row * 24 + col;
    TCanvas *cv = SG_WY->Canvas();
    const bool locked = CB_TYP->ItemIndex() == 10;
    if (!locked && !ControllerVersion.isEmpty() && OutputInUse(m_session->BusMode, n))
        Fill(cv, r, ((m_session->Outputs[std::size_t(n / 8)] >> (n % 8)) & 1) ? clRed : clGreen, clYellow, SG_WY->Cells(col, row));
    else
        Fill(cv, r, clSilver, clGray, SG_WY->Cells(col, row));
}

void TFormRbz::SG_WEDrawCell(int col, int row, const TRect &r)
{
    TCanvas *cv = SG_WE->Canvas();
    const int n = col;
    if (CB_TYP->ItemIndex() == 10) {
        Fill(cv, r, clSilver, clGray, row == 0 ? SG_WE->Cells(col, 0) : QString());
        return;
    }
    // Handled before the test for a connected controller, so the NC/NO setting can be seen and
    // edited without one.
    if (row == 1) {
        const TFieldBinding *b = m_bindings->FindCell(SG_WE, col, 1);
        Fill(cv, r, b->Changed() ? clChanged : clWindow, clBlack, b->ReadString());
        return;
    }
    if (n >= ActiveInputCount(m_session->BusMode) || ControllerVersion.isEmpty())
        Fill(cv, r, clSilver, clGray, SG_WE->Cells(col, 0));
    else if ((m_session->Inputs[std::size_t(n / 8)] >> (n % 8)) & 1)
        Fill(cv, r, clLime, clYellow, SG_WE->Cells(col, 0));
    else
        Fill(cv, r, clGray, clBlack, SG_WE->Cells(col, 0));
}

void TFormRbz::SG_EXDrawCell(int col, int, const TRect &r)
{
    TColor back = clGreen;
    // The later test wins: a bit in RbzExpanderTampers paints red even where RbzExpanderTamper has
    // already chosen maroon.
    if ((RbzExpanderTamper() >> col) & 1) back = clMaroon;
    if ((RbzExpanderTampers >> col) & 1) back = clRed;
    Fill(SG_EX->Canvas(), r, back, clYellow, SG_EX->Cells(col, 0));
}

void TFormRbz::SG_WEToggle()
{
    if (CB_TYP->ItemIndex() == 10 || SG_WE->Row() != 1) return;
    TFieldBinding *b = m_bindings->FindCell(SG_WE, SG_WE->Col(), 1);
    if (!b) return;
    // Any value other than "NC" turns into "NC". The repaint that follows reads the new value back
    // through the same binding.
    b->WriteString(b->ReadString() == QStringLiteral("NC") ? QStringLiteral("NO") : QStringLiteral("NC"));
    SG_WE->Invalidate();
}
