// The CMX editor pages through the real editor window: shown values, edits
// stored, changed highlight by bytes, and filling that never writes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <random>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "platform/FieldBinding.h"
#include "platform/VclGrid.h"
#include "shell/UnitTbl.h"
#include "tests/common/UiInput.h"
#include "tests/shell/ShellTestUtil.h"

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
        form->ModuleVersion = QString::fromLatin1(version);
        TFormCMX4::DataVersion = form->ModuleVersion;
        form->ApplyModuleVersion(form->ModuleVersion);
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
    form->grab().save(QStringLiteral("/tmp/cmx4_main.png"));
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
        form->grab().save(QStringLiteral("/tmp/cmx4_notify_%1.png").arg(QString(v).remove('.')));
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
    Show("4.09");
    form->grab().save(QStringLiteral("/tmp/cmx4_control.png"));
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
    form->grab().save(QStringLiteral("/tmp/cmx_lt2_main.png"));
    Show("1.09");
    form->grab().save(QStringLiteral("/tmp/cmx_lt1_main.png"));
}
