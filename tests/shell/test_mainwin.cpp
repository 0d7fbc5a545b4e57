// Start-up order, the main window's menus, settings and shut-down.
#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include "comm/UnitKonf.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "tests/shell/ShellTestUtil.h"
#include "platform/SingleInstance.h"
#include "platform/T10Settings.h"
#include "shell/Drukuj.h"
#include "shell/Startup.h"
#include "shell/UnitEventSort.h"
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "shell/UnitTesty.h"

namespace {
// Creates the start-up windows for each test and checks the main window from outside: creation
// order and first state, menu captions and shortcuts, settings kept in the registry store, and the
// questions asked on closing. SetUp resets the shared globals first and keeps the returned list of
// window names. The settings tests change globals and form fields, call WriteSettings or
// ReadSettings, and look at the store directly through TRegistry under RegistryKey. The
// second-instance test does without the fixture, because it calls the program's own start function
// and expects no window to exist afterwards.
struct MainWindowTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        order = CreateStartupWindows();
    }
    void TearDown() override { DestroyStartupWindows(); }
    QStringList order;
};
}

TEST_F(MainWindowTest, WindowsAreCreatedInTheirOrderWithTheirClasses)
{
    const QStringList expected = {"Form1", "FormKonf", "FormKeypad", "FormTesty", "FormLcdWe", "FormPager",
                                  "FormZegar", "FormAwarie", "FormOnLnOff", "FormModem", "FormModProc",
                                  "FormKeypad5", "FormHaslo", "FormKeypad6", "FormRsCon",
                                  "FormEventSort", "FormDrukuj", "FormDrukSG",
                                  "FormPrn", "FormNewPswd", "FormIdList", "FormNewPlt", "FormProgUser",
                                  "FormNowaCz", "FormLVLST", "FormCID"};
    // One comparison of the joined names covers the order, the count and any missing window, and a
    // failure prints both lists whole.
    EXPECT_EQ(order.join(","), expected.join(","));
    // The meta object gives a class's own name only if the class declares Q_OBJECT; otherwise the
    // name of its base comes back.
    EXPECT_STREQ(Form1->metaObject()->className(), "TForm1");
    EXPECT_STREQ(FormTesty->metaObject()->className(), "TFormTesty");
    EXPECT_STREQ(FormHaslo->metaObject()->className(), "TFormHaslo");
    EXPECT_STREQ(FormEventSort->metaObject()->className(), "TFormEventSort");
    EXPECT_STREQ(FormDrukuj->metaObject()->className(), "TFormDrukuj");
    // State before the message loop.
    EXPECT_EQ(CurrentUser, -1);
    EXPECT_EQ(DeviceType, 80);
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(Form1->Tag, 6666);
    EXPECT_EQ(Form1->TmrRsTout->interval(), 2000);
    EXPECT_EQ(RegistryKey, QStringLiteral("Software\\Velmo\\") + TForm1::ProgramName());
    EXPECT_EQ(FilePassword, QStringLiteral("7395"));
    // The main window is not shown in this test, so isVisible would be false for any tool bar;
    // isVisibleTo asks whether the bar would appear along with the window.
    EXPECT_FALSE(Form1->ToolBar3->isVisibleTo(Form1));  // no service switch
    EXPECT_FALSE(Form1->N16->isVisible());
    EXPECT_FALSE(Form1->ToolButtonCancel->isEnabled());
    EXPECT_TRUE(DataDir.endsWith(QStringLiteral("/Dane/")));
    EXPECT_TRUE(QDir(DataDir).exists());
}

TEST(Startup, SecondInstanceEndsAtOnce)
{
    // This object holds the instance lock until the test ends, so RunProgram meets it as a program
    // already running.
    TSingleInstance first;
    ASSERT_TRUE(first.Acquire(ProgramFileName()));
    QString shown;
    // The hook takes the place of the message and records its text, so nobody has to dismiss it.
    StartupHooks().Information = [&](const QString &, const QString &text) { shown = text; };
    EXPECT_EQ(RunProgram(), 0);
    // No main form means that the start was given up before the windows were created.
    EXPECT_EQ(Form1, nullptr);
    EXPECT_TRUE(shown.contains(QStringLiteral("jest już uruchomiony"))) << shown.toStdString();
}

TEST_F(MainWindowTest, EveryMenuItemHasItsCaptionAndShortcut)
{
    // An empty shortcut is checked as well: an action without one gives an empty string, so an
    // added shortcut fails the test.
    struct Row { const char *name, *caption, *shortcut; };
    const Row rows[] = {
        {"Otwrz1", "Otwórz...", "F3"}, {"Zapisz1", "Zapisz", "F2"}, {"Zapiszjako1", "Zapisz jako...", "Shift+F2"},
        {"Zmianahasa1", "Zmiana hasła", ""}, {"Uytkownicyprogramu1", "Użytkownicy programu", ""},
        {"ImportujdaneDOS1", "Importuj dane DOS", ""}, {"Wyjcie1", "Wyjście z programu", "Alt+X"},
        {"Dane1", "Dane", "Ctrl+D"}, {"Zdarzenia1", "Zdarzenia", "Ctrl+L"},
        {"KonwertujdowersjiA1", "Konwertuj do wersji +", ""}, {"KonwertujdowersjiB1", "Konwertuj do wersji -", ""},
        {"Konfiguracja2", "Konfiguracja", ""}, {"RS2321", "RS-232", "Alt+R"}, {"Modem1", "Modem", "Alt+T"},
        {"Pol_KV10H", "KV10 (RS-232, bez użycia manipulatora)", "Ctrl+1"}, {"KV6v4RS2321", "KV6 - RS232(TTL)", "Ctrl+6"},
        {"KV5v1RS2321", "KV5 - RS232(TTL)", "Ctrl+5"}, {"Zakocz1", "Zakończ komunikację      ", ""},
        {"Odczyt1", "Odczyt", "Ctrl+O"}, {"Zapis1", "Zapis", "Ctrl+Z"}, {"Odczytzdarze1", "Odczyt zdarzeń", "Ctrl+E"},
        {"OnLine1", "On-Line", "Ctrl+I"}, {"Oprogramie1", "O programie...", ""}, {"Pomoc2", "P&omoc", ""},
        {"KV51", "KV&5V1.01", ""}, {"KV5V1081", "KV5V1.08,09,10...", ""}, {"KV6V21", "KV6V2 (v2.00 - v3.03)", ""},
        {"KV6V4plus1", "KV&6+ (v3.04, v4.xx, v5.xx)", ""}, {"KV6v61", "KV6v6", ""}, {"KV10V21", "KV10V&2", ""},
        {"KV10V31", "KV10V&3", ""}, {"KV10V4plus1", "KV10+ (v.&4.0-4.2)", ""}, {"KV10v431", "KV10+ (v.4.3-4. 5)", ""},
        {"KV10v461", "KV10+ (v4.6,4.7...)", ""}, {"ObdiornikradiowyWR24K1", "Sterownik radiowy VO-2D/RU-4D/WQ-4K", ""},
        {"ModuCMX41", "Moduł GSM", ""}, {"Zuruvurad1", "Kontroler Systemu Bezprzewodowego", ""},
    };
    for (const Row &r : rows) {
        QAction *a = FindAction(QString::fromLatin1(r.name));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(r.caption)) << r.name;
        // Portable text keeps the key names the same on each platform and in each language, such
        // as Ctrl+D.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(r.shortcut)) << r.name;
    }
    EXPECT_EQ(Form1->Plik1->title(), QStringLiteral("&Plik"));
    EXPECT_EQ(Form1->System1->title(), QStringLiteral("&Centrala"));
    EXPECT_EQ(Form1->Komunikacja1->title(), QStringLiteral("&Komunikacja"));
    EXPECT_EQ(Form1->Pomoc1->title(), QStringLiteral("P&omoc"));
    EXPECT_EQ(Form1->Nowacentrala1->title(), QStringLiteral("Nowy"));
    EXPECT_EQ(Form1->Polacz_z->title(), QStringLiteral("Połącz lokalnie z..."));
    // New items carry their device types; recent files hidden until filled.
    const std::pair<const char *, int> tags[] = {{"KV51", 80}, {"KV5V1081", 88}, {"KV6V21", 98}, {"KV6V4plus1", 100},
                                                 {"KV6v61", 102}, {"KV10V21", 2}, {"KV10V31", 3},
                                                 {"KV10V4plus1", 4}, {"KV10v431", 5}, {"KV10v461", 6}};
    // The device type travels in the action's data, so a wrong number here would start new data of
    // another panel type.
    for (const auto &[n, tag] : tags) EXPECT_EQ(FindAction(QString::fromLatin1(n))->data().toInt(), tag) << n;
    for (QAction *f : Form1->RecentItems) EXPECT_FALSE(f->isVisible());
    // Tool hints.
    EXPECT_EQ(Form1->ToolButtonCancel->toolTip(), QStringLiteral("Przerwij transmisję"));
    EXPECT_EQ(Form1->ToolButtonOnLn->toolTip(), QStringLiteral("Tryb ON-LINE"));
    EXPECT_EQ(Form1->ToolButton8->toolTip(), QStringLiteral("Wyjście z programu"));
    EXPECT_EQ(Form1->ToolButton2->toolTip(), QStringLiteral("Tablica HEX"));
    EXPECT_EQ(Form1->ToolButton7->menu(), Form1->PopupMenuPrn);
    // The hint hide pause is 10 s.
    for (QAction *a : {Form1->ToolButtonRd, Form1->ToolButton8, Form1->ToolButton2}) {
        QWidget *w = nullptr;
        // widgetForAction gives null for a tool bar that does not hold the action, so the bars are
        // tried in turn until one has it.
        for (QToolBar *t : {Form1->ToolBar1, Form1->ToolBar2, Form1->ToolBar3})
            if (!w) w = t->widgetForAction(a);
        ASSERT_NE(w, nullptr) << a->objectName().toStdString();
        EXPECT_EQ(w->toolTipDuration(), 10000) << a->objectName().toStdString();
    }
}

namespace {
// Reads the stored bytes without going through ReadSettings, so the test sees the value as it lies
// in the store and not as decoded.
QByteArray RawValue(const QString &name)
{
    TRegistry r(RegistryKey);
    return r.Read(name).toByteArray();
}
}

TEST_F(MainWindowTest, SettingsRoundTripWithTheIdentifierProtected)
{
    QTemporaryDir dir;
    Form1->PortRS.SetName(QStringLiteral("USB0"));
    Form1->PortRS.Baud = 9;       // forced back to 4800
    Form1->ModemRS.Baud = 7;      // kept
    Form1->ModemRS.SetName(QStringLiteral("ACM1"));
    Form1->ModemRS.Rings = 5;
    DefaultComputerPassword = QStringLiteral("A1B2C3");
    // Six entries are written first and two afterwards, so the second write has to clear f3 to f6;
    // entries left behind would come back on reading.
    RecentFiles = QStringList{"/a/1.K04", "/a/2.K04", "/a/3.K04", "/a/4.K04", "/a/5.K04", "/a/6.K04"};
    DataDir = dir.path() + "/data";
    Form1->WriteSettings();
    EXPECT_FALSE(RawValue("DID").contains("A1B2C3"));  // a link credential is not kept in the clear
    RecentFiles = QStringList{"/a/1.K04", "/a/2.K04"};
    Form1->WriteSettings();

    // The fields are wiped between writing and reading, so the values found later can only come
    // from the store.
    Form1->PortRS = TPortRecord{};
    Form1->ModemRS = TPortRecord{};
    DefaultComputerPassword.clear();
    RecentFiles.clear();
    DataDir.clear();
    Form1->ReadSettings();
    EXPECT_EQ(Form1->PortRS.Name(), QStringLiteral("USB0"));
    EXPECT_EQ(Form1->PortRS.Baud, 4);
    EXPECT_EQ(Form1->PortRS.Parity, 2);
    EXPECT_EQ(Form1->PortRS.RTS, 1);
    EXPECT_EQ(Form1->ModemRS.Name(), QStringLiteral("ACM1"));
    EXPECT_EQ(Form1->ModemRS.Baud, 7);
    EXPECT_EQ(Form1->ModemRS.Rings, 5);
    EXPECT_EQ(DefaultComputerPassword, QStringLiteral("A1B2C3"));
    // Pruned entries do not come back; missing values read as empty entries.
    EXPECT_EQ(RecentFiles, (QStringList{"/a/1.K04", "/a/2.K04", "", "", "", ""}));
    // The path was set without a slash at the end; reading adds it and makes the folder, which did
    // not exist before.
    EXPECT_EQ(DataDir, dir.path() + "/data/");
    EXPECT_TRUE(QDir(DataDir).exists());
}

TEST_F(MainWindowTest, WrongTypeOrSizeFallsBackToTheDefaultRecords)
{
    // The flag tells whether the stored value must be refused, which brings back the default port
    // records, or is accepted.
    struct Case { const char *value; QVariant stored; bool defaults; };
    // The port record is 288 bytes long, so 289 is one too many and is refused, while 10 bytes are
    // accepted and fill only the start of the record.
    const Case cases[] = {
        {"PortRS", QVariant(QStringLiteral("text")), true},
        {"ModemRS", QVariant(QByteArray(289, '\x01')), true},
        {"DataPath", QVariant(QByteArray(3, 'x')), true},
        {"PortRS", QVariant(QByteArray(10, '\x00')), false},  // shorter is read as far as it goes
    };
    for (const Case &c : cases) {
        {
            TRegistry r(RegistryKey);
            // An empty name clears the whole key, so the value written next is the only one
            // ReadSettings finds.
            r.Remove(QString());
            r.Write(QString::fromLatin1(c.value), c.stored);
        }
        Form1->PortRS = TPortRecord{};
        Form1->ModemRS = TPortRecord{};
        // The 6 is a marker: the expected 4 shows that the default record really replaced what was
        // there.
        Form1->ModemRS.Baud = 6;
        Form1->ReadSettings();
        SCOPED_TRACE(c.value);
        if (c.defaults) {
            EXPECT_EQ(Form1->PortRS.Name(), QStringLiteral("Com2"));
            EXPECT_EQ(Form1->ModemRS.Name(), QStringLiteral("Com4"));
            EXPECT_EQ(Form1->ModemRS.Baud, 4);
            EXPECT_EQ(Form1->ModemRS.Volume, 2);
            EXPECT_EQ(Form1->ModemRS.Rings, 2);
            EXPECT_EQ(Form1->ModemRS.Speaker, 1);
            EXPECT_EQ(Form1->ModemRS.Control, 1);
            EXPECT_EQ(Form1->ModemRS.ToneDialling, 1);
        } else {
            // Ten zero bytes give an empty name; Com2 here would mean that the short record had
            // been refused.
            EXPECT_EQ(Form1->PortRS.Name(), QString());
            EXPECT_EQ(Form1->ModemRS.Name(), QStringLiteral("Com4"));  // missing: its first-start defaults
        }
        // Forced line settings whatever was read.
        EXPECT_EQ(Form1->PortRS.Baud, 4);
        EXPECT_EQ(Form1->PortRS.Parity, 2);
        EXPECT_EQ(Form1->PortRS.DataBits, 4);
        EXPECT_EQ(Form1->PortRS.DTR, 1);
        EXPECT_EQ(Form1->PortRS.RTS, 1);
        EXPECT_EQ(Form1->ModemRS.Parity, 0);
        EXPECT_EQ(Form1->ModemRS.RTS, 1);
    }
}

TEST_F(MainWindowTest, RecentFileOfAnotherTypeIsSkipped)
{
    {
        TRegistry r(RegistryKey);
        r.Remove(QString());
        r.Write(QStringLiteral("f1"), QStringLiteral("/a/1.K04"));
        r.Write(QStringLiteral("f2"), QVariant(QByteArray(4, 'x')));
        r.Write(QStringLiteral("f3"), QStringLiteral("/a/3.K04"));
        TPortRecord usb;
        usb.SetName(QStringLiteral("USB0"));
        // The port is a valid record beside the bad f2, to show that one bad recent file does not
        // discard the other settings.
        r.WriteBinary(QStringLiteral("PortRS"), usb.ToBytes());
    }
    RecentFiles.clear();
    // Com1 is neither the stored USB0 nor the default Com2, so the three outcomes, read, defaulted
    // and untouched, can be told apart.
    Form1->PortRS.SetName(QStringLiteral("Com1"));
    Form1->ReadSettings();
    // f2 is skipped, f4 to f6 are missing and read as empty entries.
    EXPECT_EQ(RecentFiles, (QStringList{"/a/1.K04", "/a/3.K04", "", "", ""}));
    EXPECT_EQ(Form1->PortRS.Name(), QStringLiteral("USB0"));  // no fallback to the default records
}

TEST_F(MainWindowTest, CloseAsksAndWritesSettingsOrIsRefused)
{
    QStringList asked;
    // The answerer captures this by reference, so assigning it later changes the reply to the next
    // question; saveAnswer works the same way.
    int answer = T10Dlg::No;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) { asked << t; return answer; });
    TSaveAnswer saveAnswer = TSaveAnswer::Cancel;
    IoUi.SaveQuestion = [&](const QString &) { return saveAnswer; };
    // Marks the present data as unchanged, so the byte set next is what counts as an edit.
    NoteDataUnchanged();
    PanelImage[100] = 0x55;  // changed data: the save question comes
    Form1->show();
    // A modem session only brings the modem window forward.
    CommState = modem_ready_;
    EXPECT_FALSE(Form1->close());
    // The refusal comes before any question, so nothing has been asked yet.
    EXPECT_TRUE(asked.isEmpty());
    CommState = stop_;
    // No keeps the program running.
    EXPECT_FALSE(Form1->close());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Czy na pewno chcesz zamknąć program  ") + TForm1::ProgramName() + "? \r");
    // Cancel in the save question keeps it running.
    answer = T10Dlg::Yes;
    EXPECT_FALSE(Form1->close());
    // With the save question now answered No, closing gets past it and reaches the check of data
    // read from a panel.
    saveAnswer = TSaveAnswer::No;
    // Read data never saved: cancelling the Save As keeps it running.
    DataReadDone = true;
    // An empty file name stands for a cancelled dialog. The earlier Yes has agreed to save, so
    // this is what stops the close.
    T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });
    EXPECT_FALSE(Form1->close());
    EXPECT_EQ(asked.last(), QStringLiteral("Zapisać odczytane dane na dysku? "));
    T10Dlg::SetFileAnswerer(nullptr);
    DataReadDone = false;
    const QTemporaryDir data;
    // A path of this test's own shows below that the successful close wrote the settings.
    DataDir = data.path() + QStringLiteral("/x/");
    EXPECT_TRUE(Form1->close());
    TRegistry r(RegistryKey);
    EXPECT_EQ(r.ReadString("DataPath"), data.path() + QStringLiteral("/x/"));
    EXPECT_EQ(r.ReadBinary("PortRS").size(), 288);
    // The answerer refers to locals of this test, while TearDown still has windows to destroy
    // after they are gone.
    T10Dlg::SetAnswerer(nullptr);
}
