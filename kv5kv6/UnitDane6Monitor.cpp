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
#include "platform/GridCells.h"

namespace {
Dl_Dt &PhoneVar(int st) { return st == 1 ? pv::nr_tel_s1 : pv::nr_tel_s2; }
Dl_Dt &FormatVar(int st) { return st == 1 ? pv::format_s1 : pv::format_s2; }
Dl_Dt &IdentVar(int st) { return st == 1 ? pv::id_s1 : pv::id_s2; }

// Identifier cell: two bytes, the digits of each exchanged, a zero digit blank.
void ShowIdent(TStringGrid *g, int addr, int col)
{
    TGridCells cells(g);
    KodToSG(TBytesIn(PanelImage.data(), PanelImage.size()), addr, cells, true, false, false, 2, 1, 1, col);
}
}

QString TFormKV6::ReadPhoneAt(const TPanelImage &img, int addr)
{
    const TBytesIn b(img.data(), img.size());
    return DeviceType > 101 ? ReadPhoneNumber(b, addr) : ReadPhoneNumberPlain(b, addr);
}

int TFormKV6::FormatCount() { return DeviceType >= 100 ? 16 : 13; }

void TFormKV6::BuildStationsTab()
{
    auto *g = new QGridLayout(TabSheet13);
    QWidget *p = TabSheet13;
    for (int st = 1; st <= 2; ++st) {
        auto *box = new TGroupBox(p, Tekst(txt::dnStStation) + QStringLiteral(" %1").arg(st));
        auto *bl = new QVBoxLayout(box);
        auto *ts = new TEdit(box);
        ts->setObjectName(QStringLiteral("EditTS%1").arg(st));
        ts->SetMaxLength(0);  // a longer number is refused with a message, not cut
        auto *fs = new TComboBox(box);
        fs->setObjectName(QStringLiteral("ComboBox_FS%1").arg(st));
        fs->SetStyle(csDropDownList);
        fs->setMinimumWidth(300);
        bl->addWidget(new TLabel(box, TekstLine(txt::dnStLabels, 0)));
        bl->addWidget(ts);
        bl->addWidget(new TLabel(box, TekstLine(txt::dnStLabels, 1)));
        bl->addWidget(fs);
        (st == 1 ? EditTS1 : EditTS2) = ts;
        (st == 1 ? ComboBox_FS1 : ComboBox_FS2) = fs;
        g->addWidget(box, 0, st - 1);
        ts->OnKeyPress = [](TObject *, TKeyChar &k) {
            const char16_t u = k.unicode();
            if (!(u <= 20 || u >= 123 || PhoneDigits.contains(QChar(u)))) k = 0;
        };
        if (st == 1) {
            ts->OnChange = [this](TObject *s) { EditTS1Change(s); };
            fs->OnChange = [this](TObject *s) { ComboBox_FS1Change(s); };
        } else {
            ts->OnChange = [this](TObject *s) { EditTS2Change(s); };
            fs->OnChange = [this](TObject *s) { ComboBox_FS2Change(s); };
        }
    }
    SG_ID = new TStringGrid(p, 3, 2);
    SG_ID->setObjectName(QStringLiteral("SG_ID"));
    SG_ID->SetColWidths(0, 110);
    SG_ID->SetDefaultRowHeight(20);
    SG_ID->SetCells(0, 1, QStringLiteral("Identyfikatory:"));
    for (int c = 1; c <= 2; ++c) SG_ID->SetCells(c, 0, Tekst(txt::dnStStation) + QStringLiteral(" %1").arg(c));
    SG_ID->SetOptions(SG_ID->Options() | goEditing);
    SG_ID->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("CCCC;0;_"); };
    SG_ID->OnGetEditText = [](TObject *, int c, int r, QString &v) {
        if (c >= 1 && r == 1) v = kv10::IdentEditText(kv10::Addr(IdentVar(c), 0, 2));
    };
    SG_ID->OnKeyPress = [](TObject *, TKeyChar &k) { kv10::HexKeyFilter(k); };
    SG_ID->OnSetEditText = [this](TObject *, int c, int r, const QString &v) { SG_IDSetEditText(c, r, v); };
    SG_ID->OnDrawCell = [this](TObject *, int c, int r, const TRect &rect, TGridDrawState) {
        if (c < 1 || r < 1) return;
        const int a = kv10::Addr(IdentVar(c), 0, 2);
        QString t = SG_ID->Cells(c, r);
        if (t.size() < 3) t.clear();
        kv10::PaintCell(SG_ID, rect, t, a >= 0 && kv10::Differs(a, 2), clWindow, clWindowText, true);
    };
    kv10::WireGrid(this, SG_ID, nullptr);
    kv10::FitGrid(SG_ID);
    g->addWidget(SG_ID, 1, 0, Qt::AlignLeft | Qt::AlignTop);

    RGStacje = new TRadioGroup(p, TekstLine(txt::dnStLabels, 2));
    RGStacje->setObjectName(QStringLiteral("RGStacje"));
    RGStacje->Items().Add(TekstLine(txt::dnStLabels, 4) + QStringLiteral(" 1"));
    RGStacje->Items().Add(TekstLine(txt::dnStLabels, 4) + QStringLiteral(" 2"));
    RGStacje->Items().Add(TekstLine(txt::dnStLabels, 5));
    RGStacje->Items().Add(TekstLine(txt::dnStLabels, 6));
    RGStacje->OnClick = [this](TObject *s) { RGStacjeClick(s); };
    g->addWidget(RGStacje, 1, 1);

    auto *opt = new TGroupBox(p, TekstLine(txt::dnStLabels, 3));
    auto *ol = new QVBoxLayout(opt);
    TCheckBox **mb[4] = {&CB_Mb4, &CB_Mb5, &CB_Mb6, &CB_Mb7};
    for (int k = 0; k < 4; ++k) {
        auto *cb = new TCheckBox(opt, TekstLine(txt::dnStOptions, k + 2));
        cb->setObjectName(QStringLiteral("CB_Mb%1").arg(k + 4));
        cb->Tag = k + 4;
        cb->OnClick = [this](TObject *s) { CB_Mb2Click(s); };
        *mb[k] = cb;
        ol->addWidget(cb);
    }
    auto *cb30 = new TCheckBox(opt, Tekst(txt::dnOpt20));
    cb30->setObjectName(QStringLiteral("CheckBox30"));
    cb30->Tag = 14;
    cb30->OnClick = [this](TObject *s) { CheckBox2Click(s); };
    m_boxes[30] = cb30;
    ol->addWidget(cb30);
    g->addWidget(opt, 2, 0);

    BitBtn7 = new TButton(p, Tekst(txt::dnImportMon));
    BitBtn7->setObjectName(QStringLiteral("BitBtn7"));
    BitBtn7->OnClick = [this](TObject *s) { BitBtn7Click(s); };
    g->addWidget(BitBtn7, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    g->setRowStretch(3, 1);
    g->setColumnStretch(2, 1);
}

void TFormKV6::PageControl2Change(TObject *)
{
    TTabSheet *p = PageControl2->ActivePage();
    if (p == TabSheet13) ShowStations();
}

void TFormKV6::ShowStations()
{
    const QScopedValueRollback<bool> showing(m_stRefreshing, true);
    for (TComboBox *fs : {ComboBox_FS1, ComboBox_FS2}) {
        fs->Items().Clear();
        for (int n = 0; n < FormatCount(); ++n) fs->Items().Add(IntToHexEven(n) + QStringLiteral(": ") + MonitoringFormatName(n));
    }
    const int om = kv10::Addr(pv::opcje_mon);
    RGStacje->SetEnabled(om >= 0);
    RGStacje->SetItemIndex(om >= 0 ? kv10::ItemOfMode(PanelImage[om] & 3) : -1);
    for (int st = 1; st <= 2; ++st) {
        const int a = kv10::Addr(PhoneVar(st), 0, 8);
        TEdit *e = st == 1 ? EditTS1 : EditTS2;
        m_tsShown[st - 1] = a >= 0 ? ReadPhoneAt(PanelImage, a) : QString();
        e->SetEnabled(a >= 0);
        e->SetText(m_tsShown[st - 1]);
    }
    for (TCheckBox *cb : {CB_Mb4, CB_Mb5, CB_Mb6, CB_Mb7}) {
        cb->SetEnabled(om >= 0);
        cb->SetChecked(om >= 0 && (PanelImage[om] >> cb->Tag) & 1);
        CB_Mb2Click(cb);
    }
    TCheckBox *cb30 = CheckBox(30);
    ShowOptionBoxes(&cb30, 1);
    for (int st = 1; st <= 2; ++st) {
        TComboBox *fs = st == 1 ? ComboBox_FS1 : ComboBox_FS2;
        const int a = kv10::Addr(FormatVar(st));
        fs->SetEnabled(a >= 0);
        const int code = a >= 0 ? PanelImage[a] : -1;
        fs->SetItemIndex(code >= 0 && code < fs->Items().Count() ? code : -1);
    }
    for (int st = 1; st <= 2; ++st) {
        const int a = kv10::Addr(IdentVar(st), 0, 2);
        if (a >= 0)
            ShowIdent(SG_ID, a, st);
        else
            SG_ID->SetCells(st, 1, QString());
    }
    SG_ID->Invalidate();
    EditTS1Change();
    EditTS2Change();
    ComboBox_FS1Change();
    ComboBox_FS2Change();
    RGStacjeClick();
}

void TFormKV6::RGStacjeClick(TObject *) { kv10::RGStacjeClick(RGStacje); }

void TFormKV6::CB_Mb2Click(TObject *Sender) { kv10::CB_Mb2Click(dynamic_cast<TCheckBox *>(Sender)); }

void TFormKV6::EditTS1Change(TObject *)
{
    kv10::EditTSChange(EditTS1, m_tsShown[0], kv10::Addr(PhoneVar(1), 0, 8), m_stRefreshing, &TFormKV6::ReadPhoneAt);
}

void TFormKV6::EditTS2Change(TObject *)
{
    kv10::EditTSChange(EditTS2, m_tsShown[1], kv10::Addr(PhoneVar(2), 0, 8), m_stRefreshing, &TFormKV6::ReadPhoneAt);
}

// The lists hold no Telim item: item 16 never comes.
void TFormKV6::ComboBox_FS1Change(TObject *) { kv10::ComboBox_FSChange(ComboBox_FS1, kv10::Addr(FormatVar(1)), 16); }

void TFormKV6::ComboBox_FS2Change(TObject *) { kv10::ComboBox_FSChange(ComboBox_FS2, kv10::Addr(FormatVar(2)), 16); }

void TFormKV6::SG_IDSetEditText(int col, int row, const QString &text)
{
    if (col < 1 || col > 2 || row != 1) return;
    if (!kv10::SG_IDSetEditText(kv10::Addr(IdentVar(col), 0, 2), text)) return;
    ShowIdent(SG_ID, kv10::Addr(IdentVar(col), 0, 2), col);
    SG_ID->Invalidate();
}

void TFormKV6::BitBtn7Click(TObject *) { ImportMonitoringData(); }
