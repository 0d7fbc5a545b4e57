// CMX-4 main page: passwords, GSM settings, RS-232 speed, LCD backlight,
// line times, option bits and the number and prefix tables.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxPageHelpers.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/Teksty.h"
#include "platform/FieldBinding.h"
#include "platform/VclGrid.h"

namespace {
// Option boxes: name, Tag, caption.
struct TOptionDef {
    // BuildMainPage looks the box up again by this object name, so it must match the name used
    // there.
    const char *name;
    // The tens choose the option byte and the last digit the bit. A value of -1 marks a box that
    // BindMainPage binds with a mask of its own.
    int tag;
    // Text id of the caption; 0 selects the fixed caption "Fax/Modem".
    int text;
};
const TOptionDef OptionDefs[] = {
    {"CheckBox13", 16, txt::cxOptGsmPodst},   {"CheckBox4", 3, txt::cxOptDowolne},
    {"CheckBox8", 7, txt::cxOptOdbieraj},     {"CheckBox3", 2, txt::cxOptFlash},
    {"CheckBox6", 5, txt::cxOptOvis},         {"CheckBox7", 6, txt::cxOptKontroluj},
    {"CheckBox10", 14, txt::cxOptPokazuj},    {"CheckBox12", 24, txt::cxOptAwariaLinii},
    {"CB_Plo6", -1, txt::cxOptOt3},           {"CheckBox5", 4, txt::cxOptOt4},
    {"CheckBox14", 17, 0},                    {"CB_Plo5", -1, txt::cxOptPrzelacz},
    {"CheckBox31", 12, txt::cxOptWylNap},     {"CheckBox32", 5, txt::cxOptMarszrut},
};

// Address of the option byte of a Tag (0-9, 10-19, 20 and above).
int OptionByte(int tag)
{
    // Tag 14 gives CmxOptionBits1, and the caller takes 14 % 10 = 4 as the bit, mask 0x10. Tags of
    // -1 must not come here, as they would pass for the first byte.
    return tag < 10 ? CmxOptionBits0 : tag < 20 ? CmxOptionBits1 : CmxOptionBits2;
}

// Gives a grid with one header row, a narrow caption column and one column for the numbers, with
// its editor constantly open. Captions, edit mask and key filter are left to BuildMainPage.
TStringGrid *NumberGrid(QWidget *parent, const char *name, int rows, int width)
{
    auto *g = new TStringGrid(parent, 2, rows);
    g->setObjectName(QString::fromLatin1(name));
    g->SetOptions(DefaultGridOptions | goEditing | goAlwaysShowEditor);
    g->SetFixedCols(1);
    g->SetFixedRows(1);
    g->SetColWidths(0, 30);
    g->SetColWidths(1, width);
    g->SetCells(0, 0, QString());
    return g;
}
}

// Creates the controls and handlers and reads no panel data. It must run before BindMainPage,
// which uses the control pointers and the Tags set here.
void TFormCMX4::BuildMainPage()
{
    QWidget *page = TabSheet1;
    auto *cols = new QHBoxLayout(page);

    // ---- left column
    auto *left = new QVBoxLayout;
    GroupBox4 = new TGroupBox(page, Tekst(txt::cxHasla));
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto *g4 = new QGridLayout(GroupBox4);
    Label2 = CmxLabel(GroupBox4, "Label2", Tekst(txt::cxHasloDwnl));
    EditHdwnl = CmxEdit(GroupBox4, "EditHdwnl", WithFreeBlank(QStringLiteral("CCCCCC;0;_")), 70);
    EditHdwnl->SetFontBold(true);
    SpeedButton1 = CmxEyeButton(GroupBox4, "SpeedButton1");
    Label1 = CmxLabel(GroupBox4, "Label1", Tekst(txt::cxHasloSerwisowe));
    EditHS = CmxEdit(GroupBox4, "EditHS", QString(), 70);
    // This box has no mask, so the length is limited here: eight characters for the four bytes
    // bound in BindMainPage, two to a byte.
    EditHS->SetMaxLength(8);
    g4->addWidget(Label2, 0, 0);
    g4->addWidget(EditHdwnl, 0, 1);
    g4->addWidget(SpeedButton1, 0, 2);
    g4->addWidget(Label1, 1, 0);
    g4->addWidget(EditHS, 1, 1);
    left->addWidget(GroupBox4);

    RadioGroup1 = new TRadioGroup(page, Tekst(txt::cxPredkoscRs));
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // The item index is the value the binding reads and writes, so the order matters. ShowMain
    // removes the third item for modules below 4.04.
    for (const char *s : {"4800 bps", "9600 bps", "19200 bps"}) RadioGroup1->Items().Add(QString::fromLatin1(s));
    RadioGroup1->SetColumns(3);
    left->addWidget(RadioGroup1);

    GroupBox3 = new TGroupBox(page, QStringLiteral("GSM"));
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto *g3 = new QGridLayout(GroupBox3);
    LabelPin = CmxLabel(GroupBox3, "Label12", Tekst(txt::cxKodPin));
    // Both members point to the same label, so a change through one shows through the other.
    // Label13 and Label14 are paired in the same way below.
    Label12 = LabelPin;
    MaskEdit3 = CmxEdit(GroupBox3, "MaskEdit3", QStringLiteral("9999;0;_"), 50);
    MaskEdit3->SetFontBold(true);
    SpeedButton3 = CmxEyeButton(GroupBox3, "SpeedButton3");
    CheckBox11 = new TCheckBox(GroupBox3, Tekst(txt::cxSimWymagaPin));
    CheckBox11->setObjectName(QStringLiteral("CheckBox11"));
    // This box is not in OptionDefs, so its Tag and click handler are set by hand. Tag 15 leads to
    // CmxOptionBits1 with mask 0x20.
    CheckBox11->Tag = 15;
    Bevel2 = new QFrame(GroupBox3);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    LabelSmsc = CmxLabel(GroupBox3, "Label13", Tekst(txt::cxCentrumSms));
    Label13 = LabelSmsc;
    MaskEdit1 = CmxEdit(GroupBox3, "MaskEdit1", QStringLiteral("cccccccccccccccc;0;_"), 130);
    LabelFormat = CmxLabel(GroupBox3, "Label14", Tekst(txt::cxFormatModemu));
    Label14 = LabelFormat;
    ComboBox1 = new TComboBox(GroupBox3);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->SetStyle(csDropDownList);
    g3->addWidget(Label12, 0, 0);
    g3->addWidget(MaskEdit3, 0, 1);
    g3->addWidget(SpeedButton3, 0, 2);
    g3->addWidget(CheckBox11, 1, 0, 1, 3);
    g3->addWidget(Bevel2, 2, 0, 1, 3);
    g3->addWidget(Label13, 3, 0);
    g3->addWidget(MaskEdit1, 3, 1, 1, 2);
    g3->addWidget(Label14, 4, 0);
    g3->addWidget(ComboBox1, 4, 1, 1, 2);
    left->addWidget(GroupBox3);

    StringGrid1 = new TStringGrid(page, 2, 3);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->SetOptions(DefaultGridOptions | goEditing | goAlwaysShowEditor);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetFixedRows(0);
    StringGrid1->SetColWidths(0, 190);
    StringGrid1->SetColWidths(1, 36);
    StringGrid1->SetFontName(QStringLiteral("Liberation Mono"));
    CmxFitGrid(StringGrid1);
    // The three captions are taken by counting up from the first text id, so these ids must stay
    // consecutive and in the row order used by BindMainPage.
    for (int r = 0; r < 3; ++r)
        StringGrid1->SetCells(0, r, Tekst(txt::cxCzasBrakuTel + r));
    left->addWidget(StringGrid1);

    GroupBox6 = new TGroupBox(page, Tekst(txt::cxWspolpraca));
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    auto *g6 = new QGridLayout(GroupBox6);
    Edit1 = CmxEdit(GroupBox6, "Edit1", QStringLiteral("cccc;0;_"), 50);
    Edit2 = CmxEdit(GroupBox6, "Edit2", QStringLiteral("cccc;0;_"), 50);
    Edit3 = CmxEdit(GroupBox6, "Edit3", QStringLiteral("cccccccc;0;_"), 80);
    g6->addWidget(CmxLabel(GroupBox6, "Label10x", Tekst(txt::cxNrStacjiPager)), 0, 0);
    g6->addWidget(Edit1, 0, 1);
    g6->addWidget(CmxLabel(GroupBox6, "Label11x", Tekst(txt::cxNrStacjiKv64)), 1, 0);
    g6->addWidget(Edit2, 1, 1);
    g6->addWidget(CmxLabel(GroupBox6, "Label15x", Tekst(txt::cxPrefiksSms)), 2, 0);
    g6->addWidget(Edit3, 2, 1);
    left->addWidget(GroupBox6);
    left->addStretch(1);
    cols->addLayout(left);

    // ---- middle column
    auto *mid = new QVBoxLayout;
    GroupBox1 = new TGroupBox(page, Tekst(txt::cxOpcje));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g1 = new QVBoxLayout(GroupBox1);
    // The order of the table is the order of the boxes on the page.
    for (const TOptionDef &d : OptionDefs) {
        auto *cb = new TCheckBox(GroupBox1, d.text ? Tekst(d.text) : QStringLiteral("Fax/Modem"));
        cb->setObjectName(QString::fromLatin1(d.name));
        cb->Tag = d.tag;
        g1->addWidget(cb);
        if (d.tag >= 0) cb->OnClick = [this](TObject *s) { CheckBox1Click(s); };
    }
    // The members are filled by object name. A name missing from OptionDefs would give a null
    // pointer, which BindMainPage then reads a Tag from.
    auto box = [this](const char *n) { return findChild<TCheckBox *>(QString::fromLatin1(n)); };
    CheckBox3 = box("CheckBox3");
    CheckBox4 = box("CheckBox4");
    CheckBox5 = box("CheckBox5");
    CheckBox6 = box("CheckBox6");
    CheckBox7 = box("CheckBox7");
    CheckBox8 = box("CheckBox8");
    CheckBox10 = box("CheckBox10");
    CheckBox12 = box("CheckBox12");
    CheckBox13 = box("CheckBox13");
    CheckBox14 = box("CheckBox14");
    CheckBox31 = box("CheckBox31");
    CheckBox32 = box("CheckBox32");
    CB_Plo5 = box("CB_Plo5");
    CB_Plo6 = box("CB_Plo6");
    CheckBox11->OnClick = [this](TObject *s) { CheckBox1Click(s); };
    mid->addWidget(GroupBox1);
    RadioGroup2 = new TRadioGroup(page, Tekst(txt::cxPodswietlenie));
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    // The order none, automatic, constant gives the values 0, 1 and 2 that the binding translates
    // to and from the stored bits.
    RadioGroup2->Items().Add(Tekst(txt::cxBrak));
    RadioGroup2->Items().Add(QStringLiteral("auto"));
    RadioGroup2->Items().Add(Tekst(txt::cxStale));
    RadioGroup2->SetColumns(3);
    mid->addWidget(RadioGroup2);
    mid->addStretch(1);
    cols->addLayout(mid);

    // ---- right column
    auto *right = new QVBoxLayout;
    SGnrwy = NumberGrid(page, "SGnrwy", 5, 120);
    SGprefst = NumberGrid(page, "SGprefst", 5, 120);
    SGpref = NumberGrid(page, "SGpref", 3, 100);
    SGpref->SetColWidths(0, 80);
    SGNrTel = NumberGrid(page, "SGNrTel", 33, 190);
    SGnrwy->SetCells(1, 0, Tekst(txt::cxNumeryWyjsciowe));
    SGprefst->SetCells(1, 0, Tekst(txt::cxPrefiksyStale));
    SGpref->SetCells(0, 0, Tekst(txt::cxPrefiksy));
    SGpref->SetCells(0, 1, Tekst(txt::cxUsuwany));
    SGpref->SetCells(0, 2, Tekst(txt::cxDodawany));
    SGNrTel->SetCells(1, 0, Tekst(txt::cxDozwoloneNumery));
    for (int r = 1; r <= 4; ++r) {
        SGnrwy->SetCells(0, r, QString::number(r));
        SGprefst->SetCells(0, r, QString::number(r));
    }
    for (int r = 1; r <= 32; ++r) SGNrTel->SetCells(0, r, QString::number(r));
    CmxFitGrid(SGNrTel, 17);
    for (TStringGrid *g : {SGnrwy, SGprefst, SGpref}) {
        CmxFitGrid(g);
        // Eight characters fill the four bytes that BindMainPage gives each of these numbers. The
        // allowed numbers have sixteen characters for eight bytes.
        g->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("cccccccc"); };
    }
    SGNrTel->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("cccccccccccccccc"); };
    StringGrid1->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("90"); };
    auto *topRight = new QHBoxLayout;
    topRight->addWidget(SGnrwy);
    topRight->addWidget(SGprefst);
    right->addLayout(topRight);
    topRight->addStretch(1);
    right->addWidget(SGpref);
    right->addWidget(SGNrTel);
    right->addStretch(1);
    cols->addLayout(right, 1);

    // ---- key filters and secrets
    EditHdwnl->OnKeyPress = TextKeyFilter;
    // MaskEdit3 needs no filter of its own, as its mask takes digits only.
    for (TMaskEdit *e : {EditHS, MaskEdit1, Edit1, Edit2, Edit3}) e->OnKeyPress = NumberKeyFilter;
    for (TStringGrid *g : {StringGrid1, SGnrwy, SGprefst, SGpref, SGNrTel}) g->OnKeyPress = NumberKeyFilter;
    // Uses the key-down and key-up events, so the key filters set just above on OnKeyPress stay in
    // force.
    SecretKeys(EditHdwnl);
    SecretKeys(MaskEdit3);
    SecretKeys(EditHS);
    SpeedButton1->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { SpeedButton1MouseDown(); };
    SpeedButton1->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { SpeedButton1MouseUp(); };
    SpeedButton3->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { SpeedButton3MouseDown(); };
    SpeedButton3->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { SpeedButton3MouseUp(); };
}

// Runs once, from the first ShowMain. The fields are the same for the versions handled here; the
// one version difference, the 19200 speed, is taken from the number of radio items.
void TFormCMX4::BindMainPage(TFieldBindings &f)
{
    for (int r = 0; r < 3; ++r) {
        const int a = r == 0 ? CmxTimeNoLine : r == 1 ? CmxTimeNoGsm : CmxRingTime;
        // The first two characters, in decimal; anything else reads 0.
        f.BindCell(StringGrid1, 1, r, {a, 1}).Text(
            [](const TFieldBytes &b) { return QString::number(b[0]); },
            [](const QString &s, TFieldBytes &b) {
                // Two characters allow at most 99, so the cast to a byte loses nothing. " 7" gives
                // 7, while an empty text or "-3" gives 0.
                bool ok = false;
                const int v = s.left(2).trimmed().toInt(&ok);
                b[0] = std::uint8_t(ok && v >= 0 ? v : 0);
            });
    }
    // The Tag yields both byte and mask: CheckBox8 with Tag 7 gets CmxOptionBits0 and 0x80,
    // CheckBox12 with Tag 24 gets CmxOptionBits2 and 0x10.
    for (TCheckBox *c : {CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8, CheckBox10, CheckBox11,
                         CheckBox13, CheckBox14, CheckBox32, CheckBox31, CheckBox12})
        f.Bind(c, {OptionByte(c->Tag), 1, 1u << (c->Tag % 10)});
    // These two boxes have Tag -1, so byte and mask are given directly.
    f.Bind(CB_Plo5, {CmxOptionBits3, 1, 0x20});
    f.Bind(CB_Plo6, {CmxOptionBits3, 1, 0x40});

    // RS-232 speed: bit 3 of the second option byte 9600, bit 4 of the fourth 19200 (from 4.04).
    const int s0 = CmxOptionBits1, s1 = CmxOptionBits3;
    // The two bytes need not be neighbours or in a fixed order, so the field runs from the lower
    // to the higher address. With s0 = 10 and s1 = 12, lo is 10 and size is 3.
    const int lo = std::min(s0, s1), size = std::abs(s1 - s0) + 1;
    // Byte n of the field has bits 8n to 8n + 7 of the mask. For offsets 10 and 12 this gives
    // 0x100008, so the byte between them is not part of the field. The mask has 32 bits, so the
    // span must not exceed four bytes.
    const std::uint32_t mask = (0x08u << (8 * (s0 - lo))) | (0x10u << (8 * (s1 - lo)));
    f.Bind(RadioGroup1, {lo, size, mask})
        .Value(
            [this, s0, s1, lo](const TFieldBytes &b) {
                // The 19200 bit wins if both bits are set, but it counts only while the third item
                // exists. Otherwise the 9600 bit alone decides.
                if (RadioGroup1->Items().Count() > 2 && (b[std::size_t(s1 - lo)] & 0x10)) return 2;
                return b[std::size_t(s0 - lo)] & 0x08 ? 1 : 0;
            },
            [s0, s1, lo](int v, TFieldBytes &b) {
                // Both bits are written at each change, so they are never left set together: value
                // 2 sets only 0x10, value 1 only 0x08, and value 0 clears both.
                std::uint8_t &b0 = b[std::size_t(s0 - lo)], &b1 = b[std::size_t(s1 - lo)];
                b1 = std::uint8_t(v == 2 ? b1 | 0x10 : b1 & ~0x10);
                b0 = std::uint8_t(v == 1 ? b0 | 0x08 : b0 & ~0x08);
            });
    // LCD backlight: 3 none (0 reads as none), 1 automatic, 2 constant.
    f.Bind(RadioGroup2, {CmxOptionBits1, 1, 0x03})
        .Value([](const TFieldBytes &b) { return (b[0] & 3) == 3 ? 0 : b[0] & 3; },
               [](int v, TFieldBytes &b) { b[0] = std::uint8_t((b[0] & ~3) | (v == 0 ? 3 : v)); });

    CmxBindPhone(f, EditHS, CmxServicePassword, 4);
    // This password is text with one byte per character, unlike the service password and the PIN,
    // which hold two characters in a byte.
    f.Bind(EditHdwnl, {CmxDwnlPassword, 6}).Text(CmxTextReader(6), CmxTextWriter(CmxDwnlPassword, 6)).NoHighlight();
    CmxBindPhone(f, MaskEdit3, CmxSimPin, 2);
    CmxBindPhone(f, MaskEdit1, CmxSmsCentre, 8);
    CmxBindPhone(f, Edit1, CmxPagerStation, 2);
    CmxBindPhone(f, Edit2, CmxKv64Station, 2);
    CmxBindPhone(f, Edit3, CmxSmsPrefix, 4);
    // A byte above 16 shows the first format; an index the list lacks shows none.
    f.Bind(ComboBox1, {CmxModemFormat, 1}).Value([](const TFieldBytes &b) { return b[0] > 16 ? 0 : int(b[0]); },
                                                 [](int v, TFieldBytes &b) { b[0] = std::uint8_t(v); });

    // Both address arrays are indexed from 1, so that the index equals the grid row below the
    // header.
    for (int n = 1; n <= 4; ++n) {
        CmxBindPhoneCell(f, SGnrwy, n, CmxOutgoingNumbers[n], 4);
        CmxBindPhoneCell(f, SGprefst, n, CmxFixedPrefixes[n], 4);
    }
    CmxBindPhoneCell(f, SGpref, 1, CmxPrefixRemoved, 4);
    CmxBindPhoneCell(f, SGpref, 2, CmxPrefixAdded, 4);
    // The numbers lie one after another, eight bytes each: number 1 at offset 0, number 32 at 248.
    for (int n = 1; n <= 32; ++n) CmxBindPhoneCell(f, SGNrTel, n, CmxAllowedNumbers + 8 * (n - 1), 8);
}

void TFormCMX4::ShowMain()
{
    if (!FormCMX4) return;
    TFieldBindings &f = PageFields(TabSheet1);
    // The page is bound once only; later shows just adjust the speed items and refresh.
    if (!m_pageBound[0]) {
        BindMainPage(f);
        m_pageBound[0] = true;
    }
    // Covers the secrets again at each show and also applies the user's right to edit them.
    for (TMaskEdit *e : {EditHdwnl, MaskEdit3, EditHS}) ShowSecret(e, false);
    // 19200 from 4.04 (an unknown version counts as below).
    if (m_session.ModuleVersion < QLatin1String("4.04")) {
        // Deleted only while three items exist, so showing the page repeatedly does not remove the
        // 9600 entry.
        if (RadioGroup1->Items().Count() == 3) RadioGroup1->Items().Delete(2);
    } else if (RadioGroup1->Items().Count() < 3) {
        RadioGroup1->Items().Add(QStringLiteral("19200bps"));
    }
    // Must come after the item list is settled, because the speed reader returns 2 only when a
    // third item exists.
    f.Refresh();
}

// The option bit by Tag is stored and painted by the page's binding.
void TFormCMX4::CheckBox1Click(TObject *) {}

// The PIN is readable while the button is held. MaskEdit6 is looked up by name at each press and
// skipped if there is none, so both boxes follow the one button.
void TFormCMX4::SpeedButton3MouseDown()
{
    ShowSecret(MaskEdit3, true);
    if (auto *e = findChild<TMaskEdit *>(QStringLiteral("MaskEdit6"))) ShowSecret(e, true);
}

void TFormCMX4::SpeedButton3MouseUp()
{
    ShowSecret(MaskEdit3, false);
    if (auto *e = findChild<TMaskEdit *>(QStringLiteral("MaskEdit6"))) ShowSecret(e, false);
}

// Showing and covering both come through here, and the right is asked at each call. Without
// urCommPasswords the box is read-only and keeps its asterisks even when clear is true; with it,
// the box can be edited while covered.
void TFormCMX4::ShowSecret(TMaskEdit *edit, bool clear)
{
    if (!edit) return;
    const bool right = CurrentUserHas(urCommPasswords);
    edit->SetReadOnly(!right);
    // A null character switches the covering off.
    edit->SetPasswordChar(clear && right ? QChar() : QLatin1Char('*'));
}

void TFormCMX4::SecretKeys(TMaskEdit *edit)
{
    edit->OnKeyDown = [this, edit](TObject *, int &, TShiftState s) {
        // Shift and Alt must be held together while a key goes down.
        if ((s & ssShift) && (s & ssAlt)) ShowSecret(edit, true);
    };
    // The release of any key covers the text again, not only of Shift or Alt.
    edit->OnKeyUp = [this, edit](TObject *, int &, TShiftState) { ShowSecret(edit, false); };
}
