// The port records and the configuration dialog: the record layout, every
// page control writing its field, the device list of the "Ports" setting,
// the data folder and the first-start records.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <QComboBox>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include "comm/PortRecord.h"
#include "comm/SerialLink.h"
#include "comm/UnitKonf.h"
#include "comm/UnitModem.h"
#include "comm/async64.h"
#include "core/SystemHelpers.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "platform/IniFile.h"
#include "platform/T10Settings.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/ReadOnlyPath.h"
#include "tests/common/UiInput.h"
#include "tests/devices/Pty.h"
#include "tests/shell/ShellTestUtil.h"
#include "tests/common/Shots.h"

// ---- record --------------------------------------------------------------------

TEST(PortRecord, FieldsLieAtTheirOffsetsAndComeBack)
{
    // Zeroing the whole record first gives known bytes to the gaps between fields and to the
    // unused tails of the short strings, so that the byte comparisons below are repeatable.
    TPortRecord r;
    std::memset(static_cast<void *>(&r), 0, sizeof r);
    r.StopBits = 2;
    r.Baud = 9;
    r.Parity = 4;
    r.DataBits = 3;
    r.SetName("Com5");
    r.DTR = 1;
    r.RTS = 1;
    r.Open = 1;
    r.SetModemName(QStringLiteral("Modem Łódź"));
    // Text fields keep their length in element 0 and the characters from element 1 on, with no
    // terminator. The count and the text have to be set together, here 3 and "ATZ".
    r.Reset[0] = 3;
    std::memcpy(r.Reset + 1, "ATZ", 3);
    r.Init1[0] = 2;
    r.Init1[1] = 'E';
    r.Init2[0] = 1;
    r.Init2[1] = 'Q';
    r.ToneDialling = 1;
    r.CheckSignals = 1;
    r.Speaker = 2;
    // The two bytes differ so that the stored order shows: 0x0302 has to come out as 02 03, low
    // byte first. Rings does the same with 05 06.
    r.Volume = 0x0302;
    r.AutoAnswer = 1;
    r.Rings = 0x0605;
    r.Control = 1;
    const QByteArray b = r.ToBytes();
    // The size has to hold before anything is looked up by offset. The last table row starts at
    // 276 and is 12 bytes long, which ends exactly at 288.
    ASSERT_EQ(b.size(), 288);
    struct At { int offset; QByteArray bytes; };
    // Each row gives an offset and the bytes expected from there. The offsets also fix the room of
    // each text: the modem name runs from 12 to 43, a length byte and 30 characters, and Init1
    // from 74 to 175, a length byte and 100. In the last row the zeros at 279 and 283 are the gaps
    // before the 16-bit Volume and Rings, and the one at 287 ends the record.
    const At table[] = {
        {0, QByteArray("\x02\x09\x04\x03", 4)},
        {4, QByteArray("\x04" "Com5", 5)},
        {9, QByteArray("\x01\x01\x01", 3)},
        {12, QByteArray("\x0a" "Modem \xa3\xf3" "d\x9f", 11)},  // Windows-1250
        {43, QByteArray("\x03" "ATZ", 4)},
        {74, QByteArray("\x02" "E", 2)},
        {175, QByteArray("\x01" "Q", 2)},
        {276, QByteArray("\x01\x01\x02\x00\x02\x03\x01\x00\x05\x06\x01\x00", 12)},
    };
    // Hex text keeps a mismatch readable for control bytes and Windows-1250 letters, and the
    // offset names the row that failed.
    for (const At &a : table) EXPECT_EQ(b.mid(a.offset, a.bytes.size()).toHex(), a.bytes.toHex()) << a.offset;

    // The way back is checked twice: the bytes have to be identical after a round trip, and the
    // texts have to decode again, including the letters outside ASCII. Input one byte short, 287
    // instead of 288, has to be refused.
    TPortRecord back;
    ASSERT_TRUE(back.FromBytes(b));
    EXPECT_EQ(back.ToBytes(), b);
    EXPECT_EQ(back.Name(), QStringLiteral("Com5"));
    EXPECT_EQ(back.ModemNameText(), QStringLiteral("Modem Łódź"));
    EXPECT_FALSE(back.FromBytes(b.left(287)));
}

// ---- dialog ---------------------------------------------------------------------

namespace {
// Gives each dialog test fresh windows, a temporary data folder, blank port records and an
// answerer that replaces message boxes. Tests drive the modal dialog through WhileShown, or
// through a timer of their own when they need to choose how it closes, and then look at the
// records, the data folder and the collected box texts.
class KonfTest : public ::testing::Test {
protected:
    // The windows have to exist before FormModem and Form1 are touched, so they are created first.
    // A failed check of the temporary folder ends SetUp here; the test body is then skipped, but
    // TearDown still runs.
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        ASSERT_TRUE(dir.isValid());
        // The data folder is held with its trailing separator; the tests below compare against
        // that form.
        DataDir = dir.path() + QLatin1Char('/');
        FormModem->IniPath = dir.filePath("modem.ini");  // not the one beside the program
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        // Message boxes are answered with OK at once, so none can block a test, and their texts
        // are collected in order. The lambda holds this, so it has to be taken out before the
        // fixture goes away.
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            shown << t;
            return int(T10Dlg::Ok);
        });
        Form1->PortRS = TPortRecord{};
        Form1->ModemRS = TPortRecord{};
    }
    void TearDown() override
    {
        // Both hooks may refer to objects of the test that is ending, such as the fixture or a
        // local folder name, so they are removed before the windows are destroyed.
        T10Dlg::SetAnswerer(nullptr);
        SetFolderBrowser(nullptr);
        DestroyStartupWindows();
    }
    // Shows the dialog, runs f while it shows, then presses OK.
    void WhileShown(const std::function<void()> &f)
    {
        // The timer is queued before exec(), which blocks, and fires inside the dialog's own event
        // loop; the references it captures stay valid because exec() has not returned yet. If the
        // first OK is refused, the dialog is still visible and this is noted. The folder in force
        // is then entered and OK pressed again, so that exec() can return instead of hanging the
        // test.
        QTimer::singleShot(0, [&] {
            f();
            FormKonf->BitBtn1->click();
            if (FormKonf->isVisible()) stayedOpen = true;
            FormKonf->Edit1->SetText(DataDir);
            FormKonf->BitBtn1->click();
        });
        FormKonf->exec();
    }
    QTemporaryDir dir;
    QStringList shown;
    // Set when the first OK left the dialog open. It is not cleared between calls of WhileShown,
    // so it speaks for all of them within one test.
    bool stayedOpen = false;
};
}  // namespace

TEST_F(KonfTest, EveryRsControlWritesItsFieldAtOnce)
{
    TPortRecord &rs = Form1->PortRS;
    // Set before the dialog shows: types below 16 leave the parity group enabled, as
    // ParityGroupIsUsableForKv10DataOnly checks.
    DeviceType = 4;
    struct Case {
        const char *what;
        std::function<void()> act;
        std::function<int()> field;
        int expected;
    };
    // Item index and stored value differ from group to group. Port item 2 stores "Com3", seen here
    // through its length byte 4; baud stores the index plus one, 0 giving 1 and 8 giving 9; data
    // bits item 0 stores 2; stop bits and parity store the index itself.
    const Case cases[] = {
        {"port", [] { FormKonf->RadioGroup1->SetItemIndex(2); }, [&] { return int(rs.PortName[0]); }, 4},
        {"baud", [] { FormKonf->RadioGroup2->SetItemIndex(0); }, [&] { return int(rs.Baud); }, 1},
        {"baud max", [] { FormKonf->RadioGroup2->SetItemIndex(8); }, [&] { return int(rs.Baud); }, 9},
        {"data", [] { FormKonf->RadioGroup3->SetItemIndex(0); }, [&] { return int(rs.DataBits); }, 2},
        {"stop", [] { FormKonf->RadioGroup4->SetItemIndex(2); }, [&] { return int(rs.StopBits); }, 2},
        {"parity", [] { FormKonf->RadioGroup5->SetItemIndex(3); }, [&] { return int(rs.Parity); }, 3},
        {"dtr", [] { FormKonf->CheckBoxDTR->SetChecked(false); }, [&] { return int(rs.DTR); }, 0},
        {"rts", [] { FormKonf->CheckBoxRTS->SetChecked(true); }, [&] { return int(rs.RTS); }, 1},
    };
    WhileShown([&] {
        for (const Case &c : cases) {
            // The field is read straight after the control changes, while the dialog is still
            // open, so a value written only on OK would fail here.
            c.act();
            EXPECT_EQ(c.field(), c.expected) << c.what;
        }
    });
    EXPECT_EQ(rs.Name(), QStringLiteral("Com3"));
}

TEST_F(KonfTest, EveryModemControlWritesItsFieldAtOnce)
{
    TPortRecord &m = Form1->ModemRS;
    struct Case {
        const char *what;
        std::function<void()> act;
        std::function<int()> field;
        int expected;
    };
    // The cases run in order on one record, each starting from what the one before left. Values
    // beyond a spin's range are stored clamped, 7 as 3 and 70 as 63. RadioGroup7 runs opposite to
    // its field: item 0 stores 1 and item 1 stores 0.
    const Case cases[] = {
        {"pulse", [] { FormKonf->RadioButtonImp->SetChecked(true); }, [&] { return int(m.ToneDialling); }, 0},
        {"tone", [] { FormKonf->RadioButtonTone->SetChecked(true); }, [&] { return int(m.ToneDialling); }, 1},
        {"signals", [] { FormKonf->CheckBoxDialChk->SetChecked(false); }, [&] { return int(m.CheckSignals); }, 0},
        {"speaker off", [] { FormKonf->RdBtnSpOFF->SetChecked(true); }, [&] { return int(m.Speaker); }, 0},
        {"speaker on", [] { FormKonf->RdBtnSpON->SetChecked(true); }, [&] { return int(m.Speaker); }, 2},
        {"speaker auto", [] { FormKonf->RdBtnSpAuto->SetChecked(true); }, [&] { return int(m.Speaker); }, 1},
        {"volume", [] { FormKonf->SpinEditVol->SetValue(3); }, [&] { return int(m.Volume); }, 3},
        {"volume clamped", [] { FormKonf->SpinEditVol->SetValue(7); }, [&] { return int(m.Volume); }, 3},
        {"manual answer", [] { FormKonf->RdBtnManR->SetChecked(true); }, [&] { return int(m.AutoAnswer); }, 0},
        {"auto answer", [] { FormKonf->RdBtnAutoR->SetChecked(true); }, [&] { return int(m.AutoAnswer); }, 1},
        {"rings", [] { FormKonf->SpinEditRing->SetValue(5); }, [&] { return int(m.Rings); }, 5},
        {"rings beyond an answer's count", [] { FormKonf->SpinEditRing->SetValue(70); }, [&] { return int(m.Rings); }, 63},
        {"manual control", [] { FormKonf->RadioGroup7->SetItemIndex(1); }, [&] { return int(m.Control); }, 0},
        {"auto control", [] { FormKonf->RadioGroup7->SetItemIndex(0); }, [&] { return int(m.Control); }, 1},
    };
    // These starting values differ from what the first case of each field expects, so a control
    // that writes nothing is noticed: Speaker goes from 1 to 0, 2 and back to 1.
    m.ToneDialling = 1;
    m.CheckSignals = 1;
    m.Speaker = 1;
    m.Volume = 2;
    m.AutoAnswer = 1;
    m.Rings = 2;
    m.Control = 1;
    WhileShown([&] {
        FormKonf->PageControl1->setCurrentWidget(FormKonf->TabSheet2);  // as the user's click
        for (const Case &c : cases) {
            c.act();
            EXPECT_EQ(c.field(), c.expected) << c.what;
        }
    });
}

TEST_F(KonfTest, ShowingThePagesWritesNothingAndShowsTheRecords)
{
    TPortRecord &rs = Form1->PortRS;
    TPortRecord &m = Form1->ModemRS;
    rs.SetName("USB0");  // no port item: kept until the user picks one
    rs.Baud = 4;
    rs.Parity = 2;
    m.SetModemName("Hayes");
    m.ToneDialling = 0;
    m.Speaker = 2;
    m.Volume = 0;  // out of the spin's range: shown as 1, not stored
    m.Rings = 4;
    m.Control = 0;
    // Taken before the dialog shows and compared after OK has closed it, so a write on showing, on
    // changing pages or on OK would be caught. Volume is the sharp case: the spin shows 1 while
    // the record has to keep 0.
    const QByteArray rsBefore = rs.ToBytes(), mBefore = m.ToBytes();
    WhileShown([&] {
        // -1 means that no item is selected, since "USB0" matches none of them.
        EXPECT_EQ(FormKonf->RadioGroup1->ItemIndex(), -1);
        // Baud is stored as the index plus one, so the record's 4 shows as item 3.
        EXPECT_EQ(FormKonf->RadioGroup2->ItemIndex(), 3);
        EXPECT_EQ(FormKonf->RadioGroup5->ItemIndex(), 2);
        FormKonf->PageControl1->setCurrentWidget(FormKonf->TabSheet2);
        EXPECT_EQ(FormKonf->EditModem->Text(), QStringLiteral("Hayes"));
        EXPECT_TRUE(FormKonf->EditModem->ReadOnly());
        EXPECT_TRUE(FormKonf->RadioButtonImp->Checked());
        EXPECT_TRUE(FormKonf->RdBtnSpON->Checked());
        EXPECT_EQ(FormKonf->SpinEditVol->Value(), 1);
        EXPECT_EQ(FormKonf->SpinEditRing->Value(), 4);
        // Control 0 is item 1, the reverse of the stored value.
        EXPECT_EQ(FormKonf->RadioGroup7->ItemIndex(), 1);
        EXPECT_FALSE(FormKonf->RadioGroup7->isEnabled());
        FormKonf->PageControl1->setCurrentWidget(FormKonf->TabSheet3);
        EXPECT_EQ(FormKonf->Edit1->Text(), DataDir);
    });
    EXPECT_EQ(rs.ToBytes(), rsBefore);
    EXPECT_EQ(m.ToBytes(), mBefore);
}

TEST_F(KonfTest, ParityGroupIsUsableForKv10DataOnly)
{
    // 15 and 16 stand on either side of the limit. The type is set before each showing of the
    // dialog.
    for (int t : {1, 4, 15, 16, 80, 100, 244}) {
        DeviceType = std::uint8_t(t);
        WhileShown([&] {
            EXPECT_EQ(FormKonf->RadioGroup5->isEnabled(), t < 16) << t;
            EXPECT_TRUE(FormKonf->RadioGroup1->isEnabled());
            // Being disabled stops only the user's input: with type 4
            // EveryRsControlWritesItsFieldAtOnce still sets these controls from code and finds the
            // fields written.
            EXPECT_FALSE(FormKonf->RadioGroup2->isEnabled());
            EXPECT_FALSE(FormKonf->CheckBoxDTR->isEnabled());
        });
    }
}

TEST_F(KonfTest, DeviceListWritesAndReadsThePortsSetting)
{
    // A pseudo-terminal gives a device path that exists on any machine and can really be opened at
    // the end of the test.
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TComm64::SetPortsSetting("Com3", QString());
    WhileShown([&] {
        // The list is indexed from 0, so entry 2 belongs to Com3. The built-in rule counts the
        // same way, which makes Com3 /dev/ttyS2.
        QComboBox *c = FormKonf->ComboDevice[2];
        EXPECT_EQ(c->currentText(), QStringLiteral("/dev/ttyS2"));
        // The built-in device is offered only where the machine has it.
        if (!QFileInfo::exists(QStringLiteral("/dev/ttyS2"))) {
            // The edit may show the path although the drop-down does not offer it, so the current
            // text and the items are checked separately.
            EXPECT_EQ(c->findText(QStringLiteral("/dev/ttyS2")), -1);
        }
        c->setEditText(pty.SlavePath());
        // Qt emits editingFinished on Return or loss of focus, not when code sets the text, so the
        // signal is sent by hand.
        emit c->lineEdit()->editingFinished();
        EXPECT_EQ(TComm64::DevicePath("Com3"), pty.SlavePath());
        // The port name is looked up without regard to case.
        EXPECT_EQ(TComm64::DevicePath("COM3"), pty.SlavePath());
        // Emptied: the built-in rule again, the setting removed.
        c->setEditText(QString());
        emit c->lineEdit()->editingFinished();
        EXPECT_EQ(TComm64::DevicePath("Com3"), QStringLiteral("/dev/ttyS2"));
        EXPECT_EQ(c->currentText(), QStringLiteral("/dev/ttyS2"));
        c->setEditText(pty.SlavePath());
        emit c->lineEdit()->editingFinished();
    });
    // Read from the stored key itself, so that the check does not depend on DevicePath.
    TRegistry ports(QStringLiteral("Software\\Velmo\\Tovra10\\Ports"));
    EXPECT_EQ(ports.ReadString("Com3"), pty.SlavePath());
    // Shown again: the device from the setting; the port opens on it.
    WhileShown([&] { EXPECT_EQ(FormKonf->ComboDevice[2]->currentText(), pty.SlavePath()); });
    // SetUp left the record blank, so it needs a port name before it can be opened.
    Form1->PortRS.SetName("Com3");
    EXPECT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    Form1->ClosePort(Form1->PortRS);
}

// ---- data folder ------------------------------------------------------------------

TEST_F(KonfTest, DataFolderIsCompletedAndRebuildsTheIndexOnlyWhenItChanges)
{
    QDir(dir.path()).mkdir("other");
    const QString other = dir.path() + "/other";
    WhileShown([&] {
        FormKonf->PageControl1->setCurrentWidget(FormKonf->TabSheet3);
        // A marker that no rebuild would produce: while it is still in the list, the index has not
        // been rebuilt.
        DataFileIndex = QStringList{"sentinel"};
        FormKonf->Edit1->SetText(dir.path());  // the same folder without the separator
        EXPECT_TRUE(FormKonf->ApplyDataFolder());
        EXPECT_EQ(FormKonf->Edit1->Text(), dir.path() + "/");
        EXPECT_EQ(DataFileIndex, QStringList{"sentinel"});
        // Stands in for the folder picker and returns at once. The capture by reference is good
        // until TearDown removes the hook.
        SetFolderBrowser([&](QWidget *, const QString &title) {
            EXPECT_EQ(title, QStringLiteral("Katalog danych systemów alarmowych:"));
            return other;
        });
        FormKonf->BitBtn2->click();
        // Browsing only fills the edit, without the separator; DataDir gets the completed path
        // when ApplyDataFolder runs.
        EXPECT_EQ(FormKonf->Edit1->Text(), other);
        EXPECT_TRUE(FormKonf->ApplyDataFolder());
        EXPECT_EQ(DataDir, other + "/");
        // The rebuild has to be finished before the list is read.
        WaitDataFileIndex();
        EXPECT_TRUE(DataFileIndex.isEmpty());  // rebuilt from the empty folder
        // The same folder without its separator once more, this time left for the OK that
        // WhileShown presses; the dialog has to close at the first press.
        FormKonf->Edit1->SetText(other);
    });
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(KonfTest, EmptiedEditTakesTheDataFolderBesideTheProgramAndCreatesIt)
{
    // This global outlives the test, so its value is kept here and put back at the end.
    const QString parent = DefaultDataParent;
    DefaultDataParent.clear();
    EXPECT_EQ(DefaultDataFolder(), QCoreApplication::applicationDirPath() + "/Dane/");
    // Made in the test's own folder in place of the program's.
    DefaultDataParent = dir.path();
    const QString def = dir.path() + "/Dane/";
    EXPECT_EQ(DefaultDataFolder(), def);
    WhileShown([&] {
        FormKonf->Edit1->SetText(QString());
        EXPECT_TRUE(FormKonf->ApplyDataFolder());
        EXPECT_EQ(FormKonf->Edit1->Text(), def);
        FormKonf->Edit1->SetText(DataDir = def);
    });
    EXPECT_TRUE(QDir(def).exists());
    EXPECT_EQ(DataDir, def);
    DefaultDataParent = parent;
}

// A refused folder (missing, or one that takes no files) keeps the dialog open
// on OK with the refusal shown; Esc and the window's close leave the dialog
// without a box, the data folder unchanged and shown again in the edit.
TEST_F(KonfTest, RefusedFolderKeepsTheDialogOpenOnOkAndEscOrCloseLeaveIt)
{
    const QString missing = dir.path() + "/missing/x";
    const QString locked = dir.path() + "/tylko do odczytu";
    QDir().mkpath(locked);
    TReadOnlyPath guard(locked);
    struct TRow {
        const char *folder;
        QString path;
        QString refusalStart;
    };
    // The missing folder's text is matched up to the completed path, and the read-only one's up to
    // the carriage return, after which the system's reason follows and varies.
    const TRow folders[] = {
        {"missing", missing, "Niepoprawna nazwa katalogu danych: " + missing + "/"},
        {"read-only", locked, "Nie można zapisywać plików w katalogu danych: " + locked + "/\r"},
    };
    for (const TRow &f : folders) {
        if (QByteArray(f.folder) == "read-only" && !guard.ok) continue;  // no folder can be made unwritable here
        for (const char *how : {"ok", "esc", "close"}) {
            SCOPED_TRACE(std::string(f.folder) + " " + how);
            shown.clear();
            DataFileIndex = QStringList{"sentinel"};
            bool open = false, left = false;
            // WhileShown is not used because it presses OK itself, while here the way of closing
            // is what is tested.
            QTimer::singleShot(0, [&] {
                // Starting from the first page makes the refusal's jump to the data folder page
                // visible.
                FormKonf->PageControl1->SetActivePage(FormKonf->TabSheet1);
                FormKonf->Edit1->SetText(f.path);
                if (QByteArray(how) == "ok") FormKonf->BitBtn1->click();
                else if (QByteArray(how) == "esc") ui::Key(FormKonf, Qt::Key_Escape);
                else FormKonf->close();
                open = FormKonf->isVisible();
                // Esc and close end the dialog here, so exec() returns with nothing more to do.
                if (!open) {
                    left = true;
                    return;
                }
                EXPECT_EQ(FormKonf->PageControl1->ActivePage(), FormKonf->TabSheet3);
                // A refused OK leaves the dialog open; the folder already in force is accepted,
                // which lets exec() return.
                FormKonf->Edit1->SetText(dir.path());
                FormKonf->BitBtn1->click();
            });
            FormKonf->exec();
            const bool ok = QByteArray(how) == "ok";
            EXPECT_EQ(open, ok);
            EXPECT_EQ(left, !ok);
            if (ok) {
                // Exactly one box: the refusal. The second OK, with the usable folder, must not
                // add another.
                ASSERT_EQ(shown.size(), 1);
                EXPECT_TRUE(shown[0].startsWith(f.refusalStart)) << qPrintable(shown[0]);
            } else {
                EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(" | "));
                // The refused path is gone from the edit and the folder in force stands there
                // again.
                EXPECT_EQ(FormKonf->Edit1->Text(), dir.path() + "/");
            }
            EXPECT_EQ(DataDir, dir.path() + "/");
            EXPECT_EQ(DataFileIndex, QStringList{"sentinel"});
        }
    }
}

namespace {
// A folder nothing can be written into for the scope.
struct UnwritableFolder {
    // Members are initialised in the order of their declaration, not of this list. made has to
    // stay before guard so that the folder exists when it is locked, and ok has to stay last
    // because it reads both.
    explicit UnwritableFolder(const QString &path) : made(QDir().mkpath(path)), guard(path), ok(made && guard.ok) {}
    bool made;
    TReadOnlyPath guard;
    bool ok;
};
}  // namespace

// A folder that exists but takes no files is refused with the system's reason;
// the data folder stays, and the dialog stays open until a usable folder is given.
TEST_F(KonfTest, FolderThatCannotBeWrittenIsRefusedAndTheDataFolderStays)
{
    const QString locked = dir.path() + "/tylko do odczytu";
    UnwritableFolder guard(locked);
    if (!guard.ok) GTEST_SKIP() << "no folder can be made unwritable here";
    // Confirms that the system itself refuses a write here; otherwise a refusal by the dialog
    // would prove nothing.
    QFile probe(locked + "/probe");
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
    DataFileIndex = QStringList{"sentinel"};
    bool open = false;
    QTimer::singleShot(0, [&] {
        FormKonf->PageControl1->SetActivePage(FormKonf->TabSheet1);
        FormKonf->Edit1->SetText(locked);
        FormKonf->BitBtn1->click();
        open = FormKonf->isVisible();
        EXPECT_EQ(FormKonf->PageControl1->ActivePage(), FormKonf->TabSheet3);
        FormKonf->Edit1->SetText(dir.path());
        FormKonf->BitBtn1->click();
    });
    FormKonf->exec();
    EXPECT_TRUE(open);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Nie można zapisywać plików w katalogu danych: " + locked + "/\r")) << qPrintable(shown[0]);
    EXPECT_TRUE(shown[0].endsWith("\rKatalog danych nie został zmieniony.")) << qPrintable(shown[0]);
    // The message has three parts separated by carriage returns: the folder, the system's reason
    // and the closing sentence. Section 1 is the middle one, which only has to be present, since
    // its wording depends on the system.
    const QString reason = shown[0].section('\r', 1, 1);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(DataDir, dir.path() + "/");
    EXPECT_EQ(DataFileIndex, QStringList{"sentinel"});
}

// ---- first start and the profile dialog ------------------------------------------------

TEST_F(KonfTest, FirstStartGivesEachRecordItsOwnDefaults)
{
    {
        // The inner block ends the registry object's life before ReadSettings reads the settings
        // again.
        TRegistry r(RegistryKey);
        r.Remove(QString());
    }
    Form1->ReadSettings();
    // SetUp blanked both records, so these values come from ReadSettings. The two names have to
    // differ, which shows that the records do not share one default.
    EXPECT_EQ(Form1->PortRS.Name(), QStringLiteral("Com2"));
    EXPECT_EQ(Form1->ModemRS.Name(), QStringLiteral("Com4"));
    EXPECT_EQ(Form1->ModemRS.Baud, 4);
    EXPECT_EQ(Form1->ModemRS.Rings, 2);
    EXPECT_EQ(Form1->ModemRS.AutoAnswer, 1);
    EXPECT_EQ(Form1->ModemRS.Speaker, 1);
    EXPECT_EQ(Form1->ModemRS.Control, 1);
}

TEST_F(KonfTest, DetailsOpensTheProfileDialogWhoseChoiceFillsTheModemName)
{
    bool opened = false;
    WhileShown([&] {
        FormKonf->PageControl1->setCurrentWidget(FormKonf->TabSheet2);
        // Queued before the click, because the click does not return until the profile dialog
        // closes; the timer fires inside that dialog's event loop and sets the modal result that
        // ends it.
        QTimer::singleShot(0, [&] {
            opened = FormModem->isVisible();
            Form1->ModemRS.SetModemName("Profil 2");  // what the profile dialog's OK does
            FormModem->SetModalResult(mrOk);
        });
        FormKonf->BitBtnModem->click();
        EXPECT_EQ(FormKonf->EditModem->Text(), QStringLiteral("Profil 2"));
    });
    EXPECT_TRUE(opened);
}

TEST_F(KonfTest, PagesGrabWithoutWriting)
{
    DeviceType = 4;
    Form1->ReadSettings();
    // Taken after ReadSettings, so the comparison is with filled records and not blank ones.
    const QByteArray rs = Form1->PortRS.ToBytes(), m = Form1->ModemRS.ToBytes();
    WhileShown([&] {
        for (TTabSheet *p : {FormKonf->TabSheet1, FormKonf->TabSheet2, FormKonf->TabSheet3}) {
            FormKonf->PageControl1->setCurrentWidget(p);
            const QImage img = FormKonf->grab().toImage();
            EXPECT_FALSE(img.isNull());
            // PageIndex counts from 0, so the pictures are numbered 1 to 3.
            KeepShot(img, QStringLiteral("konf_page%1.png").arg(p->PageIndex() + 1));
        }
    });
    EXPECT_EQ(Form1->PortRS.ToBytes(), rs);
    EXPECT_EQ(Form1->ModemRS.ToBytes(), m);
}

// ---- a user's configuration -----------------------------------------------------------

// Through the Configuration command with the RS-232 port open: another port
// (its device picked in the list), a modem profile edited under "Szczegóły",
// another data folder; OK reopens the RS-232 port on the new port.
TEST_F(KonfTest, UserChangesPortProfileAndDataFolderAndThePortReopensThere)
{
    TPty com2, com3;
    ASSERT_TRUE(com2.Ok());
    ASSERT_TRUE(com3.Ok());
    com2.Attach("Com2");
    // Com3 starts from the built-in rule, so that the second pseudo-terminal can be reached only
    // through the path entered in the dialog.
    TComm64::SetPortsSetting("Com3", QString());
    Form1->Tag = 0;
    Form1->ReadSettings();
    // ReadSettings fills both records, so the names this test starts from have to be set after it.
    Form1->PortRS.SetName("Com2");
    Form1->ModemRS.SetModemName("Velmo KMD56");
    QTemporaryDir ini;
    ASSERT_TRUE(ini.isValid());
    FormModem->IniPath = ini.filePath("modem.ini");
    ASSERT_TRUE(QDir(dir.path()).mkdir("nowe"));
    const QString folder = dir.path() + "/nowe";
    // The port has to be open beforehand, since the test is about OK opening it again elsewhere.
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, true));

    // The ports close (a local wait) before the dialog shows: act once it shows.
    QTimer poll;
    // Fires every 10 ms until the dialog is visible. It is stopped before the first step because
    // the profile dialog runs an event loop of its own, in which another tick would start the
    // whole sequence again.
    QObject::connect(&poll, &QTimer::timeout, FormKonf, [&] {
        if (!FormKonf->isVisible()) return;
        poll.stop();
        QComboBox *c = FormKonf->ComboDevice[2];
        c->setEditText(com3.SlavePath());
        emit c->lineEdit()->editingFinished();
        FormKonf->RadioGroup1->SetItemIndex(2);
        KeepShot(FormKonf, QStringLiteral("r15-konf-rs.png"));

        FormKonf->PageControl1->setCurrentWidget(FormKonf->TabSheet2);
        // Has to be queued before BitBtnModem is clicked, as that click blocks until the profile
        // dialog's OK.
        QTimer::singleShot(0, FormModem, [&] {
            EXPECT_EQ(FormModem->ComboBox1->Text(), QStringLiteral("Velmo KMD56"));
            FormModem->BitBtnZm->click();
            FormModem->Edit1->SetText("Mój modem");
            FormModem->EditI1->SetText("E0V1Q0&K0");
            FormModem->RadioGroup2->SetItemIndex(4);
            FormModem->RadioGroup6->SetItemIndex(3);
            KeepShot(FormModem, QStringLiteral("r15-modem-edit.png"));
            FormModem->BitBtnOK->click();
        });
        FormKonf->BitBtnModem->click();
        EXPECT_EQ(FormKonf->EditModem->Text(), QStringLiteral("Mój modem"));
        FormKonf->RdBtnSpON->click();
        KeepShot(FormKonf, QStringLiteral("r15-konf-modem.png"));

        FormKonf->PageControl1->setCurrentWidget(FormKonf->TabSheet3);
        FormKonf->Edit1->SetText(folder);
        KeepShot(FormKonf, QStringLiteral("r15-konf-dane.png"));
        FormKonf->BitBtn1->click();
    });
    poll.start(10);
    // Blocks until the dialog closes, which keeps the locals captured by the timers alive while
    // they are used.
    Form1->ToolButtonKonfClick(Form1->ToolButtonKonf);

    EXPECT_FALSE(FormKonf->isVisible());
    EXPECT_EQ(Form1->PortRS.Name(), QStringLiteral("Com3"));
    EXPECT_TRUE(Form1->PortOpen(Form1->PortRS));
    // Follows the open port's name through the setting to the device, which shows that it runs on
    // the second pseudo-terminal and not merely under a new name.
    EXPECT_EQ(TComm64::DevicePath(SerialPort->Comm().DeviceName), com3.SlavePath());
    const TPortRecord &m = Form1->ModemRS;
    EXPECT_EQ(m.ModemNameText(), QStringLiteral("Mój modem"));
    EXPECT_EQ(TPortRecord::FieldText(m.Init1, 100), QStringLiteral("E0V1Q0&K0"));
    // Item 4 of the profile's RadioGroup2 is stored as the index plus one. The modem's port name
    // below is not part of the profile and stays as it was.
    EXPECT_EQ(m.Baud, 5);
    EXPECT_EQ(m.Name(), QStringLiteral("Com4"));
    EXPECT_EQ(m.Speaker, 2);
    // The profile is also kept in the ini file, in a section called after its new name.
    EXPECT_EQ(TIniFile(FormModem->IniPath).ReadString("Mój modem", "Ini1"), QStringLiteral("E0V1Q0&K0"));
    EXPECT_EQ(DataDir, folder + "/");
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    // The port is closed while the pseudo-terminals still exist; they go away at the end of the
    // test.
    Form1->ClosePort(Form1->PortRS);
    TComm64::SetPortsSetting("Com3", QString());
}
