// CMX LT main page (CMX LT-1, CMX LT-2): GSM settings, speed, programming
// code, stations, SMS control words, test transmissions and their period,
// ring time, CLIP mode and the plus-sign digits.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxPageHelpers.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "platform/FieldBinding.h"
#include "platform/VclGrid.h"
#include "platform/MaskEdit.h"

namespace {
QString LtText(int i) { return Tekst(txt::cxLtTexts).split(QLatin1Char('\n')).value(i); }

// Period presets DDHHMM of the preset list.
const char *const CmxTestPeriodPresets[7][2] = {
    {"0: -", "000000"},          {"1: 3  timer", "000259"},   {"2: 6  timer", "000557"},
    {"3: 12  timer", "001156"},  {"4: 24  timer", "002355"},  {"5: 72  timer", "022353"},
    {"6: 168  timer", "062330"},
};

// Makes a two-column grid: captions in column 0, editable codes in column 1, with the header in
// row 0. So caption r sits in row r + 1, and BindLtPage counts its rows from 1. CmxFitGrid comes
// last because it sums the column widths set before it.
TStringGrid *CodeGrid(QWidget *parent, const char *name, const QStringList &rows)
{
    auto *g = new TStringGrid(parent, 2, int(rows.size()) + 1);
    g->setObjectName(QString::fromLatin1(name));
    g->SetOptions(DefaultGridOptions | goEditing | goAlwaysShowEditor);
    g->SetColWidths(0, 150);
    g->SetColWidths(1, 70);
    g->SetCells(0, 0, Tekst(txt::cxPolecenie));
    g->SetCells(1, 0, QStringLiteral("SMS"));
    for (int r = 0; r < rows.size(); ++r) g->SetCells(0, r + 1, rows[r]);
    // Six optional characters, matching the 6 bytes that BindLtPage gives each code.
    g->OnGetEditMask = [](TObject *, int, int, QString &m) { m = WithFreeBlank(QStringLiteral("CCCCCC;0;_")); };
    g->OnKeyPress = TFormCMX4::TextKeyFilter;
    CmxFitGrid(g);
    return g;
}

TCheckBox *Box(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new TCheckBox(parent, caption);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}
}

// Creates the controls and their handlers in three columns, but ties none of them to panel data;
// BindLtPage does that later through the member pointers and two object names. It must therefore
// run before ShowLtPage. Mask lengths of the edits bound with CmxBindPhone follow the byte counts
// there, two characters to a byte: 4 for the 2 bytes of MaskEdit6, 6 for the 3 of MaskEdit9, 16
// for the 8 of MaskEdit5.
void TFormCMX4::BuildLtPage()
{
    QWidget *page = TabSheet3;
    auto *cols = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;

    auto *gsm = new TGroupBox(page, QStringLiteral("GSM"));
    gsm->setObjectName(QStringLiteral("GroupBox9"));
    auto *g = new QGridLayout(gsm);
    MaskEdit6 = CmxEdit(gsm, "MaskEdit6", QStringLiteral("9999;0;_"), 50);
    MaskEdit6->SetFontBold(true);
    SpeedButton2 = CmxEyeButton(gsm, "SpeedButton2");
    CheckBox16 = Box(gsm, "CheckBox16", Tekst(txt::cxSimWymagaPin));
    MaskEdit5 = CmxEdit(gsm, "MaskEdit5", QStringLiteral("cccccccccccccccc;0;_"), 130);
    CheckBox21 = Box(gsm, "CheckBox21", Tekst(txt::cxPelenNumer));
    CheckBox17 = Box(gsm, "CheckBox17", QStringLiteral("Fax/Modem"));
    ComboBox2 = new TComboBox(gsm);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    g->addWidget(CmxLabel(gsm, "Label20", Tekst(txt::cxKodPin)), 0, 0);
    g->addWidget(MaskEdit6, 0, 1);
    g->addWidget(SpeedButton2, 0, 2);
    g->addWidget(CheckBox16, 1, 0, 1, 3);
    g->addWidget(CmxLabel(gsm, "Label19", Tekst(txt::cxCentrumSms)), 2, 0);
    g->addWidget(MaskEdit5, 2, 1, 1, 2);
    g->addWidget(CheckBox21, 3, 0, 1, 3);
    g->addWidget(CheckBox17, 4, 0, 1, 3);
    g->addWidget(CmxLabel(gsm, "Label18", Tekst(txt::cxFormatModemu)), 5, 0);
    g->addWidget(ComboBox2, 5, 1, 1, 2);
    left->addWidget(gsm);

    RadioGroup3 = new TRadioGroup(page, Tekst(txt::cxPredkoscRs));
    RadioGroup3->setObjectName(QStringLiteral("RadioGroup3"));
    // The order carries the stored meaning: BindLtPage turns positions 0, 1 and 2 into bits of the
    // options byte.
    for (const char *s : {"4800", "9600", "19200"}) RadioGroup3->Items().Add(QString::fromLatin1(s));
    RadioGroup3->SetColumns(3);
    left->addWidget(RadioGroup3);

    auto *prog = new TGroupBox(page, LtText(1));
    prog->setObjectName(QStringLiteral("GroupBox10"));
    auto *gp = new QHBoxLayout(prog);
    MaskEdit9 = CmxEdit(prog, "MaskEdit9", QStringLiteral("CCCCCC;0;_"), 70);
    MaskEdit9->SetFontBold(true);
    SpeedButton4 = CmxEyeButton(prog, "SpeedButton4");
    gp->addWidget(MaskEdit9);
    gp->addWidget(SpeedButton4);
    gp->addStretch(1);
    left->addWidget(prog);

    auto *kv = new TGroupBox(page, Tekst(txt::cxWspolpraca));
    kv->setObjectName(QStringLiteral("GroupBox11"));
    auto *gk = new QGridLayout(kv);
    MaskEdit7 = CmxEdit(kv, "MaskEdit7", QStringLiteral("cccc;0;_"), 50);
    MaskEdit8 = CmxEdit(kv, "MaskEdit8", QStringLiteral("cccc;0;_"), 50);
    gk->addWidget(CmxLabel(kv, "Label21", Tekst(txt::cxNrStacjiPager)), 0, 0);
    gk->addWidget(MaskEdit7, 0, 1);
    gk->addWidget(CmxLabel(kv, "Label22", Tekst(txt::cxNrStacjiKv64)), 1, 0);
    gk->addWidget(MaskEdit8, 1, 1);
    left->addWidget(kv);

    auto *sms1 = new TGroupBox(page, Tekst(txt::cxSterowanieSms));
    sms1->setObjectName(QStringLiteral("GroupBox13"));
    auto *gs1 = new QVBoxLayout(sms1);
    const QStringList cmds = Tekst(txt::cxCommandNames).split(QLatin1Char('\n'));
    // Takes three names from index 13 on; BindLtPage pairs rows 1 to 3 with three command offsets,
    // so count and order must match.
    StringGrid2 = CodeGrid(sms1, "StringGrid2", cmds.mid(13, 3));
    gs1->addWidget(StringGrid2);
    left->addWidget(sms1);
    left->addStretch(1);
    cols->addLayout(left);

    auto *mid = new QVBoxLayout;
    auto *p6 = new TPanel(page);
    p6->setObjectName(QStringLiteral("Panel6"));
    auto *g6 = new QGridLayout(p6);
    CheckBox18 = Box(p6, "CheckBox18", Tekst(txt::cxOptWylNap));
    CheckBox19 = Box(p6, "CheckBox19", Tekst(txt::cxOptMarszrut));
    CheckBox20 = Box(p6, "CheckBox20", LtText(0));
    SE_TRNG = new TSpinEdit(p6);
    SE_TRNG->setObjectName(QStringLiteral("SE_TRNG"));
    SE_TRNG->SetMinValue(0);
    SE_TRNG->SetMaxValue(99);
    CB_clip = new TComboBox(p6);
    CB_clip->setObjectName(QStringLiteral("CB_clip"));
    for (const char *s : {"-", "FSK", "DTMF"}) CB_clip->Items().Add(QString::fromLatin1(s));
    E_PlusInCLIP = CmxEdit(p6, "E_PlusInCLIP", QString(), 50);
    E_PlusInCLIP->SetMaxLength(4);
    E_PlusInCLIP->OnKeyPress = [](TObject *, TKeyChar &k) {
        // Codes below 32, such as Backspace, pass so that editing keys work; other characters than
        // 0 to 9 are swallowed by zeroing the key.
        if (k.unicode() >= 32 && (k.unicode() < u'0' || k.unicode() > u'9')) k = TKeyChar(0);
    };
    g6->addWidget(CheckBox18, 0, 0, 1, 2);
    g6->addWidget(CheckBox19, 1, 0, 1, 2);
    g6->addWidget(CheckBox20, 2, 0, 1, 2);
    auto *bevel5 = new QFrame(p6);
    bevel5->setObjectName(QStringLiteral("Bevel5"));
    bevel5->setFrameShape(QFrame::HLine);
    g6->addWidget(bevel5, 3, 0, 1, 2);
    g6->addWidget(CmxLabel(p6, "Label17", Tekst(txt::cxCzasDzwonienia)), 4, 0);
    g6->addWidget(SE_TRNG, 4, 1);
    g6->addWidget(CmxLabel(p6, "Label33", LtText(2)), 5, 0);
    g6->addWidget(CB_clip, 5, 1);
    g6->addWidget(CmxLabel(p6, "Label34", LtText(3)), 6, 0);
    g6->addWidget(E_PlusInCLIP, 6, 1);
    mid->addWidget(p6);

    auto *sms2 = new TGroupBox(page, Tekst(txt::cxSterowanieSms));
    // Both this name and Panel7 below are looked up with findChild in BindLtPage; changing one
    // here alone would make the lookup return null.
    sms2->setObjectName(QStringLiteral("GroupBox12"));
    auto *gs2 = new QVBoxLayout(sms2);
    QStringList words{Tekst(txt::cxZmienOkres)};
    for (int n = 1; n <= 4; ++n) words << Tekst(txt::cxZmienNrTel) + QStringLiteral(" %1").arg(n);
    StringGrid3 = CodeGrid(sms2, "StringGrid3", words);
    gs2->addWidget(StringGrid3);
    gs2->addWidget(CmxLabel(sms2, "Label23", LtText(4)));
    MaskEdit16 = CmxEdit(sms2, "MaskEdit16", QStringLiteral("cccccccccccccccc;0;_"), 130);
    gs2->addWidget(MaskEdit16);
    mid->addWidget(sms2);
    mid->addStretch(1);
    cols->addLayout(mid);

    auto *p7 = new TGroupBox(page, LtText(5));
    p7->setObjectName(QStringLiteral("Panel7"));
    auto *g7 = new QGridLayout(p7);
    g7->addWidget(CmxLabel(p7, "Label31", QStringLiteral("P")), 0, 3);
    g7->addWidget(CmxLabel(p7, "Label32", QStringLiteral("SMS")), 0, 4);
    const char *phones[4] = {"MaskEdit10", "MaskEdit12", "MaskEdit13", "MaskEdit14"};
    for (int k = 0; k < 4; ++k) {
        g7->addWidget(CmxLabel(p7, "LabelTel", Tekst(txt::cxTel) + QString::number(k + 1)), k + 1, 0);
        LtPhone[std::size_t(k)] = CmxEdit(p7, phones[k], QStringLiteral("cccccccccccccccc;0;_"), 130);
        LtPhone[std::size_t(k)]->Tag = k;
        g7->addWidget(LtPhone[std::size_t(k)], k + 1, 1);
        auto *se = new TSpinEdit(p7);
        se->setObjectName(QStringLiteral("SpinEdit%1").arg(k + 1));
        se->SetMinValue(1);
        se->SetMaxValue(15);
        se->SetHint(Tekst(txt::cxHintIlosc));
        LtAttempts[std::size_t(k)] = se;
        g7->addWidget(se, k + 1, 2);
        auto *p = Box(p7, "P", QString());
        p->setObjectName(QStringLiteral("CheckBox%1").arg(23 + k));
        p->SetHint(Tekst(txt::cxHintPotw));
        auto *s = Box(p7, "S", QString());
        s->setObjectName(QStringLiteral("CheckBox%1").arg(27 + k));
        s->SetHint(Tekst(txt::cxHintSms));
        // Entries 0 to 3 hold the P boxes and 4 to 7 the SMS boxes: for k = 1 they are CheckBox24
        // in entry 1 and CheckBox28 in entry 5.
        LtConfirm[std::size_t(k)] = p;
        LtConfirm[std::size_t(k + 4)] = s;
        // The SMS box only while a confirmation is asked for; its bit stays.
        p->OnClick = [s, p](TObject *) { s->setEnabled(p->Checked()); };
        g7->addWidget(p, k + 1, 3);
        g7->addWidget(s, k + 1, 4);
    }
    g7->addWidget(CmxLabel(p7, "Label24", LtText(6)), 5, 0);
    auto *period = new QHBoxLayout;
    // The 1 keeps the colon in the text, which the reader of this field also puts in. MaskEdit15
    // below uses 0, so its text is the bare six digits DDHHMM.
    MaskEdit11 = CmxEdit(p7, "MaskEdit11", QStringLiteral("!99:99;1;_"), 60);
    const QString h = MaskLiteral(Tekst(txt::dnHours)), m = MaskLiteral(Tekst(txt::dnMin)), d = MaskLiteral(Tekst(txt::dnDays));
    MaskEdit15 = CmxEdit(p7, "MaskEdit15",
                         QStringLiteral("99 ") + d + QStringLiteral(" 99 ") + h + QStringLiteral(" 99 ") + m + QStringLiteral(";0;_"),
                         180);
    CB_trto = new TComboBox(p7);
    CB_trto->setObjectName(QStringLiteral("CB_trto"));
    // Item i must stay preset i: CB_trtoChange and ShowTestPeriodPreset use the position as index
    // into the table.
    for (const auto &pr : CmxTestPeriodPresets) CB_trto->Items().Add(QString::fromUtf8(pr[0]));
    CB_trto->OnChange = [this](TObject *) { CB_trtoChange(); };
    period->addWidget(MaskEdit11);
    period->addWidget(MaskEdit15);
    period->addWidget(CB_trto);
    g7->addLayout(period, 5, 1, 1, 4);
    g7->addWidget(CmxLabel(p7, "Label30", LtText(7) + QLatin1Char(':')), 6, 0);
    Edit5 = CmxEdit(p7, "Edit5", QString(), 250);
    Edit5->SetMaxLength(32);
    Edit5->OnKeyPress = TextKeyFilter;
    g7->addWidget(Edit5, 6, 1, 1, 4);
    CheckBox34 = Box(p7, "CheckBox34", Tekst(txt::cxTrStatus));
    g7->addWidget(CheckBox34, 7, 0, 1, 5);
    auto *right = new QVBoxLayout;
    right->addWidget(p7);
    right->addStretch(1);
    cols->addLayout(right);
    cols->addStretch(1);

    for (TMaskEdit *e : {MaskEdit5, MaskEdit7, MaskEdit8, MaskEdit9, MaskEdit16}) e->OnKeyPress = NumberKeyFilter;
    for (TMaskEdit *e : LtPhone) e->OnKeyPress = NumberKeyFilter;
    SecretKeys(MaskEdit6);
    SecretKeys(MaskEdit9);
    SpeedButton2->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { SpeedButton3MouseDown(); };
    SpeedButton2->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { SpeedButton3MouseUp(); };
    // The code is shown just while the button is held: a press reveals it and the release hides it
    // again.
    SpeedButton4->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { ShowSecret(MaskEdit9, true); };
    SpeedButton4->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { ShowSecret(MaskEdit9, false); };
}

// Fills f with bindings for the current module version, family and set of shown controls, so
// visibility has to be settled before the call. A control left out gets no binding here. Several
// fields share a byte; the mask of a binding names the bits it owns, and the writers below keep
// the other bits as they were.
void TFormCMX4::BindLtPage(TFieldBindings &f)
{
    // isHidden tells an explicit hide apart from a page that is just not on screen; isVisible
    // would be false for both. Only the direct parent is looked at.
    auto shown = [](QWidget *w) { return !w->isHidden() && (!w->parentWidget() || !w->parentWidget()->isHidden()); };
    const QString mv = CmxModuleVersion();
    const bool lt2 = CmxCurrentFamily == TCmxFamily::Lt2;
    // The text comparison includes the upper bound and excludes the lower: 1.10 and 2.10 qualify,
    // 1.09 and 1.11 do not. It relies on minor numbers of two digits. ShowLtPage repeats the test
    // to enable the edit, so change both together.
    if ((mv > QLatin1String("1.09") && mv <= QLatin1String("1.10")) || (mv > QLatin1String("2.09") && mv <= QLatin1String("2.10")))
        f.Bind(E_PlusInCLIP, {CmxClipPlusDigits[1], 2})
            .Text([](const TFieldBytes &b) {
                      // CmxReadPlusDigits takes no offset, so the two bytes must lie at their real
                      // place in the image.
                      TPanelImage img{};
                      const int a = CmxClipPlusDigits[1];
                      img[a] = b[0];
                      img[a + 1] = b[1];
                      return CmxReadPlusDigits(img);
                  },
                  CmxWriterAt(CmxClipPlusDigits[1], [](TPanelImage &img, const QString &s) { CmxWritePlusDigits(img, s); }));
    CmxBindPhone(f, MaskEdit9, CmxLtProgCode, 3);
    CmxBindPhone(f, MaskEdit6, CmxSimPin, 2);
    // One byte serves many controls: 0x80 is CheckBox17, 0x40 CheckBox18, 0x18 the speed, 0x04
    // CheckBox20 and 0x02 CheckBox21. Bit 0x20 goes to CheckBox16 or CheckBox19, depending on
    // which is shown.
    const int opt = CmxLtOptions;
    if (shown(CheckBox16)) f.Bind(CheckBox16, {opt, 1, 0x20});
    f.Bind(CheckBox17, {opt, 1, 0x80});
    if (shown(CheckBox18)) {
        f.Bind(CheckBox18, {opt, 1, 0x40});
        f.Bind(CheckBox19, {opt, 1, 0x20});
        f.Bind(CheckBox20, {opt, 1, 0x04});
    }
    f.Bind(CheckBox21, {opt, 1, 0x02});
    f.Bind(ComboBox2, {CmxModemFormat, 1}).Value([](const TFieldBytes &b) { return b[0] > 16 ? 0 : int(b[0]); },
                                                 [](int v, TFieldBytes &b) { b[0] = std::uint8_t(v); });
    // Position 2 wins when both bits are set. Writing clears both first: 0x92 with position 1
    // becomes 0x82, then 0x8A, and the other options survive.
    f.Bind(RadioGroup3, {opt, 1, 0x18})
        .Value([](const TFieldBytes &b) { return b[0] & 0x10 ? 2 : b[0] & 0x08 ? 1 : 0; },
               [](int v, TFieldBytes &b) { b[0] = std::uint8_t((b[0] & ~0x18) | (v == 1 ? 0x08 : v == 2 ? 0x10 : 0)); });
    CmxBindPhone(f, MaskEdit5, CmxSmsCentre, 8);
    CmxBindPhone(f, MaskEdit7, CmxPagerStation, 2);
    CmxBindPhone(f, MaskEdit8, CmxKv64Station, 2);
    const int cmd[3] = {CmxSmsCommand22, CmxSmsCommand23, CmxSmsCommand24};
    for (int r = 1; r <= 3; ++r)
        f.BindCell(StringGrid2, 1, r, {cmd[r - 1], 6}).Text(CmxTextReader(6), CmxTextWriter(cmd[r - 1], 6));
    auto *sms2 = findChild<QWidget *>(QStringLiteral("GroupBox12"));
    if (shown(sms2)) {
        const int w[5] = {CmxSmsWord1, CmxSmsWord2, CmxSmsWord3, CmxSmsWord4, CmxSmsWord5};
        for (int r = 1; r <= 5; ++r)
            f.BindCell(StringGrid3, 1, r, {w[r - 1], 6}).Text(CmxTextReader(6), CmxTextWriter(w[r - 1], 6));
        CmxBindPhone(f, MaskEdit16, CmxConfirmNumber, 8);
    }
    auto *p7 = findChild<QWidget *>(QStringLiteral("Panel7"));
    if (shown(p7)) {
        for (int k = 0; k < 4; ++k) CmxBindPhone(f, LtPhone[std::size_t(k)], CmxNotifyNumber1[k + 1], 8);
        if (!MaskEdit11->isHidden())
            f.Bind(MaskEdit11, {CmxTestPeriod, 2})
                .Text([](const TFieldBytes &b) {
                          // Bytes above 0x99 are capped so that they show as 99.
                          auto two = [](std::uint8_t v) { return IntToHexEven(std::min<std::uint8_t>(v, 0x99)); };
                          // A period of zero shows as an empty edit rather than 00:00; 0x12 0x30
                          // shows as 12:30.
                          if (b[0] == 0 && b[1] == 0) return QString();
                          return two(b[0]) + QLatin1Char(':') + two(b[1]);
                      },
                      CmxWriterAt(CmxTestPeriod, [](TPanelImage &img, const QString &s) { CmxSetHourMinute(img, s, CmxTestPeriod); }))
                // A changed period left shows what was stored of it.
                .WhenLeftChanged([this](TFieldBinding &b) {
                    if (!MaskEdit11->isHidden()) b.Refresh();
                });
        // The three-byte period carries CB_trto's presets while the list shows in its place.
        if (!MaskEdit15->isHidden() || !CB_trto->isHidden())
            f.Bind(MaskEdit15, {CmxTestPeriod, 3})
                .Text(CmxPeriodText, CmxSetPeriod)
                .After([this](TObject *) { CB_trto->SetColor(MaskEdit15->Color()); })
                // A changed period beyond 31 days, 24 hours or 59 minutes becomes 00 00 00 when left.
                .WhenLeftChanged([this](TFieldBinding &b) {
                    // With the edit hidden the list stands for the period, and its presets are all
                    // in range, so there is nothing to correct.
                    if (MaskEdit15->isHidden()) return;
                    // CmxPeriodText returns 000000 for an out-of-range period, so writing back
                    // what was read replaces stored bytes such as 32 00 00 with zeros.
                    b.WriteString(b.ReadString(PanelImage));
                    b.Refresh();
                    CB_trto->SetColor(MaskEdit15->Color());
                });
        if (!LtAttempts[0]->isHidden())
            for (int k = 1; k <= 4; ++k) {
                // Phones 1 and 2 share one byte, phones 3 and 4 the other, and odd numbers take
                // the high half. Phone 3 is thus the upper four bits of CmxPhoneTest34.
                const int at = k <= 2 ? CmxPhoneTest12 : CmxPhoneTest34;
                const int shift = k % 2 ? 4 : 0;
                f.Bind(LtAttempts[std::size_t(k - 1)], {at, 1, 0x0Fu << shift})
                    .Value([shift](const TFieldBytes &b) { return std::max(1, (b[0] >> shift) & 15); },
                           [shift](int v, TFieldBytes &b) {
                               v = std::clamp(v, 1, 15);
                               // The neighbour's half is kept: 0x35 with phone 1 set to 7 becomes
                               // 0x75.
                               b[0] = std::uint8_t((b[0] & ~(15 << shift)) | (v << shift));
                           });
                // Each phone has a pair of bits, P below SMS: for phone 3 these are 1 << 4 = 0x10
                // and 1 << 5 = 0x20.
                f.Bind(LtConfirm[std::size_t(k - 1)], {CmxPhoneTestFlags, 1, 1u << (2 * k - 2)});
                f.Bind(LtConfirm[std::size_t(k + 3)], {CmxPhoneTestFlags, 1, 1u << (2 * k - 1)});
            }
        if (!Edit5->isHidden() && !lt2)
            f.Bind(Edit5, {CmxLtTestSmsText, 32})
                .Text([](const TFieldBytes &b) {
                          TPanelImage img{};
                          for (int i = 0; i < 32; ++i) img[i] = b[std::size_t(i)];
                          return CmxReadPrintable(img, 0, 32).trimmed();
                      },
                      CmxTextWriter(CmxLtTestSmsText, 32));
        if (lt2) f.Bind(CheckBox34, {CmxOptionBits3, 1, 0x08});
    }
    if (lt2) {
        f.Bind(SE_TRNG, {CmxRingTime, 1});
        // A stored 3 has no item and shows as item 0. The writer does not mask v, so it must be a
        // valid position, 0 to 2.
        f.Bind(CB_clip, {CmxOptionBits3, 1, 0x03}).Value([](const TFieldBytes &b) { return (b[0] & 3) == 3 ? 0 : b[0] & 3; },
                                                        [](int v, TFieldBytes &b) { b[0] = std::uint8_t((b[0] & ~3) | v); });
    }
}

// Bindings are rebuilt on first use or when the key differs; after that the controls are enabled
// by version, the codes hidden, and the fields refreshed from the panel data. The steps after
// Refresh read the refreshed controls and must stay behind it.
void TFormCMX4::ShowLtPage()
{
    if (!FormCMX4) return;
    // The key covers conditions that decide the choice of bindings; a new condition in BindLtPage
    // that can change later belongs in it too. A tail of 10 means CB_trto hidden and MaskEdit11
    // not.
    const QString key = CmxModuleVersion() + QLatin1Char('/') + QString::number(int(CmxCurrentFamily)) + QLatin1Char('/') +
                        QString::number(CB_trto->isHidden()) + QString::number(MaskEdit11->isHidden());
    if (!m_pageBound[3] || key != m_ltBoundFor) {
        TFieldBindings &f = RebindPage(TabSheet3);
        // These edits are not bound in every case and would otherwise keep text from an earlier
        // module. They are cleared before BindLtPage, while no new binding exists that could take
        // the empty text as an edit.
        for (TMaskEdit *e : {E_PlusInCLIP, MaskEdit11, MaskEdit15, Edit5, MaskEdit16}) e->SetText(QString());
        BindLtPage(f);
        m_pageBound[3] = true;
        m_ltBoundFor = key;
    }
    const QString mv = CmxModuleVersion();
    E_PlusInCLIP->setEnabled((mv > QLatin1String("1.09") && mv <= QLatin1String("1.10")) ||
                             (mv > QLatin1String("2.09") && mv <= QLatin1String("2.10")));
    // As the comparison is textual, every 2.x version passes these tests too.
    CheckBox19->setEnabled(mv >= QLatin1String("1.05"));
    CheckBox20->setEnabled(mv >= QLatin1String("1.06"));
    CheckBox21->setEnabled(mv >= QLatin1String("1.06"));
    for (TMaskEdit *e : {MaskEdit6, MaskEdit9}) ShowSecret(e, false);
    PageFields(TabSheet3).Refresh();
    // The click handlers set this state only on a click, so it is derived here from the values
    // just loaded.
    for (int k = 0; k < 4; ++k) LtConfirm[std::size_t(k + 4)]->setEnabled(LtConfirm[std::size_t(k)]->Checked());
    ShowTestPeriodPreset();
    CB_trto->SetColor(MaskEdit15->Color());
}

// The stored period selects its preset, or an eighth item that reads it.
void TFormCMX4::ShowTestPeriodPreset()
{
    if (CB_trto->isHidden()) return;
    // The list reads the period's field.
    const TFieldBinding *b = PageFields(TabSheet3).Find(MaskEdit15);
    if (!b || b->Absent()) return;
    // Reads the raw bytes, not the edit's text: CmxPeriodText would turn an out-of-range period
    // into 000000 and select item 0, while here it gets the extra item.
    const TFieldBytes v = b->ReadBytes(PanelImage);
    const QString p = IntToHexEven(v[0]) + IntToHexEven(v[1]) + IntToHexEven(v[2]);
    for (int i = 0; i < 7; ++i)
        if (p == QLatin1String(CmxTestPeriodPresets[i][1])) {
            if (CB_trto->Items().Count() > 7) CB_trto->Items().Delete(7);
            CB_trto->SetItemIndex(i);
            return;
        }
    const QString item = p.mid(0, 2) + Tekst(txt::dnDays) + QLatin1Char(' ') + p.mid(2, 2) + Tekst(txt::dnHours) +
                         QLatin1Char(' ') + p.mid(4, 2) + Tekst(txt::dnMin);
    // The old extra item goes first, so the list has at most eight entries and the new one is at
    // index 7.
    if (CB_trto->Items().Count() > 7) CB_trto->Items().Delete(7);
    CB_trto->Items().Add(item);
    CB_trto->SetItemIndex(7);
}

// Passes a picked preset on to MaskEdit15, whose binding stores it through CmxSetPeriod; item 5
// gives 022353, stored as 0x02 0x23 0x53. BindLtPage binds that edit even when it is hidden, as
// long as the list is not.
void TFormCMX4::CB_trtoChange()
{
    const int i = CB_trto->ItemIndex();
    if (i < 0 || i > 6) return;  // the eighth item writes nothing
    if (CB_trto->Items().Count() > 7) CB_trto->Items().Delete(7);
    // Selected again because deleting an item can disturb the selection.
    CB_trto->SetItemIndex(i);
    MaskEdit15->SetText(QString::fromLatin1(CmxTestPeriodPresets[i][1]));
}
