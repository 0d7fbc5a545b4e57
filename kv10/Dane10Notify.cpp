// Notification tab: eight telephone numbers with their partitions and
// messages, dialling queues, and the four pager messages.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/PagerKeys.h"
#include "core/Teksty.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Import.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv10/UnitPager.h"
#include "shell/Unit1.h"

namespace {
int NumberAddr(int n) { return kv10::Addr(pv::nr_tel0, 8 * (n - 1), 8); }
int StrKomAddr(int n) { return kv10::Addr(pv::str_kom, n - 1); }
int MessageAddr(int n)
{
    static Dl_Dt *const k[4] = {&pv::kom1, &pv::kom2, &pv::kom3, &pv::kom4};
    if (n < 1 || n > 4) return -1;
    return kv10::Addr(*k[n - 1], 0, PagerMessageBytes);
}
int MessageDigit(std::uint8_t b)
{
    if (b & 8) return 1;
    if (b & 4) return 2;
    if (b & 2) return 3;
    if (b & 1) return 4;
    return 0;
}
bool Printable(TKeyChar k) { return k.unicode() >= 32; }
}

QString MessageMeaning(int d)
{
    return d == 0 ? TekstLine(txt::tlTexts, tlSynth) : TekstLine(txt::tlTexts, tlPagerMsg) + QLatin1Char(' ') + QString::number(d);
}

void TFormDn::BuildNotificationTab()
{
    auto *lay = new QVBoxLayout(TabSheetTel);
    StringGrid1 = new TStringGrid(TabSheetTel, 1, 1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetFixedRows(0);
    StringGrid1->SetDefaultColWidth(4 * 31);
    StringGrid1->SetDefaultRowHeight(18);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kv10::FitGrid(StringGrid1);
    StringGrid1->SetCells(0, 0, Tekst(txt::dnStrZone) + QLatin1Char(' '));
    StringGrid1->SetEnabled(false);
    lay->addWidget(StringGrid1);

    SG_tel = new TStringGrid(TabSheetTel, 6, 9);
    SG_tel->setObjectName(QStringLiteral("SG_tel"));
    SG_tel->SetFixedCols(0);
    SG_tel->SetDefaultColWidth(30);
    SG_tel->SetDefaultRowHeight(18);
    SG_tel->SetColWidths(4, 180);
    SG_tel->SetColWidths(5, 140);
    kv10::FitGrid(SG_tel);
    SG_tel->setMouseTracking(true);
    SG_tel->viewport()->setMouseTracking(true);
    for (int c = 0; c < 4; ++c) SG_tel->SetCells(c, 0, QStringLiteral(" ") + QChar('A' + c));
    SG_tel->SetCells(4, 0, TekstLine(txt::tlTexts, tlNumbers));
    SG_tel->SetCells(5, 0, TekstLine(txt::tlTexts, tlMessage));
    lay->addWidget(SG_tel);

    auto *mid = new QHBoxLayout;
    auto *gq = new TGroupBox(TabSheetTel, TekstLine(txt::tlTexts, tlDialling));
    auto *gl = new QGridLayout(gq);
    SE_kol = new TSpinEdit(gq);
    SE_kol->setObjectName(QStringLiteral("SE_kol"));
    SE_kol->SetMinValue(0);
    SE_kol->SetMaxValue(7);
    SE_powt = new TSpinEdit(gq);
    SE_powt->setObjectName(QStringLiteral("SE_powt"));
    SE_powt->SetMinValue(0);
    SE_powt->SetMaxValue(9);
    gl->addWidget(new TLabel(gq, TekstLine(txt::tlTexts, tlQueues)), 0, 0);
    gl->addWidget(SE_kol, 0, 1);
    gl->addWidget(new TLabel(gq, TekstLine(txt::tlTexts, tlRepeats)), 1, 0);
    gl->addWidget(SE_powt, 1, 1);
    mid->addWidget(gq);
    BitBtn6 = new TButton(TabSheetTel, QStringLiteral("Pager"));
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    mid->addWidget(BitBtn6);
    mid->addStretch();
    lay->addLayout(mid);

    auto *low = new QHBoxLayout;
    SG_KomPg = new TStringGrid(TabSheetTel, 2, 5);
    SG_KomPg->setObjectName(QStringLiteral("SG_KomPg"));
    SG_KomPg->SetDefaultRowHeight(18);
    SG_KomPg->SetColWidths(0, 30);
    SG_KomPg->SetColWidths(1, 640);
    kv10::FitGrid(SG_KomPg);
    SG_KomPg->SetCells(1, 0, TekstLine(txt::tlTexts, tlPagerMessages));
    for (int r = 1; r <= 4; ++r) SG_KomPg->SetCells(0, r, QStringLiteral(" %1").arg(r));
    SG_KomPg->SetOptions(SG_KomPg->Options() | goEditing);
    low->addWidget(SG_KomPg, 1);
    CB_txt = new TCheckBox(TabSheetTel, TekstLine(txt::tlTexts, tlText));
    CB_txt->setObjectName(QStringLiteral("CB_txt"));
    CB_txt->SetChecked(true);
    low->addWidget(CB_txt, 0, Qt::AlignTop);
    lay->addLayout(low);
    lay->addStretch();

    SE_kol->OnChange = [this](TObject *s) { SE_kolChange(s); };
    SE_powt->OnChange = [this](TObject *s) { SE_powtChange(s); };
    BitBtn6->OnClick = [](TObject *) {
        if (!FormPager) FormPager = new TFormPager;
        FormPager->ShowModal();
    };
    CB_txt->OnClick = [this](TObject *) { SG_KomPgExit(); };

    SG_tel->OnSelectCell = [this](TObject *, int col, int, bool &) { kv10::SetEditing(SG_tel, col == 4 || col == 5); };
    SG_tel->OnGetEditMask = [](TObject *, int col, int, QString &m) {
        if (col == 5) m = QStringLiteral("0");
    };
    SG_tel->OnKeyPress = [this](TObject *, TKeyChar &k) {
        const int col = SG_tel->Col(), row = SG_tel->Row();
        if (row < 1) return;
        if (col == 4) {
            if (Printable(k) && (!PhoneKeyAllowed(k) || SG_tel->Cells(4, row).size() >= 16)) k = 0;
        } else if (col == 5) {
            if (Printable(k) && !(k.unicode() >= '0' && k.unicode() <= '4')) k = 0;
        } else if (k == TKeyChar(' ')) {
            k = 0;
            const int a = StrKomAddr(row);
            if (a < 0) return;
            kv10::ToggleBitCell(SG_tel, col, row);
            kv10::SetBits(a, std::uint8_t(0x80 >> col), !SG_tel->Cells(col, row).isEmpty());
            SG_tel->Invalidate();
        }
    };
    SG_tel->OnSetEditText = [this](TObject *, int col, int row, const QString &v) { StoreTelCell(col, row, v); };
    SG_tel->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (row < 1 || row > 8) return;
        const int a = StrKomAddr(row), n = NumberAddr(row);
        if (a < 0 || n < 0) return;
        if (col <= 3) {
            kv10::PaintCell(SG_tel, r, SG_tel->Cells(col, row), kv10::Differs(a, 1, 0x80u >> col), clBtnHighlight);
        } else if (col == 4) {
            kv10::PaintCell(SG_tel, r, SG_tel->Cells(4, row), SG_tel->Cells(4, row) != ReadPhone(PanelImageRef, n));
        } else {
            const bool editing = SG_tel->EditorMode() && SG_tel->Col() == 5 && SG_tel->Row() == row;
            const QString t = TelCellText(5, row);
            if (!editing && SG_tel->Cells(5, row) != t) SG_tel->SetCells(5, row, t);
            kv10::PaintCell(SG_tel, r, t, kv10::Differs(a, 1, 0x0F));
        }
    };
    SG_tel->OnMouseMove = [this](TObject *, TShiftState, int x, int y) {
        int c, r;
        if (!SG_tel->MouseToCell(x, y, c, r) || (c == m_telHintCol && r == m_telHintRow)) return;
        m_telHintCol = c;
        m_telHintRow = r;
        QToolTip::hideText();
        QString h;
        if (c <= 3) {
            h = TekstLine(txt::tlTexts, tlZoneOf) + QLatin1Char(' ') + QChar('A' + c);
        } else if (c == 5) {
            QStringList l{QStringLiteral("0: ") + MessageMeaning(0)};
            for (int d = 1; d <= 4; ++d) l << QString::number(d) + QStringLiteral(": ") + MessageMeaning(d);
            h = l.join(QLatin1Char('\n'));
        }
        SG_tel->SetHint(h);
    };
    kv10::WireGrid(this, SG_tel, nullptr, [](int col) { return col <= 3; });

    SG_KomPg->OnKeyPress = [this](TObject *, TKeyChar &k) {
        const char16_t u = k.unicode();
        if (u <= 31) return;
        // The cell follows the editor at every keystroke; a hidden editor still holds its last row.
        const int len = int(SG_KomPg->Cells(1, SG_KomPg->Row()).size());
        if (CB_txt->Checked()) {
            const bool ok = u == 13 || u == ' ' || u == '-' || u == '.' || (u >= '0' && u <= '9') ||
                            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
            if (!ok || len >= PagerMessageKeys) k = 0;
            else k = k.toUpper();
        } else {
            const bool ok = u == 13 || u == '#' || u == '*' || (u >= '0' && u <= '9') || u == 'E' || u == 'e';
            if (!ok || len >= PagerMessageKeys) k = 0;
            else k = k.toUpper();
        }
    };
    SG_KomPg->OnSetEditText = [this](TObject *, int, int row, const QString &v) { StorePagerMessage(row, v); };
    SG_KomPg->OnSelectCell = [this](TObject *, int, int, bool &) { SG_KomPgExit(); };
    SG_KomPg->OnExit = [this](TObject *s) { SG_KomPgExit(s); };
    SG_KomPg->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col != 1 || row < 1 || row > 4 || MessageAddr(row) < 0) return;
        const int a = MessageAddr(row);
        const bool d = ReadPagerKeys(PanelImage, PagerMessageKeys, PagerMessageBytes, a) !=
                       ReadPagerKeys(PanelImageRef, PagerMessageKeys, PagerMessageBytes, a);
        const bool editing = SG_KomPg->EditorMode() && SG_KomPg->Row() == row;
        const QString t = PagerMessageText(PanelImage, row);
        if (!editing && SG_KomPg->Cells(1, row) != t) SG_KomPg->SetCells(1, row, t);
        kv10::PaintCell(SG_KomPg, r, t, d);
    };
    kv10::WireGrid(this, SG_KomPg, nullptr);
}

QString TFormDn::TelCellText(int col, int row) const
{
    const int a = StrKomAddr(row), n = NumberAddr(row);
    if (a < 0 || n < 0) return QString();
    const std::uint8_t b = PanelImage[a];
    if (col <= 3) return (b >> (7 - col)) & 1 ? QStringLiteral(" X") : QString();
    if (col == 4) return ReadPhone(PanelImage, n);
    const int d = MessageDigit(b);
    return QString::number(d) + QStringLiteral(": ") + MessageMeaning(d);
}

void TFormDn::StoreTelCell(int col, int row, const QString &text)
{
    if (row < 1 || row > 8) return;
    if (col == 4) {
        const int n = NumberAddr(row);
        if (n < 0) return;
        if (PhoneNumberDigits(text) > 16) {
            T10Dlg::Message(TekstLine(txt::tlTexts, tlPhoneTooLong), T10Dlg::Warning, false);
            SG_tel->SetCells(4, row, ReadPhone(PanelImage, n));
            if (SG_tel->EditorMode()) SG_tel->HideEditor();
            SG_tel->Invalidate();
            return;
        }
        WritePhoneNumber(text, TBytesOut(PanelImage.data(), PanelImage.size()), n);
    } else if (col == 5) {
        const int a = StrKomAddr(row);
        if (a < 0) return;
        const int d = StrToIntDef0(text.left(1));
        PanelImage[a] = std::uint8_t(PanelImage[a] & 0xF0);
        if (d >= 1 && d <= 4) PanelImage[a] = std::uint8_t(PanelImage[a] | (1u << (4 - d)));
    }
}

QString TFormDn::PagerMessageText(const TPanelImage &img, int row) const
{
    const int a = MessageAddr(row);
    if (a < 0) return QString();
    const PagerKeys keys = ReadPagerKeys(img, PagerMessageKeys, PagerMessageBytes, a);
    return CB_txt->Checked() ? PagerKeysToText(keys) : keys;
}

void TFormDn::StorePagerMessage(int row, const QString &text)
{
    const int a = MessageAddr(row);
    if (a < 0) return;
    const PagerKeys keys = CB_txt->Checked() ? TextToPagerKeys(text).left(PagerMessageKeys) : text.toUpper();
    WritePagerKeys(PanelImage, keys, a, PagerMessageKeys);
}

void TFormDn::SG_KomPgExit(TObject *)
{
    for (int r = 1; r <= 4; ++r) SG_KomPg->SetCells(1, r, PagerMessageText(PanelImage, r));
    SG_KomPg->Invalidate();
}

void TFormDn::SE_kolChange(TObject *)
{
    const int a = kv10::Addr(pv::ee_kol);
    if (a < 0) return;
    if (!m_refreshing) PanelImage[a] = std::uint8_t((SE_kol->Value() & 7) + (PanelImage[a] & 0xF0));
    SE_kol->SetColor(kv10::CellColor(kv10::Differs(a, 1, 0x07)));
}

void TFormDn::SE_powtChange(TObject *)
{
    const int a = kv10::Addr(pv::ee_kol);
    if (a < 0) return;
    if (!m_refreshing) PanelImage[a] = std::uint8_t(((SE_powt->Value() & 15) << 4) | (PanelImage[a] & 0x0F));
    SE_powt->SetColor(kv10::CellColor(kv10::Differs(a, 1, 0xF0)));
}

void TFormDn::ShowNotification()
{
    // Showing what is stored stores nothing: the spin handlers only colour here.
    const bool was = m_refreshing;
    m_refreshing = true;
    if (const int a = kv10::Addr(pv::ee_kol); a >= 0) {
        SE_kol->SetValue(PanelImage[a] & 7);
        SE_powt->SetValue(PanelImage[a] >> 4);
    }
    for (int n = 1; n <= 8; ++n)
        for (int c = 0; c <= 5; ++c) SG_tel->SetCells(c, n, TelCellText(c, n));
    SG_KomPgExit();
    SE_kolChange(SE_kol);
    SE_powtChange(SE_powt);
    m_refreshing = was;
    SG_tel->Invalidate();
}

void TFormDn::RefreshExtraTabs()
{
    Edit4->SetEnabled(CurrentUserHas(urCommPasswords));
    if (PC1->ActivePage() == TabSheetTel) ShowNotification();
    if (PC1->ActivePage() == TabSheetMon) PageControl2Change();
}
