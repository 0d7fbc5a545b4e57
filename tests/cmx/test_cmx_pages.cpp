// The CMX editor pages through the real editor window: shown values, edits
// stored, changed highlight by bytes, and filling that never writes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <random>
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
