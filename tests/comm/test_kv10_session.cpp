// The KV-10 over RS-232 through the real main window commands, the real port
// component and the panel stand-in on a pseudo-terminal: read, write with its
// version check, retries, silence, the data-file chooser and the event read.
#include <gtest/gtest.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include "cmx/UnitGSM.h"
#include "comm/Kv10Rs.h"
#include "comm/LineWatch.h"
#include "comm/Online.h"
#include "comm/SerialLink.h"
#include "comm/UnitIdList.h"
#include "core/AccessId.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "platform/T10Settings.h"
#include "shell/Startup.h"
#include "comm/UnitKPD.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "kv10/UnitDane10.h"
#include "tests/common/LoopGaps.h"
#include "tests/common/PortWrites.h"
#include "tests/common/ReadOnlyPath.h"
#include "tests/common/UiInput.h"
#include "tests/devices/Kv10Panel.h"
#include "wireless/UnitZuruvurad.h"
#include "tests/devices/Pty.h"

namespace {
struct TShown {
    QString text;
    T10Dlg::Kind kind;
};

class Kv10Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        LogClear();  // log checks see this test's lines only
        ASSERT_TRUE(pty.Ok());
        pty.Attach("Com2");
        CreateStartupWindows();
        ASSERT_TRUE(dir.isValid());
        DataDir = dir.path() + QLatin1Char('/');
        DataFileIndex.clear();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind k) {
            shown.append({t, k});
            return int(T10Dlg::Yes);
        });
        Kv10RsHooks().settleMs = 0;
        SerialPort->SetWriterPauses(5, 0);
        SerialPort->SetHangUpDelays(0, 0);
        Form1->RsTimeoutMs = 120;
        Form1->TmrRsTout->setInterval(120);
        Form1->PortRS.SetName("Com2");
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        Kv10RsHooks() = TKv10RsHooks{};
        DestroyStartupWindows();
    }
    // A panel of type t with a recognisable image and identifiers.
    void MakePanel(int t)
    {
        for (int i = 0; i < 1024; ++i) panel.Image[i] = std::uint8_t(i * 13 + 7);
        const QByteArray ver = QByteArray("VER.0") + char('0' + t);
        std::copy(ver.begin(), ver.end(), panel.Image.begin());
        const std::uint8_t kv[3] = {0x12, 0x34, 0x56}, pc[3] = {0x9A, 0xBC, 0xDE};
        std::copy(kv, kv + 3, panel.Image.begin() + 216);
        std::copy(pc, pc + 3, panel.Image.begin() + 219);
    }
    // The working data: type t, other identifiers, other bytes.
    void WorkingData(int t)
    {
        ASSERT_TRUE(SelectPanelType(t));
        for (int i = 0; i < 1024; ++i) PanelImage[i] = PanelImageRef[i] = std::uint8_t(0xA5 ^ i);
        const QByteArray ver = QByteArray("VER.0") + char('0' + t);
        for (int i = 0; i < 6; ++i) PanelImage[i] = PanelImageRef[i] = std::uint8_t(ver[i]);
    }
    // For a case whose meaning needs every answer in time: a stand-in starved by a loaded
    // machine must not be taken for a silent panel (none of these cases waits for a time-out).
    void WidenResponseInterval()
    {
        Form1->RsTimeoutMs = 30000;
        Form1->TmrRsTout->setInterval(30000);
    }
    // Before a check that nothing more comes: the operation has stopped (its response
    // timer too), no box is still due, and the line has been quiet for a while.
    void WaitIdle()
    {
        WaitFor([&] {
            return CommState == stop_ && !Form1->TmrRsTout->isActive() && ResultMessage.isEmpty() &&
                   ErrorMessage.isEmpty() && SerialPort->MsSinceInput() > 100;
        }, StateWaitMs);
        QCoreApplication::processEvents();
    }
    bool WaitShown(int n = 1, int ms = StateWaitMs)
    {
        return WaitFor([&] { return shown.size() >= n; }, ms);
    }
    bool ImageIs(const TPanelImage &img, int from, int to) const
    {
        for (int i = from; i < to; ++i)
            if (img[i] != panel.Image[i]) return false;
        return true;
    }

    TPty pty;
    TKv10Panel panel{pty};
    QTemporaryDir dir;
    QList<TShown> shown;
};

// Every block a read takes is read twice (the two readings must agree): each run of
// the same RD.PCFn ends with one more. A write's version read (its first run) alike.
QStringList TwoReadings(const QStringList &commands, bool write = false)
{
    QStringList c;
    bool first = true;
    for (int i = 0; i < commands.size(); ++i) {
        c << commands[i];
        const bool runEnds = i + 1 == commands.size() || commands[i + 1] != commands[i];
        if (runEnds && (first || !write) && commands[i].startsWith(QLatin1String("RD.PCF"))) c << commands[i];
        if (runEnds) first = false;
    }
    return c;
}

QString Lines(const QList<TShown> &s)
{
    QStringList l;
    for (const auto &m : s) l << m.text;
    return l.join(" | ");
}
}  // namespace

// ---- read ------------------------------------------------------------------

struct ReadCase {
    int type;
    QStringList commands;
};

class Kv10Read : public Kv10Session, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(Kv10Read, ReadsEverySettingsBlockAndTakesThePanelsIdentifiers)
{
    const ReadCase &c = GetParam();
    MakePanel(c.type);
    WorkingData(4);
    const TPanelImage before = PanelImageRef;
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown()) << LogLines().join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1) << Lines(shown).toStdString();
    EXPECT_EQ(shown[0].text, QStringLiteral("Odczytano dane centrali."));
    EXPECT_EQ(shown[0].kind, T10Dlg::Information);
    EXPECT_EQ(panel.Commands, TwoReadings(c.commands));
    EXPECT_EQ(DeviceType, c.type);
    EXPECT_EQ(CommState, stop_);
    EXPECT_TRUE(DataReadDone);
    const int end = c.commands.size() * 256;
    EXPECT_TRUE(ImageIs(PanelImageRef, 0, end));
    EXPECT_TRUE(ImageIs(PanelImage, 0, end));  // identifiers included, written after the read
    for (int i = end; i < 1024; ++i) ASSERT_EQ(PanelImageRef[i], before[i]) << i;  // blocks not read stay
    EXPECT_EQ(ReadIdentifier(PanelImage, "KV"), QStringLiteral("123456"));
    EXPECT_EQ(ReadIdentifier(PanelImage, "PC"), QStringLiteral("9ABCDE"));
    EXPECT_EQ(PanelRevDate, panel.Image[pv::_rev_date.a + 1]);
    EXPECT_TRUE(DataFileName.isEmpty());  // no stored file of this panel
    // Identifiers never reach the log in the clear.
    for (const QString &l : LogLines()) {
        EXPECT_FALSE(l.contains("123456")) << l.toStdString();
        EXPECT_FALSE(l.contains("9ABCDE")) << l.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Types, Kv10Read, ::testing::Values(
    ReadCase{6, {"RD.PCF0", "RD.PCF1", "RD.PCF2", "RD.PCF3"}},
    ReadCase{4, {"RD.PCF0", "RD.PCF1", "RD.PCF2"}}),
    [](const ::testing::TestParamInfo<ReadCase> &i) { return "Type" + std::to_string(i.param.type); });

TEST_F(Kv10Session, WorkingIdentifiersAreKeptWhileBlocksArrive)
{
    MakePanel(6);
    WorkingData(6);
    QString seen;
    panel.OnCommand = [&](const QString &cmd) {
        if (cmd == "RD.PCF1") seen = ReadIdentifier(PanelImage, "KV") + ReadIdentifier(PanelImage, "PC");
    };
    const QString working = ReadIdentifier(PanelImage, "KV") + ReadIdentifier(PanelImage, "PC");
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(seen, working);  // block 0 was taken, its identifier bytes not yet
    EXPECT_EQ(ReadIdentifier(PanelImage, "KV"), QStringLiteral("123456"));
}

TEST_F(Kv10Session, ChooserOffersTheStoredFilesAndKeepsTheReadData)
{
    MakePanel(6);
    WorkingData(6);
    const QString ids = QStringLiteral("123456") + QString(10, '0') + QStringLiteral("9ABCDE") + QString(10, '0');
    DataFileIndex << QStringLiteral("06") + ids + "Gamma.K06" << QStringLiteral("04") + ids + "Other.K04"
                  << QStringLiteral("06") + ids + "Alfa.K06"
                  << QStringLiteral("06") + QStringLiteral("654321") + QString(10, '0') + QStringLiteral("9ABCDE") +
                         QString(10, '0') + "Stranger.K06";
    for (const char *n : {"Gamma.K06", "Alfa.K06"}) {
        QFile f(DataDir + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString loaded;
    Kv10RsHooks().loadDataFile = [&](const QString &path) {
        loaded = path;
        DataFileName = path;
        DataReadDone = false;  // as a file load leaves it
        PanelRevDate = 1;      // and the file's revision
        for (int i = 0; i < 1024; ++i) PanelImage[i] = PanelImageRef[i] = 0;
        return 1;
    };
    QStringList offered;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!FormIdList->isVisible()) return;
        answer.stop();
        for (int i = 0; i < FormIdList->ListBox1->count(); ++i) offered << FormIdList->ListBox1->item(i)->text();
        FormIdList->ListBox1->setCurrentRow(1);
        FormIdList->accept();
    });
    answer.start();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(offered, (QStringList{"Alfa", "Gamma"}));
    EXPECT_EQ(FormIdList->IndexPositions, (QList<int>{2, 0}));
    EXPECT_EQ(loaded, DataDir + "Gamma.K06");
    EXPECT_EQ(DataFileName, loaded);
    ASSERT_FALSE(RecentFiles.isEmpty());
    EXPECT_EQ(RecentFiles.first(), loaded);
    EXPECT_TRUE(DataReadDone);  // a later write must not touch bytes 826/827
    EXPECT_EQ(PanelRevDate, panel.Image[pv::_rev_date.a + 1]);  // the panel's, as the image is
    EXPECT_TRUE(ImageIs(PanelImageRef, 0, 1024));
    EXPECT_TRUE(ImageIs(PanelImage, 0, 1024));
    EXPECT_EQ(shown[0].text, QStringLiteral("Odczytano dane centrali."));
}

// The open data file stays only while its identifiers and type are the panel's.
struct IdentifyCase {
    const char *name;
    int workingType;
    const char *workingKv;
    const char *workingPc;
    bool chooserOffered;  // a stored file of the panel is listed and the chooser cancelled
    bool fileKept;
};

void PrintTo(const IdentifyCase &c, std::ostream *os) { *os << c.name; }

class Kv10Identify : public Kv10Session, public ::testing::WithParamInterface<IdentifyCase> {};

TEST_P(Kv10Identify, TheOpenFileIsKeptOnlyForItsOwnPanel)
{
    const IdentifyCase &c = GetParam();
    MakePanel(6);
    WorkingData(c.workingType);
    WriteIdentifier("KV", c.workingKv);
    WriteIdentifier("PC", c.workingPc);
    PanelImageRef = PanelImage;
    const QString open = DataDir + "Obiekt.K06";
    DataFileName = open;
    if (c.chooserOffered)
        DataFileIndex << QStringLiteral("06") + "123456" + QString(10, '0') + "9ABCDE" + QString(10, '0') + "Inny.K06";
    bool loaded = false;
    Kv10RsHooks().loadDataFile = [&](const QString &) { loaded = true; return 1; };
    bool offered = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!FormIdList->isVisible()) return;
        offered = true;
        FormIdList->reject();
    });
    answer.start();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(shown[0].text, QStringLiteral("Odczytano dane centrali."));
    EXPECT_EQ(offered, c.chooserOffered);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(DataFileName, c.fileKept ? open : QString());
    EXPECT_EQ(ReadIdentifier(PanelImage, "KV"), QStringLiteral("123456"));
    EXPECT_EQ(ReadIdentifier(PanelImage, "PC"), QStringLiteral("9ABCDE"));
}

INSTANTIATE_TEST_SUITE_P(Table, Kv10Identify, ::testing::Values(
    IdentifyCase{"SamePanel", 6, "123456", "9ABCDE", false, true},
    IdentifyCase{"OtherComputerId", 6, "123456", "9ABCDF", false, false},
    IdentifyCase{"OtherPanelId", 6, "123457", "9ABCDE", false, false},
    IdentifyCase{"OtherType", 4, "123456", "9ABCDE", false, false},
    IdentifyCase{"ChooserCancelled", 6, "654321", "9ABCDE", true, false}),
    [](const ::testing::TestParamInfo<IdentifyCase> &i) { return std::string(i.param.name); });

// A read that matches no stored file names no event file of the panel before.
TEST_F(Kv10Session, AReadOfAnUnknownPanelLeavesNoOtherPanelsEvents)
{
    Form1->show();  // the event list shows inside it
    MakePanel(6);
    WorkingData(6);
    WriteIdentifier("KV", "654321");
    PanelImageRef = PanelImage;
    T10Dlg::SetFileAnswerer([this](const T10Dlg::TFileQuery &) { return dir.filePath("Obiekt"); });
    Form1->Zapiszjako1Click();
    T10Dlg::SetFileAnswerer(nullptr);
    ASSERT_EQ(DataFileName, QStringLiteral("Obiekt.K06"));
    ASSERT_EQ(EventFileName, QStringLiteral("Obiekt.E06"));
    {
        QFile f(dir.filePath("Obiekt.E06"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("00000000" "0000" "11223344" "1000" "55667788" "1400"));
    }
    Form1->TB_eventsClick();
    ASSERT_EQ(FormEV->AllEvents.size(), 3);

    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(shown[0].text, QStringLiteral("Odczytano dane centrali."));
    EXPECT_TRUE(DataFileName.isEmpty());
    EXPECT_EQ(EventFileName, QStringLiteral("tmp.ev"));
    Form1->TB_eventsClick();
    EXPECT_TRUE(FormEV->AllEvents.isEmpty());
}

// ---- write -----------------------------------------------------------------

TEST_F(Kv10Session, WriteRefusesAnotherPanelVersionNamingBoth)
{
    MakePanel(4);
    WorkingData(5);
    const TPanelImage before = PanelImage;
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(shown[0].text, QStringLiteral("Wersja danych różni się od aktualnej wersji centrali.\r"
                                            "(KV10V5 - KV10V4)\rZapis niemożliwy."));
    EXPECT_EQ(shown[0].kind, T10Dlg::Information);
    EXPECT_EQ(panel.Commands, TwoReadings({"RD.PCF0"}));
    EXPECT_EQ(panel.BlocksStored, 0);
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(WritePending);
    for (int i = 0; i < 1024; ++i) {
        if (i != pv::adr_man.a && i != pv::adr_man.a + 1) {
            ASSERT_EQ(PanelImage[i], before[i]) << i;
        }
    }
}

struct WriteCase {
    int type;
    bool readDone;
    QStringList commands;
};

class Kv10Write : public Kv10Session, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(Kv10Write, WritesEveryBlockAndTheEndCommand)
{
    const WriteCase &c = GetParam();
    MakePanel(c.type);
    WorkingData(c.type);
    DataReadDone = c.readDone;
    const int am = pv::adr_man.a;
    const std::uint8_t man0 = panel.Image[am], man1 = panel.Image[am + 1];
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(WaitShown()) << LogLines().join('\n').toStdString();
    EXPECT_EQ(shown[0].text, QStringLiteral("Zapisano dane."));
    EXPECT_EQ(panel.Commands, TwoReadings(c.commands, true));
    const int blocks = c.type < 6 ? 3 : 4;
    EXPECT_EQ(panel.BlocksStored, blocks);
    EXPECT_EQ(PanelImage[am], man0);  // the panel's own bytes are kept
    EXPECT_EQ(PanelImage[am + 1], man1);
    if (c.type >= 6) {
        EXPECT_EQ(PanelImage[826], c.readDone ? std::uint8_t(0xA5 ^ 826) : 0x33);
        EXPECT_EQ(PanelImage[827], c.readDone ? std::uint8_t(0xA5 ^ 827) : 0x33);
    }
    for (int i = 0; i < blocks * 256; ++i) {
        ASSERT_EQ(panel.Image[i], PanelImage[i]) << i;
        ASSERT_EQ(PanelImageRef[i], PanelImage[i]) << i;
    }
    EXPECT_EQ(CommState, stop_);
    EXPECT_TRUE(DataReadDone);  // a complete write counts like a read (closing offers to save)
}

INSTANTIATE_TEST_SUITE_P(Types, Kv10Write, ::testing::Values(
    // Each block is read back before the next: the same nine bytes acknowledge WR.PCFn and its block.
    WriteCase{6, false, {"RD.PCF0", "WR.PCF0", "RD.PCF0", "WR.PCF1", "RD.PCF1", "WR.PCF2", "RD.PCF2", "WR.PCF3", "RD.PCF3", "WM.RSTX"}},
    WriteCase{6, true, {"RD.PCF0", "WR.PCF0", "RD.PCF0", "WR.PCF1", "RD.PCF1", "WR.PCF2", "RD.PCF2", "WR.PCF3", "RD.PCF3", "WM.RSTX"}},
    WriteCase{4, false, {"RD.PCF0", "WR.PCF0", "RD.PCF0", "WR.PCF1", "RD.PCF1", "WR.PCF2", "RD.PCF2", "WM.RSTX"}}),
    [](const ::testing::TestParamInfo<WriteCase> &i) {
        return "Type" + std::to_string(i.param.type) + (i.param.readDone ? "AfterRead" : "");
    });

// ---- retries ---------------------------------------------------------------

struct RetryCase {
    const char *name;
    bool write;
    std::function<void(TKv10Panel &)> arm;  // armed at the first command of the step
    const char *armAt;
    const char *message;  // nullptr: the transfer succeeds
    const char *logged;
    int minLogged = 10;
};

void PrintTo(const RetryCase &c, std::ostream *os) { *os << c.name; }

class Kv10Retry : public Kv10Session, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(Kv10Retry, TenFailuresAreRetriedTheEleventhEndsTheTransfer)
{
    const RetryCase &c = GetParam();
    MakePanel(6);
    WorkingData(6);
    WidenResponseInterval();  // every row's panel answers: each retry follows an answer
    bool armed = false;
    panel.OnCommand = [&](const QString &cmd) {
        if (!armed && cmd == QLatin1String(c.armAt)) {
            armed = true;
            c.arm(panel);
        }
    };
    if (c.write)
        Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    else
        Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown());
    ASSERT_EQ(shown.size(), 1) << Lines(shown).toStdString();
    const QString expected = c.message ? QString::fromUtf8(c.message)
                                       : c.write ? QStringLiteral("Zapisano dane.") : QStringLiteral("Odczytano dane centrali.");
    EXPECT_EQ(shown[0].text, expected);
    EXPECT_EQ(shown[0].kind, c.message ? T10Dlg::Error : T10Dlg::Information);
    EXPECT_EQ(CommState, stop_);
    EXPECT_GE(LogLines().filter(QString::fromLatin1(c.logged)).size(), c.minLogged) << LogLines().join('\n').toStdString();
    EXPECT_TRUE(LogLines().filter(QStringLiteral("Rs Timeout")).isEmpty()) << LogLines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, Kv10Retry, ::testing::Values(
    RetryCase{"ReadNg", false, [](TKv10Panel &p) { p.NgCount = 10; }, "RD.PCF1", nullptr, "NG, cnt="},
    RetryCase{"ReadNgEleven", false, [](TKv10Panel &p) { p.NgCount = 11; }, "RD.PCF1",
              "Błędy transmisji (TX) - odczyt przerwano.", "NG, cnt="},
    RetryCase{"ReadBadCheckEleven", false, [](TKv10Panel &p) { p.CorruptCount = 11; }, "RD.PCF2",
              "Błędy transmisji (RX) - odczyt przerwano.", "Rx bad CRC, cnt="},
    RetryCase{"ReadOtherDigitEleven", false, [](TKv10Panel &p) { p.OtherDigitCount = 11; }, "RD.PCF1",
              "Błędy transmisji (RX) - odczyt przerwano.", "Rx bad NrPcf"},
    // Block 0 is in the panel by then: the box says the panel may hold part of the data.
    RetryCase{"WriteNgEleven", true, [](TKv10Panel &p) { p.NgCount = 11; }, "WR.PCF1",
              "Błędy transmisji\rZapis przerwano w trakcie: centrala może mieć zapisaną tylko część danych. Zapisz dane ponownie.",
              "NG, cnt="},
    RetryCase{"WriteNgElevenAtTheFirstBlock", true, [](TKv10Panel &p) { p.NgCount = 11; }, "WR.PCF0", "Błędy transmisji",
              "NG, cnt="},
    RetryCase{"WriteOtherDigitEleven", true, [](TKv10Panel &p) { p.OtherDataDigitCount = 11; }, "WR.PCF2",
              "Błędy transmisji\rZapis przerwano w trakcie: centrala może mieć zapisaną tylko część danych. Zapisz dane ponownie.",
              "Rx bad NrPcf"},
    RetryCase{"WriteSplitReplies", true, [](TKv10Panel &p) { p.SplitParts = 3; p.SplitDelayMs = 10; }, "RD.PCF0",
              nullptr, "Tx WR.PCF", 4}),
    [](const ::testing::TestParamInfo<RetryCase> &i) { return std::string(i.param.name); });

struct OneFaultCase {
    const char *name;
    std::function<void(TKv10Panel &)> arm;  // armed at RD.PCF2
    QStringList commands;
    const char *logged;  // the one retry line; nullptr: none at all
};

void PrintTo(const OneFaultCase &c, std::ostream *os) { *os << c.name; }

class Kv10OneFault : public Kv10Session, public ::testing::WithParamInterface<OneFaultCase> {};

TEST_P(Kv10OneFault, TheSameBlockIsAskedForOnceMore)
{
    const OneFaultCase &c = GetParam();
    MakePanel(6);
    WorkingData(6);
    bool armed = false;
    panel.OnCommand = [&](const QString &cmd) {
        if (!armed && cmd == QLatin1String("RD.PCF2")) {
            armed = true;
            c.arm(panel);
        }
    };
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown()) << LogLines().join('\n').toStdString();
    EXPECT_EQ(shown[0].text, QStringLiteral("Odczytano dane centrali."));
    EXPECT_EQ(panel.Commands, TwoReadings(c.commands));
    const QStringList retries = LogLines().filter(QRegularExpression("NG, cnt=|Rx bad"));
    if (c.logged)
        EXPECT_EQ(retries, QStringList{QString::fromLatin1(c.logged)});
    else
        EXPECT_TRUE(retries.isEmpty()) << retries.join('\n').toStdString();
    EXPECT_TRUE(ImageIs(PanelImageRef, 0, 1024));
}

INSTANTIATE_TEST_SUITE_P(Table, Kv10OneFault, ::testing::Values(
    OneFaultCase{"Ng", [](TKv10Panel &p) { p.NgCount = 1; },
                 {"RD.PCF0", "RD.PCF1", "RD.PCF2", "RD.PCF2", "RD.PCF3"}, "NG, cnt=1"},
    OneFaultCase{"BadCheck", [](TKv10Panel &p) { p.CorruptCount = 1; },
                 {"RD.PCF0", "RD.PCF1", "RD.PCF2", "RD.PCF2", "RD.PCF3"}, "Rx bad CRC, cnt=1"},
    // A negative and a positive reply in the ring together: the positive one counts.
    OneFaultCase{"NgTogetherWithTheBlock", [](TKv10Panel &p) { p.NgBeforeReplyCount = 1; },
                 {"RD.PCF0", "RD.PCF1", "RD.PCF2", "RD.PCF3"}, nullptr}),
    [](const ::testing::TestParamInfo<OneFaultCase> &i) { return std::string(i.param.name); });

// Block 0 names the panel's type: one the program has no table for ends the read there.
struct TypeCase {
    int reported;
    const char *message;
};

class Kv10BlockZeroType : public Kv10Session, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(Kv10BlockZeroType, ATypeWithoutItsTableStopsTheRead)
{
    const TypeCase &c = GetParam();
    MakePanel(6);
    WorkingData(6);
    panel.ReportedType = c.reported;
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown());
    WaitIdle();
    ASSERT_EQ(shown.size(), 1) << Lines(shown).toStdString();
    EXPECT_EQ(shown[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(shown[0].kind, T10Dlg::Error);
    EXPECT_EQ(panel.Commands, TwoReadings({"RD.PCF0"}));
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(DeviceType, 6);
    EXPECT_FALSE(DataReadDone);
}

INSTANTIATE_TEST_SUITE_P(Types, Kv10BlockZeroType, ::testing::Values(
    TypeCase{7, "Nie znaleziono pliku definicji centrali wersji 07"},
    TypeCase{0x50, "Centrala podała nieznany typ danych - odczyt przerwano."}),
    [](const ::testing::TestParamInfo<TypeCase> &i) { return "Type" + std::to_string(i.param.reported); });

TEST_F(Kv10Session, SilentPanelEndsOnTheSixthCountedExpiry)
{
    MakePanel(6);
    WorkingData(6);
    panel.Silent = true;
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(shown[0].text, QStringLiteral("Centrala alarmowa nie odpowiada."));
    EXPECT_EQ(shown[0].kind, T10Dlg::Error);
    EXPECT_EQ(panel.Commands, QStringList(6, "RD.PCF0"));  // the first and five resends
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(Form1->TmrRsTout->isActive());
    EXPECT_EQ(LogLines().filter("Rs Timeout, cnt=").size(), 6);
}

// Read, Write, Read events and On-Line on a closed port say so at once, naming
// the port and its device, and send nothing (no keypad window opens).
class Kv10ClosedPort : public Kv10Session, public ::testing::WithParamInterface<int> {};

TEST_P(Kv10ClosedPort, TheCommandSaysAtOnceThatThePortIsNotOpen)
{
    MakePanel(6);
    WorkingData(6);
    DataFileName = DataDir + "Obiekt.K06";
    EventFileName = "Obiekt.E06";
    Form1->ClosePort(Form1->PortRS);
    pty.ClearReceived();
    const auto commands = std::array<std::function<void()>, 4>{
        [] { Form1->ToolButtonRdClick(Form1->ToolButtonRd); },
        [] { Form1->ToolButtonWRClick(Form1->ToolButtonWR); },
        [] { Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv); },
        [] { Form1->ToolButtonOnLnClick(Form1->ToolButtonOnLn); }};
    commands.at(std::size_t(GetParam()))();
    ASSERT_EQ(shown.size(), 1) << Lines(shown).toStdString();  // inside the command, not 12 s later
    EXPECT_EQ(shown[0].kind, T10Dlg::Error);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Port Com2 (") + pty.SlavePath() + ") nie jest otwarty"))
        << shown[0].text.toStdString();
    Pump(Form1->RsTimeoutMs * 3);
    EXPECT_EQ(shown.size(), 1) << Lines(shown).toStdString();
    EXPECT_TRUE(panel.Commands.isEmpty());
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(WritePending);
    EXPECT_FALSE(Form1->TmrRsTout->isActive());
    EXPECT_FALSE(FormKeypad && FormKeypad->isVisible());
}

std::string CommandName(const ::testing::TestParamInfo<int> &i)
{
    static const char *const n[] = {"Read", "Write", "ReadEvents", "OnLine"};
    return n[i.param];
}

INSTANTIATE_TEST_SUITE_P(Commands, Kv10ClosedPort, ::testing::Values(0, 1, 2, 3), CommandName);

// A silent step is resent only after the whole response interval counted
// from the end of its write (the writer's pause included); the protocol
// timers are precise.
TEST_F(Kv10Session, ASilentStepGetsTheWholeIntervalAfterEachWrite)
{
    MakePanel(6);
    WorkingData(6);
    panel.Silent = true;
    // The pause is long enough that an interval counted from the send (the
    // pause left out) stays below the lower bound despite the slack.
    const int interval = 300, pause = 100;
    Form1->RsTimeoutMs = interval;
    Form1->TmrRsTout->setInterval(interval);
    SerialPort->SetWriterPauses(pause, 0);
    EXPECT_EQ(Form1->TmrRsTout->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(Form1->TimerMSG->timerType(), Qt::PreciseTimer);
    QElapsedTimer clock;
    clock.start();
    int heard = 0;
    panel.OnCommand = [&](const QString &) { ++heard; };
    // Measured where our writes end (the stand-in hears them when its event loop gets to them,
    // tens of milliseconds late on a loaded machine, which would shorten the next gap).
    QList<qint64> at, lostAt;
    TLoopGaps loop(1);  // what a loaded machine held the loop back by
    const auto c = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &) {
        at << clock.elapsed();
        lostAt << loop.LostMs();
    });
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown(1, 10000));
    QObject::disconnect(c);
    EXPECT_EQ(shown[0].text, QStringLiteral("Centrala alarmowa nie odpowiada."));
    EXPECT_EQ(heard, 6);
    ASSERT_EQ(at.size(), 6);  // the first and five resends
    for (int i = 1; i < at.size(); ++i) {
        const qint64 gap = at[i] - at[i - 1];
        EXPECT_GE(gap, interval + pause - 2) << "resend " << i;
        // Late on a loaded machine (by what the loop lost), but never a second interval.
        EXPECT_LT(gap, 2 * interval + pause + (lostAt[i] - lostAt[i - 1])) << "resend " << i;
    }
}

TEST_F(Kv10Session, AQueuedResultAndErrorAreBothShownResultFirst)
{
    ResultMessage = "wynik";
    ErrorMessage = "błąd";
    Form1->ShowDeferredMessage();
    Form1->ShowDeferredMessage();
    ASSERT_TRUE(WaitShown(2, 1000));
    WaitIdle();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("wynik"));
    EXPECT_EQ(shown[0].kind, T10Dlg::Information);
    EXPECT_EQ(shown[1].text, QStringLiteral("błąd"));
    EXPECT_EQ(shown[1].kind, T10Dlg::Error);
}

TEST_F(Kv10Session, PortThatCannotBeOpenedIsReportedOnce)
{
    TPortRecord r;
    r.SetName("Com9");
    TRegistry(QStringLiteral("Software\\Velmo\\Tovra10\\Ports")).Write("Com9", dir.path() + "/nothing");
    EXPECT_FALSE(Form1->OpenPort(r, true));
    ASSERT_EQ(shown.size(), 1);
    // The port component holds the fixture's port: no reason of the system's is added.
    EXPECT_EQ(shown[0].text, QStringLiteral("Port:Com9 (") + dir.path() + "/nothing) niedostępny lub już w użyciu!");
}

// A port that does not open says the system's reason, by kind: no such device, no permission
// (naming the group to join), any other (a node that is no serial device). Left out: a device
// another program holds (a lock or a busy driver: the system's words, as for any other).
namespace {
enum class PortFault { NoDevice, Permission, NotATerminal };
class Kv10PortReason : public Kv10Session, public ::testing::WithParamInterface<PortFault> {};
}  // namespace

TEST_P(Kv10PortReason, APortThatDoesNotOpenSaysWhy)
{
    const PortFault kind = GetParam();
    const QString path = dir.path() + "/ttyT10";
    std::unique_ptr<TReadOnlyPath> locked;
    if (kind != PortFault::NoDevice) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    if (kind == PortFault::Permission) {
        locked = std::make_unique<TReadOnlyPath>(path);
        // As root the file must really be closed to writes (immutable where the file system allows it).
        if (!locked->ok || ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0)
            GTEST_SKIP() << "no file here can be made unwritable for this user";
    }
    Form1->ClosePort(Form1->PortRS);
    TRegistry(QStringLiteral("Software\\Velmo\\Tovra10\\Ports")).Write("Com9", path);
    TPortRecord r;
    r.SetName("Com9");
    EXPECT_FALSE(Form1->OpenPort(r, true));
    ASSERT_EQ(shown.size(), 1);
    const QString head = QStringLiteral("Port:Com9 (") + path + ") niedostępny lub już w użyciu!\r";
    EXPECT_EQ(shown[0].kind, T10Dlg::Error);
    switch (kind) {
    case PortFault::NoDevice:
        EXPECT_EQ(shown[0].text, head + "Nie ma takiego urządzenia w systemie (" + QString::fromLocal8Bit(std::strerror(ENOENT)) + ").");
        break;
    case PortFault::Permission: {
        const QString g = QFileInfo(path).group();
        EXPECT_EQ(shown[0].text, head + "Brak uprawnień do urządzenia (" + locked->Reason() + "): użytkownik musi należeć do grupy " +
                                     (g.isEmpty() || g == "root" ? QStringLiteral("dialout") : g) + ".");
        break;
    }
    case PortFault::NotATerminal:
        EXPECT_TRUE(shown[0].text.startsWith(head + "Powód: ")) << shown[0].text.toStdString();
        EXPECT_GT(shown[0].text.size(), head.size() + 9) << "no reason given";
        break;
    }
    EXPECT_FALSE(r.Open);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Kv10PortReason,
                         ::testing::Values(PortFault::NoDevice, PortFault::Permission, PortFault::NotATerminal),
                         [](const ::testing::TestParamInfo<PortFault> &i) {
                             switch (i.param) {
                             case PortFault::NoDevice: return std::string("NoDevice");
                             case PortFault::Permission: return std::string("Permission");
                             case PortFault::NotATerminal: return std::string("NotATerminal");
                             }
                             return std::string();
                         });

// ---- events ----------------------------------------------------------------

namespace {
void PutEvent(TKv10Panel &p, int slot, int minute)
{
    p.Events[slot * 4 + 0] = std::uint8_t((3 << 4) | (minute >> 8));
    p.Events[slot * 4 + 1] = std::uint8_t(minute & 0xFF);
    p.Events[slot * 4 + 2] = std::uint8_t((5 << 5) | 12);
    p.Events[slot * 4 + 3] = std::uint8_t(slot % 40);
}

QList<QByteArray> FileRecords(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray d = f.readAll();
    QList<QByteArray> r;
    for (int i = 0; i + 6 <= d.size(); i += 6) r << d.mid(i, 6);
    return r;
}
}

TEST_F(Kv10Session, EventReadStoresTheEventsAndASecondReadMergesThem)
{
    MakePanel(6);
    WorkingData(6);
    DataFileName = DataDir + "Obiekt.K06";
    EventFileName = "Obiekt.E06";
    const QString path = DataDir + EventFileName;
    for (int s = 0; s < 10; ++s) PutEvent(panel, s, 600 + s);

    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(shown[0].text, QStringLiteral("Odczytano listę zdarzeń centrali."));
    EXPECT_EQ(panel.Commands, TwoReadings({"RD.PCF4", "RD.PCF5", "RD.PCF6", "RD.PCF7"}));
    QList<QByteArray> recs = FileRecords(path);
    ASSERT_EQ(recs.size(), 11);
    EXPECT_EQ(recs[0], QByteArray(6, '\0'));  // the gap record first
    for (int s = 0; s < 10; ++s) {
        EXPECT_EQ(recs[s + 1].left(4), QByteArray(reinterpret_cast<const char *>(panel.Events.data()) + s * 4, 4)) << s;
        EXPECT_EQ(std::uint8_t(recs[s + 1][4]) | (std::uint8_t(recs[s + 1][5]) << 8), s * 4) << s;
    }
    ASSERT_TRUE(FormEV);
    EXPECT_EQ(FormEV->AllEvents.size(), 11);

    // Two new events: merged after the stored ones, nothing twice.
    PutEvent(panel, 10, 700);
    PutEvent(panel, 11, 701);
    shown.clear();
    panel.Commands.clear();
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(shown[0].text, QStringLiteral("Odczytano listę zdarzeń centrali."));
    recs = FileRecords(path);
    ASSERT_EQ(recs.size(), 13);
    EXPECT_EQ(recs[12].left(4), QByteArray(reinterpret_cast<const char *>(panel.Events.data()) + 44, 4));
    EXPECT_EQ(FormEV->AllEvents.size(), 13);

    // Erased memory: nothing stored, the earlier buffer is not taken for it.
    panel.Events.fill(0xFF);
    shown.clear();
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(WaitShown());
    ASSERT_EQ(shown.size(), 1) << Lines(shown).toStdString();
    EXPECT_EQ(shown[0].kind, T10Dlg::Error);
    EXPECT_TRUE(shown[0].text.contains("nie zapisano")) << shown[0].text.toStdString();
    EXPECT_EQ(FileRecords(path).size(), 13);
}

TEST_F(Kv10Session, FailedEventStoreIsReportedNeverAsSuccess)
{
    MakePanel(6);
    WorkingData(6);
    DataFileName = DataDir + "Obiekt.K06";
    EventFileName = "brak/Obiekt.E06";  // a folder that does not exist
    for (int s = 0; s < 3; ++s) PutEvent(panel, s, 100 + s);
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(WaitShown());
    WaitIdle();
    ASSERT_EQ(shown.size(), 1) << Lines(shown).toStdString();
    EXPECT_EQ(shown[0].kind, T10Dlg::Error);
    EXPECT_TRUE(shown[0].text.startsWith("Nie można zapisać pliku zdarzeń")) << shown[0].text.toStdString();
}

// Outside a session a KV-5 or KV-6 panel gets no KV-10 event frame: the
// user is told at once that its events come over its own link.
class Kv10OtherFamilyEvents : public Kv10Session, public ::testing::WithParamInterface<int> {};

TEST_P(Kv10OtherFamilyEvents, NoFrameGoesOutAndTheUserIsToldWhy)
{
    MakePanel(6);
    ASSERT_TRUE(SelectPanelType(GetParam()));
    DataFileName = DataDir + "Obiekt.K60";
    EventFileName = "Obiekt.E60";
    pty.ClearReceived();
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_EQ(shown.size(), 1) << Lines(shown).toStdString();
    EXPECT_EQ(shown[0].kind, T10Dlg::Information);
    EXPECT_EQ(shown[0].text, QStringLiteral("Zdarzenia tej centrali odczytuje się przez jej własne połączenie: modem "
                                            "albo połączenie lokalne (Komunikacja - Połącz lokalnie z...). "
                                            "Nic nie wysłano do centrali."));
    Pump(Form1->RsTimeoutMs * 3);
    EXPECT_EQ(shown.size(), 1) << Lines(shown).toStdString();
    EXPECT_TRUE(pty.Received().isEmpty()) << pty.Received().toHex().toStdString();
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(Form1->TmrRsTout->isActive());
}

INSTANTIATE_TEST_SUITE_P(Types, Kv10OtherFamilyEvents, ::testing::Values(80, 100),
    [](const ::testing::TestParamInfo<int> &i) { return "Type" + std::to_string(i.param); });

TEST_F(Kv10Session, EventReadWithoutAFileNameAndNoSaveDoesNothing)
{
    WorkingData(6);
    DataFileName.clear();
    T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });  // Save As cancelled
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);  // Yes runs Save As, which names no file here
    T10Dlg::SetFileAnswerer(nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Przed odczytem zdarzeń zapisz dane centrali na dysku!"));
    Pump(100);
    EXPECT_TRUE(panel.Commands.isEmpty());
    EXPECT_EQ(CommState, stop_);
}

// ---- ports and closed editors ------------------------------------------------

TEST_F(Kv10Session, OpeningTheRsPortWhileTheModemIsOpenLeavesTheModemAlone)
{
    TPty modemPty;
    ASSERT_TRUE(modemPty.Ok());
    modemPty.Attach("Com4");
    WorkingData(6);
    Form1->ClosePort(Form1->PortRS);
    Form1->ModemRS.SetName("Com4");
    Form1->ModemRS.Baud = cbr9600;
    Form1->ModemRS.Parity = paNone;
    ASSERT_TRUE(Form1->OpenPort(Form1->ModemRS, false));
    ASSERT_EQ(SerialPort->Comm().BaudRate(), cbr9600);
    EXPECT_FALSE(Form1->OpenPort(Form1->PortRS, true));
    EXPECT_EQ(SerialPort->Comm().BaudRate(), cbr9600);
    EXPECT_EQ(SerialPort->Comm().Parity(), paNone);
    EXPECT_TRUE(Form1->PortOpen(Form1->ModemRS));
    EXPECT_TRUE(SerialPort->Comm().Opened());
    // Closing the RS record does not close the modem's device either.
    Form1->ClosePort(Form1->PortRS);
    EXPECT_TRUE(SerialPort->Comm().Opened());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Port:Com2 (") + pty.SlavePath() + ") niedostępny lub już w użyciu!");
}

// The port lamp opens a closed port; the error names the device.
TEST_F(Kv10Session, ThePortLampsErrorNamesTheDevice)
{
    Form1->ClosePort(Form1->PortRS);
    TRegistry(QStringLiteral("Software\\Velmo\\Tovra10\\Ports")).Write("Com2", dir.path() + "/gone");
    Form1->ShStanMouseDown();
    Form1->ShStanMouseUp();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Port:Com2 (") + dir.path() + "/gone) niedostępny lub już w użyciu!\r" +
                                 "Nie ma takiego urządzenia w systemie (" + QString::fromLocal8Bit(std::strerror(ENOENT)) + ").");
    EXPECT_FALSE(Form1->PortOpen(Form1->PortRS));
}

// Forcing a device's line settings changes the open port, never the stored
// records (a wireless controller's 9600/none once replaced the modem's speed).
struct LineCase {
    const char *name;
    int type;
    bool modem;
    int baud, parity;  // what the port runs at
};

void PrintTo(const LineCase &c, std::ostream *os) { *os << c.name; }

class Kv10LineSettings : public Kv10Session, public ::testing::WithParamInterface<LineCase> {};

TEST_P(Kv10LineSettings, TheStoredRecordKeepsItsSettings)
{
    const LineCase &c = GetParam();
    TPty modemPty;
    ASSERT_TRUE(modemPty.Ok());
    modemPty.Attach("Com4");
    Form1->ClosePort(Form1->PortRS);
    Form1->ModemRS.SetName("Com4");
    Form1->ModemRS.Baud = cbr38400;
    Form1->PortRS.Parity = paOdd;  // kept as given, whatever the device
    TPortRecord &rec = c.modem ? Form1->ModemRS : Form1->PortRS;
    const TPortRecord rsBefore = Form1->PortRS, modemBefore = Form1->ModemRS;
    DeviceType = std::uint8_t(c.type);
    LocalBaudIndex = cbr2400;
    ASSERT_TRUE(Form1->OpenPort(rec, true));
    EXPECT_EQ(SerialPort->Comm().BaudRate(), c.baud);
    EXPECT_EQ(SerialPort->Comm().Parity(), c.parity);
    for (const auto &[now, before] : {std::pair{&Form1->PortRS, &rsBefore}, std::pair{&Form1->ModemRS, &modemBefore}}) {
        EXPECT_EQ(now->Baud, before->Baud);
        EXPECT_EQ(now->Parity, before->Parity);
    }
    Form1->ClosePort(rec);
    Form1->WriteSettings();
    const QByteArray stored = TRegistry(RegistryKey).ReadBinary("ModemRS");
    ASSERT_EQ(stored.size(), 288);
    TPortRecord back;
    std::memcpy(&back, stored.constData(), sizeof back);
    EXPECT_EQ(back.Baud, cbr38400);
    EXPECT_TRUE(shown.isEmpty()) << Lines(shown).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Devices, Kv10LineSettings, ::testing::Values(
    LineCase{"WirelessOnTheModemPort", 225, true, cbr9600, paNone},
    LineCase{"WirelessOnTheRsPort", 225, false, cbr9600, paNone},
    LineCase{"ModuleOnTheRsPort", 244, false, cbr4800, paNone},
    LineCase{"LocalKv6OnTheRsPort", 100, false, cbr2400, paEven},
    LineCase{"Kv10OnTheRsPort", 6, false, cbr4800, paOdd},
    LineCase{"Kv10OnTheModemPort", 6, true, cbr38400, paNone}),
    [](const ::testing::TestParamInfo<LineCase> &i) { return std::string(i.param.name); });

TEST_F(Kv10Session, CommandsForAClosedModuleOrControllerEditorDoNothing)
{
    for (int type : {244, 225}) {
        SCOPED_TRACE(type);
        DeviceType = std::uint8_t(type);
        ASSERT_EQ(FormCMX4, nullptr);
        ASSERT_EQ(FormRbz, nullptr);
        Form1->ToolButtonRdClick(Form1->ToolButtonRd);
        Form1->ToolButtonWRClick(Form1->ToolButtonWR);
        Form1->ToolButtonCancelClick(Form1->ToolButtonCancel);
        Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
        EXPECT_EQ(CommState, stop_);
    }
    Pump(100);
    EXPECT_TRUE(panel.Commands.isEmpty());
    EXPECT_TRUE(shown.isEmpty());
}

// Ctrl+Z in the editor's service-password edit is the menu's Write: the panel gets the
// password bytes as read and the edit keeps them.
TEST_F(Kv10Session, WriteShortcutInTheServicePasswordEditWritesThePasswordAsRead)
{
    WorkingData(6);
    MakePanel(6);
    WidenResponseInterval();  // the panel answers every step
    const int pw = pv::haslo_serw.a;
    const std::uint8_t code[3] = {0x12, 0x34, 0x56};
    std::copy(code, code + 3, panel.Image.begin() + pw);
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitShown()) << LogLines().join('\n').toStdString();
    ASSERT_EQ(shown[0].text, QStringLiteral("Odczytano dane centrali."));
    shown.clear();
    Form1->resize(1280, 900);
    Form1->show();
    Form1->Dane1Click();
    ASSERT_NE(FormDn, nullptr);
    TFormDn *f = FormDn;
    f->PC1->SetActivePage(f->TabSheetOpc);
    f->PC1Change();
    const QString asShown = f->Edit4->Text();
    ASSERT_FALSE(asShown.isEmpty());
    Form1->activateWindow();
    f->Edit4->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Form1 && f->Edit4->hasFocus(); }, 5000));
    std::fill(panel.Image.begin() + pw, panel.Image.begin() + pw + 3, 0);  // what the write brings back is seen
    Form1->AppIdle();
    EXPECT_TRUE(ui::ShortcutKey(f->Edit4, Qt::Key_Z, Qt::ControlModifier));
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && shown.last().text == QStringLiteral("Zapisano dane.") &&
                                     CommState == stop_; }, 8000)) << Lines(shown).toStdString();
    EXPECT_TRUE(std::equal(code, code + 3, panel.Image.begin() + pw));
    EXPECT_TRUE(std::equal(code, code + 3, PanelImage.begin() + pw));
    EXPECT_EQ(f->Edit4->Text(), asShown);
}

// ---- a begun reply ------------------------------------------------------------

// The first byte of a step's reply, or a reply cut short, is awaited only as long
// as the rest of the step's longest reply takes on the line (plus a margin), once;
// then the step times out as a silent one does and is sent again.
namespace {
enum class RsStep { Read, Events, Write, Online };
struct RsBegunCase {
    const char *name;
    RsStep step;
    const char *command;   // the command left unanswered but for the bytes
    int longest;           // the step's longest reply
    std::function<QByteArray(const TKv10Panel &)> bytes;
    bool begun = true;     // false: noise that can begin no reply (no answer at all)
};
class Kv10BegunReply : public Kv10Session, public ::testing::WithParamInterface<RsBegunCase> {};
}  // namespace

TEST_P(Kv10BegunReply, IsAwaitedForItsRestOnlyThenTheStepIsSentAgain)
{
    const RsBegunCase &c = GetParam();
    // Long enough that the rest of a block reply at the port's speed, the margin and
    // a late timer stay well within a second interval.
    const int restMs = LineMs(SerialPort->Comm(), c.longest);
    const int interval = std::max(1000, 2 * restMs + 700);
    MakePanel(6);
    WorkingData(6);
    DataFileName = DataDir + "Obiekt.K06";
    EventFileName = "Obiekt.E06";
    Form1->RsTimeoutMs = interval;
    Form1->TmrRsTout->setInterval(interval);
    TLoopGaps loop(1);  // what a loaded machine held the loop back by
    QElapsedTimer clock;
    clock.start();
    QList<qint64> at;
    QList<qint64> lostAt;  // the loop's lost time at each write
    QStringList sent;
    QList<QByteArray> bytes;
    const auto conn = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &b) {
        at << clock.elapsed();
        lostAt << loop.LostMs();
        sent << QString::fromLatin1(b.mid(1, 7));
        bytes << b;
    });
    int silent = -1;  // the index of the unanswered write
    panel.OnCommand = [&](const QString &cmd) {
        panel.Silent = false;
        if (silent >= 0 || !cmd.startsWith(QLatin1String(c.command))) return;
        silent = int(at.size()) - 1;
        panel.Silent = true;
        LogClear();
        pty.Write(c.bytes(panel));
    };
    switch (c.step) {
    case RsStep::Read: Form1->ToolButtonRdClick(Form1->ToolButtonRd); break;
    case RsStep::Events: Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv); break;
    case RsStep::Write: Form1->ToolButtonWRClick(Form1->ToolButtonWR); break;
    case RsStep::Online: Form1->ToolButtonOnLnClick(Form1->ToolButtonOnLn); break;
    }
    ASSERT_TRUE(WaitFor([&] { return silent >= 0 && at.size() > silent + 1; }, 6 * interval)) << Lines(shown).toStdString();
    const QString log = LogLines().join('\n');
    // The rest's line time, the margin and a loaded machine's late timers; a whole
    // further interval is far beyond it.
    const qint64 gap = at[silent + 1] - at[silent];
    // WR.PCFn is never sent again blindly: its late acknowledgement is awaited one more
    // interval, then the flush (no command in it, a read behind it) ends a data phase the
    // panel may be in.
    const int waits = c.step == RsStep::Write ? 2 : 1;
    // A reply cut short that a pause follows was cut: dropped then, the read's step
    // asked again at once; a write's step awaits its interval as a silent one.
    const bool cut = c.step != RsStep::Online && QByteArray(c.name).endsWith("CutShort");
    if (cut && c.step != RsStep::Write) {
        EXPECT_TRUE(log.contains(QStringLiteral("cut by a pause"))) << log.toStdString();
        EXPECT_GE(gap, 100);
        EXPECT_TRUE(sent[silent + 1].startsWith(QString::fromLatin1(c.command))) << sent.join(' ').toStdString();
        QObject::disconnect(conn);
        ASSERT_TRUE(WaitShown(1, 10000));
        EXPECT_NE(shown[0].text, QStringLiteral("Centrala alarmowa nie odpowiada.")) << Lines(shown).toStdString();
        EXPECT_EQ(CommState, stop_);
        return;
    }
    EXPECT_GE(gap, waits * interval - 20);
    const qint64 lost = lostAt[silent + 1] - lostAt[silent];
    EXPECT_LT(gap, waits * interval + restMs + 100 + 400 + lost) << "lost " << lost << "\n" << log.toStdString();
    EXPECT_EQ(LogLines().filter(QStringLiteral("answer arriving")).size(), c.begun && !cut ? 1 : 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Rs Timeout, cnt="))) << log.toStdString();
    // Timed out as a silent step: the same step goes again (a write's after the flush).
    if (c.step == RsStep::Write) {
        EXPECT_TRUE(bytes[silent + 1].startsWith(char(0x55) + QByteArray(256, '\0'))) << sent.join(' ').toStdString();
        EXPECT_TRUE(WaitFor([&] { return sent.size() > silent + 2; }, 6 * interval));
        EXPECT_TRUE(sent[silent + 2].startsWith(QString::fromLatin1(c.command))) << sent.join(' ').toStdString();
    } else if (c.step == RsStep::Online) {
        EXPECT_TRUE(sent[silent + 1].startsWith(QString::fromLatin1(c.command).left(5))) << sent.join(' ').toStdString();
    } else {
        // A read's step goes again behind the flush (it ends a data phase the panel may be in).
        const QByteArray flush = char(0x55) + QByteArray(256, '\0');
        EXPECT_TRUE(bytes[silent + 1].startsWith(flush)) << sent.join(' ').toStdString();
        EXPECT_TRUE(bytes[silent + 1].mid(flush.size() + 1).startsWith(QByteArray(c.command).left(5)))
            << sent.join(' ').toStdString();
    }
    QObject::disconnect(conn);
    if (c.step == RsStep::Online) return;  // polls on
    // The step sent again is answered: the command ends as it ends without the bytes.
    ASSERT_TRUE(WaitShown(1, 10000));
    EXPECT_NE(shown[0].text, QStringLiteral("Centrala alarmowa nie odpowiada.")) << Lines(shown).toStdString();
    EXPECT_EQ(CommState, stop_);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Kv10BegunReply,
    ::testing::Values(
        RsBegunCase{"ReadFirstByte", RsStep::Read, "RD.PCF1", RsBlockReplySize,
                    [](const TKv10Panel &) { return QByteArray("\x01", 1); }},
        RsBegunCase{"ReadNoise", RsStep::Read, "RD.PCF1", RsBlockReplySize,
                    [](const TKv10Panel &) { return QByteArray("\x5A\x33\xA5", 3); }, false},
        RsBegunCase{"ReadCutShort", RsStep::Read, "RD.PCF1", RsBlockReplySize,
                    [](const TKv10Panel &p) { return p.BlockReply(1).left(100); }},
        RsBegunCase{"EventsFirstByte", RsStep::Events, "RD.PCF5", RsBlockReplySize,
                    [](const TKv10Panel &) { return QByteArray("\x01", 1); }},
        RsBegunCase{"EventsCutShort", RsStep::Events, "RD.PCF5", RsBlockReplySize,
                    [](const TKv10Panel &p) { return p.BlockReply(5).left(260); }},
        RsBegunCase{"WriteFirstByte", RsStep::Write, "WR.PCF1", RsAckSize,
                    [](const TKv10Panel &) { return QByteArray("\x01", 1); }},
        RsBegunCase{"WriteCutShort", RsStep::Write, "WR.PCF1", RsAckSize,
                    [](const TKv10Panel &) { return QByteArray("\x01OK.PC", 6); }},
        RsBegunCase{"OnlineFirstByte", RsStep::Online, "ON.LN", RsStateReplySize,
                    [](const TKv10Panel &) { return QByteArray("\x01", 1); }},
        RsBegunCase{"OnlineCutShort", RsStep::Online, "ON.LN", RsStateReplySize,
                    [](const TKv10Panel &p) { return p.StateReply(1).left(30); }}),
    [](const ::testing::TestParamInfo<RsBegunCase> &i) { return std::string(i.param.name); });

// ---- a reply belongs to its request -------------------------------------------

// A reply cut short or with a byte lost on the line is followed by silence; the
// step goes again and its full reply is counted from its own header: what came
// before the request went out answers nothing of it. Where the data are such
// that the stale start and the new reply, counted as one from the stale header,
// would pass the check byte (and the version marker), only that rule keeps the
// data the panel's. Left out: the on-line replies (their own tests), and the
// acknowledgement of WR.PCFn itself (the stand-in, having taken the command,
// waits for the data block and takes the command sent again as its bytes).
namespace {
enum class RsOp { Read, Events, Write };
struct TFaultKind {
    const char *name;
    RsOp op;
    const char *command;  // the command whose reply is hit
    int after;            // replies to it that go out whole first
    int replySize;
};
struct TFault {
    const char *name;
    bool cut;
    int at;
};
struct LineFaultCase {
    TFaultKind kind;
    TFault fault;
};
void PrintTo(const LineFaultCase &c, std::ostream *os) { *os << c.kind.name << '_' << c.fault.name; }

std::vector<LineFaultCase> LineFaultCases()
{
    static const TFaultKind kinds[] = {
        {"Read0", RsOp::Read, "RD.PCF0", 0, RsBlockReplySize},
        {"Read1", RsOp::Read, "RD.PCF1", 0, RsBlockReplySize},
        {"Read2", RsOp::Read, "RD.PCF2", 0, RsBlockReplySize},
        {"Read3", RsOp::Read, "RD.PCF3", 0, RsBlockReplySize},
        {"Events4", RsOp::Events, "RD.PCF4", 0, RsBlockReplySize},
        {"Events5", RsOp::Events, "RD.PCF5", 0, RsBlockReplySize},
        {"Events6", RsOp::Events, "RD.PCF6", 0, RsBlockReplySize},
        {"Events7", RsOp::Events, "RD.PCF7", 0, RsBlockReplySize},
        {"WriteCheck", RsOp::Write, "RD.PCF0", 0, RsBlockReplySize},
        {"WriteData", RsOp::Write, "WR.PCF1", 1, RsAckSize},
        {"WriteEnd", RsOp::Write, "WM.RSTX", 0, RsAckSize},
    };
    static const TFault blockFaults[] = {
        {"CutAfter1", true, 1},     {"CutAfter8", true, 8},   {"CutAfter31", true, 31},
        {"CutAfter100", true, 100}, {"CutAfter265", true, 265}, {"LostByte3", false, 3},
        {"LostByte140", false, 140},
    };
    static const TFault ackFaults[] = {{"CutAfter1", true, 1}, {"CutAfter8", true, 8}, {"LostByte3", false, 3}};
    std::vector<LineFaultCase> v;
    for (const TFaultKind &k : kinds) {
        if (k.replySize == RsBlockReplySize)
            for (const TFault &f : blockFaults) v.push_back({k, f});
        else
            for (const TFault &f : ackFaults) v.push_back({k, f});
    }
    return v;
}

// The panel's data of the block such that a reply cut after `cut` bytes, followed
// by the block's full reply and counted from the cut reply's header, passes the
// check byte: data byte 123 is in the second part only.
bool MakeMixPass(TKv10Panel &p, int block, int cut)
{
    if (cut < 15 || cut > 132) return false;  // the version marker from the first part
    const QByteArray r = p.BlockReply(block);
    const QByteArray mix = r.left(cut) + r.left(RsBlockReplySize - cut);
    std::uint8_t x = 0;
    for (int i = 9; i < RsBlockReplySize; ++i) x ^= std::uint8_t(mix[i]);
    std::uint8_t &b = block < 4 ? p.Image[block * 256 + 123] : p.Events[(block - 4) * 256 + 123];
    b ^= x;
    const QByteArray r2 = p.BlockReply(block);
    const QByteArray mix2 = r2.left(cut) + r2.left(RsBlockReplySize - cut);
    x = 0;
    for (int i = 9; i < RsBlockReplySize; ++i) x ^= std::uint8_t(mix2[i]);
    return x == 0 && mix2 != r2;
}

// The commands of the operation on a type-6 panel, the hit one asked once more.
QStringList FaultCommands(RsOp op, const QString &hit)
{
    QStringList c;
    if (op == RsOp::Read) c = {"RD.PCF0", "RD.PCF1", "RD.PCF2", "RD.PCF3"};
    else if (op == RsOp::Events) c = {"RD.PCF4", "RD.PCF5", "RD.PCF6", "RD.PCF7"};
    else c = {"RD.PCF0", "WR.PCF0", "RD.PCF0", "WR.PCF1", "RD.PCF1", "WR.PCF2", "RD.PCF2", "WR.PCF3", "RD.PCF3", "WM.RSTX"};
    if (!hit.isEmpty()) c.insert(c.indexOf(hit) + 1, hit);
    return TwoReadings(c, op != RsOp::Read && op != RsOp::Events);
}

class Kv10LineFault : public Kv10Session, public ::testing::WithParamInterface<LineFaultCase> {
protected:
    void SetUp() override
    {
        Kv10Session::SetUp();
        // A reply that has not begun within the interval is dropped when the step goes
        // again: the interval holds on a loaded machine (every row waits it out once).
        Form1->RsTimeoutMs = 500;
        Form1->TmrRsTout->setInterval(500);
        MakePanel(6);
        WorkingData(6);
        DataFileName = DataDir + "Obiekt.K06";
        EventFileName = "Obiekt.E06";
        for (int s = 0; s < 300; s += 7) PutEvent(panel, s % 256, 100 + s);
    }
    void Start(RsOp op)
    {
        shown.clear();
        panel.Commands.clear();
        switch (op) {
        case RsOp::Read: Form1->ToolButtonRdClick(Form1->ToolButtonRd); break;
        case RsOp::Events: Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv); break;
        case RsOp::Write: Form1->ToolButtonWRClick(Form1->ToolButtonWR); break;
        }
    }
    static QString Done(RsOp op)
    {
        return op == RsOp::Read ? QStringLiteral("Odczytano dane centrali.")
             : op == RsOp::Events ? QStringLiteral("Odczytano listę zdarzeń centrali.")
                                  : QStringLiteral("Zapisano dane.");
    }
    // The replies the starved panel began (from its from-th on) only after
    // their request's response time had run out, counted on its clock from the program's
    // write of the request's last byte: none arriving, so the step may be asked once more.
    struct TLateReply {
        QString command;
        double ms;  // from the request's write to the reply's first byte
    };
    QList<TLateReply> LateReplies(const TPortWrites &written, qint64 takenFrom, int from = 0) const
    {
        QList<TLateReply> late;
        for (int i = from; i < panel.RepliesBegun.size(); ++i) {
            const TKv10Panel::TReplyBegun &r = panel.RepliesBegun[i];
            const qint64 sentUs = written.AtByte(r.requestEnd - takenFrom);
            if (sentUs >= 0 && r.us - sentUs > qint64(Form1->RsTimeoutMs) * 1000) late.append({r.command, (r.us - sentUs) / 1000.0});
        }
        return late;
    }
    static QString LateText(const TLateReply &r) { return QStringLiteral("%1 begun %2 ms after its request\n").arg(r.command).arg(r.ms); }
    // What the operation leaves is the panel's, byte for byte.
    void ExpectThePanelsData(RsOp op, const std::array<std::uint8_t, 1024> &panelBefore, const TPanelImage &working)
    {
        if (op == RsOp::Read) {
            EXPECT_TRUE(ImageIs(PanelImageRef, 0, 1024));
            EXPECT_TRUE(ImageIs(PanelImage, 0, 1024));
            // The next Zapis sends the panel what it holds.
            Start(RsOp::Write);
            ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == stop_; }, 8000)) << Lines(shown).toStdString();
            EXPECT_EQ(shown[0].text, Done(RsOp::Write));
            for (int i = 0; i < 1024; ++i) ASSERT_EQ(panel.Image[i], panelBefore[i]) << i;
        } else if (op == RsOp::Events) {
            for (int i = 0; i < 1024; ++i) ASSERT_EQ(EventRingImage[i], panel.Events[i]) << i;
        } else {
            // The panel's own bytes kept (and the two a write before any read sets), the
            // rest the working data.
            const int am = pv::adr_man.a;
            for (int i = 0; i < 1024; ++i) {
                std::uint8_t want = i == am || i == am + 1 ? panelBefore[i] : working[i];
                if (i == 826 || i == 827) want = 0x33;
                ASSERT_EQ(panel.Image[i], want) << i;
                ASSERT_EQ(PanelImage[i], want) << i;
            }
        }
    }
};
}  // namespace

TEST_P(Kv10LineFault, TheResentStepsReplyIsCountedFromItsOwnHeader)
{
    const LineFaultCase &c = GetParam();
    const int block = c.kind.command[1] == 'D' ? c.kind.command[6] - '0' : -1;
    if (c.fault.cut && block >= 0) MakeMixPass(panel, block, c.fault.at);
    const auto panelBefore = panel.Image;
    const TPanelImage working = PanelImage;
    panel.LineFaults = {{c.kind.command, c.fault.cut, c.fault.at, c.kind.after}};
    // The program's writes on the panel's clock, from the panel's count of bytes taken.
    TPortWrites written;
    written.Watch(SerialPort, [&] { return panel.NowUs(); });
    const qint64 takenFrom = panel.Taken();
    Start(c.kind.op);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == stop_; }, 10000)) << Lines(shown).toStdString();
    const QString log = LogLines().join('\n');
    ASSERT_EQ(shown.size(), 1) << Lines(shown).toStdString();
    EXPECT_EQ(shown[0].text, Done(c.kind.op)) << log.toStdString();
    EXPECT_TRUE(panel.LineFaults.isEmpty());
    // Asked once more, for the silence after the fault only: no mix taken or refused.
    // A reply the starved panel began only after its request's response time had run out
    // is none arriving: that step is asked once more for it.
    QStringList expected = FaultCommands(c.kind.op, c.kind.command);
    // A data block's acknowledgement not whole: WR.PCFn again only after the read behind the flush.
    if (const QString hit = QString::fromLatin1(c.kind.command); c.kind.after > 0 && hit.startsWith(QLatin1String("WR.PCF")))
        expected.insert(expected.indexOf(hit) + 1, QStringLiteral("RD.PCF") + hit.back());
    QString late;
    for (const TLateReply &r : LateReplies(written, takenFrom)) {
        if (!expected.contains(r.command)) continue;
        expected.insert(expected.indexOf(r.command) + 1, r.command);
        late += LateText(r);
    }
    EXPECT_EQ(panel.Commands, expected) << late.toStdString() << log.toStdString();
    // A cut reply a pause followed is dropped as cut and its step asked again at once:
    // the one bad reply counted; no other.
    const int cutByPause = int(LogLines().filter(QStringLiteral("cut by a pause")).size());
    EXPECT_TRUE(LogLines().filter(QStringLiteral("NG, cnt=")).isEmpty()) << log.toStdString();
    EXPECT_LE(LogLines().filter(QStringLiteral("Rx bad")).size(), cutByPause) << log.toStdString();
    // The stale bytes were dropped: at the resend, or by the scan where the fault left no header
    // (or as cut, once a pause followed them).
    const bool headerLeft = c.fault.cut || c.fault.at >= 7;
    if (headerLeft) {
        EXPECT_TRUE(log.contains("from before the request dropped") || cutByPause > 0) << log.toStdString();
    }
    ExpectThePanelsData(c.kind.op, panelBefore, working);
}

INSTANTIATE_TEST_SUITE_P(Table, Kv10LineFault, ::testing::ValuesIn(LineFaultCases()),
    [](const ::testing::TestParamInfo<LineFaultCase> &i) {
        return std::string(i.param.kind.name) + "_" + i.param.fault.name;
    });

// A reply cut short, then silence until the operation fails; the next operation
// counts nothing of the stale bytes (they would pass the check byte with it).
class Kv10CutThenFailed : public Kv10LineFault {};

TEST_P(Kv10CutThenFailed, TheNextOperationTakesNothingOfTheStaleBytes)
{
    const LineFaultCase &c = GetParam();
    const RsOp op = c.kind.op;
    ASSERT_TRUE(MakeMixPass(panel, c.kind.command[6] - '0', c.fault.at));
    const auto panelBefore = panel.Image;
    const TPanelImage working = PanelImage;
    panel.LineFaults = {{c.kind.command, c.fault.cut, c.fault.at}};
    panel.OnCommand = [&](const QString &) { panel.Silent = panel.Commands.size() > 1; };
    Start(op);
    // The failure comes after the step's time-outs and repeats: a few seconds, more on a busy machine.
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == stop_; }, 30000))
        << Lines(shown).toStdString() << LogLines().join('\n').toStdString();
    ASSERT_EQ(shown[0].text, QStringLiteral("Centrala alarmowa nie odpowiada."));
    panel.OnCommand = nullptr;
    panel.Silent = false;
    LogClear();
    // The program's writes on the panel's clock, from the panel's count of bytes taken, and the
    // loop's turns on the same clock.
    TPortWrites written;
    written.Watch(SerialPort, [&] { return panel.NowUs(); });
    const qint64 takenFrom = panel.Taken();
    const int repliesFrom = int(panel.RepliesBegun.size());
    TLoopGaps loop(1);
    const TLoopGaps::TClock::time_point panelZero = TLoopGaps::TClock::now() - std::chrono::microseconds(panel.NowUs());
    Start(op);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == stop_; }, 30000))
        << Lines(shown).toStdString() << LogLines().join('\n').toStdString();
    loop.Stop();
    const QString log = LogLines().join('\n');
    EXPECT_EQ(shown[0].text, Done(op)) << log.toStdString();
    // A reply the starved panel began after its request's response time had run out is asked
    // for once more, or awaited where the time-out came only after it began; either way one
    // time-out. So is a reply begun in time that the loop, standing still, read only after
    // the time-out was due. Nothing else times out: no stale byte is taken for a reply.
    const QList<TLateReply> late = LateReplies(written, takenFrom, repliesFrom);
    QStringList expected = FaultCommands(op, QString());
    QString lateText;
    for (const TLateReply &r : late) {
        if (panel.Commands.count(r.command) > expected.count(r.command)) expected.insert(expected.indexOf(r.command) + 1, r.command);
        lateText += LateText(r);
    }
    int stood = 0;
    for (int i = repliesFrom; i < panel.RepliesBegun.size(); ++i) {
        const TKv10Panel::TReplyBegun &r = panel.RepliesBegun[i];
        const qint64 sentUs = written.AtByte(r.requestEnd - takenFrom), dueUs = sentUs + qint64(Form1->RsTimeoutMs) * 1000;
        if (sentUs < 0 || r.us >= dueUs) continue;
        if (loop.StoodThrough(panelZero + std::chrono::microseconds(r.us), panelZero + std::chrono::microseconds(dueUs), 1)) {
            ++stood;
            lateText += QStringLiteral("%1 begun %2 ms after its request, the loop standing still until the time-out\n")
                            .arg(r.command)
                            .arg((r.us - sentUs) / 1000.0);
        }
    }
    EXPECT_EQ(panel.Commands, expected) << lateText.toStdString() << log.toStdString();
    EXPECT_TRUE(LogLines().filter(QRegularExpression("Rx bad|NG, cnt=")).isEmpty()) << log.toStdString();
    EXPECT_LE(LogLines().filter(QStringLiteral("Rs Timeout")).size(), late.size() + stood) << lateText.toStdString() << log.toStdString();
    ExpectThePanelsData(op, panelBefore, working);
}

INSTANTIATE_TEST_SUITE_P(Operations, Kv10CutThenFailed, ::testing::Values(
    LineFaultCase{{"Read", RsOp::Read, "RD.PCF0", 0, RsBlockReplySize}, {"CutAfter31", true, 31}},
    LineFaultCase{{"Events", RsOp::Events, "RD.PCF4", 0, RsBlockReplySize}, {"CutAfter31", true, 31}},
    LineFaultCase{{"Write", RsOp::Write, "RD.PCF0", 0, RsBlockReplySize}, {"CutAfter31", true, 31}}),
    [](const ::testing::TestParamInfo<LineFaultCase> &i) { return std::string(i.param.kind.name); });

// Block 0 that passes its check byte but carries no version marker ("VER." and two
// hexadecimal digits) is a damaged reply: asked again, and where it stays so the
// box names the line fault, never an unknown type or another data version.
struct MarkerCase {
    const char *name;
    bool write;
    int damagedReplies;
    const char *message;  // nullptr: the operation ends well
};
void PrintTo(const MarkerCase &c, std::ostream *os) { *os << c.name; }

class Kv10DamagedMarker : public Kv10Session, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(Kv10DamagedMarker, IsALineFaultNeverAnotherType)
{
    const MarkerCase &c = GetParam();
    MakePanel(6);
    WorkingData(6);
    int damaged = 0;
    panel.OnCommand = [&](const QString &cmd) {
        if (cmd != "RD.PCF0") return;
        const bool damage = damaged++ < c.damagedReplies;
        panel.Image[4] = damage ? 'x' : '0';
    };
    if (c.write) Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    else Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == stop_; }, 10000)) << Lines(shown).toStdString();
    WaitIdle();
    ASSERT_EQ(shown.size(), 1) << Lines(shown).toStdString();
    const QString done = c.write ? QStringLiteral("Zapisano dane.") : QStringLiteral("Odczytano dane centrali.");
    EXPECT_EQ(shown[0].text, c.message ? QString::fromUtf8(c.message) : done);
    EXPECT_EQ(LogLines().filter("Rx bad VER, cnt=").size(), std::min(c.damagedReplies, RsRetryLimit + 1));
    EXPECT_EQ(DeviceType, 6);
    if (!c.message) {
        EXPECT_TRUE(ImageIs(PanelImageRef, 0, c.write ? 0 : 1024));
    } else {
        EXPECT_FALSE(DataReadDone);
        EXPECT_EQ(panel.BlocksStored, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Kv10DamagedMarker, ::testing::Values(
    MarkerCase{"ReadOnce", false, 1, nullptr},
    MarkerCase{"ReadAlways", false, 99, "Błędy transmisji (RX) - odczyt przerwano."},
    MarkerCase{"WriteCheckOnce", true, 1, nullptr},
    MarkerCase{"WriteCheckAlways", true, 99, "Błędy transmisji (RX) - odczyt przerwano."}),
    [](const ::testing::TestParamInfo<MarkerCase> &i) { return std::string(i.param.name); });
