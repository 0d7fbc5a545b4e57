// The KV-5 and KV-6 editors end to end over the TTL service link: the real
// menu commands connect, read the panel into the editor, an edit in the
// editor's grid lights red, the write sends it, the panel stand-in holds the
// byte and the cell is white again.
#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "kv5kv6/UnitDane5.h"
#include "kv5kv6/UnitDane6.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/UiInput.h"
#include "tests/devices/PanelSession.h"
#include "tests/devices/Pty.h"
#include "tests/devices/ServicePort.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
// The path is built from the executable's own directory, so the working directory the tests are
// started from does not matter.
QString KeyFile() { return QDir(QCoreApplication::applicationDirPath()).filePath("linkkeys.bin"); }
// QByteArray copies the bytes here, so a result taken before an edit keeps its values when
// PanelImage changes later.
QByteArray ImageBytes(int a, int n) { return QByteArray(reinterpret_cast<const char *>(&PanelImage[a]), n); }

// Each test runs Connect, Read and Write in that order. Every step waits for a message box text in
// shown and clears the list before returning, so the next step can compare the whole list with the
// one text it expects.
class EditorLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        LogClear();
        ASSERT_TRUE(pty.Ok());
        ASSERT_TRUE(panel.KeysOk());
        ASSERT_TRUE(LoadLinkKeys());
        // The pseudo-terminal goes under the same port name that Form1->PortRS gets below; with
        // different names the editor would not open this line.
        pty.Attach("Com2");
        CreateStartupWindows();
        ASSERT_TRUE(dir.isValid());
        DataDir = dir.path() + QLatin1Char('/');
        DataFileIndex.clear();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        // Message boxes are answered here without a user: the text is recorded and No returned.
        // The waits in Connect, Read and Write end on these records.
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            shown << t;
            return int(T10Dlg::No);
        });
        SerialPort->SetHangUpDelays(0, 0);
        SerialPort->SetWriterPauses(50, 2000);
        FormModProc->Times.KeepAliveIdle = 60000;
        Form1->PortRS.SetName("Com2");
        Form1->Tag = 0;
        Form1->resize(1280, 900);
        Form1->show();
    }
    void TearDown() override
    {
        // The answerer captured this fixture, so it is removed before the fixture goes away.
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    QString Log() const { return LogLines().join('\n'); }

    // The local connection command; the panel, at the identifiers of the new data, answers it.
    void Connect(bool kv5)
    {
        // The else pairs with if (kv5) although ASSERT_TRUE expands to an if/else of its own;
        // gtest builds its macros to allow this.
        if (kv5) ASSERT_TRUE(SelectPanelType(4));
        else Form1->KV10V4plus1Click(Form1->KV51);
        // Queued before the menu command is triggered, because the callback needs the wait dialog
        // that the command brings up. It runs when events are next processed, hence kv5 is
        // captured by value. A failed assertion inside leaves only the lambda: the service is then
        // not started and the wait for modem_ready_ below fails too.
        QTimer::singleShot(0, [this, kv5] {
            auto wait = [] { return qobject_cast<QDialog *>(Form1->LocalWaitDialog); };
            ASSERT_TRUE(WaitFor([&] { return wait() && wait()->isVisible(); }, 2000));
            panel.Identifier = kv5 ? ImageBytes(pv::HasCent.a, 8) : ImageBytes(pv::has_cent.a, 3);
            panel.Password = kv5 ? ImageBytes(pv::HasKomp.a, 8) : ImageBytes(pv::has_komp.a, 3);
            line.StartService();
        });
        Form1->ApplyUserRights();
        (kv5 ? Form1->KV5v1RS2321 : Form1->KV6v4RS2321)->trigger();
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, 4000)) << Log().toStdString();
        ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
        shown.clear();
        Form1->AppIdle();
    }
    // A read of the panel whose image holds `panelImage`.
    void Read(const QByteArray &panelImage)
    {
        panel.Image = panelImage.left(1024);
        panel.Image5 = panelImage.leftJustified(2048, '\0');
        ASSERT_TRUE(Form1->Odczyt1->isEnabled());
        Form1->Odczyt1->trigger();
        // The message alone is not enough: the link must also be back in modem_ready_ before the
        // next command is given.
        ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == modem_ready_; }, 10000)) << Log().toStdString();
        ASSERT_EQ(shown, QStringList{"Odczytano dane centrali."});
        shown.clear();
    }
    void Write()
    {
        Form1->AppIdle();
        ASSERT_TRUE(Form1->Zapis1->isEnabled());
        Form1->Zapis1->trigger();
        ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == modem_ready_; }, 10000)) << Log().toStdString();
        ASSERT_EQ(shown, QStringList{"Zapisano dane do centrali."});
        shown.clear();
    }
    // The first character goes to the grid and opens the in-place editor, which takes the rest and
    // the Return. For "52" the grid gets 5 and the editor gets 2.
    static void Type(TStringGrid *g, int col, int row, const QString &text)
    {
        ASSERT_TRUE(g->FocusCell(col, row));
        g->setFocus();
        ui::Type(g, text.left(1));
        ASSERT_TRUE(g->EditorMode());
        if (text.size() > 1) ui::Type(g->InplaceEditor(), text.mid(1));
        ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    }
    // The fill of a cell, read while another cell is current.
    static TColor Fill(TStringGrid *g, int col, int row, int otherCol)
    {
        // otherCol must differ from col, otherwise the sample could show the current cell's look
        // instead of its plain fill.
        g->FocusCell(otherCol, row);
        QApplication::processEvents();
        const QImage img = g->viewport()->grab().toImage();
        const TRect r = g->CellRect(col, row);
        // One pixel near the lower right corner stands for the fill, so the cell has to be within
        // the visible part of the grid.
        return FromQColor(img.pixelColor(r.Right - 3, r.Bottom - 3));
    }

    // line is built from pty and panel, so it is declared after them: members are constructed in
    // this order and destroyed in reverse.
    TPty pty;
    TPanelSession panel{KeyFile()};
    TServicePort line{pty, panel};
    QTemporaryDir dir;
    QStringList shown;
};
}  // namespace

TEST_F(EditorLink, Kv5LineTypeReadEditedWrittenAndWhiteAgain)
{
    panel.Type = 80;
    panel.Kv5Table = 10;
    Connect(true);
    EXPECT_EQ(int(Kv5Version), 10);
    const int rec = pv::TypCzWe0.a + 8;  // input 3, byte 0
    // The image starts as a copy of the editor's own data, so after the read only the bytes set
    // here differ from it.
    QByteArray image = ImageBytes(0, 1024);
    image[rec] = char(0x92);  // bit 7, line type 1, reaction 2
    Read(image);
    Form1->Dane1Click();
    ASSERT_NE(FormKV5, nullptr);
    TFormKV5 *f = FormKV5;
    f->PageControl1->SetActivePage(f->TabSheet3);
    f->PageControl1Change();
    QApplication::processEvents();
    TStringGrid *g = f->SG_We5;
    EXPECT_TRUE(g->Cells(2, 3).startsWith("1:"));
    EXPECT_EQ(Fill(g, 2, 3, 4), clWindow);

    Type(g, 2, 3, "4");
    // 0x92 is 1001 0010. Typing 4 replaces the 1 in bits 4-6, giving 1100 0010, or 0xC2; bit 7 and
    // the reaction in the low half stay.
    EXPECT_EQ(PanelImage[rec], 0xC2);
    EXPECT_EQ(Fill(g, 2, 3, 4), clChanged);
    Write();
    EXPECT_EQ(std::uint8_t(panel.Image5[rec]), 0xC2);
    // The reference takes the written byte as well, which makes the cell equal to it again and so
    // white.
    EXPECT_EQ(PanelImageRef[rec], 0xC2);
    EXPECT_EQ(Fill(g, 2, 3, 4), clWindow);
}

TEST_F(EditorLink, Kv6ReactionTypeAndInputCodeReadEditedWrittenAndWhiteAgain)
{
    panel.Type = 100;
    Connect(false);
    ASSERT_EQ(int(DeviceType), 100);
    // Inputs count from 1 on screen and from 0 in the tables, so input 2 is at offset 1 and input
    // 3 at offset 2.
    const int react = pv::typ_wejscia.a + 1;  // input 2
    const int code = pv::_alarm_lin.a + 2;   // alarm code of input 3
    QByteArray image = ImageBytes(0, 1024);
    image[react] = 0x03;
    image[code] = 0x13;
    Read(image);
    Form1->Dane1Click();
    ASSERT_NE(FormKV6, nullptr);
    TFormKV6 *f = FormKV6;
    f->PC1->SetActivePage(f->TabSheetWe);
    f->PC1Change();
    QApplication::processEvents();
    TStringGrid *we = f->SG_we;
    EXPECT_TRUE(we->Cells(5, 2).startsWith("3:"));
    Type(we, 5, 2, "7");
    EXPECT_EQ(PanelImage[react], 0x07);
    EXPECT_EQ(Fill(we, 5, 2, 4), clChanged);

    f->PC1->SetActivePage(f->TabSheetMon);
    f->PageControl2->SetActivePage(f->TabSheet14);
    f->PC1Change();
    QApplication::processEvents();
    TStringGrid *kody = f->SG_KodyWE;
    // The low half-byte is the first digit shown: 0x13 reads "31", and "52" typed below is stored
    // as 0x25.
    EXPECT_EQ(kody->Cells(3, 1).trimmed(), "31");
    Type(kody, 3, 1, "52");
    EXPECT_EQ(PanelImage[code], 0x25);
    EXPECT_EQ(Fill(kody, 3, 1, 2), clChanged);

    // A single write carries both edits, made on different pages.
    Write();
    EXPECT_EQ(std::uint8_t(panel.Image[react]), 0x07);
    EXPECT_EQ(std::uint8_t(panel.Image[code]), 0x25);
    EXPECT_EQ(Fill(kody, 3, 1, 2), clWindow);
    // Fill grabs the grid's viewport, so the inputs page is brought back before its cell is
    // sampled.
    f->PC1->SetActivePage(f->TabSheetWe);
    f->PC1Change();
    QApplication::processEvents();
    EXPECT_EQ(Fill(we, 5, 2, 4), clWindow);
}

// Ctrl+Z in a field of the KV-6 editor is the menu's Write: it starts from the field, the
// panel gets the field's bytes as read and the field shows them still.
TEST_F(EditorLink, Kv6WriteShortcutFromAFieldWritesTheFieldAsRead)
{
    panel.Type = 100;
    Connect(false);
    ASSERT_EQ(int(DeviceType), 100);
    const int tel = pv::tel_dwnl.a;
    QByteArray image = ImageBytes(0, 1024);
    // Eight bytes hold sixteen half-bytes: the digits 1 to 7, then F in the remaining nine.
    const QByteArray phone = QByteArray::fromHex("1234567FFFFFFFFF");
    image.replace(tel, 8, phone);
    Read(image);
    Form1->Dane1Click();
    ASSERT_NE(FormKV6, nullptr);
    TFormKV6 *f = FormKV6;
    f->PC1->SetActivePage(f->TabSheetOpc);
    f->PC1Change();
    // This local hides the fixture's shown, which is why the list is written this->shown from here
    // on.
    const QString shown = f->TelDwnlPC->Text();
    ASSERT_FALSE(shown.isEmpty());
    Form1->activateWindow();
    f->TelDwnlPC->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Form1 && f->TelDwnlPC->hasFocus(); }, 5000));
    panel.Image.replace(tel, 8, QByteArray(8, '\0'));  // what the write brings back is seen
    Form1->AppIdle();
    // Nothing was changed: the write asks whether to write all the same; yes.
    T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
        // The text is added before the count is tested, so the question sees size 1 and gets Yes,
        // and the closing message sees 2 and gets No. This relies on Read having left the list
        // empty.
        this->shown << t;
        return int(this->shown.size() == 1 ? T10Dlg::Yes : T10Dlg::No);
    });
    EXPECT_TRUE(ui::ShortcutKey(f->TelDwnlPC, Qt::Key_Z, Qt::ControlModifier));
    ASSERT_TRUE(WaitFor([&] { return this->shown.size() == 2 && CommState == modem_ready_; }, 10000)) << Log().toStdString();
    EXPECT_EQ(this->shown.last(), QStringLiteral("Zapisano dane do centrali."));
    EXPECT_EQ(panel.Image.mid(tel, 8).toHex(), phone.toHex());
    EXPECT_EQ(f->TelDwnlPC->Text(), shown);
}
