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

bool TOutputsPage::Present(int n) const
{
    return Addr(ofType, n) >= 0 && Addr(ofTime, n) >= 0 && Addr(ofOptions, n) >= 0 && Addr(ofInputs, n) >= 0;
}

int TOutputsPage::Type(int n) const
{
    const int a = Addr(ofType, n);
    return a < 0 ? 0 : BcdNumber(PanelImage[a]);
}

QString TOutputsPage::CellText(int col, int n) const
{
    if (n < 1 || n > m_shape.Outputs) return QString();
    if (col == 0) return QString::number(n) + QStringLiteral(": ") + LcdName(m_shape.OutputNames, n);
    if (!Present(n)) return QString();
    if (col == 1) return OutputTypeName(Type(n), true);
    const std::uint8_t options = PanelImage[Addr(ofOptions, n)];
    if (col == 2)
        return IntToHexEven(PanelImage[Addr(ofTime, n)]) + QLatin1Char(' ') + Tekst((options & 0x20) ? txt::dnMin : txt::dnSec);
    if (OutputOptionCol(col)) return (options >> (10 - col)) & 1 ? QStringLiteral(" X") : QString();
    if (col == 7) {
        int kind = 1;
        return TriggerText(&PanelImage[Addr(ofInputs, n)], m_shape.InputBytes, options, kind);
    }
    return QString();
}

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
    if (m_wy->EditorMode() && m_wy->Col() == col && m_wy->Row() == row) return;
    const int n = row;
    const int aT = Addr(ofType, n), aL = Addr(ofInputs, n), aC = Addr(ofTime, n), aO = Addr(ofOptions, n);
    const TColor font = CellHidden(col, n) ? clBtnFace : clWindowText;
    if (col == 1)
        PaintCell(m_wy, r, CellText(col, n), Differs(aT));
    else if (col == 2)
        PaintCell(m_wy, r, CellText(col, n), Differs(aC), clWindow, font);
    else if (OutputOptionCol(col))
        PaintCell(m_wy, r, m_wy->Cells(col, row), Differs(aO, 1, 1u << (10 - col)), clWindow, font);
    else
        PaintCell(m_wy, r, m_wy->Cells(col, row), Differs(aO, 1, 0x0F) || Differs(aL, m_shape.InputBytes), clBtnFace);
}

void TOutputsPage::DrawTriggerCell(int col, int row, const TRect &r) const
{
    const int n = m_wy->Tag;
    TColor bg = clBtnFace;
    if (Present(n)) {
        if (m_inputs->Checked())
            bg = (Read(PanelImage, Addr(ofInputs, n), m_shape.InputBytes) >> (col + 4 * row)) & 1 ? clTrigger : clWindow;
        else if (m_zones->Checked() && row == 0 && col < m_shape.Zones)
            bg = (PanelImage[Addr(ofOptions, n)] >> col) & 1 ? clTrigger : clWindow;
    }
    PaintCell(m_wzw, r, QString::number(col + 4 * row + 1), false, bg);
}

bool TOutputsPage::TriggerCellSelectable(int col, int row) const
{
    return !(m_zones->Checked() && (row > 0 || col >= m_shape.Zones));
}

void TOutputsPage::ShowTrigger(int n, bool setRadio)
{
    if (!Present(n)) return;
    int kind = 1;
    m_wy->SetCells(7, n, TriggerText(&PanelImage[Addr(ofInputs, n)], m_shape.InputBytes, PanelImage[Addr(ofOptions, n)], kind));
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
    if (ApplyTriggerScope(mask, m_all, m_zones, m_inputs) && edit && Present(n))
        Write(Addr(ofInputs, n), m_shape.InputBytes, 0);
}

void TOutputsPage::Refresh(int n)
{
    EnableScope(TFormDn::OutputTypeMask(Type(n)), false);
    ShowTrigger(n, true);
}

void TOutputsPage::Show()
{
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    if (m_wy->Row() >= 1) m_wy->Tag = m_wy->Row();
    SetEditing(m_wy, m_wy->Col() == 1 || m_wy->Col() == 2);
    for (int n = 1; n <= m_shape.Outputs; ++n) {
        for (int c = 0; c <= 6; ++c) m_wy->SetCells(c, n, CellText(c, n));
        ShowTrigger(n, false);
    }
    if (Present(m_wy->Tag)) Refresh(m_wy->Tag);
    m_wzw->Invalidate();
}

void TOutputsPage::SelectRow(int row)
{
    if (row == m_wy->Tag || row < 1) return;
    m_wy->Tag = row;
    Refresh(row);
    m_wzw->Invalidate();
}

void TOutputsPage::SetType(int row, int type)
{
    const int a = Addr(ofType, row);
    if (a < 0) return;
    PanelImage[a] = ByteToBcd(type);
    for (int c = 1; c <= 6; ++c) m_wy->SetCells(c, row, CellText(c, row));
    EnableScope(TFormDn::OutputTypeMask(type), true);
    ShowTrigger(m_wy->Tag, true);
    m_wy->Invalidate();
    m_wzw->Invalidate();
}

void TOutputsPage::StoreCell(int col, int row, const QString &text)
{
    if (!Present(row)) return;
    if (col == 1) {
        int v = StrToIntDef0(text);
        if (v > 41 || v < 0) v = 0;
        PanelImage[Addr(ofType, row)] = ByteToBcd(v);
        for (int c = 3; c <= 6; ++c) m_wy->SetCells(c, row, CellText(c, row));
        EnableScope(TFormDn::OutputTypeMask(v), true);
        ShowTrigger(row, true);
        m_wy->Invalidate();
        m_wzw->Invalidate();
    } else if (col == 2) {
        PanelImage[Addr(ofTime, row)] = std::uint8_t(std::min<std::uint32_t>(HexToInt(text), 0x99));
    }
}

void TOutputsPage::OptionKey(TKeyChar &k)
{
    const int col = m_wy->Col(), row = m_wy->Row();
    const int o = Addr(ofOptions, row);
    if (!OutputOptionCol(col) || o < 0) return;
    if (k == TKeyChar(' ')) {
        ToggleBitCell(m_wy, col, row);
        k = 0;
    }
    SetBits(o, std::uint8_t(1u << (10 - col)), !m_wy->Cells(col, row).isEmpty());
    m_wy->SetCells(2, row, CellText(2, row));
    m_wy->Invalidate();
}

void TOutputsPage::ToggleTrigger(int n, int col, int row)
{
    if (!Present(n)) return;
    if (m_zones->Checked() && row == 0 && col < m_shape.Zones) {
        PanelImage[Addr(ofOptions, n)] ^= std::uint8_t(1u << col);
    } else if (m_inputs->Checked()) {
        const int bit = col + 4 * row;
        PanelImage[Addr(ofInputs, n) + bit / 8] ^= std::uint8_t(1u << (bit % 8));
    } else {
        return;
    }
    m_wzw->Invalidate();
    ShowTrigger(n, false);
}

bool TOutputsPage::Clicked(TRadioButton *b, int n) const { return !m_refreshing && b->Focused() && Present(n); }

void TOutputsPage::AllClick(int n)
{
    if (!Clicked(m_all, n)) return;
    SetBits(Addr(ofOptions, n), 0x0F, false);
    Write(Addr(ofInputs, n), m_shape.InputBytes, 0);
    ShowTrigger(n, false);
    m_wzw->Invalidate();
}

void TOutputsPage::ZonesClick(int n)
{
    if (!Clicked(m_zones, n)) return;
    Write(Addr(ofInputs, n), m_shape.InputBytes, 0);
    ShowTrigger(n, false);
    m_wzw->Invalidate();
}

void TOutputsPage::InputsClick(int n)
{
    if (!Clicked(m_inputs, n)) return;
    ShowTrigger(n, false);
    m_wzw->Invalidate();
}
}
