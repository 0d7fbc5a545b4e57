// The CMX editor pages through the real editor window: shown values, edits
// stored, changed highlight by bytes, and filling that never writes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <cstring>
#include <random>
#include <QTimer>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitCID.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "platform/FieldBinding.h"
#include "platform/VclGrid.h"
#include "shell/UnitTbl.h"
#include "tests/common/GridInput.h"
#include "tests/common/UiInput.h"
#include "tests/shell/ShellTestUtil.h"
#include "tests/common/Shots.h"
#include "tests/devices/Pty.h"

namespace {
struct CmxPages : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        ResetCmxValues();
        ResetCmxFieldOffsets();
        LogClear();
        TFormCMX4::DataVersion.clear();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        form = new TFormCMX4;
        form->resize(1100, 700);
    }
    void TearDown() override
    {
        delete form;
        CurrentUser = 0;
        ResetCmxFieldOffsets();
    }
    // A module of this version is connected and its data are shown.
    void Module(const char *version)
    {
        form->Session().ModuleVersion = QString::fromLatin1(version);
        TFormCMX4::DataVersion = form->Session().ModuleVersion;
        form->ApplyModuleVersion(form->Session().ModuleVersion);
        PanelImageRef = PanelImage;
        form->PageControl1Change();
    }
    template <class T> T *Ctl(const char *name) { return form->findChild<T *>(QString::fromLatin1(name)); }
    TColor ColorOf(const char *name) { return Ctl<TMaskEdit>(name)->Color(); }
    void Edit(TMaskEdit *e, const QString &typed)
    {
        e->setFocus();
        e->SelectAll();
        ui::Key(e, Qt::Key_Delete);
        e->SetSelStart(0);
        ui::Type(e, typed);
    }
    void EditCell(TStringGrid *g, int col, int row, const QString &typed)
    {
        ASSERT_TRUE(g->FocusCell(col, row));
        g->setFocus();
        g->ShowEditor();
        ASSERT_TRUE(g->EditorMode());
        g->InplaceEditor()->SelectAll();
        ui::Key(g->InplaceEditor(), Qt::Key_Delete);
        g->InplaceEditor()->SetSelStart(0);
        ui::Type(g->InplaceEditor(), typed);
        g->HideEditor();
    }
    TFormCMX4 *form = nullptr;
};

void Put(int at, const QByteArray &hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    for (int i = 0; i < b.size(); ++i) PanelImage[at + i] = std::uint8_t(b[i]);
}
}

TEST_F(CmxPages, MainPageShowsTheImage)
{
    PanelImage.fill(0xFF);
    Put(856, "0A1EFA");          // times 10, 30, 250
    Put(762, "1234FFFF");        // service password
    std::memcpy(PanelImage.data() + 756, "ab1\0\0\0", 6);
    Put(854, "4711");            // PIN
    Put(576, "C48601FFFFFFFFFF");  // SMS centre +48601
    Put(882, "04");              // modem format
    Put(810, "12FF");
    Put(812, "3FFF");
    Put(806, "0048FFFF");
    Put(766 + 4, "A1FFFFFF");    // outgoing 2: #1
    Put(782, "0FFFFFFF");
    Put(798, "48FFFFFF");
    Put(802, "0FFFFFFF");
    Put(320 + 8 * 31, "B9FFFFFFFFFFFFFF");  // allowed 32: *9
    Put(878, "8C");              // bits 2, 3, 7
    Put(881, "F6");              // backlight 2, bit 2, 4-7; no 9600
    Put(877, "10");
    Put(883, "70");              // 19200 and bits 5, 6
    Module("4.09");
    ASSERT_TRUE(form->TabSheet1->TabVisible());
    EXPECT_EQ(form->StringGrid1->Cells(1, 0), "10");
    EXPECT_EQ(form->StringGrid1->Cells(1, 2), "250");
    EXPECT_EQ(form->StringGrid1->Cells(0, 1), "Czas braku GSM      (min.):");
    EXPECT_EQ(form->EditHS->Text(), "1234");
    EXPECT_EQ(form->EditHdwnl->Text(), "ab1");
    EXPECT_EQ(form->MaskEdit3->Text(), "4711");
    EXPECT_EQ(form->MaskEdit1->Text(), "+48601");
    EXPECT_EQ(form->ComboBox1->ItemIndex(), 4);
    EXPECT_EQ(form->Edit1->Text(), "12");
    EXPECT_EQ(form->Edit2->Text(), "3");
    EXPECT_EQ(form->Edit3->Text(), "0048");
    EXPECT_EQ(form->SGnrwy->Cells(1, 2), "#1");
    EXPECT_EQ(form->SGnrwy->Cells(1, 1), "");
    EXPECT_EQ(form->SGprefst->Cells(1, 1), "0");
    EXPECT_EQ(form->SGpref->Cells(1, 1), "48");
    EXPECT_EQ(form->SGpref->Cells(1, 2), "0");
    EXPECT_EQ(form->SGNrTel->Cells(1, 32), "*9");
    struct {
        TCheckBox *box;
        bool on;
    } boxes[] = {{form->CheckBox3, true},  {form->CheckBox4, true},  {form->CheckBox5, false}, {form->CheckBox6, false},
                 {form->CheckBox32, false}, {form->CheckBox7, false}, {form->CheckBox8, true},  {form->CheckBox31, true},
                 {form->CheckBox10, true}, {form->CheckBox11, true}, {form->CheckBox13, true}, {form->CheckBox14, true},
                 {form->CheckBox12, true}, {form->CB_Plo5, true},    {form->CB_Plo6, true}};
    for (const auto &b : boxes) EXPECT_EQ(b.box->Checked(), b.on) << b.box->objectName().toStdString();
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(form->RadioGroup2->ItemIndex(), 2);
    EXPECT_EQ(form->CheckBox11->Caption(), "Pełen, międzynarodowy numer");
    // Secrets show stars.
    EXPECT_EQ(form->EditHS->PasswordChar(), QChar('*'));
    EXPECT_EQ(form->EditHdwnl->PasswordChar(), QChar('*'));
    EXPECT_EQ(form->MaskEdit3->PasswordChar(), QChar('*'));
}

// Speed and backlight across versions; the fill shows the normalised value and stores nothing.
TEST_F(CmxPages, SpeedAndBacklightByVersionWithoutWriting)
{
    struct {
        const char *version;
        std::uint8_t bits1, bits3;
        int speed, light, items;
    } rows[] = {
        {"4.09", 0x08, 0x10, 2, 0, 3},  // both speed bits: 19200 wins; backlight 0 shows "Brak"
        {"4.03", 0x08, 0x10, 1, 0, 2},  // no 19200 below 4.04
        {"4.04", 0x01, 0x00, 0, 1, 3},
        {"4.02", 0x03, 0x10, 0, 0, 2},
        {"4.10", 0x0A, 0x00, 1, 2, 3},
    };
    for (const auto &r : rows) {
        PanelImage.fill(0);
        PanelImage[881] = r.bits1;
        PanelImage[883] = r.bits3;
        PanelImage[882] = 40;  // modem format out of range
        const TPanelImage before = PanelImage;
        Module(r.version);
        EXPECT_EQ(form->RadioGroup1->Items().Count(), r.items) << r.version;
        EXPECT_EQ(form->RadioGroup1->ItemIndex(), r.speed) << r.version;
        EXPECT_EQ(form->RadioGroup2->ItemIndex(), r.light) << r.version;
        EXPECT_EQ(form->ComboBox1->ItemIndex(), 0) << r.version;
        EXPECT_EQ(PanelImage, before) << r.version;
        EXPECT_EQ(form->RadioGroup1->Color(), clBtnFace);
    }
    // A user's choice writes the bits; the group turns light red and back.
    form->RadioGroup1->SetItemIndex(0);
    EXPECT_EQ(PanelImage[881] & 0x08, 0);
    EXPECT_EQ(form->RadioGroup1->Color(), clChanged);
    form->RadioGroup1->SetItemIndex(1);
    EXPECT_EQ(form->RadioGroup1->Color(), clBtnFace);
    form->RadioGroup2->SetItemIndex(0);
    EXPECT_EQ(PanelImage[881] & 3, 3);
    EXPECT_EQ(PanelImage[881] & 0xFC, 0x08);
}

TEST_F(CmxPages, FillingTheMainPageOverRandomImagesWritesNothing)
{
    std::mt19937 rnd(20);
    for (const char *v : {"4.00", "4.02", "4.04", "4.05", "4.08", "4.09", "4.10"}) {
        for (auto &b : PanelImage) b = std::uint8_t(rnd());
        const TPanelImage before = PanelImage;
        Module(v);
        form->ShowMain();
        EXPECT_EQ(PanelImage, before) << v;
    }
}

// Typed values reach the image bytes; the highlight follows the bytes.
TEST_F(CmxPages, MainPageEditsAreStoredAndHighlighted)
{
    PanelImage.fill(0xFF);
    PanelImage[882] = 0;
    Module("4.09");
    form->show();
    struct {
        const char *edit;
        const char *typed;
        int at;
        const char *bytes;
    } rows[] = {
        {"EditHS", "12a34", 762, "1234FFFF"},
        {"MaskEdit1", "+48 601", 576, "C48601FFFFFFFFFF"},
        {"MaskEdit3", "0815", 854, "0815"},
        {"Edit1", "#9", 810, "A9FF"},
        {"Edit3", "*1", 806, "B1FFFFFF"},
    };
    for (const auto &r : rows) {
        TMaskEdit *e = Ctl<TMaskEdit>(r.edit);
        Edit(e, QString::fromLatin1(r.typed));
        const QByteArray want = QByteArray::fromHex(r.bytes);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + r.at, want.size()).toHex(), want.toHex())
            << r.edit;
        EXPECT_EQ(e->Color(), clChanged) << r.edit;
    }
    // Typing the old value back: normal colour again.
    Edit(form->Edit1, QString());
    EXPECT_EQ(form->Edit1->Color(), clWindow);
    // The DWNL password is stored but never coloured.
    Edit(form->EditHdwnl, "Ab<1");  // "<" is a text character from 4.09
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + 756, 6), QByteArray("Ab<1\0\0", 6));
    EXPECT_EQ(form->EditHdwnl->Color(), clWindow);
    // Option box by Tag.
    form->CheckBox5->SetChecked(false);
    EXPECT_EQ(PanelImage[878], 0xEF);
    EXPECT_EQ(form->CheckBox5->Color(), clChanged);
    form->CB_Plo6->SetChecked(false);
    EXPECT_EQ(PanelImage[883], 0xBF);
    // Grids: times store the first two digits, numbers through the telephone codec.
    EditCell(form->StringGrid1, 1, 1, "7");
    EXPECT_EQ(PanelImage[857], 7);
    EditCell(form->SGNrTel, 1, 3, "+48#");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + 320 + 16, 8).toHex(), "c48affffffffffff");
    EditCell(form->SGpref, 1, 2, "12");
    EXPECT_EQ(PanelImage[802], 0x12);
    ASSERT_NE(form->PageFields(form->TabSheet1).FindCell(form->SGpref, 1, 2), nullptr);
    EXPECT_TRUE(form->PageFields(form->TabSheet1).FindCell(form->SGpref, 1, 2)->Changed());
    EXPECT_FALSE(form->PageFields(form->TabSheet1).FindCell(form->SGpref, 1, 1)->Changed());
}

TEST_F(CmxPages, NumberKeysFollowTheVersionAndPasteIsFiltered)
{
    PanelImage.fill(0xFF);
    Module("4.08");
    form->show();
    Edit(form->MaskEdit1, "+1#2*");
    EXPECT_EQ(form->MaskEdit1->Text(), "1#2*");  // no "+" below 4.09
    Module("4.03");
    Edit(form->MaskEdit1, "+1#2*");
    EXPECT_EQ(form->MaskEdit1->Text(), "12");
    QApplication::clipboard()->setText(QStringLiteral("9a+8"));
    form->EditHS->setFocus();
    form->EditHS->SelectAll();
    ui::Key(form->EditHS, Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(form->EditHS->Text(), "98");
    EXPECT_EQ(PanelImage[762], 0x98);
}

TEST_F(CmxPages, SecretsNeedTheCommunicationPasswordsRight)
{
    std::memcpy(PanelImage.data() + 756, "secret", 6);
    Put(854, "1234");
    ProgUsers[1].Rights = 0xFFFF & ~(1u << urCommPasswords);
    Module("4.09");
    for (TMaskEdit *e : {form->EditHdwnl, form->MaskEdit3, form->EditHS}) {
        EXPECT_TRUE(e->ReadOnly()) << e->objectName().toStdString();
        EXPECT_EQ(e->PasswordChar(), QChar('*'));
    }
    form->SpeedButton1MouseDown();
    EXPECT_EQ(form->EditHdwnl->PasswordChar(), QChar('*'));
    ProgUsers[1].Rights = 0xFFFF;
    form->ShowMain();
    EXPECT_FALSE(form->EditHdwnl->ReadOnly());
    form->SpeedButton1MouseDown();
    EXPECT_EQ(form->EditHdwnl->PasswordChar(), QChar());
    form->SpeedButton1MouseUp();
    EXPECT_EQ(form->EditHdwnl->PasswordChar(), QChar('*'));
    form->SpeedButton3MouseDown();
    EXPECT_EQ(form->MaskEdit3->PasswordChar(), QChar());
    form->SpeedButton3MouseUp();
}

TEST_F(CmxPages, Screenshots)
{
    PanelImage.fill(0xFF);
    Put(856, "0A1E14");
    Put(881, "06");
    Module("4.09");
    form->show();
    form->EditHS->SetText(QStringLiteral("12"));
    KeepShot(form, QStringLiteral("cmx4_main.png"));
}

namespace {
QString Kinds(TStringGrid *g, int row)
{
    QStringList k;
    for (int t = 1; t <= 4; ++t) k << g->Cells(t, row);
    return k.join('|');
}
}

TEST_F(CmxPages, NotificationPageShowsTheImageByVersion)
{
    struct {
        const char *version;
        const char *kinds;  // byte 1B for telephones 1-4
        bool row11, words;
    } rows[] = {{"4.02", "|s||v", false, false}, {"4.05", "|s|c|v", true, false}, {"4.09", "|s|c|v", true, true}};
    for (const auto &r : rows) {
        PanelImage.fill(0xFF);
        PanelImage[864] = 0x1B;
        PanelImage[955] = 0x02;  // test notification from 4.09
        PanelImage[918] = 0x02;  // below 4.09
        Put(584 + 8, "48601FFFFFFFFFFF");
        PanelImage[883] = 0x0A;  // plus marks 2, 4; from 4.09 bit 3 is the status box
        PanelImage[877] = 0x01;
        PanelImage[986] = 0x05;  // attempts 0 (shown 1) and 5
        PanelImage[988] = 0x09;  // telephone 1 "Potw.", telephone 2 "SMS"
        Put(916, "0220");
        std::memcpy(PanelImage.data() + 956, "STOP\0\0", 6);
        std::memcpy(PanelImage.data() + 0, "Alarm 1\0", 8);
        const TPanelImage before = PanelImage;
        Module(r.version);
        form->PageControl1->SetActivePage(form->TabSheet2);
        form->PageControl1Change();
        EXPECT_EQ(Kinds(form->SG_pow, 1), r.kinds) << r.version;
        EXPECT_EQ(form->SG_pow->Cells(5, 1), r.version < QString("4.09") ? "Alarm 1" + QString(25, ' ') : "Alarm 1")
            << r.version;
        EXPECT_EQ(Kinds(form->SG_pow, 11), r.row11 ? "s|v|v|v" : "|||") << r.version;
        EXPECT_EQ(form->ST_telPow->Cells(2, 2), "48601");
        EXPECT_EQ(form->ST_telPow->Cells(3, 1), " X");
        const bool v409 = r.words;
        EXPECT_EQ(form->ST_telPow->Cells(1, 2), v409 ? "" : " +") << r.version;
        EXPECT_EQ(form->ST_telPow->Cells(4, 1), v409 ? "1" : "") << r.version;
        EXPECT_EQ(form->ST_telPow->Cells(4, 2), v409 ? "5" : "") << r.version;
        EXPECT_EQ(form->ST_telPow->Cells(5, 1), v409 ? " X" : "") << r.version;
        EXPECT_EQ(form->ST_telPow->Cells(6, 2), v409 ? " X" : "") << r.version;
        EXPECT_EQ(form->StringGrid4->Cells(1, 1), v409 ? "STOP" : "") << r.version;
        EXPECT_EQ(form->CheckBox33->Checked(), v409) << r.version;
        EXPECT_EQ(form->MaskEdit4->Enabled(), QString(r.version) > "4.02" && !v409) << r.version;
        EXPECT_EQ(form->MaskEdit4->Text(), !v409 && r.row11 ? "0220" : "") << r.version;
        if (v409) {
            EXPECT_EQ(form->MaskEdit17->Text(), "022002");
        }
        EXPECT_EQ(PanelImage, before) << r.version;
    }
}

// Key cycles of the telephone cells: (version, stored kind, key) -> (cell, stored kind).
TEST_F(CmxPages, NotificationKindKeyCycle)
{
    struct {
        const char *version;
        int kind;
        char key;
        const char *cell;
        int stored;
    } rows[] = {
        {"4.09", 3, ' ', "v", 0}, {"4.09", 0, ' ', "s", 2}, {"4.09", 2, ' ', "c", 1}, {"4.09", 1, ' ', "", 3},
        {"4.09", 3, 'C', "c", 1}, {"4.09", 0, 'x', "", 3},  {"4.09", 3, 's', "s", 2},
        {"4.02", 2, ' ', "", 3},  {"4.02", 1, ' ', "v", 0}, {"4.02", 3, 'c', "", 3},
    };
    for (const auto &r : rows) {
        PanelImage.fill(0);
        PanelImage[866] = std::uint8_t(0xC0 | (r.kind << 2));  // telephone 2 of row 5; telephone 4 kind 3
        Module(r.version);
        form->PageControl1->SetActivePage(form->TabSheet2);
        form->PageControl1Change();
        form->show();
        ASSERT_TRUE(form->SG_pow->FocusCell(2, 5));
        form->SG_pow->setFocus();
        ui::Key(form->SG_pow, ui::KeyOf(QChar(r.key)), QString(QChar(r.key)));
        EXPECT_EQ(form->SG_pow->Cells(2, 5), r.cell) << r.version << " " << r.kind << " " << r.key;
        EXPECT_EQ((PanelImage[866] >> 2) & 3, r.stored) << r.version << " " << r.kind << " " << r.key;
        EXPECT_EQ(PanelImage[866] & 0xF3, 0xC0);
    }
    // Row 11 cannot be chosen on a 4.02 module: a double click there changes nothing.
    const TPanelImage before = PanelImage;
    EXPECT_FALSE(form->SG_pow->FocusCell(1, 11));
    EXPECT_EQ(PanelImage, before);
}

TEST_F(CmxPages, NotificationMarksAttemptsAndTestPeriod)
{
    PanelImage.fill(0);
    Module("4.09");
    form->PageControl1->SetActivePage(form->TabSheet2);
    form->PageControl1Change();
    form->show();
    // Marking cells: the space key toggles, the bits follow.
    ASSERT_TRUE(form->ST_telPow->FocusCell(5, 3));
    form->ST_telPow->setFocus();
    ui::Key(form->ST_telPow, Qt::Key_Space, " ");
    EXPECT_EQ(PanelImage[988], 0x10);
    ASSERT_TRUE(form->ST_telPow->FocusCell(3, 4));
    ui::Key(form->ST_telPow, Qt::Key_Space, " ");
    EXPECT_EQ(PanelImage[877], 0x08);
    // Column 1 is greyed from 4.09: no key changes the plus bits.
    ASSERT_TRUE(form->ST_telPow->FocusCell(1, 1));
    ui::Key(form->ST_telPow, Qt::Key_Space, " ");
    EXPECT_EQ(PanelImage[883], 0x00);
    // Attempts: 0 stores 1, 20 stores 15.
    EditCell(form->ST_telPow, 4, 3, "0");
    EXPECT_EQ(PanelImage[987] >> 4, 1);
    EditCell(form->ST_telPow, 4, 4, "20");
    EXPECT_EQ(PanelImage[987] & 15, 15);
    EditCell(form->ST_telPow, 2, 1, "+4812");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + 584, 3).toHex(), "c4812f");
    // Days, hours, minutes: 24 hours pass, 32 days clear the period when it is left.
    Edit(form->MaskEdit17, "012400");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + 916, 3).toHex(), "012400");
    form->MaskEdit17->OnExit(form->MaskEdit17);
    EXPECT_EQ(form->MaskEdit17->Text(), "012400");
    Edit(form->MaskEdit17, "320101");
    form->MaskEdit17->OnExit(form->MaskEdit17);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + 916, 3).toHex(), "000000");
    EXPECT_EQ(form->MaskEdit17->Color(), clWindow);

    // Below 4.09: hours and minutes; 75 minutes become 59 when left, empty stores FF FF.
    PanelImage.fill(0);
    Module("4.05");
    form->PageControl1->SetActivePage(form->TabSheet2);
    form->PageControl1Change();
    Edit(form->MaskEdit4, "1275");
    EXPECT_EQ(PanelImage[916], 0x12);
    EXPECT_EQ(PanelImage[917], 0x75);
    form->MaskEdit4->OnExit(form->MaskEdit4);
    EXPECT_EQ(PanelImage[917], 0x59);
    EXPECT_EQ(form->MaskEdit4->Color(), clChanged);
    Edit(form->MaskEdit4, "");
    EXPECT_EQ(PanelImage[916], 0xFF);
    EXPECT_EQ(PanelImage[917], 0xFF);
    // The plus mark below 4.09.
    ASSERT_TRUE(form->ST_telPow->FocusCell(1, 2));
    form->ST_telPow->setFocus();
    ui::Key(form->ST_telPow, Qt::Key_Space, " ");
    EXPECT_EQ(PanelImage[883], 0x02);
    EXPECT_EQ(form->ST_telPow->Cells(1, 2), " +");
}

TEST_F(CmxPages, FillingTheNotificationPageOverRandomImagesWritesNothing)
{
    std::mt19937 rnd(21);
    for (const char *v : {"4.00", "4.02", "4.03", "4.05", "4.08", "4.09", "4.10", "4.02"}) {
        for (auto &b : PanelImage) b = std::uint8_t(rnd());
        const TPanelImage before = PanelImage;
        Module(v);
        form->PageControl1->SetActivePage(form->TabSheet2);
        form->PageControl1Change();
        EXPECT_EQ(PanelImage, before) << v;
    }
}

TEST_F(CmxPages, NotificationScreenshots)
{
    for (const char *v : {"4.05", "4.09"}) {
        PanelImage.fill(0xFF);
        PanelImage[864] = 0x1B;
        std::memcpy(PanelImage.data(), "Alarm wejscia 1\0", 16);
        Put(584, "48601FFFFFFFFFFF");
        Module(v);
        form->PageControl1->SetActivePage(form->TabSheet2);
        form->PageControl1Change();
        form->show();
        PanelImage[865] = 0x00;
        KeepShot(form, QStringLiteral("cmx4_notify_%1.png").arg(QString(v).remove('.')));
    }
}

namespace {
struct ControlPage : CmxPages {
    void Show(const char *v)
    {
        Module(v);
        form->PageControl1->SetActivePage(form->TabSheet4);
        form->PageControl1Change();
        form->show();
    }
    void Press(TStringGrid *g, int c, int r, QChar k)
    {
        ASSERT_TRUE(g->FocusCell(c, r)) << c << "," << r;
        g->setFocus();
        ui::Key(g, ui::KeyOf(k), QString(k));
    }
};
}

// The first cell a user edits on a freshly opened page stores like any other: output 1's on-time,
// the cell the outputs grid starts on, clicked and typed into at once.
TEST_F(ControlPage, OnTimeOfOutputOneTakesTheFirstEditOfAFreshPage)
{
    for (const char *v : {"4.03", "4.09"}) {
        SCOPED_TRACE(v);
        delete form;
        form = new TFormCMX4;
        form->resize(1100, 700);
        PanelImage.fill(0);
        Show(v);
        TStringGrid *g = form->SG_wy;
        ASSERT_EQ(g->Cells(1, 1), "0 sek.");
        g->setFocus();
        ui::Click(g->viewport(), g->CellRect(1, 1).ToQRect().center());
        ASSERT_TRUE(g->EditorMode());
        ui::Type(g->InplaceEditor(), "300");
        ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(PanelImage[CmxOutputTimes[1]], 0xFF);
    }
}

TEST_F(ControlPage, ShowsTheImageAndWritesNothing)
{
    std::mt19937 rnd(22);
    for (const char *v : {"4.02", "4.03", "4.04", "4.05", "4.06", "4.08", "4.09", "4.10", "4.03"}) {
        for (auto &b : PanelImage) b = std::uint8_t(rnd());
        const TPanelImage before = PanelImage;
        Show(v);
        EXPECT_EQ(PanelImage, before) << v;
        if (QString(v) < "4.04") {
            // No CLIP numbers nor CLIP rows, whatever the image holds.
            EXPECT_TRUE(form->SG_CLIP->Cells(1, 0).isEmpty()) << v;
            EXPECT_TRUE(form->SG_wy->Cells(1, 6).isEmpty()) << v;
        }
    }
    PanelImage.fill(0xFF);
    std::memcpy(PanelImage.data() + 672, "ZAB1\0\0", 6);
    PanelImage[814] = 0x12;                       // DTMF of command 1: "12"
    PanelImage[880] = 0x21;                       // input 1 "4 min.", input 2 "2:NO"
    PanelImage[862] = 0x8F;                       // input 1 " 250ms", input 2 "1275ms"
    PanelImage[877] = 0x40;                       // blocking input 3
    PanelImage[859] = 30;
    PanelImage[883] = 0x01;                       // output 1 in minutes from 4.09
    PanelImage[869] = 0x1B;                       // output 1 by inputs 1-4: 3, 2, 1, 0
    Put(919, "48601FFFFFFFFFFF");
    Show("4.09");
    EXPECT_EQ(form->SG_ster->Cells(1, 1), "ZAB1");
    EXPECT_EQ(form->SG_ster->Cells(2, 1), "12");
    EXPECT_EQ(form->SG_ster->Cells(0, 11), "Załącz wyjście1");
    EXPECT_EQ(form->SG_we->Cells(1, 3), "4 min.");
    EXPECT_EQ(form->SG_we->Cells(2, 1), "2:NO");
    EXPECT_EQ(form->SG_we->Cells(1, 2), " 250ms");
    EXPECT_EQ(form->SG_we->Cells(2, 2), "1275ms");
    EXPECT_EQ(form->UpDown[0]->Position(), 8);
    EXPECT_EQ(form->SG_wy->Cells(1, 1), "30 min.");
    EXPECT_EQ(form->SG_wy->Cells(2, 1), "255 sek.");
    QStringList modes;
    for (int r = 2; r <= 5; ++r) modes << form->SG_wy->Cells(1, r);
    EXPECT_EQ(modes.join('|'), "|1|0|");
    EXPECT_EQ(form->SG_CLIP->Cells(1, 0), "48601");
    Show("4.05");
    EXPECT_EQ(form->SG_ster->Cells(0, 11), "Przełącz bistabilnie wyjście 1");
    modes.clear();
    for (int r = 2; r <= 5; ++r) modes << form->SG_wy->Cells(1, r);
    EXPECT_EQ(modes.join('|'), "|m|b|bm");
}

TEST_F(ControlPage, KeysStoreTheInputAndOutputRules)
{
    PanelImage.fill(0);
    Show("4.08");
    Press(form->SG_we, 2, 1, ' ');
    EXPECT_EQ(PanelImage[880], 0x20);
    Press(form->SG_we, 1, 3, 'M');
    EXPECT_EQ(PanelImage[880], 0x21);
    Press(form->SG_we, 3, 6, ' ');
    EXPECT_EQ(CmxBlockingInput(PanelImage), 3);
    Press(form->SG_we, 1, 6, ' ');
    EXPECT_EQ(CmxBlockingInput(PanelImage), 1);
    Press(form->SG_we, 1, 6, ' ');
    EXPECT_EQ(PanelImage[877] & 0xE0, 0xE0);
    Press(form->SG_we, 4, 5, ' ');
    EXPECT_EQ(PanelImage[879], 0x80);
    // Sensitivity: "+" and "-" stop at the ends.
    PanelImage[862] = 0x0F;
    form->PageControl1Change();
    Press(form->SG_we, 2, 2, '+');
    EXPECT_EQ(PanelImage[862], 0x0F);
    Press(form->SG_we, 1, 2, '-');
    EXPECT_EQ(PanelImage[862], 0x0F);
    Press(form->SG_we, 1, 2, '+');
    EXPECT_EQ(PanelImage[862], 0x1F);
    EXPECT_EQ(form->SG_we->Cells(1, 2), "  40ms");
    // Rows 7 (from 4.09) and 8 (above 4.05) by version.
    EXPECT_FALSE(form->SG_we->FocusCell(1, 7));
    EXPECT_TRUE(form->SG_we->FocusCell(1, 8));
    // Switching modes below 4.09: M on "bm" gives "b", X empties (3).
    PanelImage[870] = 0x00;
    form->PageControl1Change();
    Press(form->SG_wy, 2, 2, 'm');
    EXPECT_EQ(form->SG_wy->Cells(2, 2), "b");
    EXPECT_EQ(PanelImage[870] & 3, 1);
    Press(form->SG_wy, 2, 2, 'x');
    EXPECT_EQ(PanelImage[870] & 3, 3);
    // Commands 19 and 20 have no SMS code; Up from 21 lands on 18.
    EXPECT_FALSE(form->SG_ster->FocusCell(1, 19));
    EXPECT_FALSE(form->SG_ster->FocusCell(2, 22));
    ASSERT_TRUE(form->SG_ster->FocusCell(1, 21));
    form->SG_ster->setFocus();
    ui::Key(form->SG_ster, Qt::Key_Up);
    EXPECT_EQ(form->SG_ster->Row(), 18);
    EditCell(form->SG_ster, 2, 3, "12");
    EXPECT_EQ(PanelImage[818], 0x12);
    EXPECT_EQ(PanelImage[819], 0xFF);
    EditCell(form->SG_wy, 3, 1, "300");
    EXPECT_EQ(PanelImage[861], 255);
    Edit(form->MaskEdit2, "#12");
    EXPECT_EQ(PanelImage[616], 0xA1);
    EXPECT_EQ(form->MaskEdit2->Color(), clChanged);

    // From 4.09: the space key cycles empty, "0", "1"; space on row 1 toggles the unit.
    PanelImage.fill(0);
    Show("4.09");
    Press(form->SG_wy, 1, 3, ' ');
    EXPECT_EQ(form->SG_wy->Cells(1, 3), "0");
    EXPECT_EQ((PanelImage[869] >> 2) & 3, 1);
    Press(form->SG_wy, 1, 3, ' ');
    EXPECT_EQ(form->SG_wy->Cells(1, 3), "1");
    Press(form->SG_wy, 1, 3, ' ');
    EXPECT_EQ((PanelImage[869] >> 2) & 3, 3);
    Press(form->SG_wy, 2, 1, ' ');
    EXPECT_EQ(PanelImage[883], 0x02);
    EXPECT_EQ(form->SG_wy->Cells(2, 1), "0 min.");
    EXPECT_FALSE(form->SG_we->FocusCell(1, 8) && form->SG_we->EditorMode());

    // From 4.10 row 4 holds the auto-block count: digits, above 15 stores 15; the blocking bit stays.
    Show("4.10");
    EditCell(form->SG_we, 3, 4, "20");
    EXPECT_EQ(PanelImage[991] >> 4, 15);
    Press(form->SG_we, 3, 4, ' ');
    EXPECT_EQ(PanelImage[879], 0);
    // The cell is painted from the image: the stored count.
    EXPECT_EQ(form->PageFields(form->TabSheet4).FindCell(form->SG_we, 3, 4)->ReadString(PanelImage), "15");
    EXPECT_EQ(form->SG_we->Cells(3, 4), "15");
    Show("4.09");
    KeepShot(form, QStringLiteral("cmx4_control.png"));
}

namespace {
struct LtPage : CmxPages {
    void Show(const char *v)
    {
        Module(v);
        form->PageControl1->SetActivePage(form->TabSheet3);
        form->PageControl1Change();
        form->show();
    }
};
}

TEST_F(LtPage, FillingWritesNothingOverRandomImages)
{
    std::mt19937 rnd(23);
    for (const char *v : {"1.00", "1.01", "1.05", "1.06", "1.07", "1.08", "1.09", "1.10", "2.09", "2.10", "1.06"}) {
        for (auto &b : PanelImage) b = std::uint8_t(rnd());
        const TPanelImage before = PanelImage;
        Show(v);
        EXPECT_TRUE(form->TabSheet3->TabVisible()) << v;
        EXPECT_EQ(PanelImage, before) << v;
    }
    form->CheckBox22->SetChecked(true);  // the preset list in place of the period edit
    for (const char *v : {"1.08", "2.10"}) {
        for (auto &b : PanelImage) b = std::uint8_t(rnd());
        const TPanelImage before = PanelImage;
        Show(v);
        EXPECT_FALSE(form->CB_trto->isHidden()) << v;
        EXPECT_EQ(PanelImage, before) << v;
    }
}

TEST_F(LtPage, ShowsAndStoresTheFields)
{
    PanelImage.fill(0);
    Put(0, "C48601FFFFFFFFFF");
    Put(30, "1234");
    Put(32, "123456");
    PanelImage[35] = 0x18 | 0x80;  // both speed bits, Fax/Modem
    PanelImage[36] = 20;           // modem format beyond the list
    Put(37, "010203");
    PanelImage[110] = 0x05;        // attempts 0 (shown 1) and 5
    PanelImage[144] = 0x08;        // telephone 2: SMS bit without confirmation
    std::memcpy(PanelImage.data() + 112, "  ALARM", 7);
    Put(504, "1E");
    PanelImage[505] = 0x03;        // CLIP mode 3 shows "-"
    Put(506, "12FF");
    Show("2.10");
    EXPECT_EQ(form->MaskEdit5->Text(), "+48601");
    EXPECT_EQ(form->MaskEdit6->Text(), "1234");
    EXPECT_EQ(form->MaskEdit6->PasswordChar(), QChar('*'));
    EXPECT_EQ(form->MaskEdit9->Text(), "123456");
    EXPECT_EQ(form->MaskEdit9->PasswordChar(), QChar('*'));
    EXPECT_EQ(form->RadioGroup3->ItemIndex(), 2);
    EXPECT_TRUE(form->CheckBox17->Checked());
    EXPECT_EQ(form->ComboBox2->ItemIndex(), 0);
    EXPECT_EQ(form->MaskEdit15->Text(), "010203");
    EXPECT_EQ(form->LtAttempts[0]->Value(), 1);
    EXPECT_EQ(form->LtAttempts[1]->Value(), 5);
    EXPECT_TRUE(form->LtConfirm[5]->Checked());
    EXPECT_FALSE(form->LtConfirm[5]->isEnabled());  // no confirmation asked: its SMS box is off
    EXPECT_EQ(form->SE_TRNG->Value(), 30);
    EXPECT_EQ(form->CB_clip->ItemIndex(), 0);
    EXPECT_EQ(form->E_PlusInCLIP->Text(), "12");
    EXPECT_TRUE(form->E_PlusInCLIP->isEnabled());
    // Choosing 19200 again writes bit 3 clear: changed.
    form->RadioGroup3->OnClick(form->RadioGroup3);  // a click on the chosen item
    EXPECT_EQ(PanelImage[35] & 0x18, 0x10);
    EXPECT_EQ(form->RadioGroup3->Color(), clChanged);
    // Confirmation of telephone 2 enables its SMS box; unticking leaves the SMS bit.
    form->LtConfirm[1]->SetChecked(true);
    EXPECT_TRUE(form->LtConfirm[5]->isEnabled());
    form->LtConfirm[1]->SetChecked(false);
    EXPECT_FALSE(form->LtConfirm[5]->isEnabled());
    EXPECT_EQ(PanelImage[144], 0x08);
    form->LtAttempts[2]->SetValue(9);
    EXPECT_EQ(PanelImage[111], 0x90);
    Edit(form->LtPhone[3], "#7");
    EXPECT_EQ(PanelImage[64], 0xA7);
    // A 2.09 module: no plus digits.
    Show("2.09");
    EXPECT_FALSE(form->E_PlusInCLIP->isEnabled());
    EXPECT_TRUE(form->E_PlusInCLIP->Text().isEmpty());

    // CMX LT-1 1.06: hours and minutes from 2 bytes; 1.09 shows the problem SMS trimmed.
    PanelImage.fill(0);
    Put(37, "1230");
    std::memcpy(PanelImage.data() + 112, "  ALARM", 7);
    Show("1.06");
    EXPECT_EQ(form->MaskEdit11->Text(), "12:30");
    Show("1.09");
    EXPECT_EQ(form->Edit5->Text(), "ALARM");
    EXPECT_FALSE(form->SE_TRNG->isVisible());
}

// The leave rules of the test-transmission period, left by Tab or by a click elsewhere after the
// user's change: the three-byte period (LT-2, LT-1 above 1.06) beyond 31 days, 24 hours or 59
// minutes becomes 00 00 00 and shows so; the hh:mm period (LT-1 1.06) shows what was stored.
TEST_F(LtPage, AChangedTestPeriodLeftFollowsItsRule)
{
    struct Case {
        const char *version, *typed;
        const char *stored, *storedLeft;  // the bytes after typing, after leaving
        const char *shownLeft;
    };
    const Case cases[] = {
        {"2.10", "350203", "350203", "000000", "000000"},  {"2.10", "013003", "013003", "000000", "000000"},
        {"2.10", "017503", "017503", "000000", "000000"},  {"2.10", "320000", "320000", "000000", "000000"},
        {"2.10", "002460", "002460", "000000", "000000"},  {"2.10", "312459", "312459", "312459", "312459"},
        {"2.10", "35", "350000", "000000", "000000"},      {"1.09", "320101", "320101", "000000", "000000"},
        {"1.08", "012459", "012459", "012459", "012459"},  {"1.06", "1:30", "0130", "0130", "01:30"},
        {"1.06", "12:3", "1203", "1203", "12:03"},         {"1.06", "12:30", "1230", "1230", "12:30"},
    };
    for (const Case &c : cases)
        for (bool tab : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.version << " \"" << c.typed << "\" left by " << (tab ? "Tab" : "a click"));
            PanelImage.fill(0);
            Put(37, "010203");
            Show(c.version);
            form->activateWindow();
            ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form; }));
            const bool hm = QByteArray(c.version) == "1.06";
            TMaskEdit *e = hm ? form->MaskEdit11 : form->MaskEdit15;
            ASSERT_FALSE(e->isHidden());
            Edit(e, QString::fromLatin1(c.typed));
            ASSERT_TRUE(WaitFor([&] { return e->hasFocus(); }));
            const int n = hm ? 2 : 3;
            const auto bytes = [&] { return QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + 37, n).toHex(); };
            EXPECT_EQ(bytes(), c.stored);
            if (tab)
                ui::Key(e, Qt::Key_Tab, QStringLiteral("\t"));
            else {  // the press gives the focus as the window system would
                ui::Click(form->LtPhone[0]);
                form->LtPhone[0]->setFocus(Qt::MouseFocusReason);
            }
            ASSERT_TRUE(WaitFor([&] { return !e->hasFocus(); }));
            EXPECT_EQ(bytes(), c.storedLeft);
            EXPECT_EQ(e->Text(), QString::fromLatin1(c.shownLeft));
            if (!hm) { EXPECT_EQ(form->CB_trto->Color(), e->Color()); }
            // Left again with no change: nothing more happens.
            e->setFocus();
            ASSERT_TRUE(WaitFor([&] { return e->hasFocus(); }));
            ui::Key(e, Qt::Key_Tab, QStringLiteral("\t"));
            EXPECT_EQ(bytes(), c.storedLeft);
        }
}

// A command word holding bytes no text shows (the text ends at the first one): its cell opened,
// typed into or not, and left by Escape, Tab or a click on another field. Only the user's keys
// left by Tab or a click store; otherwise the image is as read, the hidden bytes included.
TEST_F(CmxPages, CommandCellsWithBytesNoTextShowsStayAsReadUnlessTheUserTypes)
{
    const int at = CmxCommandCodeAddress(1, 1);
    ASSERT_NE(at, 65535);
    Module("4.09");
    form->PageControl1->SetActivePage(form->TabSheet4);
    form->PageControl1Change();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form; }));
    QWidget *elsewhere = nullptr;
    for (TMaskEdit *e : form->TabSheet4->findChildren<TMaskEdit *>())
        if (!dynamic_cast<TInplaceEdit *>(e) && e->isVisible() && e->isEnabled() && !elsewhere) elsewhere = e;
    ASSERT_NE(elsewhere, nullptr);
    const QByteArray read("AB\x01XY\xFF", 6);
    for (bool typed : {false, true})
        for (ui::CellLeave how : {ui::CellLeave::Escape, ui::CellLeave::Tab, ui::CellLeave::ClickAway}) {
            SCOPED_TRACE(::testing::Message() << (typed ? "typed" : "not typed") << ", left by " << ui::Name(how));
            std::memcpy(PanelImage.data() + at, read.constData(), 6);
            form->PageControl1Change();
            const TPanelImage before = PanelImage;
            ui::OpenAndLeaveCell(form->SG_ster, 1, 1, typed, how, elsewhere);
            if (HasFatalFailure()) return;
            if (typed && how != ui::CellLeave::Escape)
                EXPECT_EQ(PanelImage[at], '4');
            else
                EXPECT_TRUE(PanelImage == before);
        }
}

TEST_F(LtPage, PeriodPresetsAndTheEighthItem)
{
    PanelImage.fill(0);
    Put(37, "010203");
    form->CheckBox22->SetChecked(true);
    Show("2.10");
    ASSERT_FALSE(form->CB_trto->isHidden());
    ASSERT_EQ(form->CB_trto->Items().Count(), 8);
    EXPECT_EQ(form->CB_trto->Items()[7], "01dni 02godz. 03min.");
    EXPECT_EQ(form->CB_trto->ItemIndex(), 7);
    form->CB_trto->SetItemIndex(2);
    form->CB_trto->OnChange(form->CB_trto);
    EXPECT_EQ(form->CB_trto->Items().Count(), 7);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + 37, 3).toHex(), "000557");
    EXPECT_EQ(form->CB_trto->Color(), clChanged);
    KeepShot(form, QStringLiteral("cmx_lt2_main.png"));
    Show("1.09");
    KeepShot(form, QStringLiteral("cmx_lt1_main.png"));
}

namespace {
struct Lt2Page : CmxPages {
    void Show(const char *v, TTabSheet *TFormCMX4::*page)
    {
        Module(v);
        form->PageControl1->SetActivePage(form->*page);
        form->PageControl1Change();
        form->show();
    }
    void Press(TStringGrid *g, int c, int r, Qt::Key key, const QString &text)
    {
        ASSERT_TRUE(g->FocusCell(c, r)) << c << "," << r;
        g->setFocus();
        ui::Key(g, key, text);
    }
    void Press(TStringGrid *g, int c, int r, QChar k) { Press(g, c, r, Qt::Key(ui::KeyOf(k)), QString(k)); }
    QByteArray Bytes(int at, int n) const { return QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + at, n); }
};
}

TEST_F(Lt2Page, FillingBothPagesOverRandomImagesWritesNothing)
{
    std::mt19937 rnd(24);
    for (const char *v : {"2.09", "2.10", "2.09"})
        for (auto page : {&TFormCMX4::Tab_LT_pow, &TFormCMX4::TabSheet_GPRS}) {
            for (auto &b : PanelImage) b = std::uint8_t(rnd());
            const TPanelImage before = PanelImage;
            Show(v, page);
            ASSERT_TRUE((form->*page)->TabVisible()) << v;
            form->grab();  // painting included
            EXPECT_EQ(PanelImage, before) << v;
        }
}

TEST_F(Lt2Page, InputsPageShowsTheImageByVersion)
{
    struct {
        const char *version;
        const char *row6, *row7, *row8, *row9, *caption6, *caption9;
    } rows[] = {
        {"2.09", "| X|| X", " X|||", "|||", "|||", "Blokuje po 1 naruszeniu", ""},
        {"2.10", "1|2|15|0", "5 sek.|127 min.|0 sek.|0 sek.", "3 min.|1 godz.|0 min.|0 min.", " X|||",
         "Aut. blokowane po alarmach", "Można blok. ręcznie"},
    };
    for (const auto &r : rows) {
        PanelImage.fill(0);
        PanelImage[145] = 0x1A;       // bits 1, 3 and 4
        PanelImage[146] = 0x21;       // input 1 "4 min.", input 2 "2:NO"
        PanelImage[147] = 0x8F;       // reaction times 250 and 1275 ms
        PanelImage[158] = 0x5F;       // blocking input 3; bits 0-4 are not this page's
        PanelImage[159] = 0x08;       // input 4 blocked
        PanelImage[149] = 0x36;       // input 1 violated: "", "c", "", ""
        std::memcpy(PanelImage.data() + 160, "ALARM 1\0", 8);
        std::memcpy(PanelImage.data() + 416, "ZAB1\0\0", 6);
        Put(482, "1234");             // DTMF of command 1
        Put(508, "12F0");
        Put(510, "05FF0000");
        Put(514, "0381");
        const TPanelImage before = PanelImage;
        Show(r.version, &TFormCMX4::Tab_LT_pow);
        TStringGrid *we = form->SG_we_LT4;
        auto row = [we](int n) {
            QStringList l;
            for (int k = 1; k <= 4; ++k) l << we->Cells(k, n);
            return l.join('|');
        };
        EXPECT_EQ(row(1), "1:NC|2:NO|1:NC|1:NC") << r.version;
        EXPECT_EQ(row(2), " 250ms|1275ms|  20ms|  20ms") << r.version;
        EXPECT_EQ(row(3), "4 min.|4 sek.|4 sek.|4 sek.") << r.version;
        EXPECT_EQ(row(4), "|| X|") << r.version;
        EXPECT_EQ(row(5), "||| X") << r.version;
        EXPECT_EQ(row(6), r.row6) << r.version;
        EXPECT_EQ(row(7), r.row7) << r.version;
        EXPECT_EQ(row(8), r.row8) << r.version;
        EXPECT_EQ(row(9), r.row9) << r.version;
        EXPECT_EQ(we->Cells(0, 6), r.caption6) << r.version;
        EXPECT_EQ(we->Cells(0, 9), r.caption9) << r.version;
        EXPECT_EQ(we->Cells(0, 0), "            WEJŚCIA:");
        EXPECT_EQ(form->UpDownLt[1]->Position(), 15);
        EXPECT_EQ(Kinds(form->SG_POW_LT4, 1), "s|c||") << r.version;
        EXPECT_EQ(form->SG_POW_LT4->Cells(5, 1), "ALARM 1");
        EXPECT_EQ(form->SG_POW_LT4->Cells(0, 9), "Transmisja testowa");
        EXPECT_EQ(form->SG_ster_LT4->Cells(1, 1), "ZAB1");
        EXPECT_EQ(form->SG_ster_LT4->Cells(2, 1), "1234");
        EXPECT_EQ(form->SG_ster_LT4->Cells(0, 11), "Sprawdź stan wejść");
        EXPECT_EQ(form->SG_ster_LT4->Cells(0, 6), "Odblokuj wejście 1");
        EXPECT_EQ(PanelImage, before) << r.version;
    }
}

// Telephone cells: (stored code, key) -> (cell, stored code), telephone 3 of row 4.
TEST_F(Lt2Page, NotificationKindKeyCycle)
{
    struct {
        int code;
        Qt::Key key;
        const char *text, *cell;
        int stored;
    } rows[] = {
        {3, Qt::Key_Space, " ", "s", 2}, {0, Qt::Key_Space, " ", "s", 2}, {2, Qt::Key_Space, " ", "c", 1},
        {1, Qt::Key_Space, " ", "", 3},  {3, Qt::Key_S, "S", "s", 2},     {2, Qt::Key_C, "c", "c", 1},
        {1, Qt::Key_X, "x", "", 3},      {1, Qt::Key_Return, "\r", "", 3}, {2, Qt::Key_Backspace, "\b", "", 3},
    };
    for (const auto &r : rows) {
        PanelImage.fill(0);
        PanelImage[153 + 1] = std::uint8_t(r.code << 4);  // input 2 restored
        Show("2.10", &TFormCMX4::Tab_LT_pow);
        PanelImageRef = PanelImage;
        Press(form->SG_POW_LT4, 3, 4, r.key, QString::fromLatin1(r.text));
        EXPECT_EQ(form->SG_POW_LT4->Cells(3, 4), r.cell) << r.code << " " << r.text;
        EXPECT_EQ(PanelImage[154] >> 4 & 3, r.stored) << r.code << " " << r.text;
        EXPECT_EQ(PanelImage[154] & 0xCF, 0) << r.code << " " << r.text;
    }
    // "c" emptied writes 11: changed against a reference of 00, though both show empty.
    PanelImage.fill(0);
    PanelImage[154] = 0x10;
    Show("2.10", &TFormCMX4::Tab_LT_pow);
    PanelImageRef[154] = 0;
    Press(form->SG_POW_LT4, 3, 4, ' ');
    TFieldBinding *b = form->PageFields(form->Tab_LT_pow).FindCell(form->SG_POW_LT4, 3, 4);
    EXPECT_TRUE(b->Changed());
    // A double click on the current cell acts as the space key.
    form->GridMouseX = form->SG_POW_LT4->CellRect(3, 4).Left + 3;
    form->GridMouseY = form->SG_POW_LT4->CellRect(3, 4).Top + 3;
    form->SG_POW_LT4->OnDblClick(form->SG_POW_LT4);
    EXPECT_EQ(PanelImage[154] >> 4 & 3, 2);
    PanelImage[154] = 0;
    form->PageControl1Change();
    EXPECT_FALSE(b->Changed());
    // The SMS text: in the editor, filtered, stored at every key.
    EditCell(form->SG_POW_LT4, 5, 9, QString::fromUtf8("TEST\u00E9OK"));
    EXPECT_EQ(Bytes(112, 7), QByteArray("TESTOK\0", 7));
    // Command codes: one command's DTMF leaves the other's alone.
    Put(482, "1234");
    PanelImageRef = PanelImage;
    EditCell(form->SG_ster_LT4, 2, 2, "9a8");
    EXPECT_EQ(Bytes(484, 2).toHex(), "98ff");
    EXPECT_TRUE(form->PageFields(form->Tab_LT_pow).FindCell(form->SG_ster_LT4, 2, 2)->Changed());
    EXPECT_FALSE(form->PageFields(form->Tab_LT_pow).FindCell(form->SG_ster_LT4, 2, 1)->Changed());
    EditCell(form->SG_ster_LT4, 1, 11, "STAN");
    EXPECT_EQ(Bytes(416 + 60, 6), QByteArray("STAN\0\0", 6));
}

TEST_F(Lt2Page, InputsKeysAndTheX10Rows)
{
    PanelImage.fill(0);
    PanelImage[158] = 0x1F;  // blocking input 1
    PanelImage[510] = 5;     // counter reset of input 1: 5 s
    Show("2.10", &TFormCMX4::Tab_LT_pow);
    TStringGrid *we = form->SG_we_LT4;
    // Row 4: the mark moves to input 3 (bits 5-6 = 2, bit 7 clear), then goes away (all three set).
    Press(we, 3, 4, ' ');
    EXPECT_EQ(PanelImage[158], 0x5F);
    EXPECT_EQ(we->Cells(1, 4), "");
    EXPECT_EQ(we->Cells(3, 4), " X");
    Press(we, 3, 4, ' ');
    EXPECT_EQ(PanelImage[158], 0xFF);
    // Rows 1, 3 and 5.
    Press(we, 2, 1, '2');
    EXPECT_EQ(PanelImage[146], 0x20);
    Press(we, 2, 3, 'm');
    EXPECT_EQ(PanelImage[146], 0x22);
    Press(we, 4, 5, ' ');
    EXPECT_EQ(PanelImage[159], 0x08);
    // Row 2: "+" and "-" stop at 15 and 0.
    PanelImage[148] = 0x0F;
    form->PageControl1Change();
    Press(we, 4, 2, '+');
    Press(we, 3, 2, '-');
    EXPECT_EQ(PanelImage[148], 0x0F);
    Press(we, 3, 2, '+');
    EXPECT_EQ(PanelImage[148], 0x1F);
    EXPECT_EQ(we->Cells(3, 2), "  40ms");
    // Row 6: "25" stores 15, the cell shows the stored count once the editor has closed.
    EditCell(we, 2, 6, "25");
    EXPECT_EQ(PanelImage[508] & 15, 15);
    EXPECT_EQ(we->Cells(2, 6), "15");
    Press(we, 2, 6, ' ');
    EXPECT_EQ(PanelImage[508] & 15, 15);
    EXPECT_EQ(PanelImage[145], 0);
    // Row 7: 5 s; the blank switches to minutes; 200 and 300 store 127, the unit kept.
    EXPECT_EQ(we->Cells(1, 7), "5 sek.");
    Press(we, 1, 7, ' ');
    EXPECT_EQ(PanelImage[510], 0x85);
    EXPECT_EQ(we->Cells(1, 7), "5 min.");
    for (const char *typed : {"200", "300"}) {
        EditCell(we, 1, 7, typed);
        EXPECT_EQ(PanelImage[510], 0xFF) << typed;
    }
    EditCell(we, 1, 7, "42");
    EXPECT_EQ(PanelImage[510], 0x80 | 42);
    // Row 8 on the automatic blocking time, row 9 on bit k+3 of byte 145, without an editor.
    EditCell(we, 4, 8, "7");
    EXPECT_EQ(PanelImage[517], 7);
    Press(we, 4, 8, ' ');
    EXPECT_EQ(PanelImage[517], 0x87);
    EXPECT_EQ(we->Cells(4, 8), "7 godz.");
    Press(we, 2, 9, ' ');
    EXPECT_EQ(PanelImage[145], 0x20);
    EXPECT_FALSE(we->EditorMode());
    KeepShot(form, QStringLiteral("cmx_lt2_inputs_210.png"));

    // 2.09: rows 6 and 7 toggle bits 0-3 and 4-7 of byte 145; rows 8 and 9 take nothing.
    PanelImage.fill(0);
    Show("2.09", &TFormCMX4::Tab_LT_pow);
    Press(we, 2, 6, ' ');
    Press(we, 4, 7, ' ');
    EXPECT_EQ(PanelImage[145], 0x82);
    EXPECT_FALSE(we->FocusCell(1, 8));
    EXPECT_FALSE(we->FocusCell(1, 9));
    EXPECT_TRUE(form->PageFields(form->Tab_LT_pow).FindCell(we, 2, 6)->Changed());
    KeepShot(form, QStringLiteral("cmx_lt2_inputs_209.png"));
}

TEST_F(Lt2Page, GprsPageShowsTheImageAndStoresEdits)
{
    PanelImage.fill(0);
    PanelImage[521] = 0xFE;                                         // monitoring off, supervision on
    std::memcpy(PanelImage.data() + 728, "stacja.pl\xE9x", 11);       // address 1: stops at 0xE9
    std::memcpy(PanelImage.data() + 608, "ABC", 3);                 // key 1
    Put(620, "C0A80101");
    Put(636, "0050");                                               // port 1: 80
    Put(640, "1A2B");
    std::memcpy(PanelImage.data() + 642, "DEV123", 6);              // six characters shown whole
    std::memcpy(PanelImage.data() + 704, "tajne", 5);
    const TPanelImage before = PanelImage;
    Show("2.10", &TFormCMX4::TabSheet_GPRS);
    EXPECT_EQ(PanelImage, before);
    EXPECT_FALSE(form->CheckBox35->Checked());
    EXPECT_TRUE(form->CheckBox36->Checked());
    EXPECT_EQ(form->Edit12->Text(), "stacja.pl");
    EXPECT_EQ(form->MaskEdit18->Text().trimmed(), "ABC");
    EXPECT_EQ(form->MaskEdit18->PasswordChar(), QChar('*'));
    EXPECT_EQ(form->Edit10->PasswordChar(), QChar('*'));
    EXPECT_EQ(form->MaskEdit19->Text(), "192.168.  1.  1");
    EXPECT_EQ(form->SE_Port->Value(), 80);
    EXPECT_EQ(form->Edit6->Text(), "1A2B");
    EXPECT_EQ(form->Edit7->Text(), "DEV123");
    EXPECT_EQ(form->Edit10->Text(), "tajne");
    for (TMaskEdit *e : {form->Edit12, form->MaskEdit18, form->MaskEdit19, form->Edit6, form->Edit7})
        EXPECT_EQ(e->Color(), clWindow) << e->objectName().toStdString();

    // The key typed back as "ABC": stored padded with blanks, changed against the zero bytes.
    Edit(form->MaskEdit18, "ABC");
    EXPECT_EQ(Bytes(608, 12), QByteArray("ABC         "));
    EXPECT_EQ(form->MaskEdit18->Color(), clChanged);
    // The address set with a character above 127: only the part before it, zero-filled.
    form->Edit15->SetText(QString::fromUtf8("ab\u00E9cd"));
    EXPECT_EQ(Bytes(752, 24), QByteArray("ab").leftJustified(24, '\0'));
    // Typed: a character above 127 is refused by the key filter.
    Edit(form->Edit9, QString::fromUtf8("us\u0142er"));
    EXPECT_EQ(Bytes(680, 5), QByteArray("user\0", 5));
    // DNS: groups stored as numbers, a group above 255 stores 255.
    form->MaskEdit19->SetText(QStringLiteral("10 .  0.  1.300"));
    EXPECT_EQ(Bytes(620, 4).toHex(), "0a0001ff");
    // Identifiers: four hexadecimal digits, padded in front; six characters.
    Edit(form->Edit13, "f");
    EXPECT_EQ(Bytes(648, 2).toHex(), "000f");
    Edit(form->Edit14, "ID9876");
    EXPECT_EQ(Bytes(650, 6), QByteArray("ID9876"));
    // A changed port below 1000 becomes 1000 (03 E8) when it is left; an untouched one stays.
    form->SpinEdit5->OnExit(form->SpinEdit5);
    EXPECT_EQ(Bytes(638, 2).toHex(), "0000");
    form->SE_Port->SetValue(81);
    form->SE_Port->OnExit(form->SE_Port);
    EXPECT_EQ(Bytes(636, 2).toHex(), "03e8");
    EXPECT_EQ(form->SE_Port->Color(), clChanged);
    form->CheckBox35->SetChecked(true);
    EXPECT_EQ(PanelImage[521], 0xFF);

    // Without the communication-passwords right the secrets are read-only and stay starred.
    ProgUsers[1].Rights = 0xFFFF & ~(1u << urCommPasswords);
    form->PageControl1Change();
    for (TMaskEdit *e : {form->Edit10, form->MaskEdit18, form->MaskEdit20}) EXPECT_TRUE(e->ReadOnly());
    form->SpeedButton6->OnMouseDown(form->SpeedButton6, mbLeft, 0, 0, 0);
    EXPECT_EQ(form->MaskEdit20->PasswordChar(), QChar('*'));
    ProgUsers[1].Rights = 0xFFFF;
    form->PageControl1Change();
    form->SpeedButton5->OnMouseDown(form->SpeedButton5, mbLeft, 0, 0, 0);
    EXPECT_EQ(form->MaskEdit18->PasswordChar(), QChar());
    form->SpeedButton5->OnMouseUp(form->SpeedButton5, mbLeft, 0, 0, 0);
    EXPECT_EQ(form->MaskEdit18->PasswordChar(), QChar('*'));
}

TEST_F(Lt2Page, MonitoredInputsGridRules)
{
    PanelImage.fill(0);
    // Record 4 (row 2, input 1 restored): stations "2", qualifier 3, event 130, partition 01, number 005.
    std::memcpy(PanelImage.data() + 522 + 40, "2313001005", 10);
    std::memcpy(PanelImage.data() + 522, "11-12-1123", 10);  // record 0: "-" from the module
    const TPanelImage before = PanelImage;
    Show("2.10", &TFormCMX4::TabSheet_GPRS);
    EXPECT_EQ(PanelImage, before);
    TStringGrid *g = form->StringGrid5;
    auto row = [g](int r) {
        QStringList l;
        for (int c = 1; c <= 7; ++c) l << g->Cells(c, r);
        return l.join('|');
    };
    EXPECT_EQ(row(2), "| X|CID|130| X|01|005");
    EXPECT_EQ(g->Cells(8, 2), "Włamanie - koniec");
    EXPECT_EQ(row(1), " X||CID|-12||-1|123");
    EXPECT_EQ(g->Cells(8, 1), "???");
    EXPECT_EQ(row(3), "|| -||||");
    EXPECT_EQ(g->Cells(0, 3), "Wejście 2 naruszone");
    EXPECT_EQ(g->Cells(4, 0), "KOD");
    // Stations: "S1" on that record writes "3", again "2".
    Press(g, 1, 2, ' ');
    EXPECT_EQ(PanelImage[562], '3');
    EXPECT_EQ(g->Cells(1, 2), " X");
    Press(g, 1, 2, ' ');
    EXPECT_EQ(PanelImage[562], '2');
    // "R" off: qualifier 1, the description follows.
    Press(g, 5, 2, ' ');
    EXPECT_EQ(PanelImage[563], '1');
    EXPECT_EQ(g->Cells(8, 2), "Włamanie");
    // Format cycle: CID -> 4/2 -> " -" -> CID.
    Press(g, 3, 2, ' ');
    EXPECT_EQ(PanelImage[563], '0');
    EXPECT_EQ(row(2), "| X|4/2|30|||");
    Press(g, 3, 2, ' ');
    EXPECT_EQ(PanelImage[563], 0);
    EXPECT_EQ(row(2), "| X| -||||");
    Press(g, 5, 2, ' ');  // "R" without Contact ID does nothing
    EXPECT_EQ(PanelImage[563], 0);
    EXPECT_FALSE(g->FocusCell(4, 2) && g->EditorMode());
    Press(g, 3, 2, ' ');
    EXPECT_EQ(PanelImage[563], '1');
    // A 4/2 code typed as "7" writes "007" and shows "07" at the next fill.
    Press(g, 3, 2, ' ');
    EditCell(g, 4, 2, "7");
    EXPECT_EQ(Bytes(564, 3), QByteArray("007"));
    form->PageControl1Change();
    EXPECT_EQ(g->Cells(4, 2), "07");
    // Partition and number only for Contact ID; their cells are light red against the reference.
    Press(g, 3, 2, ' ');
    Press(g, 3, 2, ' ');
    EditCell(g, 6, 2, "4");
    EditCell(g, 7, 2, "77");
    EXPECT_EQ(Bytes(567, 5), QByteArray("04077"));
    g->clearFocus();
    KeepShot(form, QStringLiteral("cmx_lt2_gprs.png"));
}

// A record's cells light against the reference by what each shows of it: a station by its own
// bit, the format with both Contact ID qualifiers one format, the qualifier by the Contact ID
// qualifier (none on another format), the digits by the digits the format shows.
TEST_F(Lt2Page, GprsRecordCellsLightAgainstTheReference)
{
    struct {
        const char *image, *ref, *lit;  // lit: columns 1-7
    } cases[] = {
        {"1113001005", "1113001005", "0000000"},
        {"3113001005", "1113001005", "0100000"},  // station 2 on
        {"0113001005", "1113001005", "1000000"},  // station 1 off
        {"a113001005", "1113001005", "0000000"},  // bits beyond the stations
        {"1313001005", "1113001005", "0000100"},  // qualifier 3: the same format
        {"1113101005", "1113001005", "0001000"},  // event code
        {"1113002005", "1113001005", "0000010"},  // partition
        {"1113001006", "1113001005", "0000001"},  // number
        {"1013001005", "1113001005", "0011111"},  // 4/2: format, code "30", no qualifier, no partition, no number
        {"1 13001005", "1113001005", "0011111"},  // no format: no cells but the stations
        {"1 13001005", "1-13001005", "0010000"},  // two other bytes of no format: the format lights
        {"1013001005", "1003001005", "0000000"},  // 4/2: the code's first digit is not shown
        {"1002001005", "1003001005", "0001000"},
    };
    for (const auto &c : cases) {
        PanelImage.fill(0);
        std::memcpy(PanelImage.data() + 522, c.ref, 10);
        Show("2.10", &TFormCMX4::TabSheet_GPRS);
        std::memcpy(PanelImage.data() + 522, c.image, 10);
        form->PageControl1Change();
        QString lit;
        for (int col = 1; col <= 7; ++col) {
            const TFieldBinding *b = form->PageFields(form->TabSheet_GPRS).FindCell(form->StringGrid5, col, 1);
            ASSERT_NE(b, nullptr) << col;
            lit += b->Changed() ? QLatin1Char('1') : QLatin1Char('0');
        }
        EXPECT_EQ(lit, QLatin1String(c.lit)) << c.image << " / " << c.ref;
    }
}

TEST_F(Lt2Page, PickerRoundTripThroughTheButtons)
{
    PanelImage.fill(0);
    std::memcpy(PanelImage.data() + 522 + 30, "1113001005", 10);  // record 3 (row 7), CID
    std::memcpy(PanelImage.data() + 522 + 20, "104  ", 5);         // record 2 (row 5), 4/2
    Show("2.10", &TFormCMX4::TabSheet_GPRS);
    // A row of another format: nothing opens, nothing is written.
    const TPanelImage before = PanelImage;
    form->GprsButtons[4]->click();
    EXPECT_EQ(PanelImage, before);
    EXPECT_EQ(form->StringGrid5->Row(), 5);
    struct {
        bool ok, choose;
        const char *bytes;
    } rows[] = {{false, true, "113001005"}, {true, false, "113001005"}, {true, true, "313004017"}};
    for (const auto &r : rows) {
        std::memcpy(PanelImage.data() + 552, "1113001005", 10);
        form->PageControl1Change();
        bool opened = false;
        QTimer::singleShot(0, [&] {
            TFormCID *p = FormCID;
            ASSERT_NE(p, nullptr);
            opened = p->isVisible();
            EXPECT_EQ(p->Caption(), "Wejście 4 naruszone - kod CID");
            EXPECT_EQ(p->Panel1->Caption(), "1 130 01 005");
            int i = -1;
            if (r.choose)
                for (int k = 0; k < p->ComboBox2->Items().Count(); ++k)
                    if (p->ComboBox2->Items()[k].startsWith("3-130")) i = k;
            p->ComboBox2->SetItemIndex(i);
            p->ComboBox2Change();
            p->SE_pp->SetValue(4);
            p->SE_nnn->SetValue(17);
            r.ok ? p->BitBtn1->click() : p->BitBtn2->click();
        });
        form->GprsButtons[6]->click();
        EXPECT_TRUE(opened);
        EXPECT_EQ(Bytes(553, 9), QByteArray(r.bytes)) << r.ok << r.choose;
    }
    EXPECT_EQ(form->StringGrid5->Cells(8, 7), "Włamanie - koniec");
    EXPECT_EQ(form->StringGrid5->Cells(5, 7), " X");
    EXPECT_EQ(form->StringGrid5->Cells(6, 7), "04");
    FormCID->CaptionPrefix = "Wejście 4 naruszone";
    FormCID->FormShow();
    KeepShot(FormCID, QStringLiteral("cmx_cid_picker.png"));
}

// From 4.09 "_" is a text character: one read from the module stays through an edit elsewhere
// in the field, and a typed one is stored (the DWNL password and an SMS control word).
TEST_F(CmxPages, UnderscoreInTextFieldsIsKeptAndTyped)
{
    std::memcpy(PanelImage.data() + 756, "a_b_c_", 6);
    Module("4.09");
    EXPECT_EQ(form->EditHdwnl->Text(), QStringLiteral("a_b_c_"));
    form->EditHdwnl->setFocus();
    form->EditHdwnl->SetSelStart(2);
    ui::Type(form->EditHdwnl, QStringLiteral("Q"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + 756, 6), QByteArray("a_Q_c_"));
    form->EditHdwnl->SetSelStart(0);
    ui::Type(form->EditHdwnl, QStringLiteral("_"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + 756, 6), QByteArray("__Q_c_"));

    const int word = CmxSmsWord1;
    std::memcpy(PanelImage.data() + word, "_on__x", 6);
    form->show();
    form->PageControl1->SetActivePage(form->TabSheet2);
    form->PageControl1Change();
    TStringGrid *g = form->StringGrid4;
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("_on__x"));
    ASSERT_TRUE(g->FocusCell(1, 1));
    g->setFocus();
    g->ShowEditor();
    ASSERT_TRUE(g->EditorMode());
    g->InplaceEditor()->SetSelStart(5);
    ui::Type(g->InplaceEditor(), QStringLiteral("_"));
    g->HideEditor();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + word, 6), QByteArray("_on___"));
}
