/*
 * Edits the outputs grid and the trigger grid with its three radio buttons, all through one table
 * of field bindings. BuildWidgets creates the controls, the constructor takes pointers to them,
 * and Wire connects the grid events. Fields builds the table on demand and again when an address
 * changes. The Tag of the outputs grid holds the output whose trigger is shown, and SelectRow and
 * Show move it. The output's type decides which option cells are legible and which trigger scopes
 * are offered. While m_refreshing is set, the radio click handlers ignore changes made by code.
 */
#include "kv10/OutputsPage.h"
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"

namespace kv10 {
namespace {
constexpr TColor clTrigger = 1023487;  // orange
// A trigger field: the option byte (its low bits the zones), then the input bytes (their bits
// the inputs, from bit 8 of the field's value).
constexpr int TriggerZones = 0x0F, TriggerInputsShift = 8;
// Byte 0 of the spread field is the option byte and the inputs follow it. The kind comes back by
// reference, and ShowTrigger turns it into a radio button.
QString TriggerOf(const TFieldBytes &b, int inputBytes, int &kind)
{
    return TriggerText(b.data() + 1, inputBytes, b.at(0), kind);
}
QString LcdName(int base, int slot)
{
    return ReadLcdName16(TBytesIn(LcdImages[0].data(), LcdImages[0].size()), base, slot);
}
}

TOutputsPage::TOutputsPage(const TOutputShape &shape, TStringGrid *wy, TStringGrid *wzw, TRadioButton *all,
                           TRadioButton *zones, TRadioButton *inputs, bool &refreshing)
    : m_shape(shape), m_wy(wy), m_wzw(wzw), m_all(all), m_zones(zones), m_inputs(inputs), m_refreshing(refreshing)
{
}

void TOutputsPage::BuildWidgets(QWidget *page, const TOutputShape &shape, bool compact, const TOutputsWidgets &w)
{
    auto *lay = new QVBoxLayout(page);
    w.Caption = new TStaticText(page, Tekst(txt::dnTabOpc));
    w.Caption->setObjectName(QStringLiteral("StaticText11"));
    w.Caption->setAlignment(Qt::AlignCenter);
    w.Caption->setFrameShape(QFrame::Panel);
    w.Caption->setFrameShadow(QFrame::Sunken);
    auto *capRow = new QHBoxLayout;
    // Skips the widths of columns 0 to 2 set below, so the caption stands over option columns 3 to
    // 6, each counted as 62 pixels plus one. Change these numbers together with the column widths.
    capRow->addSpacing(160 + 230 + 62 + 2);
    w.Caption->setFixedWidth(4 * 63 + 2);
    capRow->addWidget(w.Caption);
    capRow->addStretch();
    lay->addLayout(capRow);

    w.Grid = new TStringGrid(page, 8, shape.Outputs + 1);
    w.Grid->setObjectName(QStringLiteral("SG_wy"));
    w.Grid->SetDefaultRowHeight(18);
    w.Grid->SetDefaultColWidth(62);
    w.Grid->SetColWidths(0, 160);
    w.Grid->SetColWidths(1, 230);
    w.Grid->SetColWidths(7, 170);
    FitGrid(w.Grid);
    const int heads[8] = {txt::dnWyName, txt::dnTmrFunc, txt::dnWyTime, txt::dnWyPol,
                          txt::dnWyLatch, txt::dnMin,    txt::dnWyPulse, txt::dnWyTrigger};
    for (int c = 0; c < 8; ++c) w.Grid->SetCells(c, 0, Tekst(heads[c]));
    lay->addWidget(w.Grid);

    auto *trig = new TGroupBox(page, Tekst(txt::dnWyTrigger));
    trig->setObjectName(QStringLiteral("GroupTrigger"));
    if (compact) trig->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *tl = new QHBoxLayout(trig);
    auto *rl = new QVBoxLayout;
    w.All = new TRadioButton(trig, Tekst(txt::dnWyAll));
    w.Zones = new TRadioButton(trig, Tekst(txt::dnTabStr));
    w.Inputs = new TRadioButton(trig, Tekst(txt::dnTabWe));
    w.All->setObjectName(QStringLiteral("RadioButton1"));
    w.Zones->setObjectName(QStringLiteral("RadioButton2"));
    w.Inputs->setObjectName(QStringLiteral("RadioButton3"));
    for (TRadioButton *b : {w.All, w.Zones, w.Inputs}) rl->addWidget(b);
    rl->addStretch();
    tl->addLayout(rl);
    // Four cells a row and two rows per input byte: with two bytes the grid is 4 by 4, and cell
    // (col, row) stands for input col + 4 * row + 1.
    w.Trigger = new TStringGrid(trig, 4, 2 * shape.InputBytes);
    w.Trigger->setObjectName(QStringLiteral("SG_wzw"));
    w.Trigger->SetFixedCols(0);
    w.Trigger->SetFixedRows(0);
    w.Trigger->SetDefaultColWidth(30);
    w.Trigger->SetDefaultRowHeight(22);
    FitGrid(w.Trigger);
    tl->addWidget(w.Trigger, 0, compact ? Qt::AlignTop : Qt::Alignment());
    tl->addStretch();
    auto *trigRow = new QHBoxLayout;
    trigRow->addWidget(trig);
    trigRow->addStretch();
    lay->addLayout(trigRow);
    lay->addStretch();
    w.List = new TListBox(page);
    w.List->setObjectName(QStringLiteral("ListBox2"));
}

// The handlers capture this page, so it must live as long as the grids can call them. The output
// callback is asked at each key press, so it has to give the current output then.
void TOutputsPage::Wire(TGridHost *host, std::function<int()> output)
{
    m_wy->OnSelectCell = [this](TObject *, int col, int row, bool &can) {
        // The trigger text is made from the option and input bytes and changes through the trigger
        // grid, so this column cannot be selected.
        if (col == 7) {
            can = false;
            return;
        }
        SelectRow(row);
        SetEditing(m_wy, col == 1 || col == 2);
    };
    // In a VCL edit mask 9 is an optional digit and 0 a required one, so one or two digits can be
    // typed.
    m_wy->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("90"); };
    m_wy->OnSetEditText = [this](TObject *, int col, int row, const QString &v) { StoreCell(col, row, v); };
    m_wy->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) { DrawCell(col, row, r); };
    m_wy->OnKeyPress = [this](TObject *, TKeyChar &k) { OptionKey(k); };
    WireGrid(host, m_wy, [](int col) { return col == 1; }, OutputOptionCol);
    WireCellHints(m_wy, m_wyHintCol, m_wyHintRow,
                  [this](int c, int) { return OutputOptionCol(c) ? m_wy->Cells(c, 0) : QString(); });

    m_wzw->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) { DrawTriggerCell(col, row, r); };
    m_wzw->OnSelectCell = [this](TObject *, int col, int row, bool &can) {
        if (!TriggerCellSelectable(col, row)) can = false;
    };
    m_wzw->OnKeyPress = [this, output](TObject *, TKeyChar &k) {
        if (k != TKeyChar(' ')) return;
        k = 0;
        ToggleTrigger(output(), m_wzw->Col(), m_wzw->Row());
    };
    WireCellHints(m_wzw, m_wzwHintCol, m_wzwHintRow, [this](int c, int r) { return TriggerHint(c, r); });
    WireGrid(host, m_wzw, nullptr, [](int) { return true; });
}

// An output counts only when all four of its fields have an address. Fields binds no cells for the
// others, so callers test this before using the pointer from Cell.
bool TOutputsPage::Present(int n) const
{
    return Addr(ofType, n) >= 0 && Addr(ofTime, n) >= 0 && Addr(ofOptions, n) >= 0 && Addr(ofInputs, n) >= 0;
}

// Returns the binding table, which stays owned by m_fields. A changed address of any output
// replaces the whole table, so pointers to its bindings must not be kept between calls.
TFieldBindings *TOutputsPage::Fields() const
{
    std::vector<int> layout;
    for (int n = 1; n <= m_shape.Outputs; ++n)
        for (TOutField f : {ofType, ofTime, ofOptions, ofInputs}) layout.push_back(Addr(f, n));
    if (m_fields && layout == m_layout) return m_fields.get();
    m_layout = layout;
    // The old table's handlers stay in the grid, inert.
    m_fields = std::make_unique<TFieldBindings>();
    // The type cell's After handler calls TypeStored, which is not const, while this method is.
    auto *self = const_cast<TOutputsPage *>(this);
    for (int n = 1; n <= m_shape.Outputs; ++n) {
        if (!Present(n)) continue;
        m_fields->BindCell(m_wy, 1, n, {Addr(ofType, n), 1})
            .Value([](const TFieldBytes &b) { return BcdNumber(b[0]); },
                   [](int v, TFieldBytes &b) { b[0] = ByteToBcd(v); })
            .Text([](const TFieldBytes &b) { return OutputTypeName(BcdNumber(b[0]), true); },
                  [](const QString &s, TFieldBytes &b) {
                      int v = StrToIntDef0(s);
                      // A type outside 0 to 41 becomes 0: typing 57 stores type 0.
                      if (v > 41 || v < 0) v = 0;
                      b[0] = ByteToBcd(v);
                  })
            .After([self, n](TObject *) { self->TypeStored(n); })
            .PaintedByGrid();
        m_fields->BindCell(m_wy, 2, n, {Addr(ofTime, n), 1})
            .Text([this, n](const TFieldBytes &b) {
                      // The unit comes from bit 0x20 of the option byte, which is column 5, so a
                      // change there alters this text too. Typed digits are read as hexadecimal to
                      // keep the byte BCD: 45 is stored as 0x45, and 0x99 is the cap.
                      return IntToHexEven(b[0]) + QLatin1Char(' ') + Tekst((Options(n) & 0x20) ? txt::dnMin : txt::dnSec);
                  },
                  [](const QString &s, TFieldBytes &b) { b[0] = std::uint8_t(std::min<std::uint32_t>(HexToInt(s), 0x99)); })
            .PaintedByGrid();
        // Columns 3 to 6 are bits 0x80, 0x40, 0x20 and 0x10. The writer fills the whole byte and
        // relies on the field's mask to keep the other bits.
        for (int c = 3; c <= 6; ++c)
            m_fields->BindCell(m_wy, c, n, {Addr(ofOptions, n), 1, 1u << (10 - c)})
                .Text([c](const TFieldBytes &b) { return (b[0] >> (10 - c)) & 1 ? QStringLiteral(" X") : QString(); },
                      [](const QString &s, TFieldBytes &b) { b[0] = s.isEmpty() ? 0x00 : 0xFF; })
                .PaintedByGrid();
        // The trigger: the zones of the option byte's low bits, and its inputs.
        std::vector<int> trigger{Addr(ofOptions, n)};
        // The option byte must stay first and the inputs in order, because TriggerOf and
        // TriggerInputsShift count on those places.
        for (int i = 0; i < m_shape.InputBytes; ++i) trigger.push_back(Addr(ofInputs, n) + i);
        TFieldSpec tf = SpreadField(trigger);
        // With two input bytes the mask is 0xFFFF0F: the inputs and the zone bits, without the
        // four option bits that have cells of their own. The shift by 8 * InputBytes has to stay
        // below 32, so three input bytes are the limit.
        tf.Mask = TriggerZones | (((1u << (8 * m_shape.InputBytes)) - 1) << TriggerInputsShift);
        // The text writer is empty because this field is changed only as a number, through
        // WriteInt.
        m_fields->BindCell(m_wy, 7, n, tf)
            .Text([this](const TFieldBytes &b) {
                      int kind = 1;
                      return TriggerOf(b, m_shape.InputBytes, kind);
                  },
                  [](const QString &, TFieldBytes &) {})
            .PaintedByGrid();
    }
    return m_fields.get();
}

TFieldBinding *TOutputsPage::Cell(int col, int n) const { return Fields()->FindCell(m_wy, col, n); }

// The output's option byte, read through its first option cell.
std::uint8_t TOutputsPage::Options(int n) const
{
    // Uses m_fields directly and not Fields, so the time cell's reader, which calls this, cannot
    // replace the table it belongs to.
    const TFieldBinding *b = m_fields ? m_fields->FindCell(m_wy, 3, n) : nullptr;
    return b ? b->ReadBytes(m_fields->Image())[0] : 0;
}

int TOutputsPage::Type(int n) const
{
    const TFieldBinding *b = Present(n) ? Cell(1, n) : nullptr;
    return b ? b->ReadInt() : 0;
}

// Column 0 gives number and name even for an absent output; the other columns are then empty.
QString TOutputsPage::CellText(int col, int n) const
{
    if (n < 1 || n > m_shape.Outputs) return QString();
    if (col == 0) return QString::number(n) + QStringLiteral(": ") + LcdName(m_shape.OutputNames, n);
    if (!Present(n) || col < 1 || col > 7) return QString();
    return Cell(col, n)->ReadString();
}

// Bit 0 of the type's mask stands for column 2 and bit 4 for column 6, and a clear bit hides the
// cell. A mask of 0x05 leaves columns 2 and 4 legible.
bool TOutputsPage::CellHidden(int col, int n) const
{
    if (col < 2 || col > 6 || n < 1 || n > m_shape.Outputs) return false;
    return !(TFormDn::OutputTypeMask(Type(n)) & (1 << (col - 2)));
}

QString TOutputsPage::TriggerHint(int col, int row) const
{
    if (m_zones->Checked() && row == 0 && col < m_shape.Zones) return LcdName(m_shape.ZoneNames, col + 1);
    if (m_inputs->Checked()) return LcdName(m_shape.InputNames, col + 4 * row + 1);
    return QString();
}

void TOutputsPage::DrawCell(int col, int row, const TRect &r) const
{
    if (col < 1 || row < 1 || !Present(row)) return;
    // The cell under the open editor is left alone, so the painted text does not cover what is
    // being typed.
    if (m_wy->EditorMode() && m_wy->Col() == col && m_wy->Row() == row) return;
    const int n = row;
    const TFieldBinding *b = Cell(col, n);
    const TColor font = CellHidden(col, n) ? clBtnFace : clWindowText;
    if (col == 1)
        PaintCell(m_wy, r, CellText(col, n), b->Changed());
    else if (col == 2)
        PaintCell(m_wy, r, CellText(col, n), b->Changed(), clWindow, font);
    else if (OutputOptionCol(col))
        PaintCell(m_wy, r, m_wy->Cells(col, row), b->Changed(), clWindow, font);
    else
        PaintCell(m_wy, r, m_wy->Cells(col, row), b->Changed(), clBtnFace);
}

// Colours the cells from the trigger field of the output in Tag. With inputs chosen, column 1 of
// row 2 tests bit 17 and shows the number 10. Cells that mean nothing in the current mode, or
// belong to an absent output, get the button face colour.
void TOutputsPage::DrawTriggerCell(int col, int row, const TRect &r) const
{
    const int n = m_wy->Tag;
    TColor bg = clBtnFace;
    if (Present(n)) {
        const int t = Cell(7, n)->ReadInt();
        if (m_inputs->Checked())
            bg = (t >> (TriggerInputsShift + col + 4 * row)) & 1 ? clTrigger : clWindow;
        else if (m_zones->Checked() && row == 0 && col < m_shape.Zones)
            bg = (t >> col) & 1 ? clTrigger : clWindow;
    }
    PaintCell(m_wzw, r, QString::number(col + 4 * row + 1), false, bg);
}

bool TOutputsPage::TriggerCellSelectable(int col, int row) const
{
    // Only the zones mode restricts the selection, to the first Zones cells of the top row.
    return !(m_zones->Checked() && (row > 0 || col >= m_shape.Zones));
}

// Rewrites the trigger text from the image. The radio button follows only when setRadio is true;
// after a user's click it must stay as chosen, since a trigger that is still empty need not have
// the kind of that button.
void TOutputsPage::ShowTrigger(int n, bool setRadio)
{
    if (!Present(n)) return;
    int kind = 1;
    // Cell goes through Fields, so m_fields is set and current when its image is used in the next
    // line.
    const TFieldBinding *b = Cell(7, n);
    m_wy->SetCells(7, n, TriggerOf(b->ReadBytes(m_fields->Image()), m_shape.InputBytes, kind));
    if (setRadio) {
        const QScopedValueRollback<bool> byCode(m_refreshing, true);
        (kind == 3 ? m_inputs : kind == 2 ? m_zones : m_all)->SetChecked(true);
    }
    m_wy->Invalidate();
}

void TOutputsPage::EnableScope(int mask, bool edit)
{
    const QScopedValueRollback<bool> byCode(m_refreshing, true);
    const int n = m_wy->Tag;
    // Inputs are cleared only when the scope call asks for it and edit is true. Refresh passes
    // false, so merely showing an output does not alter its trigger.
    if (ApplyTriggerScope(mask, m_all, m_zones, m_inputs) && edit && Present(n)) ClearInputs(n);
}

void TOutputsPage::Refresh(int n)
{
    EnableScope(TFormDn::OutputTypeMask(Type(n)), false);
    ShowTrigger(n, true);
}

void TOutputsPage::Show()
{
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    // Tag has to follow the selected row before the trigger is refreshed below, or the trigger of
    // another output would be shown.
    if (m_wy->Row() >= 1) m_wy->Tag = m_wy->Row();
    SetEditing(m_wy, m_wy->Col() == 1 || m_wy->Col() == 2);
    for (int n = 1; n <= m_shape.Outputs; ++n) {
        m_wy->SetCells(0, n, CellText(0, n));
        // Absent outputs have no bindings to refresh them, so texts left from an earlier layout
        // are removed here.
        if (!Present(n))
            for (int c = 1; c <= 6; ++c) m_wy->SetCells(c, n, QString());
    }
    Fields()->Refresh();
    if (Present(m_wy->Tag)) Refresh(m_wy->Tag);
    m_wzw->Invalidate();
}

void TOutputsPage::SelectRow(int row)
{
    // The header and the row already shown are ignored, so moving along one row does not reload
    // the trigger.
    if (row == m_wy->Tag || row < 1) return;
    m_wy->Tag = row;
    Refresh(row);
    m_wzw->Invalidate();
}

void TOutputsPage::TypeStored(int n)
{
    for (int c = 3; c <= 6; ++c) m_wy->SetCells(c, n, CellText(c, n));
    // The scope is applied before ShowTrigger, so the text and the radio button already reflect
    // inputs cleared by the new type.
    EnableScope(TFormDn::OutputTypeMask(Type(n)), true);
    ShowTrigger(n, true);
    m_wy->Invalidate();
    m_wzw->Invalidate();
}

// Sets the type from a number instead of typed text, then rewrites the row's cells, since the type
// also decides which of them are legible.
void TOutputsPage::SetType(int row, int type)
{
    if (Addr(ofType, row) < 0 || !Present(row)) return;
    Cell(1, row)->WriteInt(type);
    for (int c = 1; c <= 6; ++c) m_wy->SetCells(c, row, CellText(c, row));
    EnableScope(TFormDn::OutputTypeMask(type), true);
    ShowTrigger(m_wy->Tag, true);
    m_wy->Invalidate();
    m_wzw->Invalidate();
}

// A store the grid's binding did not take (a caller without the editor).
void TOutputsPage::StoreCell(int col, int row, const QString &text)
{
    if (!Present(row) || (col != 1 && col != 2)) return;
    TFieldBinding *b = Cell(col, row);
    // Store works from the cell's text, so the new text goes in first, unless it is already there.
    if (m_wy->Cells(col, row) != text) m_wy->SetCells(col, row, text);
    b->Store();
}

void TOutputsPage::OptionKey(TKeyChar &k)
{
    const int col = m_wy->Col(), row = m_wy->Row();
    if (!OutputOptionCol(col) || !Present(row)) return;
    if (k == TKeyChar(' ')) {
        ToggleBitCell(m_wy, col, row);
        k = 0;
    }
    Cell(col, row)->Store();
    // The time is rewritten because its unit depends on the option bit in column 5.
    m_wy->SetCells(2, row, CellText(2, row));
    m_wy->Invalidate();
}

// Flips one bit of the trigger field: bit col for a zone, or for an input bit 8 + col + 4 * row,
// so column 1 of row 0 is bit 9. With neither button checked, or a cell beyond the zones, nothing
// is written.
void TOutputsPage::ToggleTrigger(int n, int col, int row)
{
    if (!Present(n)) return;
    TFieldBinding *b = Cell(7, n);
    if (m_zones->Checked() && row == 0 && col < m_shape.Zones)
        b->WriteInt(b->ReadInt() ^ (1 << col));
    else if (m_inputs->Checked())
        b->WriteInt(b->ReadInt() ^ (1 << (TriggerInputsShift + col + 4 * row)));
    else
        return;
    m_wzw->Invalidate();
    ShowTrigger(n, false);
}

// The trigger's inputs cleared, its zones kept.
void TOutputsPage::ClearInputs(int n)
{
    TFieldBinding *b = Cell(7, n);
    // A value of 0x0105 becomes 0x05. The option bits 4 to 7 lie outside the field's mask.
    b->WriteInt(b->ReadInt() & TriggerZones);
}

// A click counts only if the button has the focus and code is not setting it, so the changes made
// by ShowTrigger and EnableScope write nothing.
bool TOutputsPage::Clicked(TRadioButton *b, int n) const { return !m_refreshing && b->Focused() && Present(n); }

void TOutputsPage::AllClick(int n)
{
    if (!Clicked(m_all, n)) return;
    Cell(7, n)->WriteInt(0);  // no zone, no input
    ShowTrigger(n, false);
    m_wzw->Invalidate();
}

void TOutputsPage::ZonesClick(int n)
{
    if (!Clicked(m_zones, n)) return;
    // Inputs left in the field would still belong to the trigger, so they go and only the zone
    // bits stay.
    ClearInputs(n);
    ShowTrigger(n, false);
    m_wzw->Invalidate();
}

void TOutputsPage::InputsClick(int n)
{
    if (!Clicked(m_inputs, n)) return;
    // Nothing is written here: the inputs are chosen afterwards in the trigger grid, and zone bits
    // already set remain.
    ShowTrigger(n, false);
    m_wzw->Invalidate();
}
}
