// End to end: the LCD keypads page reads a keypad from the stand-in, is edited
// and writes it back, through its own buttons and the real port component.
#include "comm/LcdTransfer.h"
#include "comm/SerialLink.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/devices/LcdKeypad.h"
#include "tests/kv10/Dane10Fixture.h"
#include "kv10/UnitDane10Lcd.h"
#include <QTabBar>

namespace {
// Runs the LCD page against a simulated keypad at the other end of a pseudo-terminal. SetUp builds
// the main windows, binds the terminal to the port name and opens it, then opens the data window
// on the LCD page. Transfer clicks a button and waits until CommState is back at stop_; messages
// that would open a dialog are collected in shown instead. The tests then compare keypad.Image,
// the far end, with LcdImages and the grid on the page.
class LcdPageLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateStartupWindows();
        LoadKv10Template(4);
        ASSERT_TRUE(Form1 && SerialPort && pty.Ok());
        pty.Attach("Com2");
        Form1->PortRS.SetName("Com2");
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        SerialPort->SetWriterPauses(1, 0);
        Form1->TmrRsTout->setInterval(150);
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            shown << t;
            return int(T10Dlg::Ok);
        });
        ASSERT_EQ(DeviceType, 4) << "the template's panel";
        Form1->resize(1280, 900);
        Form1->show();
        Form1->Dane1Click();
        ASSERT_NE(FormDn, nullptr);
        QApplication::processEvents();
        FormDn->PC1->SetActivePage(FormDn->TabSheetLCD);
        FormDn->PC1Change();
        lcd = FormDn->Lcd;
    }
    void TearDown() override
    {
        // The data window goes first, while the startup windows it was opened from still exist,
        // and the answerer is removed because it captures this fixture.
        delete FormDn;
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    void Transfer(TButton *button)
    {
        Form1->ApplyUserRights();
        ASSERT_TRUE(button->isEnabled());
        shown.clear();
        ui::Click(button);
        // If the click started nothing, CommState would still be stop_ and the wait below would
        // end at once as if the transfer had succeeded.
        ASSERT_NE(CommState, stop_);
        EXPECT_TRUE(WaitFor([] { return CommState == stop_; }, 120000));
        // The message may come after the state change, so it gets up to a second of its own.
        WaitFor([this] { return !shown.isEmpty(); }, 1000);
    }
    QByteArray KeypadSlot(int addr) const
    {
        return QByteArray(reinterpret_cast<const char *>(keypad.Image.data() + addr), 16);
    }

    TPty pty;
    // Built from pty, so it must stay declared after it.
    TLcdKeypad keypad{pty};
    QStringList shown;
    TDane10Lcd *lcd = nullptr;
};
}  // namespace

TEST_F(LcdPageLink, OdczytShowsTheKeypadAndZapisWritesTheEditBack)
{
    keypad.Image.fill(' ');
    keypad.Image[1] = '3';
    keypad.Image[2] = '0';
    keypad.Image[3] = '1';
    std::memcpy(keypad.Image.data() + LcdInputNamesAddr + 2 * 16, "Drzwi tylne     ", 16);
    const TLcdKeypadImage keypad1 = LcdImages[0];
    lcd->TCNrLcd->setCurrentIndex(1);
    lcd->PageControl1->SetActivePage(lcd->TabSheet4);
    lcd->PageControl1Change();

    Transfer(lcd->BitBtn1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Odczytano dane manipulatora LCD strefy 2.\rLCD v.3.01")});
    EXPECT_EQ(lcd->SGwe->Cells(1, 3), QStringLiteral("Drzwi tylne     "));  // the page was refreshed

    Dane10Test::TypeInto(lcd->SGwe, 1, 3, QStringLiteral("Brama"));
    Transfer(lcd->BitBtn2);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Zapisano dane manipulatora LCD strefy 2.")});
    EXPECT_EQ(KeypadSlot(LcdInputNamesAddr + 2 * 16), QByteArray("Brama           "));
    EXPECT_TRUE(LcdImages[0] == keypad1);  // only the shown keypad travelled
}

TEST_F(LcdPageLink, PrzerwijIsOnlyForTheLcdTransferAndEndsIt)
{
    keypad.Silent = true;
    Form1->AppIdle();
    EXPECT_FALSE(lcd->BitBtn3->isEnabled());
    ui::Click(lcd->BitBtn1);
    ASSERT_EQ(CommState, LCDrd_);
    Form1->AppIdle();
    ASSERT_TRUE(lcd->BitBtn3->isEnabled());
    ui::Click(lcd->BitBtn3);
    EXPECT_EQ(CommState, stop_);
    // 600 ms is four times the 150 ms timer interval set in SetUp, enough for a resend to show.
    Pump(600);  // past the response time: nothing is resent or reported
    EXPECT_EQ(keypad.Requests.size(), 1);
    EXPECT_TRUE(shown.isEmpty());
    Form1->AppIdle();
    EXPECT_FALSE(lcd->BitBtn3->isEnabled());
    EXPECT_EQ(Form1->PortRS.Parity, 2);  // even parity again
}
