// Outputs tab: 6 outputs in SG_wy and the triggers of the selected one in SG_wzw.
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QToolTip>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"

namespace {
constexpr TColor clTrigger = 1023487;  // orange
constexpr int fType = 0, fInputs = 1, fTime = 2, fOptions = 3;

int OutAddr(int field, int n) { return kv10::Addr(*kv10::OutputVar(field, n), 0, field == fInputs ? 2 : 1); }
int OutType(int n)
{
    const int a = OutAddr(fType, n);
    return a < 0 ? 0 : kv10::BcdNumber(PanelImage[a]);
}
bool OptionCol(int col) { return col >= 3 && col <= 6; }
QString LcdName(int base, int slot)
{
    return ReadLcdName16(TBytesIn(LcdImages[0].data(), LcdImages[0].size()), base, slot);
}
}

int TFormDn::OutputTypeMask(int type)
{
    switch (type) {
    case 0: return 0;
    case 18: case 19: case 24: case 25: case 26: case 27: case 30: case 40: case 41: return 2;
    case 20: return 31;
    case 13: case 33: case 35: return 98;
    case 29: return 99;
    case 12: return 107;
    case 4: case 5: case 6: case 7: case 8: case 10: case 34: return 127;
    case 14: case 15: case 16: case 17: case 21: case 22: case 31: case 32: return 226;
    case 28: return 235;
    case 2: return 239;
    default: return 255;
    }
}

void TFormDn::BuildOutputsTab()
{
    auto *lay = new QVBoxLayout(TabSheetWy);
    StaticText11 = new TStaticText(TabSheetWy, Tekst(txt::dnTabOpc));
    StaticText11->setObjectName(QStringLiteral("StaticText11"));
    StaticText11->setAlignment(Qt::AlignCenter);
    StaticText11->setFrameShape(QFrame::Panel);
    StaticText11->setFrameShadow(QFrame::Sunken);
    auto *capRow = new QHBoxLayout;
    capRow->addSpacing(160 + 230 + 62 + 2);
    StaticText11->setFixedWidth(4 * 63 + 2);
    capRow->addWidget(StaticText11);
    capRow->addStretch();
    lay->addLayout(capRow);

    SG_wy = new TStringGrid(TabSheetWy, 8, 7);
    SG_wy->setObjectName(QStringLiteral("SG_wy"));
    SG_wy->SetDefaultRowHeight(18);
    SG_wy->SetDefaultColWidth(62);
    SG_wy->SetColWidths(0, 160);
    SG_wy->SetColWidths(1, 230);
    SG_wy->SetColWidths(7, 170);
    kv10::FitGrid(SG_wy);
    const int heads[8] = {txt::dnWyName, txt::dnTmrFunc, txt::dnWyTime, txt::dnWyPol,
                          txt::dnWyLatch, txt::dnMin,    txt::dnWyPulse, txt::dnWyTrigger};
    for (int c = 0; c < 8; ++c) SG_wy->SetCells(c, 0, Tekst(heads[c]));
    lay->addWidget(SG_wy);

    auto *trig = new TGroupBox(TabSheetWy, Tekst(txt::dnWyTrigger));
    trig->setObjectName(QStringLiteral("GroupTrigger"));
    auto *tl = new QHBoxLayout(trig);
    auto *rl = new QVBoxLayout;
    RadioButton1 = new TRadioButton(trig, Tekst(txt::dnWyAll));
    RadioButton2 = new TRadioButton(trig, Tekst(txt::dnTabStr));
    RadioButton3 = new TRadioButton(trig, Tekst(txt::dnTabWe));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    rl->addWidget(RadioButton1);
    rl->addWidget(RadioButton2);
    rl->addWidget(RadioButton3);
    rl->addStretch();
    tl->addLayout(rl);
    SG_wzw = new TStringGrid(trig, 4, 4);
    SG_wzw->setObjectName(QStringLiteral("SG_wzw"));
    SG_wzw->SetFixedCols(0);
    SG_wzw->SetFixedRows(0);
    SG_wzw->SetDefaultColWidth(30);
    SG_wzw->SetDefaultRowHeight(22);
    kv10::FitGrid(SG_wzw);
    SG_wzw->setMouseTracking(true);
    SG_wzw->viewport()->setMouseTracking(true);
    tl->addWidget(SG_wzw);
    tl->addStretch();
    auto *trigRow = new QHBoxLayout;
    trigRow->addWidget(trig);
    trigRow->addStretch();
    lay->addLayout(trigRow);
    lay->addStretch();
    ListBox2 = new TListBox(TabSheetWy);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));

    RadioButton1->OnClick = [this](TObject *s) { RadioButton1Click(s); };
    RadioButton2->OnClick = [this](TObject *s) { RadioButton2Click(s); };
    RadioButton3->OnClick = [this](TObject *s) { RadioButton3Click(s); };

    SG_wy->OnSelectCell = [this](TObject *, int col, int row, bool &can) {
        if (col == 7) {
            can = false;
            return;
        }
        if (row != SG_wy->Tag && row >= 1) {
            SG_wy->Tag = row;
            EnableTriggerScope(OutputTypeMask(OutType(row)));
            ShowOutputTrigger(row, true);
            SG_wzw->Invalidate();
        }
        kv10::SetEditing(SG_wy, col == 1 || col == 2);
    };
    SG_wy->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("90"); };
    SG_wy->OnSetEditText = [this](TObject *, int col, int row, const QString &v) { StoreOutputCell(col, row, v); };
    SG_wy->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col < 1 || row < 1) return;
        const int n = row;
        const int aT = OutAddr(fType, n), aL = OutAddr(fInputs, n), aC = OutAddr(fTime, n), aO = OutAddr(fOptions, n);
        if (aT < 0 || aL < 0 || aC < 0 || aO < 0) return;
        const bool editing = SG_wy->EditorMode() && SG_wy->Col() == col && SG_wy->Row() == row;
        if (editing) return;
        const TColor font = OutputCellHidden(col, row) ? clBtnFace : clWindowText;
        if (col == 1)
            kv10::PaintCell(SG_wy, r, OutputCellText(col, row), kv10::Differs(aT));
        else if (col == 2)
            kv10::PaintCell(SG_wy, r, OutputCellText(col, row), kv10::Differs(aC), clWindow, font);
        else if (OptionCol(col))
            kv10::PaintCell(SG_wy, r, SG_wy->Cells(col, row), kv10::Differs(aO, 1, 1u << (10 - col)), clWindow, font);
        else {
            const bool d = kv10::Differs(aO, 1, 0x0F) ||
                           BitsToList(BytesOf(PanelImage, aL, 2)) != BitsToList(BytesOf(PanelImageRef, aL, 2));
            kv10::PaintCell(SG_wy, r, SG_wy->Cells(col, row), d, clBtnFace);
        }
    };
    SG_wy->OnKeyPress = [this](TObject *, TKeyChar &k) { OutputsKeyPress(k); };
    kv10::WireGrid(this, SG_wy, [](int col) { return col == 1; }, OptionCol);
    HookPickList(SG_wy, ListBox2);

    SG_wzw->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        const int n = SG_wy->Tag;
        const QString text = QString::number(col + 4 * row + 1);
        TColor bg = clBtnFace;
        if (n >= 1 && n <= 6) {
            const int aL = OutAddr(fInputs, n), aO = OutAddr(fOptions, n);
            if (aL >= 0 && aO >= 0) {
                if (RadioButton3->Checked()) {
                    bg = (kv10::Read(PanelImage, aL, 2) >> (col + 4 * row)) & 1 ? clTrigger : clWindow;
                } else if (RadioButton2->Checked() && row == 0) {
                    bg = (PanelImage[aO] >> col) & 1 ? clTrigger : clWindow;
                }
            }
        }
        kv10::PaintCell(SG_wzw, r, text, false, bg);
    };
    SG_wzw->OnSelectCell = [this](TObject *, int, int row, bool &can) {
        if (RadioButton2->Checked() && row > 0) can = false;
    };
    SG_wzw->OnKeyPress = [this](TObject *, TKeyChar &k) {
        if (k != TKeyChar(' ')) return;
        k = 0;
        ToggleTriggerCell(SG_wzw->Col(), SG_wzw->Row());
    };
    SG_wzw->OnMouseMove = [this](TObject *, TShiftState, int x, int y) {
        int c, r;
        if (!SG_wzw->MouseToCell(x, y, c, r)) return;
        if (c == m_hintCol && r == m_hintRow) return;
        m_hintCol = c;
        m_hintRow = r;
        QToolTip::hideText();
        QString h;
        if (RadioButton2->Checked() && r == 0)
            h = LcdName(1094, c + 1);
        else if (RadioButton3->Checked())
            h = LcdName(1174, c + 4 * r + 1);
        SG_wzw->SetHint(h);
    };
    kv10::WireGrid(this, SG_wzw, nullptr, [](int) { return true; });
}

QString TFormDn::OutputCellText(int col, int row) const
{
    const int n = row;
    if (n < 1 || n > 6) return QString();
    if (col == 0) return QString::number(n) + QStringLiteral(": ") + LcdName(1430, n);
    if (col == 1) return OutAddr(fType, n) < 0 ? QString() : OutputTypeName(OutType(n), true);
    if (col == 2) {
        const int a = OutAddr(fTime, n), o = OutAddr(fOptions, n);
        if (a < 0 || o < 0) return QString();
        return IntToHexEven(PanelImage[a]) + QLatin1Char(' ') + Tekst((PanelImage[o] & 0x20) ? txt::dnMin : txt::dnSec);
    }
    return QString();
}

bool TFormDn::OutputCellHidden(int col, int row) const
{
    if (col < 2 || col > 6 || row < 1 || row > 6) return false;
    return !(OutputTypeMask(OutType(row)) & (1 << (col - 2)));
}

void TFormDn::ShowOutputTrigger(int output, bool setRadio)
{
    if (output < 1 || output > 6) return;
    const int aL = OutAddr(fInputs, output), aO = OutAddr(fOptions, output);
    if (aL < 0 || aO < 0) return;
    int kind = 1;
    SG_wy->SetCells(7, output, kv10::TriggerText(&PanelImage[aL], 2, PanelImage[aO], kind));
    if (setRadio) {
        const QScopedValueRollback<bool> byCode(m_refreshing, true);
        (kind == 3 ? RadioButton3 : kind == 2 ? RadioButton2 : RadioButton1)->SetChecked(true);
    }
    SG_wy->Invalidate();
}

void TFormDn::EnableTriggerScope(int mask, bool edit)
{
    const QScopedValueRollback<bool> byCode(m_refreshing, true);
    // A type that takes partitions only drops the trigger inputs when the user sets it;
    // showing or selecting an output stores nothing.
    if (kv10::ApplyTriggerScope(mask, RadioButton1, RadioButton2, RadioButton3) && edit) {
        const int n = SG_wy->Tag;
        if (n >= 1 && n <= 6)
            if (const int a = OutAddr(fInputs, n); a >= 0) kv10::Write(a, 2, 0);
    }
}

void TFormDn::ShowOutputs()
{
    if (SG_wy->Row() >= 1) SG_wy->Tag = SG_wy->Row();
    kv10::SetEditing(SG_wy, SG_wy->Col() == 1 || SG_wy->Col() == 2);
    for (int n = 1; n <= 6; ++n) {
        SG_wy->SetCells(0, n, OutputCellText(0, n));
        const int o = OutAddr(fOptions, n);
        for (int c = 3; c <= 6; ++c)
            SG_wy->SetCells(c, n, o >= 0 && ((PanelImage[o] >> (10 - c)) & 1) ? QStringLiteral(" X") : QString());
        SG_wy->SetCells(1, n, OutputCellText(1, n));
        SG_wy->SetCells(2, n, OutputCellText(2, n));
        ShowOutputTrigger(n, false);
    }
    const int cur = SG_wy->Tag;
    if (cur >= 1 && cur <= 6) {
        EnableTriggerScope(OutputTypeMask(OutType(cur)));
        ShowOutputTrigger(cur, true);
    }
    SG_wzw->Invalidate();
}

void TFormDn::SetOutputType(int row, int type)
{
    const int a = OutAddr(fType, row);
    if (a < 0) return;
    PanelImage[a] = ByteToBcd(type);
    SG_wy->SetCells(1, row, OutputCellText(1, row));
    EnableTriggerScope(OutputTypeMask(type), true);
    ShowOutputTrigger(SG_wy->Tag, true);
    SG_wy->Invalidate();
    SG_wzw->Invalidate();
}

void TFormDn::StoreOutputCell(int col, int row, const QString &text)
{
    if (row < 1 || row > 6) return;
    if (col == 1) {
        int v = StrToIntDef0(text);
        if (v > 41) v = 0;
        const int a = OutAddr(fType, row);
        if (a < 0) return;
        PanelImage[a] = ByteToBcd(v);
        EnableTriggerScope(OutputTypeMask(v), true);
        ShowOutputTrigger(row, true);
        SG_wzw->Invalidate();
    } else if (col == 2) {
        const int a = OutAddr(fTime, row);
        if (a < 0) return;
        PanelImage[a] = std::uint8_t(std::min<std::uint32_t>(HexToInt(text), 0x99));
    }
}

void TFormDn::OutputsKeyPress(TKeyChar &k)
{
    const int col = SG_wy->Col(), row = SG_wy->Row();
    if (!OptionCol(col) || row < 1 || row > 6) return;
    const int o = OutAddr(fOptions, row);
    if (o < 0) return;
    if (k == TKeyChar(' ')) {
        kv10::ToggleBitCell(SG_wy, col, row);
        k = 0;
    }
    kv10::SetBits(o, std::uint8_t(1u << (10 - col)), !SG_wy->Cells(col, row).isEmpty());
    SG_wy->SetCells(2, row, OutputCellText(2, row));
    SG_wy->Invalidate();
}

void TFormDn::ToggleTriggerCell(int col, int row)
{
    const int n = SG_wy->Row();
    if (n < 1 || n > 6) return;
    const int aL = OutAddr(fInputs, n), aO = OutAddr(fOptions, n);
    if (aL < 0 || aO < 0) return;
    if (RadioButton2->Checked() && row == 0) {
        PanelImage[aO] ^= std::uint8_t(1u << col);
    } else if (RadioButton3->Checked()) {
        const int bit = col + 4 * row;
        PanelImage[aL + bit / 8] ^= std::uint8_t(1u << (bit % 8));
    } else {
        return;
    }
    SG_wzw->Invalidate();
    ShowOutputTrigger(n, false);
}

void TFormDn::RadioButton1Click(TObject *)
{
    const int n = SG_wy->Row();
    if (m_refreshing || !RadioButton1->Focused() || n < 1 || n > 6) return;
    if (const int o = OutAddr(fOptions, n); o >= 0) kv10::SetBits(o, 0x0F, false);
    if (const int a = OutAddr(fInputs, n); a >= 0) kv10::Write(a, 2, 0);
    ShowOutputTrigger(n, false);
    SG_wzw->Invalidate();
}

void TFormDn::RadioButton2Click(TObject *)
{
    const int n = SG_wy->Row();
    if (m_refreshing || !RadioButton2->Focused() || n < 1 || n > 6) return;
    if (const int a = OutAddr(fInputs, n); a >= 0) kv10::Write(a, 2, 0);
    ShowOutputTrigger(n, false);
    SG_wzw->Invalidate();
}

void TFormDn::RadioButton3Click(TObject *)
{
    const int n = SG_wy->Row();
    if (m_refreshing || !RadioButton3->Focused() || n < 1 || n > 6) return;
    ShowOutputTrigger(n, false);
    SG_wzw->Invalidate();
}
