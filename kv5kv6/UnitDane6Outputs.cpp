// KV-6 outputs page: 5 outputs in SG_wy, the trigger of the current output in SG_wzw.
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane6.h"

namespace {
constexpr int Outputs = 5;
constexpr TColor clTrigger = 1023487;  // orange
enum { fType, fTime, fOptions, fInputs };
int OutAddr(int field, int n)
{
    static Dl_Dt *const v[4] = {&pv::typ_wy1, &pv::czas_wy1, &pv::opcje_wy1, &pv::lista_lwy1};
    if (n < 1 || n > Outputs) return -1;
    return kv10::Addr(*v[field], n - 1);
}
bool OptionCol(int col) { return col >= 3 && col <= 6; }
QString LcdName(int base, int slot)
{
    return ReadLcdName16(TBytesIn(LcdImages[0].data(), LcdImages[0].size()), base, slot);
}
bool OutputPresent(int n)
{
    return OutAddr(fType, n) >= 0 && OutAddr(fTime, n) >= 0 && OutAddr(fOptions, n) >= 0 && OutAddr(fInputs, n) >= 0;
}
}

int TFormKV6::OutputTypeMask(int type) { return TFormDn::OutputTypeMask(type); }

int TFormKV6::OutputType(int n) const
{
    const int a = OutAddr(fType, n);
    return a < 0 ? 0 : kv10::BcdNumber(PanelImage[a]);
}

void TFormKV6::BuildOutputsPage()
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

    SG_wy = new TStringGrid(TabSheetWy, 8, 6);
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
    SG_wy->Tag = 1;
    lay->addWidget(SG_wy);

    auto *trig = new TGroupBox(TabSheetWy, Tekst(txt::dnWyTrigger));
    trig->setObjectName(QStringLiteral("GroupTrigger"));
    trig->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *tl = new QHBoxLayout(trig);
    auto *rl = new QVBoxLayout;
    RadioButton1 = new TRadioButton(trig, Tekst(txt::dnWyAll));
    RadioButton2 = new TRadioButton(trig, Tekst(txt::dnTabStr));
    RadioButton3 = new TRadioButton(trig, Tekst(txt::dnTabWe));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    for (TRadioButton *b : {RadioButton1, RadioButton2, RadioButton3}) rl->addWidget(b);
    rl->addStretch();
    tl->addLayout(rl);
    SG_wzw = new TStringGrid(trig, 4, 2);
    SG_wzw->setObjectName(QStringLiteral("SG_wzw"));
    SG_wzw->SetFixedCols(0);
    SG_wzw->SetFixedRows(0);
    SG_wzw->SetDefaultColWidth(30);
    SG_wzw->SetDefaultRowHeight(22);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r) SG_wzw->SetCells(c, r, QString::number(c + 4 * r + 1));
    kv10::FitGrid(SG_wzw);
    tl->addWidget(SG_wzw, 0, Qt::AlignTop);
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
            EnableTriggerScope(OutputTypeMask(OutputType(row)));
            ShowOutputTrigger(row, true);
            SG_wzw->Invalidate();
        }
        kv10::SetEditing(SG_wy, col == 1 || col == 2);
    };
    SG_wy->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("90"); };
    SG_wy->OnGetEditText = [](TObject *, int col, int, QString &v) {
        if (col == 1) v = QString::number(StrToIntDef0(v));
        if (col == 2) v = v.left(2);
    };
    SG_wy->OnSetEditText = [this](TObject *, int col, int row, const QString &v) { StoreOutputCell(col, row, v); };
    SG_wy->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col < 1 || row < 1 || !OutputPresent(row)) return;
        if (SG_wy->EditorMode() && SG_wy->Col() == col && SG_wy->Row() == row) return;
        const int n = row;
        const int aT = OutAddr(fType, n), aL = OutAddr(fInputs, n), aC = OutAddr(fTime, n), aO = OutAddr(fOptions, n);
        const int mask = OutputTypeMask(OutputType(n));
        const TColor font = (col >= 2 && col <= 6 && !(mask & (1 << (col - 2)))) ? clBtnFace : clWindowText;
        if (col == 1)
            kv10::PaintCell(SG_wy, r, OutputCellText(col, row), kv10::Differs(aT));
        else if (col == 2)
            kv10::PaintCell(SG_wy, r, OutputCellText(col, row), kv10::Differs(aC), clWindow, font);
        else if (OptionCol(col))
            kv10::PaintCell(SG_wy, r, SG_wy->Cells(col, row), kv10::Differs(aO, 1, 1u << (10 - col)), clWindow, font);
        else
            kv10::PaintCell(SG_wy, r, SG_wy->Cells(col, row), kv10::Differs(aO, 1, 0x0F) || kv10::Differs(aL),
                            clBtnFace);
    };
    SG_wy->OnKeyPress = [this](TObject *, TKeyChar &k) {
        const int col = SG_wy->Col(), row = SG_wy->Row();
        const int o = OutAddr(fOptions, row);
        if (!OptionCol(col) || o < 0) return;
        if (k == TKeyChar(' ')) {
            kv10::ToggleBitCell(SG_wy, col, row);
            k = 0;
        }
        kv10::SetBits(o, std::uint8_t(1u << (10 - col)), !SG_wy->Cells(col, row).isEmpty());
        SG_wy->SetCells(2, row, OutputCellText(2, row));
        SG_wy->Invalidate();
    };
    kv10::WireGrid(this, SG_wy, [](int col) { return col == 1; }, OptionCol);
    HookPickList(SG_wy, ListBox2);
    kv10::WireCellHints(SG_wy, m_wyHintCol, m_wyHintRow,
                        [this](int c, int) { return OptionCol(c) ? SG_wy->Cells(c, 0) : QString(); });

    SG_wzw->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        const int n = SG_wy->Tag;
        TColor bg = clBtnFace;
        if (OutputPresent(n)) {
            const int aL = OutAddr(fInputs, n), aO = OutAddr(fOptions, n);
            if (RadioButton3->Checked())
                bg = (PanelImage[aL] >> (col + 4 * row)) & 1 ? clTrigger : clWindow;
            else if (RadioButton2->Checked() && row == 0 && col <= 1)
                bg = (PanelImage[aO] >> col) & 1 ? clTrigger : clWindow;
        }
        kv10::PaintCell(SG_wzw, r, QString::number(col + 4 * row + 1), false, bg);
    };
    SG_wzw->OnSelectCell = [this](TObject *, int col, int row, bool &can) {
        if (RadioButton2->Checked() && (row > 0 || col > 1)) can = false;
    };
    SG_wzw->OnKeyPress = [this](TObject *, TKeyChar &k) {
        if (k != TKeyChar(' ')) return;
        k = 0;
        ToggleTriggerCell(SG_wzw->Col(), SG_wzw->Row());
    };
    kv10::WireCellHints(SG_wzw, m_wzwHintCol, m_wzwHintRow, [this](int c, int r) {
        if (RadioButton2->Checked() && r == 0 && c <= 1) return LcdName(LcdPartitionNamesAddr, c + 1);
        if (RadioButton3->Checked()) return LcdName(LcdInputNamesAddr, c + 4 * r + 1);
        return QString();
    });
    kv10::WireGrid(this, SG_wzw, nullptr, [](int) { return true; });
}

QString TFormKV6::OutputCellText(int col, int n) const
{
    if (!OutputPresent(n)) return QString();
    if (col == 0) return QString::number(n) + QStringLiteral(": ") + LcdName(LcdOutputNamesAddr, n);
    if (col == 1) return OutputTypeName(OutputType(n), true);
    if (col == 2)
        return IntToHexEven(PanelImage[OutAddr(fTime, n)]) + QLatin1Char(' ') +
               Tekst((PanelImage[OutAddr(fOptions, n)] & 0x20) ? txt::dnMin : txt::dnSec);
    if (OptionCol(col)) return (PanelImage[OutAddr(fOptions, n)] >> (10 - col)) & 1 ? QStringLiteral(" X") : QString();
    if (col == 7) return OutputTriggerText(n);
    return QString();
}

QString TFormKV6::OutputTriggerText(int n) const
{
    if (!OutputPresent(n)) return QString();
    int kind = 1;
    return kv10::TriggerText(&PanelImage[OutAddr(fInputs, n)], 1, PanelImage[OutAddr(fOptions, n)], kind);
}

void TFormKV6::ShowOutputTrigger(int n, bool setRadio)
{
    if (!OutputPresent(n)) return;
    int kind = 1;
    SG_wy->SetCells(7, n, kv10::TriggerText(&PanelImage[OutAddr(fInputs, n)], 1, PanelImage[OutAddr(fOptions, n)], kind));
    if (setRadio) {
        const QScopedValueRollback<bool> byCode(m_refreshing, true);
        (kind == 3 ? RadioButton3 : kind == 2 ? RadioButton2 : RadioButton1)->SetChecked(true);
    }
    SG_wy->Invalidate();
}

void TFormKV6::EnableTriggerScope(int mask, bool edit)
{
    const QScopedValueRollback<bool> byCode(m_refreshing, true);
    // A type that takes zones only drops the input list when the user sets it.
    const int n = SG_wy->Tag;
    if (kv10::ApplyTriggerScope(mask, RadioButton1, RadioButton2, RadioButton3) && edit && OutputPresent(n))
        PanelImage[OutAddr(fInputs, n)] = 0;
}

void TFormKV6::ShowOutputs()
{
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    if (SG_wy->Row() >= 1) SG_wy->Tag = SG_wy->Row();
    kv10::SetEditing(SG_wy, SG_wy->Col() == 1 || SG_wy->Col() == 2);
    for (int n = 1; n <= Outputs; ++n) {
        for (int c = 0; c <= 6; ++c) SG_wy->SetCells(c, n, OutputCellText(c, n));
        ShowOutputTrigger(n, false);
    }
    const int cur = SG_wy->Tag;
    if (OutputPresent(cur)) {
        EnableTriggerScope(OutputTypeMask(OutputType(cur)));
        ShowOutputTrigger(cur, true);
    }
    SG_wzw->Invalidate();
}

void TFormKV6::SetOutputType(int row, int type)
{
    const int a = OutAddr(fType, row);
    if (a < 0) return;
    PanelImage[a] = ByteToBcd(type);
    for (int c = 1; c <= 6; ++c) SG_wy->SetCells(c, row, OutputCellText(c, row));
    EnableTriggerScope(OutputTypeMask(type), true);
    ShowOutputTrigger(SG_wy->Tag, true);
    SG_wy->Invalidate();
    SG_wzw->Invalidate();
}

void TFormKV6::StoreOutputCell(int col, int row, const QString &text)
{
    if (!OutputPresent(row)) return;
    if (col == 1) {
        int v = StrToIntDef0(text);
        if (v > 41 || v < 0) v = 0;
        PanelImage[OutAddr(fType, row)] = ByteToBcd(v);
        for (int c = 3; c <= 6; ++c) SG_wy->SetCells(c, row, OutputCellText(c, row));
        EnableTriggerScope(OutputTypeMask(v), true);
        ShowOutputTrigger(row, true);
        SG_wy->Invalidate();
        SG_wzw->Invalidate();
    } else if (col == 2) {
        PanelImage[OutAddr(fTime, row)] = std::uint8_t(std::min<std::uint32_t>(HexToInt(text), 0x99));
    }
}

void TFormKV6::ToggleTriggerCell(int col, int row)
{
    const int n = SG_wy->Tag;
    if (!OutputPresent(n)) return;
    if (RadioButton2->Checked() && row == 0 && col <= 1)
        PanelImage[OutAddr(fOptions, n)] ^= std::uint8_t(1u << col);
    else if (RadioButton3->Checked())
        PanelImage[OutAddr(fInputs, n)] ^= std::uint8_t(1u << (col + 4 * row));
    else
        return;
    SG_wzw->Invalidate();
    ShowOutputTrigger(n, false);
}

// The buttons write only on a user's click (the button has the focus).
void TFormKV6::RadioButton1Click(TObject *)
{
    const int n = SG_wy->Tag;
    if (m_refreshing || !RadioButton1->Focused() || !OutputPresent(n)) return;
    kv10::SetBits(OutAddr(fOptions, n), 0x0F, false);
    PanelImage[OutAddr(fInputs, n)] = 0;
    ShowOutputTrigger(n, false);
    SG_wzw->Invalidate();
}

void TFormKV6::RadioButton2Click(TObject *)
{
    const int n = SG_wy->Tag;
    if (m_refreshing || !RadioButton2->Focused() || !OutputPresent(n)) return;
    PanelImage[OutAddr(fInputs, n)] = 0;
    ShowOutputTrigger(n, false);
    SG_wzw->Invalidate();
}

void TFormKV6::RadioButton3Click(TObject *)
{
    const int n = SG_wy->Tag;
    if (m_refreshing || !RadioButton3->Focused() || !OutputPresent(n)) return;
    ShowOutputTrigger(n, false);
    SG_wzw->Invalidate();
}
