// Notification tab: eight telephone numbers with their partitions and
// messages, dialling queues, and the four pager messages.
#include <memory>
#include <tuple>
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
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv10/UnitPager.h"
#include "platform/FieldBinding.h"
#include "platform/T10Dlg.h"

namespace {

kv10::TNotifyShape Kv10Shape()
{
    kv10::TNotifyShape s;
    s.ReadPhone = &TFormDn::ReadPhone;
    s.PhoneKey = [](TKeyChar &k) { return TFormDn::PhoneKeyAllowed(k); };
    return s;
}
}

namespace kv10 {
TStringGrid *BuildTelGrid(QWidget *parent, const TNotifyShape &s)
{
    auto *g = new TStringGrid(parent, s.Zones + 2, s.Numbers + 1);
    g->setObjectName(QStringLiteral("SG_tel"));
    g->SetFixedCols(0);
    g->SetDefaultColWidth(30);
    g->SetDefaultRowHeight(18);
    g->SetColWidths(s.Zones, 180);
    g->SetColWidths(s.Zones + 1, 140);
    FitGrid(g);
    for (int c = 0; c < s.Zones; ++c) g->SetCells(c, 0, QStringLiteral(" ") + QChar('A' + c));
    g->SetCells(s.Zones, 0, TekstLine(txt::tlTexts, tlNumbers));
    g->SetCells(s.Zones + 1, 0, TekstLine(txt::tlTexts, tlMessage));
    return g;
}

TGroupBox *BuildDiallingBox(QWidget *parent, TSpinEdit *&kol, TSpinEdit *&powt)
{
    auto *gq = new TGroupBox(parent, TekstLine(txt::tlTexts, tlDialling));
    auto *gl = new QGridLayout(gq);
    kol = new TSpinEdit(gq);
    kol->setObjectName(QStringLiteral("SE_kol"));
    kol->SetMinValue(0);
    kol->SetMaxValue(7);
    powt = new TSpinEdit(gq);
    powt->setObjectName(QStringLiteral("SE_powt"));
    powt->SetMinValue(0);
    powt->SetMaxValue(9);
    gl->addWidget(new TLabel(gq, TekstLine(txt::tlTexts, tlQueues)), 0, 0);
    gl->addWidget(kol, 0, 1);
    gl->addWidget(new TLabel(gq, TekstLine(txt::tlTexts, tlRepeats)), 1, 0);
    gl->addWidget(powt, 1, 1);
    return gq;
}

TStringGrid *BuildPagerGrid(QWidget *parent, int messages)
{
    auto *g = new TStringGrid(parent, 2, messages + 1);
    g->setObjectName(QStringLiteral("SG_KomPg"));
    g->SetDefaultRowHeight(18);
    g->SetColWidths(0, 30);
    g->SetColWidths(1, 640);
    FitGrid(g);
    g->SetCells(1, 0, TekstLine(txt::tlTexts, tlPagerMessages));
    for (int r = 1; r <= messages; ++r) g->SetCells(0, r, QStringLiteral(" %1").arg(r));
    return g;
}

int TelNumberAddr(int n) { return Addr(pv::nr_tel0, 8 * (n - 1), 8); }
int TelStrKomAddr(int n) { return Addr(pv::str_kom, n - 1); }
int PagerMessageAddr(int n, int messages)
{
    static Dl_Dt *const k[4] = {&pv::kom1, &pv::kom2, &pv::kom3, &pv::kom4};
    if (n < 1 || n > messages || n > 4) return -1;
    return Addr(*k[n - 1], 0, PagerMessageBytes);
}

int MessageDigit(std::uint8_t b, int messages)
{
    for (int d = 1; d <= messages; ++d)
        if (b & (1u << (4 - d))) return d;
    return 0;
}

QString TelCellText(const TNotifyShape &s, int col, int row)
{
    const int a = TelStrKomAddr(row), n = TelNumberAddr(row);
    if (a < 0 || n < 0) return QString();
    const std::uint8_t b = PanelImage[a];
    if (col < s.Zones) return (b >> (7 - col)) & 1 ? QStringLiteral(" X") : QString();
    if (col == s.Zones) return s.ReadPhone(PanelImage, n);
    const int d = MessageDigit(b, s.Messages);
    return QString::number(d) + QStringLiteral(": ") + MessageMeaning(d);
}

void StoreTelCell(const TNotifyShape &s, TStringGrid *g, int col, int row, const QString &text)
{
    if (row < 1 || row > s.Numbers) return;
    if (col == s.Zones) {
        const int n = TelNumberAddr(row);
        if (n < 0) return;
        if (PhoneNumberDigits(text) > 16) {
            T10Dlg::Message(TekstLine(txt::tlTexts, tlPhoneTooLong), T10Dlg::Warning, false);
            g->SetCells(col, row, s.ReadPhone(PanelImage, n));
            if (g->EditorMode()) g->HideEditor();
            g->Invalidate();
            return;
        }
        WritePhoneNumber(text, TBytesOut(PanelImage.data(), PanelImage.size()), n);
    } else if (col == s.Zones + 1) {
        const int a = TelStrKomAddr(row);
        if (a < 0) return;
        const int d = StrToIntDef0(text.left(1));
        PanelImage[a] = std::uint8_t(PanelImage[a] & 0xF0);
        if (d >= 1 && d <= s.Messages) PanelImage[a] = std::uint8_t(PanelImage[a] | (1u << (4 - d)));
    }
}

void WireTelGrid(TGridHost *host, TStringGrid *g, const TNotifyShape &s)
{
    const int num = s.Zones, msg = s.Zones + 1;
    g->OnSelectCell = [g, num, msg](TObject *, int col, int, bool &) { SetEditing(g, col == num || col == msg); };
    g->OnGetEditMask = [msg](TObject *, int col, int, QString &m) {
        if (col == msg) m = QStringLiteral("0");
    };
    g->OnKeyPress = [g, s, num, msg](TObject *, TKeyChar &k) {
        const int col = g->Col(), row = g->Row();
        if (row < 1) return;
        if (col == num) {
            if (Printable(k) && (!s.PhoneKey(k) || g->Cells(num, row).size() >= 16)) k = 0;
        } else if (col == msg) {
            if (Printable(k) && !(k.unicode() >= '0' && k.unicode() <= '0' + s.Messages)) k = 0;
        } else if (k == TKeyChar(' ')) {
            k = 0;
            const int a = TelStrKomAddr(row);
            if (a < 0) return;
            ToggleBitCell(g, col, row);
            SetBits(a, std::uint8_t(0x80 >> col), !g->Cells(col, row).isEmpty());
            g->Invalidate();
        }
    };
    g->OnSetEditText = [g, s](TObject *, int col, int row, const QString &v) { StoreTelCell(s, g, col, row, v); };
    g->OnDrawCell = [g, s, num, msg](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (row < 1 || row > s.Numbers) return;
        const int a = TelStrKomAddr(row), n = TelNumberAddr(row);
        if (a < 0 || n < 0) return;
        if (col < num) {
            PaintCell(g, r, g->Cells(col, row), Differs(a, 1, 0x80u >> col), clBtnHighlight);
        } else if (col == num) {
            PaintCell(g, r, g->Cells(num, row), g->Cells(num, row) != s.ReadPhone(PanelImageRef, n));
        } else if (col == msg) {
            const bool editing = g->EditorMode() && g->Col() == msg && g->Row() == row;
            const QString t = TelCellText(s, msg, row);
            if (!editing && g->Cells(msg, row) != t) g->SetCells(msg, row, t);
            PaintCell(g, r, t, Differs(a, 1, 0x0F));
        }
    };
    g->setMouseTracking(true);
    g->viewport()->setMouseTracking(true);
    auto last = std::make_shared<QPoint>(-1, -1);
    g->OnMouseMove = [g, s, num, msg, last](TObject *, TShiftState, int x, int y) {
        int c, r;
        if (!g->MouseToCell(x, y, c, r) || QPoint(c, r) == *last) return;
        *last = QPoint(c, r);
        QToolTip::hideText();
        QString h;
        if (c < num) {
            h = TekstLine(txt::tlTexts, tlZoneOf) + QLatin1Char(' ') + QChar('A' + c);
        } else if (c == msg) {
            QStringList l{QStringLiteral("0: ") + MessageMeaning(0)};
            for (int d = 1; d <= s.Messages; ++d) l << QString::number(d) + QStringLiteral(": ") + MessageMeaning(d);
            h = l.join(QLatin1Char('\n'));
        }
        g->SetHint(h);
    };
    WireGrid(host, g, nullptr, [num](int col) { return col < num; });
}

QString PagerMessageText(const TPanelImage &img, int row, int messages, bool asText)
{
    const int a = PagerMessageAddr(row, messages);
    if (a < 0) return QString();
    const PagerKeys keys = ReadPagerKeys(img, PagerMessageKeys, PagerMessageBytes, a);
    return asText ? PagerKeysToText(keys) : keys;
}

bool StorePagerMessage(int row, int messages, const QString &text, bool asText)
{
    const int a = PagerMessageAddr(row, messages);
    if (a < 0) return false;
    const PagerKeys keys = asText ? TextToPagerKeys(text) : text.toUpper().left(PagerMessageKeys);
    if (keys.size() > PagerMessageKeys) return false;  // cutting would lose the end and its closing "#"
    WritePagerKeys(PanelImage, keys, a, PagerMessageKeys);
    return true;
}

bool PagerCharValid(TKeyChar &k, bool asText)
{
    const char16_t u = k.unicode();
    const bool ok = asText ? u == ' ' || u == '-' || u == '.' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                                 (u >= 'a' && u <= 'z')
                           : u == '#' || u == '*' || (u >= '0' && u <= '9') || u == 'E' || u == 'e';
    if (ok) k = k.toUpper();
    return ok;
}

bool PagerMessageFits(const QString &message, bool asText)
{
    return (asText ? TextToPagerKeys(message).size() : message.size()) <= PagerMessageKeys;
}

void ShowPagerMessages(TStringGrid *g, int messages, bool asText)
{
    for (int r = 1; r <= messages; ++r) g->SetCells(1, r, PagerMessageText(PanelImage, r, messages, asText));
    g->Invalidate();
}

namespace {
// The text the message cell holds once `s` is typed or pasted at the editor's cursor; a first key
// typed on the grid replaces the whole text.
QString PagerTextWith(TStringGrid *g, const QString &s)
{
    if (!g->EditorMode()) return s;
    const TInplaceEdit *e = g->InplaceEditor();
    QString t = e->Text();
    int at = e->cursorPosition();
    if (e->hasSelectedText()) {
        at = e->selectionStart();
        t.remove(at, e->selectedText().size());
    }
    return t.insert(at, s);
}
}

void WirePagerGrid(TGridHost *host, TStringGrid *g, TCheckBox *asText, int messages)
{
    g->SetOptions(g->Options() | goEditing);
    // Once a key does not fit, typing stops there: later keys, shorter ones too, are refused
    // while the message stays as it was (a deletion or another row types again).
    struct TFull {
        int Row = -1;
        QString Text;
    };
    auto full = std::make_shared<TFull>();
    g->OnKeyPress = [g, asText, full](TObject *, TKeyChar &k) {
        if (k.unicode() < 32) return;
        if (!PagerCharValid(k, asText->Checked())) {
            k = 0;
            return;
        }
        const QString now = g->EditorMode() ? g->InplaceEditor()->Text() : g->Cells(1, g->Row());
        const bool stopped = g->EditorMode() && full->Row == g->Row() && full->Text == now;
        if (stopped || !PagerMessageFits(PagerTextWith(g, QString(QChar(k))), asText->Checked())) {
            *full = TFull{g->Row(), now};
            k = 0;
            vcl::RefusedKey(g, Tekst(txt::dnPagerFull));
        }
    };
    // A paste that does not fit is refused whole, with the beep of a refused key.
    g->InplaceEditor()->OnPaste = [g, asText](TObject *, QString &s) {
        QString taken;
        for (QChar c : s) {
            TKeyChar k = c;
            if (c.unicode() >= 32 && PagerCharValid(k, asText->Checked())) taken += QChar(k);
        }
        if (PagerMessageFits(PagerTextWith(g, taken), asText->Checked())) return;
        s.clear();
        vcl::RefusedKey(g, Tekst(txt::dnPagerFull));
    };
    g->OnSetEditText = [g, asText, messages](TObject *, int, int row, const QString &v) {
        if (!StorePagerMessage(row, messages, v, asText->Checked()))
            g->SetCells(1, row, PagerMessageText(PanelImage, row, messages, asText->Checked()));
    };
    g->OnSelectCell = [g, asText, messages](TObject *, int, int, bool &) { ShowPagerMessages(g, messages, asText->Checked()); };
    g->OnExit = [g, asText, messages](TObject *) { ShowPagerMessages(g, messages, asText->Checked()); };
    g->OnDrawCell = [g, asText, messages](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        const int a = PagerMessageAddr(row, messages);
        if (col != 1 || row < 1 || a < 0) return;
        const bool d = ReadPagerKeys(PanelImage, PagerMessageKeys, PagerMessageBytes, a) !=
                       ReadPagerKeys(PanelImageRef, PagerMessageKeys, PagerMessageBytes, a);
        const bool editing = g->EditorMode() && g->Row() == row;
        const QString t = PagerMessageText(PanelImage, row, messages, asText->Checked());
        if (!editing && g->Cells(1, row) != t) g->SetCells(1, row, t);
        PaintCell(g, r, t, d);
    };
    WireGrid(host, g, nullptr);
}

void SE_kolChange(TSpinEdit *e, bool showing)
{
    const int a = Addr(pv::ee_kol);
    if (a < 0) return;
    if (!showing) PanelImage[a] = std::uint8_t((e->Value() & 7) + (PanelImage[a] & 0xF0));
    e->SetColor(CellColor(Differs(a, 1, 0x07)));
}

void SE_powtChange(TSpinEdit *e, bool showing)
{
    const int a = Addr(pv::ee_kol);
    if (a < 0) return;
    if (!showing) PanelImage[a] = std::uint8_t(((e->Value() & 15) << 4) | (PanelImage[a] & 0x0F));
    e->SetColor(CellColor(Differs(a, 1, 0xF0)));
}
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

    SG_tel = kv10::BuildTelGrid(TabSheetTel, Kv10Shape());
    SG_tel->setMouseTracking(true);
    SG_tel->viewport()->setMouseTracking(true);
    lay->addWidget(SG_tel);

    auto *mid = new QHBoxLayout;
    auto *gq = kv10::BuildDiallingBox(TabSheetTel, SE_kol, SE_powt);
    mid->addWidget(gq);
    BitBtn6 = new TButton(TabSheetTel, QStringLiteral("Pager"));
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    mid->addWidget(BitBtn6);
    mid->addStretch();
    lay->addLayout(mid);

    auto *low = new QHBoxLayout;
    SG_KomPg = kv10::BuildPagerGrid(TabSheetTel, 4);
    SG_KomPg->SetOptions(SG_KomPg->Options() | goEditing);
    low->addWidget(SG_KomPg, 1);
    CB_txt = new TCheckBox(TabSheetTel, TekstLine(txt::tlTexts, tlText));
    CB_txt->setObjectName(QStringLiteral("CB_txt"));
    CB_txt->SetChecked(true);
    low->addWidget(CB_txt, 0, Qt::AlignTop);
    lay->addLayout(low);
    lay->addStretch();

    BitBtn6->OnClick = [](TObject *) {
        if (!FormPager) FormPager = new TFormPager;
        FormPager->ShowModal();
    };
    CB_txt->OnClick = [this](TObject *) { SG_KomPgExit(); };

    kv10::WireTelGrid(this, SG_tel, Kv10Shape());
    kv10::WirePagerGrid(this, SG_KomPg, CB_txt, 4);
    // The cells of the image are stored by their bindings (BindNotifyPage) and painted here.
    SG_tel->OnSetEditText = nullptr;
    auto telKey = SG_tel->OnKeyPress;
    SG_tel->OnKeyPress = [this, telKey](TObject *s, TKeyChar &k) {
        const int col = SG_tel->Col(), row = SG_tel->Row();
        if (row < 1 || col >= Kv10Shape().Zones || k != TKeyChar(' ')) {
            if (telKey) telKey(s, k);
            return;
        }
        // Space on a partition cell: its bit flips in the image, the cell shows it.
        k = 0;
        TFieldBinding *b = m_notifyPage ? m_notifyPage->FindCell(SG_tel, col, row) : nullptr;
        if (!b || b->Absent()) return;
        SG_tel->SetCells(col, row, b->ReadString().isEmpty() ? QStringLiteral(" X") : QString());
        b->Store();
        SG_tel->Invalidate();
    };
    SG_tel->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        TFieldBinding *b = row >= 1 && m_notifyPage ? m_notifyPage->FindCell(SG_tel, col, row) : nullptr;
        if (!b || b->Absent()) return;
        const int msg = Kv10Shape().Zones + 1;
        if (col < Kv10Shape().Zones) {
            kv10::PaintCell(SG_tel, r, SG_tel->Cells(col, row), b->Changed(), clBtnHighlight);
        } else if (col == msg) {
            const bool editing = SG_tel->EditorMode() && SG_tel->Col() == msg && SG_tel->Row() == row;
            const QString t = b->ReadString();
            if (!editing && SG_tel->Cells(msg, row) != t) SG_tel->SetCells(msg, row, t);
            kv10::PaintCell(SG_tel, r, t, b->Changed());
        } else {
            kv10::PaintCell(SG_tel, r, SG_tel->Cells(col, row), b->Changed());
        }
    };
    SG_KomPg->OnSetEditText = nullptr;
    SG_KomPg->OnSelectCell = [this](TObject *, int, int, bool &) { SG_KomPgExit(); };
    SG_KomPg->OnExit = [this](TObject *) { SG_KomPgExit(); };
    SG_KomPg->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        TFieldBinding *b = col == 1 && row >= 1 && m_notifyPage ? m_notifyPage->FindCell(SG_KomPg, 1, row) : nullptr;
        if (!b || b->Absent()) return;
        const bool editing = SG_KomPg->EditorMode() && SG_KomPg->Row() == row;
        const QString t = b->ReadString();
        if (!editing && SG_KomPg->Cells(1, row) != t) SG_KomPg->SetCells(1, row, t);
        kv10::PaintCell(SG_KomPg, r, t, b->Changed());
    };
}

namespace {
// A pager message's keys from its own 40 bytes, and the keys into them.
PagerKeys MessageKeys(const TFieldBytes &b)
{
    TPanelImage img{};
    std::copy(b.begin(), b.end(), img.data());
    return ReadPagerKeys(img, PagerMessageKeys, PagerMessageBytes, 0);
}

void WriteMessageKeys(const PagerKeys &keys, TFieldBytes &b)
{
    TPanelImage img{};
    std::copy(b.begin(), b.end(), img.data());
    WritePagerKeys(img, keys, 0, PagerMessageKeys);
    std::copy(img.data(), img.data() + b.size(), b.begin());
}
}

// The page as a table of bindings; addresses follow the layout, so it is rebuilt when that changes.
void TFormDn::BindNotifyPage()
{
    QString layout = QString::number(DeviceType);
    for (const Dl_Dt *v : {&pv::ee_kol, &pv::nr_tel0, &pv::str_kom, &pv::kom1, &pv::kom2, &pv::kom3, &pv::kom4})
        layout += QLatin1Char(',') + QString::number(v->a);
    if (m_notifyPage && layout == m_notifyLayout) return;
    if (!m_notifyPage)
        m_notifySlots = {SE_kol->OnChange, SE_powt->OnChange};
    if (!m_notifyPage)
        m_notifyGrid = {SG_tel->OnDrawCell, SG_tel->OnSetEditText, SG_tel->OnGetEditText,
                        SG_KomPg->OnDrawCell, SG_KomPg->OnSetEditText, SG_KomPg->OnGetEditText};
    // The controls' own handlers again, and usable, before the new table chains to them.
    m_notifyPage.reset();
    SE_kol->OnChange = m_notifySlots[0];
    SE_powt->OnChange = m_notifySlots[1];
    SG_tel->OnDrawCell = std::get<0>(m_notifyGrid);
    SG_tel->OnSetEditText = std::get<1>(m_notifyGrid);
    SG_tel->OnGetEditText = std::get<2>(m_notifyGrid);
    SG_KomPg->OnDrawCell = std::get<3>(m_notifyGrid);
    SG_KomPg->OnSetEditText = std::get<4>(m_notifyGrid);
    SG_KomPg->OnGetEditText = std::get<5>(m_notifyGrid);
    for (QWidget *w : {static_cast<QWidget *>(SE_kol), static_cast<QWidget *>(SE_powt)}) w->setEnabled(true);
    m_notifyPage = std::make_unique<TFieldBindings>();
    m_notifyLayout = layout;
    TFieldBindings &page = *m_notifyPage;
    const kv10::TNotifyShape shape = Kv10Shape();

    // ee_kol: the queues in bits 0-2 (a stored queue count clears bit 3), the repetitions in 4-7.
    const int kol = FieldAddress(kv10::Addr(pv::ee_kol));
    page.Bind(SE_kol, {kol, 1, 0x0F})
        .Value([](const TFieldBytes &b) { return b.at(0) & 7; },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t((v & 7) | (b.at(0) & 0xF0)); })
        .HighlightByText();
    page.Bind(SE_powt, {kol, 1, 0xF0})
        .Value([](const TFieldBytes &b) { return b.at(0) >> 4; },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t(((v & 15) << 4) | (b.at(0) & 0x0F)); });

    for (int n = 1; n <= shape.Numbers; ++n) {
        const int a = kv10::TelStrKomAddr(n), num = kv10::TelNumberAddr(n);
        const bool has = a >= 0 && num >= 0;
        // Partitions: str_kom bits 7 down.
        for (int c = 0; c < shape.Zones; ++c) {
            const std::uint8_t bit = std::uint8_t(0x80u >> c);
            page.BindCell(SG_tel, c, n, {has ? a : AbsentAddress, 1, bit})
                .Text([bit](const TFieldBytes &b) { return b.at(0) & bit ? QStringLiteral(" X") : QString(); },
                      [bit](const QString &t, TFieldBytes &b) {
                          b.at(0) = t.isEmpty() ? std::uint8_t(b.at(0) & ~bit) : std::uint8_t(b.at(0) | bit);
                      })
                .PaintedByGrid();
        }
        // The number's digits; one longer than the field holds is refused (never cut), the stored one shows.
        page.BindCell(SG_tel, shape.Zones, n, {has ? num : AbsentAddress, 8})
            .Text([](const TFieldBytes &b) {
                      const TBytesIn in(b.data(), b.size());
                      return DeviceType > 5 ? ReadPhoneNumber(in, 0) : ReadPhoneNumberPlain(in, 0);
                  },
                  [](const QString &t, TFieldBytes &b) {
                      if (PhoneNumberDigits(t) <= 16) WritePhoneNumber(t, TBytesOut(b.data(), b.size()), 0);
                  })
            .HighlightByText()
            .PaintedByGrid()
            .After([this, n, col = shape.Zones](TObject *) {
                if (!PhoneTooLong(SG_tel->Cells(col, n))) return;
                m_notifyPage->FindCell(SG_tel, col, n)->Refresh();
                if (SG_tel->EditorMode()) SG_tel->HideEditor();
                SG_tel->Invalidate();
            });
        // The message: bit 3 = 1 .. bit 0 = 4; 0 the synthesiser.
        const int messages = shape.Messages;
        page.BindCell(SG_tel, shape.Zones + 1, n, {has ? a : AbsentAddress, 1, 0x0F})
            .Text([messages](const TFieldBytes &b) {
                      const int d = kv10::MessageDigit(b.at(0), messages);
                      return QString::number(d) + QStringLiteral(": ") + MessageMeaning(d);
                  },
                  [messages](const QString &t, TFieldBytes &b) {
                      const int d = StrToIntDef0(t.left(1));
                      b.at(0) = std::uint8_t(b.at(0) & 0xF0);
                      if (d >= 1 && d <= messages) b.at(0) = std::uint8_t(b.at(0) | (1u << (4 - d)));
                  })
            .PaintedByGrid();
    }
    // Pager messages, as text or as keys (CB_txt); a message needing more than 80 keys is refused
    // whole and the stored one shows; highlighted by its keys.
    for (int r = 1; r <= 4; ++r)
        page.BindCell(SG_KomPg, 1, r, {FieldAddress(kv10::PagerMessageAddr(r, 4)), PagerMessageBytes})
            .Text([this](const TFieldBytes &b) {
                      const PagerKeys keys = MessageKeys(b);
                      return CB_txt->Checked() ? PagerKeysToText(keys) : keys;
                  },
                  [this](const QString &t, TFieldBytes &b) {
                      const PagerKeys keys = CB_txt->Checked() ? TextToPagerKeys(t) : t.toUpper().left(PagerMessageKeys);
                      if (keys.size() <= PagerMessageKeys) WriteMessageKeys(keys, b);
                  })
            .HighlightByText(MessageKeys)
            .PaintedByGrid()
            .After([this, r](TObject *) {
                if (!kv10::PagerMessageFits(SG_KomPg->Cells(1, r), CB_txt->Checked()))
                    m_notifyPage->FindCell(SG_KomPg, 1, r)->Refresh();
            });
}

QString TFormDn::TelCellText(int col, int row) const
{
    const TFieldBinding *b = m_notifyPage && row >= 1 && row <= 8 ? m_notifyPage->FindCell(SG_tel, col, row) : nullptr;
    return b && !b->Absent() ? b->ReadString() : QString();
}

void TFormDn::StoreTelCell(int col, int row, const QString &text)
{
    BindNotifyPage();
    TFieldBinding *b = row >= 1 && row <= 8 ? m_notifyPage->FindCell(SG_tel, col, row) : nullptr;
    if (!b || b->Absent() || col < Kv10Shape().Zones) return;
    if (col == Kv10Shape().Zones && PhoneTooLong(text)) {
        b->Refresh();
        if (SG_tel->EditorMode()) SG_tel->HideEditor();
        SG_tel->Invalidate();
        return;
    }
    b->WriteString(text);
    b->Highlight();
}

QString TFormDn::PagerMessageText(const TPanelImage &img, int row) const
{
    return kv10::PagerMessageText(img, row, 4, CB_txt->Checked());
}

void TFormDn::StorePagerMessage(int row, const QString &text)
{
    BindNotifyPage();
    TFieldBinding *b = row >= 1 && row <= 4 ? m_notifyPage->FindCell(SG_KomPg, 1, row) : nullptr;
    if (!b || b->Absent()) return;
    if (kv10::PagerMessageFits(text, CB_txt->Checked())) b->WriteString(text);
    else b->Refresh();
    b->Highlight();
}

// The messages shown again (as text or keys).
void TFormDn::SG_KomPgExit(TObject *)
{
    if (!m_notifyPage) return;
    for (int r = 1; r <= 4; ++r) m_notifyPage->FindCell(SG_KomPg, 1, r)->Refresh();
    SG_KomPg->Invalidate();
}

// The named handlers store through the control's binding (the user's changes reach it by the chain).
void TFormDn::SE_kolChange(TObject *)
{
    if (TFieldBinding *b = m_notifyPage ? m_notifyPage->Find(SE_kol) : nullptr; b && !b->Absent()) b->Store();
}

void TFormDn::SE_powtChange(TObject *)
{
    if (TFieldBinding *b = m_notifyPage ? m_notifyPage->Find(SE_powt) : nullptr; b && !b->Absent()) b->Store();
}

void TFormDn::ShowNotification()
{
    BindNotifyPage();
    m_notifyPage->Refresh();
    SG_tel->Invalidate();
    SG_KomPg->Invalidate();
}

void TFormDn::RefreshExtraTabs()
{
    Edit4->SetEnabled(CurrentUserHas(urCommPasswords));
    if (PC1->ActivePage() == TabSheetTel) ShowNotification();
    if (PC1->ActivePage() == TabSheetMon) PageControl2Change();
}
