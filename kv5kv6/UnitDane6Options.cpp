// KV-6 options page: option boxes, dialling, global times, counters, timers,
// download numbers and passwords.
#include <QGridLayout>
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
#include "kv10/UnitDane10Lcd.h"
#include "kv5kv6/UnitDane6.h"
#include "platform/WindowHelpers.h"

namespace {
// Box number, Tag, text.
struct TBoxDef {
    int n, tag, text;
};
const TBoxDef OptionBoxDefs[] = {
    {3, 17, txt::dnOpt3},   {4, 16, txt::dnOpt4},   {5, 15, txt::dnOpt5},   {2, 14, txt::dnOpt20},
    {6, 27, txt::dnOpt6},   {7, 25, txt::dnOpt7},   {8, 24, txt::dnOpt8},   {9, 23, txt::dnOpt9},
    {10, 22, txt::dnOpt10}, {11, 20, txt::dnOpt11}, {13, 36, txt::dnOpt13}, {12, 35, txt::dnOpt14},
    {1, 47, txt::dnOpt17},  {31, 46, txt::k6NoDownload}, {0, 44, txt::dnOpt19}, {32, 77, txt::dnOpt23},
    {33, 76, txt::dnOpt22},
};

bool Digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// A number edit that already holds its 16 characters takes no further character.
bool Full(const TEdit *e) { return e->Text().size() - e->selectedText().size() >= 16; }
TBytesOut Out() { return TBytesOut(PanelImage.data(), PanelImage.size()); }
TBytesIn In(const TPanelImage &img) { return TBytesIn(img.data(), img.size()); }
}

void TFormKV6::BuildOptionsPage()
{
    QWidget *box = ScrollingPage(TabSheetOpc, QString(), true);
    auto *grid = new QGridLayout(box);

    for (const TBoxDef &d : OptionBoxDefs) {
        auto *cb = new TCheckBox(box, Tekst(d.text));
        cb->setObjectName(d.n ? QStringLiteral("CheckBox%1").arg(d.n) : QStringLiteral("CB_4_4"));
        cb->Tag = d.tag;
        cb->OnClick = [this](TObject *s) { CheckBox2Click(s); };
        if (d.n)
            m_boxes[std::size_t(d.n)] = cb;
        else
            CB_4_4 = cb;
    }
    CheckBox(2)->hide();

    auto radio = [box](const char *name, const QString &caption, const QStringList &items) {
        auto *g = new TRadioGroup(box, caption);
        g->setObjectName(QString::fromLatin1(name));
        for (const QString &s : items) g->Items().Add(s);
        return g;
    };
    RG_TP = radio("RG_TP", Tekst(txt::dnRgDial), {Tekst(txt::dnDialPulse), Tekst(txt::dnDialTone)});
    RG_PRatio = radio("RG_PRatio", Tekst(txt::dnRgPulseRatio), {QStringLiteral("1/2"), QStringLiteral("1/1,5")});
    RG_56 = radio("RG_56", Tekst(txt::k6Rg56) + QStringLiteral("4/5"),
                  {Tekst(txt::dn56No), Tekst(txt::dn56Pc16), Tekst(txt::dn56Ua)});
    RG_56->SetHint(Tekst(txt::k6Rg56Hint));
    RG_TP->OnClick = [this](TObject *s) { RG_TPClick(s); };
    RG_PRatio->OnClick = [this](TObject *s) { RG_PRatioClick(s); };
    RG_56->OnClick = [this](TObject *s) { RG_56Click(s); };

    auto spin = [box](const char *name, int lo, int hi, int chars) {
        auto *s = new TSpinEdit(box);
        s->setObjectName(QString::fromLatin1(name));
        s->SetMinValue(lo);
        s->SetMaxValue(hi);
        s->SetMaxLength(chars);
        return s;
    };
    SE_dz = spin("SE_dz", 0, 7, 1);
    SE_tdel = spin("SE_tdel", 0, 99, 2);
    SpinEdit_kor = spin("SpinEdit_kor", -19, 19, 3);
    SE_dz->OnChange = [this](TObject *s) { SE_dzChange(s); };
    SE_tdel->OnChange = [this](TObject *s) { SE_tdelChange(s); };
    SpinEdit_kor->OnChange = [this](TObject *s) { SpinEdit_korChange(s); };
    Edit1 = new TEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->SetReadOnly(true);
    Edit1->setMaximumWidth(40);

    // Global times: the unit is part of the edited text.
    SG_T = kv10::BuildGlobalTimesGrid(box);
    SG_T->OnSetEditText = [](TObject *, int col, int row, const QString &t) {
        if (col != 1) return;
        const int a = row == 3 ? kv10::Addr(pv::ac_trdel) : kv10::Addr(pv::ee_gt_we, row);
        if (a >= 0) PanelImage[a] = std::uint8_t(HexToInt(t.left(2)) & 0xFF);
    };
    SG_T->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col != 1) return;
        const int a = row == 3 ? kv10::Addr(pv::ac_trdel) : kv10::Addr(pv::ee_gt_we, row);
        kv10::PaintCell(SG_T, r, SG_T->Cells(col, row), a >= 0 && kv10::Differs(a));
    };

    // Counters of the counting inputs.
    SG_L = kv10::BuildCountersGrid(box);
    SG_L->OnSetEditText = [](TObject *, int col, int row, const QString &t) {
        if (col < 1 || row < 1) return;
        const int a = kv10::CounterAddr(col, row);
        if (a >= 0) PanelImage[a] = std::uint8_t(std::min(StrToIntDef0(t), row == 1 ? 7 : 255));
    };
    SG_L->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col < 1 || row < 1) return;
        const int a = kv10::CounterAddr(col, row);
        const bool editing = SG_L->EditorMode() && SG_L->Col() == col && SG_L->Row() == row;
        kv10::PaintCell(SG_L, r, editing ? SG_L->Cells(col, row) : CountersCellText(col, row),
                        a >= 0 && kv10::Differs(a));
    };

    // Timers.
    SG_TMR = kv10::BuildTimersGrid(box, 200, false);
    SG_TMR->OnSelectCell = [this](TObject *, int col, int, bool &) { kv10::SetEditing(SG_TMR, col >= 1 && col <= 3); };
    SG_TMR->OnSetEditText = [this](TObject *, int col, int row, const QString &v) { StoreTimerCell(col, row, v); };
    SG_TMR->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col < 1 || row < 1) return;
        const bool editing = SG_TMR->EditorMode() && SG_TMR->Col() == col && SG_TMR->Row() == row;
        if (editing) return;
        bool d = false;
        if (col <= 2) {
            const int a = kv10::TimerTimeAddr(col, row);
            d = a >= 0 && kv10::Differs(a, 2);
        } else {
            const int a = kv10::TimerFunctionAddr(row);
            d = a >= 0 && kv10::Differs(a, 1, row % 2 ? 0xF0 : 0x0F);
        }
        kv10::PaintCell(SG_TMR, r, TimerCellText(col, row), d);
    };
    ListBox1 = new TListBox(box);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    kv10::WireGrid(this, SG_TMR, [](int col) { return col == 3; });
    HookPickList(SG_TMR, ListBox1);
    for (TStringGrid *g : {SG_T, SG_L}) kv10::WireGrid(this, g, nullptr);

    // Download numbers and passwords.
    EditTelDwnl = new TEdit(box);
    EditTelDwnl->setObjectName(QStringLiteral("EditTelDwnl"));
    // A longer number is refused with a message (a paste), never cut: no edit limit.
    EditTelDwnl->SetMaxLength(0);
    EditTelDwnl->OnKeyPress = [this](TObject *, TKeyChar &k) {
        k = k.toUpper();
        const QChar c = k;
        if (Printable(k) && !(c == ',' || Digit(c) || c == 'D' || c == 'E' || c == 'F' || c == 'W')) k = 0;
        else if (Printable(k) && Full(EditTelDwnl)) k = 0;
    };
    EditTelDwnl->OnChange = [this](TObject *s) { EditTelDwnlChange(s); };
    TelDwnlPC = new TEdit(box);
    TelDwnlPC->setObjectName(QStringLiteral("TelDwnlPC"));
    TelDwnlPC->SetMaxLength(0);
    TelDwnlPC->OnKeyPress = [this](TObject *, TKeyChar &k) {
        k = k.toUpper();
        if (Printable(k) && (!PhoneDigits.contains(QChar(k)) || Full(TelDwnlPC))) k = 0;
    };
    TelDwnlPC->OnChange = [this](TObject *s) { TelDwnlPCChange(s); };
    Edit2 = new TEdit(box);
    Edit3 = new TEdit(box);
    Edit4 = new TEdit(box);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit4->setObjectName(QStringLiteral("Edit4"));
    for (TEdit *e : {Edit2, Edit3, Edit4}) {
        e->SetMaxLength(6);
        e->SetPasswordChar(QLatin1Char('*'));
    }
    auto passKey = [](TObject *, TKeyChar &k) { kv10::HexKeyFilter(k); };
    Edit2->OnKeyPress = passKey;
    Edit3->OnKeyPress = passKey;
    Edit4->OnKeyPress = [](TObject *, TKeyChar &k) {
        if (Printable(k) && !Digit(k)) k = 0;
    };
    Edit2->OnChange = [this](TObject *s) { Edit2Change(s); };
    Edit3->OnChange = [this](TObject *s) { Edit3Change(s); };
    Edit4->OnChange = [this](TObject *s) { Edit4Change(s); };
    TEdit *edits[3] = {Edit2, Edit3, Edit4};
    TSpeedButton **buttons[3] = {&SpeedButton1, &SpeedButton2, &SpeedButton3};
    QWidget *rows[3];
    for (int i = 0; i < 3; ++i) {
        TEdit *e = edits[i];
        rows[i] = new QWidget(box);
        auto *hl = new QHBoxLayout(rows[i]);
        hl->setContentsMargins(0, 0, 0, 0);
        auto *b = new TSpeedButton(rows[i], QStringLiteral("?"));
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setFixedWidth(24);
        b->setFocusPolicy(Qt::NoFocus);
        hl->addWidget(e, 1);
        hl->addWidget(b);
        *buttons[i] = b;
        kv10::WireRevealButton(b, e, i == 2);
    }

    // Layout.
    auto group = [box](const QString &caption, const char *name) {
        auto *g = new TGroupBox(box, caption);
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };
    auto *g7 = group(Tekst(txt::dnGrpDialer), "GroupBox7");
    auto *l7 = new QVBoxLayout(g7);
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox(3), CheckBox(4), CheckBox(5), CheckBox(6), CB_4_4,
                                                       RG_TP, RG_PRatio, CheckBox(8), CheckBox(9), CheckBox(10),
                                                       CheckBox(7), CheckBox(11)})
        l7->addWidget(w);
    auto *lRings = new TLabel(g7, Tekst(txt::dnRings));
    lRings->setObjectName(QStringLiteral("Label1"));
    auto *lTel = new TLabel(g7, Tekst(txt::dnTelDelay));
    lTel->setObjectName(QStringLiteral("Label2"));
    auto *ls = new QGridLayout;
    ls->addWidget(lRings, 0, 0);
    ls->addWidget(SE_dz, 0, 1);
    ls->addWidget(lTel, 1, 0);
    ls->addWidget(SE_tdel, 1, 1);
    l7->addLayout(ls);
    l7->addStretch();

    auto *g8 = group(Tekst(txt::dnTabOpc), "GroupBox8");
    auto *l8 = new QVBoxLayout(g8);
    for (int n : {1, 31, 13, 12, 32, 33, 2}) l8->addWidget(CheckBox(n));

    auto *g5 = group(Tekst(txt::dnGrpGlobal), "GroupBox5");
    auto *l5 = new QVBoxLayout(g5);
    kv10::FitGrid(SG_T);
    kv10::FitGrid(SG_L);
    kv10::FitGrid(SG_TMR);
    l5->addWidget(SG_T);
    l5->addWidget(SG_L);
    l5->addWidget(SG_TMR);

    auto *g15 = group(Tekst(txt::dnGrpDownload), "GroupBox15");
    auto *l15 = new QVBoxLayout(g15);
    l15->addWidget(new TLabel(g15, Tekst(txt::dnRepTelPanel)));
    l15->addWidget(EditTelDwnl);
    l15->addWidget(new TLabel(g15, TekstLine(txt::dnPassLabels, 0)));
    l15->addWidget(rows[0]);
    l15->addWidget(new TLabel(g15, Tekst(txt::dnRepTelPc)));
    l15->addWidget(TelDwnlPC);
    l15->addWidget(new TLabel(g15, TekstLine(txt::dnPassLabels, 1)));
    l15->addWidget(rows[1]);

    auto *g9 = group(Tekst(txt::dnGrpClock), "GroupBox9");
    g9->SetHint(Tekst(txt::k6ClockHint));
    auto *l9 = new QHBoxLayout(g9);
    l9->addWidget(SpinEdit_kor);
    l9->addWidget(Edit1);
    l9->addWidget(new TLabel(g9, Tekst(txt::dnClockUnit)));

    auto *g6 = group(Tekst(txt::dnGrpService), "GroupBox6");
    (new QVBoxLayout(g6))->addWidget(rows[2]);

    grid->addWidget(g7, 0, 0, 2, 1);
    auto *mid = new QVBoxLayout;
    mid->addWidget(g8);
    mid->addWidget(RG_56);
    mid->addWidget(g5);
    mid->addStretch();
    grid->addLayout(mid, 0, 1, 2, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(g15);
    right->addWidget(g9);
    right->addWidget(g6);
    right->addStretch();
    grid->addLayout(right, 0, 2, 2, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
}

// ---- refresh ---------------------------------------------------------------------------------------
QString TFormKV6::ReadPhoneKV6(const TPanelImage &img)
{
    const int a = kv10::Addr(pv::tel_dwnl, 0, 8);
    if (a < 0) return QString();
    return DeviceType > 101 ? ReadPhoneNumber(In(img), a) : ReadPhoneNumberPlain(In(img), a);
}

int TFormKV6::RG56IndexOf(const TPanelImage &img)
{
    const int a2 = kv10::Addr(pv::ee_swtch2), a3 = kv10::Addr(pv::ee_swtch3);
    if (a2 < 0 || a3 < 0 || !(img[a2] & 0x02)) return 0;
    return img[a3] & 0x02 ? 2 : 1;
}

void TFormKV6::ShowOptions()
{
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    EditTelDwnl->SetText(PanelPhone);
    const bool hasTel = kv10::Addr(pv::tel_dwnl, 0, 8) >= 0;
    TelDwnlPC->SetEnabled(hasTel);
    TelDwnlPC->SetText(ReadPhoneKV6(PanelImage));
    TelDwnlPCChange(TelDwnlPC);

    ShowOptionBoxes(OptionBoxes.data(), OptionBoxes.size());
    if (DeviceType <= 99) CB_4_4->SetEnabled(false);

    // Radio groups: the item from the bits; a control whose byte is absent is disabled and empty.
    auto showRadio = [](TRadioGroup *g, int a, int item) {
        g->SetEnabled(a >= 0);
        g->SetItemIndex(a >= 0 ? item : -1);
        if (a < 0) g->SetColor(clBtnFace);
    };
    const int s2 = kv10::Addr(pv::ee_swtch2), s3 = kv10::Addr(pv::ee_swtch3), s4 = kv10::Addr(pv::ee_swtch4);
    showRadio(RG_TP, s2, s2 >= 0 && (PanelImage[s2] & 0x40) ? 1 : 0);
    showRadio(RG_PRatio, s4, s4 >= 0 && (PanelImage[s4] & 0x20) ? 1 : 0);
    showRadio(RG_56, s2 >= 0 && s3 >= 0 ? s2 : -1, RG56IndexOf(PanelImage));
    RG_TPClick();
    RG_PRatioClick();
    RG_56Click();

    for (int r = 0; r < 4; ++r) SG_T->SetCells(1, r, TimesCellText(r));
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) SG_L->SetCells(c, r, CountersCellText(c, r));

    const int ring = kv10::Addr(pv::ee_ilrng);
    const bool wide = DeviceType > 99;
    SE_dz->SetMinValue(wide ? 1 : 0);
    SE_dz->SetMaxValue(wide ? 15 : 7);
    SE_dz->SetMaxLength(wide ? 2 : 1);
    SE_dz->SetEnabled(ring >= 0);
    if (ring >= 0) SE_dz->SetValue(PanelImage[ring] & (wide ? 0x0F : 0x07));  // clamped into the range
    SE_dzChange();
    const int td = kv10::Addr(pv::tawl_min);
    SE_tdel->SetEnabled(td >= 0);
    if (td >= 0) SE_tdel->SetValue(kv10::BcdNumber(PanelImage[td]));
    SE_tdelChange();
    const int kor = kv10::Addr(pv::kor_RTC);
    SpinEdit_kor->SetEnabled(kor >= 0);
    Edit1->SetText(kor >= 0 ? IntToHexEven(PanelImage[kor]) : QString());
    if (kor >= 0) SpinEdit_kor->SetValue(ReadClockCorrection(PanelImage[kor]));
    SpinEdit_korChange();

    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c) SG_TMR->SetCells(c, r, TimerCellText(c, r));
    kv10::SetEditing(SG_TMR, SG_TMR->Col() >= 1 && SG_TMR->Col() <= 3);

    // Secrets are shown, never stored back by showing.
    const int hc = kv10::Addr(pv::has_cent, 0, 3), hk = kv10::Addr(pv::has_komp, 0, 3),
              hs = kv10::Addr(pv::haslo_serw, 0, 6);
    Edit2->SetText(hc >= 0 ? ReadPairSwappedCode(In(PanelImage), hc) : QString());
    Edit3->SetText(hk >= 0 ? ReadPairSwappedCode(In(PanelImage), hk) : QString());
    Edit4->SetText(hs >= 0 ? ReadServiceCode(In(PanelImage), hs, true) : QString());
    if (hc < 0) Edit2->SetEnabled(false);
    if (hk < 0) Edit3->SetEnabled(false);
    if (hs < 0) Edit4->SetEnabled(false);
    SG_T->Invalidate();
    SG_L->Invalidate();
    SG_TMR->Invalidate();
}

// ---- handlers: a refresh runs them only for the colour -------------------------------------------
void TFormKV6::RG_TPClick(TObject *)
{
    const int a = kv10::Addr(pv::ee_swtch2);
    if (a < 0 || RG_TP->ItemIndex() < 0) return;
    if (!m_refreshing) kv10::SetBits(a, 0x40, RG_TP->ItemIndex() == 1);
    RG_TP->SetColor(kv10::BoxColor(kv10::Differs(a, 1, 0x40)));
}

void TFormKV6::RG_PRatioClick(TObject *)
{
    const int a = kv10::Addr(pv::ee_swtch4);
    if (a < 0 || RG_PRatio->ItemIndex() < 0) return;
    if (!m_refreshing) kv10::SetBits(a, 0x20, RG_PRatio->ItemIndex() == 1);
    RG_PRatio->SetColor(kv10::BoxColor(kv10::Differs(a, 1, 0x20)));
}

void TFormKV6::RG_56Click(TObject *)
{
    const int a2 = kv10::Addr(pv::ee_swtch2), a3 = kv10::Addr(pv::ee_swtch3);
    const int i = RG_56->ItemIndex();
    if (a2 < 0 || a3 < 0 || i < 0) return;
    if (!m_refreshing) {
        kv10::SetBits(a2, 0x02, i >= 1);
        kv10::SetBits(a3, 0x02, i == 2);
    }
    RG_56->SetColor(kv10::BoxColor(RG56IndexOf(PanelImage) != RG56IndexOf(PanelImageRef)));
}

void TFormKV6::SE_dzChange(TObject *)
{
    const int a = kv10::Addr(pv::ee_ilrng);
    if (a < 0) return;
    if (!m_refreshing) PanelImage[a] = std::uint8_t(std::clamp(SE_dz->Value(), 0, 255));
    SE_dz->SetColor(kv10::CellColor(kv10::Differs(a)));
}

void TFormKV6::SE_tdelChange(TObject *)
{
    const int a = kv10::Addr(pv::tawl_min);
    if (a < 0) return;
    if (!m_refreshing) PanelImage[a] = ByteToBcd(std::clamp(SE_tdel->Value(), 0, 99));
    SE_tdel->SetColor(kv10::CellColor(kv10::Differs(a)));
}

void TFormKV6::SpinEdit_korChange(TObject *)
{
    const int a = kv10::Addr(pv::kor_RTC);
    if (a < 0) return;
    if (!m_refreshing) {
        PanelImage[a] = ClockCorrectionByte(std::clamp(SpinEdit_kor->Value(), -19, 19));
        Edit1->SetText(IntToHexEven(PanelImage[a]));
    }
    SpinEdit_kor->SetColor(kv10::CellColor(kv10::Differs(a)));
}

void TFormKV6::TelDwnlPCChange(TObject *)
{
    const int a = kv10::Addr(pv::tel_dwnl, 0, 8);
    if (a < 0) return;
    if (!m_refreshing) {
        // A number over the field's 16 digits is refused, never cut.
        if (!TFormDn::PhoneFits(TelDwnlPC, ReadPhoneKV6(PanelImage))) return;
        WritePhoneNumber(TelDwnlPC->Text(), Out(), a);
    }
    TelDwnlPC->SetColor(kv10::CellColor(ReadPhoneKV6(PanelImage) != ReadPhoneKV6(PanelImageRef)));
}

void TFormKV6::EditTelDwnlChange(TObject *)
{
    if (m_refreshing) return;
    if (!TFormDn::PhoneFits(EditTelDwnl, PanelPhone)) return;
    PanelPhone = EditTelDwnl->Text();
}

void TFormKV6::Edit2Change(TObject *)
{
    if (!m_refreshing) kv10::StorePairSwapped(pv::has_cent, Edit2->Text());
}

void TFormKV6::Edit3Change(TObject *)
{
    if (!m_refreshing) kv10::StorePairSwapped(pv::has_komp, Edit3->Text());
}

void TFormKV6::Edit4Change(TObject *)
{
    if (!m_refreshing) kv10::StoreServicePassword(Edit4->Text(), true);
}

// ---- grid texts and stores -------------------------------------------------------------------------
QString TFormKV6::TimesCellText(int row) const { return kv10::GlobalTimeText(row); }

// The whole byte in decimal (after a refresh as after painting).
QString TFormKV6::CountersCellText(int col, int row) const { return kv10::CounterText(col, row); }

QString TFormKV6::TimerCellText(int col, int row) const
{
    if (col == 1 || col == 2) return kv10::TimerTimeText(col, row);
    const int code = col == 3 ? kv10::TimerFunction(row) : -1;
    if (code < 0) return QString();
    if (code == 7 && row >= 3) return QStringLiteral("7: ------");
    QString t = TimerFunctionNameKV6(code, true);
    if (code == 7) t += QLatin1Char(' ') + QChar('A' + row - 1);
    return t;
}

// An empty function cell stores nothing.
void TFormKV6::StoreTimerCell(int col, int row, const QString &text)
{
    if (col == 3 && text.trimmed().isEmpty()) return;
    kv10::StoreTimerCell(col, row, text);
}
