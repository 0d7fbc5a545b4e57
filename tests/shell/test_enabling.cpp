// Command enabling by rights, link state and device type; the idle handler's
// per-run rules; panel change and the editor windows.
#include <gtest/gtest.h>
#include <algorithm>
#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>
#include "cmx/UnitGSM.h"
#include "core/UnitConst.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane5.h"
#include "kv5kv6/UnitDane6.h"
#include "shell/AppIdle.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "wireless/UnitRadio.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
struct EnablingTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        AppIdle::Remove();  // runs are driven by hand
        CurrentUser = 2;
        Form1->Tag = 0;     // no first port opening in these runs
    }
    void TearDown() override { DestroyStartupWindows(); }
};

constexpr std::uint16_t Bit(int n) { return std::uint16_t(1u << n); }
}

TEST_F(EnablingTest, CommandsFollowRightsStateAndDeviceType)
{
    const std::uint16_t all = 0xFFFF;
    const std::uint16_t readOnly = Bit(urReadData) | Bit(urReadEvents);
    struct Row {
        std::uint16_t rights; int state; int type;
        bool read, online, write, events, modem, save, konf, print;
    };
    const Row rows[] = {
        {all, stop_, 4, true, true, true, true, true, true, true, true},
        {all, modem_ready_, 4, true, true, true, true, true, true, false, true},
        {all, odczyt_, 4, false, false, false, false, true, true, false, true},
        {all, stop_, 244, true, false, true, false, false, true, true, false},
        {all, stop_, 225, true, false, true, true, true, true, true, false},
        {all, LCDrd_, 6, false, false, false, false, true, true, false, true},
        {readOnly, stop_, 4, true, true, false, true, false, false, false, false},
        {Bit(urWriteData), stop_, 4, false, false, false, false, false, false, false, false},
        {Bit(urSaveFiles) | Bit(urPrint), stop_, 80, false, false, false, false, false, true, false, true},
        {Bit(urTelephone) | Bit(urPortConfig), stop_, 100, false, false, false, false, true, false, true, false},
        {0, stop_, 4, false, false, false, false, false, false, false, false},
    };
    DataFileName = QStringLiteral("Obiekt.K04");  // Save needs a named file (tested with the file commands)
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "rights " << r.rights << " state " << r.state << " type " << r.type);
        ProgUsers[2].Rights = r.rights;
        CommState = TCommState(r.state);
        DeviceType = TDeviceType(r.type);
        Form1->ApplyUserRights();
        EXPECT_EQ(Form1->Odczyt1->isEnabled(), r.read);
        EXPECT_EQ(Form1->ToolButtonRd->isEnabled(), r.read);
        EXPECT_EQ(Form1->ToolButtonOnLn->isEnabled(), r.online);
        EXPECT_EQ(Form1->OnLine1->isEnabled(), r.online);  // the menu as the toolbar
        EXPECT_EQ(Form1->Zapis1->isEnabled(), r.write);
        EXPECT_EQ(Form1->ToolButtonWR->isEnabled(), r.write);
        EXPECT_EQ(Form1->Odczytzdarze1->isEnabled(), r.events);
        EXPECT_EQ(Form1->Zdarzenia1->isEnabled(), r.events);
        EXPECT_EQ(Form1->ToolButtonRdEv->isEnabled(), r.events);
        EXPECT_EQ(Form1->Modem1->isEnabled(), r.modem);
        EXPECT_EQ(Form1->ToolButtonModem->isEnabled(), r.modem);
        EXPECT_EQ(Form1->Zapisz1->isEnabled(), r.save);
        EXPECT_EQ(Form1->Zapiszjako1->isEnabled(), r.save);
        EXPECT_EQ(Form1->Konfiguracja2->isEnabled(), r.konf);
        EXPECT_EQ(Form1->ToolButtonKonf->isEnabled(), r.konf);
        EXPECT_EQ(Form1->ToolButton7->isEnabled(), r.print);
    }
    // A local link disables the modem commands.
    ProgUsers[2].Rights = all;
    CommState = stop_;
    DeviceType = 4;
    LocalLink = true;
    Form1->ApplyUserRights();
    EXPECT_FALSE(Form1->Modem1->isEnabled());
    // Nobody is logged in: every guarded command is off, nothing is indexed out of range.
    LocalLink = false;
    CurrentUser = -1;
    EXPECT_NO_THROW(Form1->ApplyUserRights());
    for (QAction *a : {Form1->Odczyt1, Form1->OnLine1, Form1->Zapis1, Form1->Odczytzdarze1, Form1->Modem1,
                       Form1->Zapisz1, Form1->Konfiguracja2, Form1->ToolButton7})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(EnablingTest, IdleHandlerRestsWhileNothingHappensAndNeverRunsInsideItself)
{
    ProgUsers[2].Rights = 0xFFFF;
    Form1->show();
    int runs = 0, depth = 0, deepest = 0;
    AppIdle::Install([&] {
        ++runs;
        deepest = std::max(deepest, ++depth);
        Form1->AppIdle();
        if (runs == 1) {  // a modal loop opened from the handler
            QEventLoop inner;
            QTimer::singleShot(30, &inner, &QEventLoop::quit);
            inner.exec();
        }
        --depth;
    });
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
    AppIdle::Remove();
    EXPECT_GE(runs, 1);
    EXPECT_LT(runs, 30);  // a few runs for the few events, not a run after run of its own
    EXPECT_EQ(deepest, 1);
}

TEST_F(EnablingTest, RadioReceiverCommandBringsTheOpenEditorToTheFront)
{
    Form1->show();
    Form1->ObdiornikradiowyWR24K1Click();
    ASSERT_NE(FormRadio, nullptr);
    QWidget *radio = FormRadio;
    DeviceType = 4;
    Form1->Dane1Click();
    ASSERT_NE(FormDn, nullptr);
    Form1->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(FormDn->parentWidget()));
    ASSERT_NE(Form1->MdiArea->activeSubWindow()->widget(), radio);
    const int before = int(DeviceType);
    Form1->ObdiornikradiowyWR24K1Click();
    EXPECT_EQ(FormRadio, radio);  // the same window, not a second one
    ASSERT_NE(Form1->MdiArea->activeSubWindow(), nullptr);
    EXPECT_EQ(Form1->MdiArea->activeSubWindow()->widget(), radio);
    EXPECT_EQ(int(DeviceType), before);
}

TEST_F(EnablingTest, IdleRunSetsCancelRs232CaptionAndEndsOnline)
{
    ProgUsers[2].Rights = 0xFFFF;
    struct Row { int state; int type; bool cancel; bool rs232; };
    const Row rows[] = {{stop_, 4, false, true},  {odczyt_, 4, true, true},     {LCDrd_, 6, false, true},
                        {modem_, 98, false, false}, {radio_transfer_, 80, false, false},
                        {zapis_, 100, true, true}, {modem_ready_, 102, true, true}, {stop_, 244, false, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "state " << r.state << " type " << r.type);
        CommState = TCommState(r.state);
        DeviceType = TDeviceType(r.type);
        Form1->AppIdle();
        EXPECT_EQ(Form1->ToolButtonCancel->isEnabled(), r.cancel);
        EXPECT_EQ(Form1->RS2321->isEnabled(), r.rs232);
        Form1->AppIdle();  // the events button follows the menu item as the previous run left it
        EXPECT_EQ(Form1->TB_events->isEnabled(), Form1->Odczytzdarze1->isEnabled());
    }
    // The CMX module has no on-line mode.
    DeviceType = 244;
    CommState = stop_;
    Form1->AppIdle();
    EXPECT_FALSE(Form1->OnLine1->isEnabled());
    // No keypad shows: the on-line states end.
    DeviceType = 4;
    CommState = online_;
    LocalLink = true;
    Form1->AppIdle();
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(LocalLink);
    CommState = modem_online_;
    Form1->AppIdle();
    EXPECT_EQ(CommState, modem_ready_);
    // Caption with the open file's name.
    DataFileName = QStringLiteral("/d/Sklep.K04");
    Form1->AppIdle();
    EXPECT_EQ(Form1->windowTitle(), TForm1::ProgramName() + QStringLiteral(" - Sklep"));
}

TEST_F(EnablingTest, FirstPortOpeningWaitsForTheRs232Command)
{
    ProgUsers[2].Rights = 0xFFFF;
    Form1->Tag = 6666;
    DeviceType = 80;  // KV-5: no RS-232 command yet
    Form1->AppIdle();
    EXPECT_EQ(Form1->Tag, 6666);
    DeviceType = 4;
    Form1->AppIdle();  // RS2321 enabled in this run: the opening is done
    EXPECT_EQ(Form1->Tag, 0);
}

TEST_F(EnablingTest, PanelChangeWritesTheModelAndKeepsOneEditorFamily)
{
    ModelPrefix = QStringLiteral("KV");
    Form1->show();  // editors of other families close when they show
    PanelImage[5] = '6';
    DeviceType = 6;
    Form1->PanelChanged();
    EXPECT_EQ(Form1->StatusText(1), QStringLiteral("KV10V6"));
    ASSERT_NE(FormDn, nullptr);
    EXPECT_EQ(Form1->MdiArea->subWindowList().size(), 1);

    // KV-5 with a version text: the KV-10 editor closes, the KV-5 one opens.
    DataFileRecord[DfOfs::Kv5Version] = 4;
    const char v[] = "1.08";
    for (int i = 0; i < 4; ++i) DataFileRecord[DfOfs::Kv5Version + 1 + i] = std::uint8_t(v[i]);
    DeviceType = 88;
    Form1->PanelChanged();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form1->StatusText(1), QStringLiteral("KV5V1.08"));
    EXPECT_EQ(FormDn, nullptr);
    ASSERT_NE(FormKV5, nullptr);
    DataFileRecord[DfOfs::Kv5Version] = 3;  // three characters: no version
    Form1->PanelChanged();
    EXPECT_EQ(Form1->StatusText(1), QStringLiteral("KV5"));

    // KV-6: telephone characters by type.
    PanelImage[5] = '4';
    DeviceType = 100;
    Form1->PanelChanged();
    EXPECT_EQ(Form1->StatusText(1), QStringLiteral("KV6V4"));
    EXPECT_FALSE(PhoneDigits.contains('#'));
    EXPECT_FALSE(PhoneDigits.contains('A'));
    DeviceType = 102;
    Form1->PanelChanged();
    EXPECT_TRUE(PhoneDigits.contains(QStringLiteral("#*abcd")));

    // The CMX module closes the panel editors.
    DeviceType = 244;
    Form1->PanelChanged();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form1->StatusText(1), QStringLiteral("CMX-4"));  // the module editor writes it when it activates
    EXPECT_EQ(FormKV5, nullptr);
    EXPECT_EQ(FormKV6, nullptr);
    EXPECT_NE(FormCMX4, nullptr);

    DeviceType = 50;
    Form1->PanelChanged();
    EXPECT_EQ(Form1->StatusText(1), QStringLiteral("???"));
}

// The KV-10 editor maximises when it becomes the active MDI child, also when it is opened again.
TEST_F(EnablingTest, Kv10EditorMaximisesOnActivation)
{
    DeviceType = 4;
    Form1->show();
    Form1->activateWindow();
    QCoreApplication::processEvents();
    Form1->Dane1Click();
    ASSERT_NE(FormDn, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(FormDn->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Form1->MdiArea->activeSubWindow(), sub);
    EXPECT_TRUE(sub->isMaximized());
    sub->showNormal();
    Form1->MdiArea->setActiveSubWindow(nullptr);
    EXPECT_FALSE(sub->isMaximized());
    Form1->Dane1Click();
    EXPECT_TRUE(sub->isMaximized());
}

TEST_F(EnablingTest, InfoMemoShowsAndStoresTheInfoArea)
{
    DeviceType = 98;
    Form1->Dane1Click();
    ASSERT_NE(FormKV6, nullptr);
    // Free text up to the first zero byte.
    const QByteArray text = "Sklep\r\nul. D\xb3uga";  // Windows-1250
    for (int i = 0; i < text.size(); ++i) DataFileRecord[DfOfs::Info + 1 + i] = std::uint8_t(text[i]);
    FormKV6->ShowInfo();
    EXPECT_EQ(FormKV6->Memo1->toPlainText(), QStringLiteral("Sklep\nul. Długa"));
    // Stored back: the whole area cleared first, at most 500 characters.
    DataFileRecord[DfOfs::Info + 509] = 0x77;
    FormKV6->Memo1->setPlainText(QString(600, 'x'));
    FormKV6->Memo1Exit();
    EXPECT_EQ(DataFileRecord[DfOfs::Info], 0);
    EXPECT_EQ(DataFileRecord[DfOfs::Info + 500], 'x');
    EXPECT_EQ(DataFileRecord[DfOfs::Info + 501], 0);
    EXPECT_EQ(DataFileRecord[DfOfs::Info + 509], 0);
    // Files of the older program keep ten lines of 50 characters.
    DataFileName = QStringLiteral("/d/stary.vld");
    for (int i = 0; i < 510; ++i) DataFileRecord[DfOfs::Info + i] = 0;
    for (int k = 0; k < 10; ++k) {
        DataFileRecord[DfOfs::Info + k * 51] = 1;
        DataFileRecord[DfOfs::Info + k * 51 + 1] = std::uint8_t('0' + k);
    }
    FormKV6->ShowInfo();
    EXPECT_EQ(FormKV6->Memo1->toPlainText(), QStringLiteral("0\n1\n2\n3\n4\n5\n6\n7\n8\n9"));
}
