// End to end through the main window, the real port component and the
// TRU-100 stand-in: connect, read, edit, write, save and reopen; the
// identifier check; faults on the line; registration and delete.
#include <algorithm>
#include <iterator>
#include <memory>
#include <QDebug>
#include <QFile>
#include <QThread>
#include <QTimer>
#include "comm/LineWatch.h"
#include "comm/UnitIdList.h"
#include "core/AccessId.h"
#include "core/MyTools.h"
#include "core/UnitIO.h"
#include "tests/common/Benchmark.h"
#include "tests/wireless/RbzFixture.h"
#include "wireless/UnitNowaCz.h"

TEST_F(RbzTest, ReadEditWriteOnlyChangedBlocksSaveAndReopen)
{
    OpenAndRead();
    EXPECT_EQ(FormRbz->ControllerVersion, QStringLiteral("1.06"));
    EXPECT_EQ(std::memcmp(PanelImage.data(), dev.Memory.data(), 648), 0);
    EXPECT_EQ(std::memcmp(LcdImages[0].data(), dev.Memory.data() + 648, 768), 0);
    EXPECT_EQ(PanelImage, PanelImageRef);
    EXPECT_EQ(FormRbz->Session().IdentifierRead, QStringLiteral("0000000000000000"));
    // The identifier's reply is logged masked (twice when a loaded machine asked again).
    EXPECT_GE(LogLines().filter(QStringLiteral("Rx: FF FF 0B 00 1C ** ** ** ** ** ** ** ** ")).size(), 1);
    TStringGrid *g = FormRbz->SG_cz;
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("1"));
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("Salon           "));
    EXPECT_EQ(g->Cells(2, 1), QStringLiteral("KLV-100 (PIR)"));
    EXPECT_EQ(g->Cells(3, 1), QStringLiteral("0010000"));
    EXPECT_EQ(g->Cells(2, 9), QStringLiteral("SRN-205 (sygnalizator)"));
    EXPECT_EQ(g->Cells(4, 10), QStringLiteral("1-2-1"));
    EXPECT_TRUE(g->Cells(0, 4).isEmpty());
    // Live state from the poll cycle.
    ASSERT_TRUE(WaitFor([&] { return g->Cells(8, 1) == QStringLiteral("Aktywny") && g->Cells(11, 1) == QStringLiteral("75%"); }, 8000));

    TypeInto(g, 7, 1, QStringLiteral("35"));
    TypeInto(g, 1, 1, QStringLiteral("Kuchnia"));
    EXPECT_EQ(PanelImage[16], 35);
    EXPECT_EQ(RbzName(1).trimmed(), QStringLiteral("Kuchnia"));
    EXPECT_EQ(CellFill(g, 7, 1), clChanged);
    EXPECT_EQ(CellFill(g, 1, 1), clChanged);
    EXPECT_EQ(CellFill(g, 7, 2), clWindow);

    dev.Written.clear();
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_TRUE(WaitFor([] { return CommState == zapis_; }, 2000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dev.Written, (QList<int>{0, 2, 29, 81}));
    EXPECT_EQ(dev.Memory[16], 35);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(dev.Memory.data()) + 648, 16), QByteArray("Kuchnia         "));
    EXPECT_EQ(CellFill(g, 7, 1), clWindow);
    EXPECT_EQ(CellFill(g, 1, 1), clWindow);
    EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();

    // Save, change the working data, reopen while connected: the reference stays the controller's.
    fileAnswer = Path(QStringLiteral("tru.K") + IntToHexEven(DeviceType));
    Form1->Zapiszjako1Click(nullptr);
    ASSERT_TRUE(QFile::exists(fileAnswer));
    dev.Memory[17] = 44;  // the controller changes meanwhile; not read again
    PanelImageRef[16] = 99;  // stands for "the controller holds something else"
    ASSERT_EQ(Form1->LoadDataFile(fileAnswer), 1);
    EXPECT_EQ(PanelImage[16], 35);
    EXPECT_EQ(PanelImageRef[16], 99);
    EXPECT_EQ(DeviceType, 225);
}

TEST_F(RbzTest, NothingChangedAsksAndYesWritesEveryBlock)
{
    OpenAndRead();
    dev.Written.clear();
    answer = T10Dlg::No;
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Nie zmieniono danych.\r\rZapisać wszystko?"));
    Pump(100);
    EXPECT_TRUE(dev.Written.isEmpty());
    answer = T10Dlg::Yes;
    const int syncs = dev.SyncCount;
    // When each block's write left the program and when the stand-in took it, on the stand-in's
    // clock: the stand-in shares the program's event loop, so on a loaded machine it may take a
    // request more than a tick after it left, and the program then rightly asks the block again.
    QList<qint64> sentUs, takenUs;
    const QMetaObject::Connection sent = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &b) {
        if (b.size() > 4 && std::uint8_t(b[3]) == 1) sentUs << dev.NowUs();
    });
    dev.OnRequest = [&](const QByteArray &f) {
        if (std::uint8_t(f[3]) == 1) takenUs << dev.NowUs();
    };
    const int written0 = int(dev.Written.size());
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_TRUE(WaitFor([] { return CommState == zapis_; }, 2000));
    ASSERT_TRUE(WaitIdle(60000));
    QObject::disconnect(sent);
    dev.OnRequest = nullptr;
    ASSERT_EQ(takenUs.size(), sentUs.size());
    int lateTaken = 0;  // writes the stand-in took a tick or more after they left
    for (int i = 0; i < sentUs.size(); ++i) lateTaken += takenUs[i] - sentUs[i] >= FormRbz->Session().TickMs * 1000;
    RecordProperty("late_taken", lateTaken);
    // Every block once, in order; a block again only behind a write the stand-in took late.
    EXPECT_GE(dev.Written.size(), 177);
    EXPECT_LE(dev.Written.size(), 177 + lateTaken) << QDebug::toString(dev.Written).toStdString();
    QList<int> once = dev.Written.mid(written0);
    once.erase(std::unique(once.begin(), once.end()), once.end());
    EXPECT_EQ(once.size(), 177) << QDebug::toString(dev.Written).toStdString();
    EXPECT_EQ(dev.Written.front(), 0);
    EXPECT_EQ(dev.Written.back(), 176);
    // The synchronise went out after the pass.
    EXPECT_TRUE(WaitFor([&] { return dev.SyncCount > syncs && !FormRbz->Session().SyncPending; }, 3000));
}

TEST_F(RbzTest, WrongIdentifierRestoresBothImagesAndStopsPolling)
{
    OpenAndRead();
    TypeInto(FormRbz->SG_cz, 7, 1, QStringLiteral("33"));  // an edit not yet written
    const TPanelImage work = PanelImage, ref = PanelImageRef;
    dev.Memory[224] = 0x99;  // another controller on the line
    dev.Memory[231] = 0x5A;
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 8000));
    // The identifier never shows in the log.
    for (const QString &l : LogLines()) EXPECT_FALSE(l.contains(QStringLiteral("1C 99"))) << l.toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("Zły identyfikator dostępu do urządzenia !\r\r Dalsza komunikacja jest niemożliwa."));
    EXPECT_EQ(kinds[0], T10Dlg::Error);
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(PanelImage, work);
    EXPECT_EQ(PanelImageRef, ref);
    EXPECT_EQ(FormRbz->SG_cz->Cells(7, 1), QStringLiteral("33"));
    EXPECT_FALSE(FormRbz->Timer1->Enabled());
    const int before = int(dev.Requests.size());
    Pump(600);
    EXPECT_EQ(int(dev.Requests.size()), before);  // polling ended
    // Write is refused for the identifier read.
    shown.clear();
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Zły identyfikator dostępu do urządzenia !\r\rZapis niemożliwy."));
}

namespace {
// A read, then a data file of another controller (identifier 99, a name of its own) stored, the
// window back at the first controller's data; pick chooses that file when the read asks.
class RbzOtherFile : public RbzTest {
protected:
    void StoreTheOtherControllersFile(QTimer &pick)
    {
        OpenAndRead();
        dev.Memory[224] = 0x99;
        PanelImage[224] = 0x99;
        RbzSetName(1, QStringLiteral("Z pliku"));
        fileAnswer = Path(QStringLiteral("inny.K") + IntToHexEven(DeviceType));
        Form1->Zapiszjako1Click(nullptr);
        ASSERT_TRUE(QFile::exists(fileAnswer));
        PanelImage[224] = 0x12;
        PanelImageRef[224] = 0x12;
        pick.setInterval(10);
        QObject::connect(&pick, &QTimer::timeout, [&pick] {
            if (!FormIdList->isVisible()) return;
            pick.stop();
            FormIdList->ListBox1->setCurrentRow(0);
            FormIdList->accept();
        });
        pick.start();
    }
};
}  // namespace

TEST_F(RbzOtherFile, WrongIdentifierWithAStoredFileLoadsItAndReadsOn)
{
    QTimer pick;
    StoreTheOtherControllersFile(pick);
    if (HasFatalFailure()) return;
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([] { return CommState == odczyt_; }, 2000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
    EXPECT_EQ(DataFileName, QStringLiteral("inny.K") + IntToHexEven(DeviceType));
    EXPECT_EQ(PanelImageRef[224], 0x99);
    EXPECT_EQ(PanelImage[224], 0x99);
    EXPECT_EQ(RbzName(1), QStringLiteral("Salon           "));  // the rest comes from the controller
}

// The file the identifier check opened is what a read that then fails gives back: the data
// shown are always those of the file the window names.
TEST_F(RbzOtherFile, AFailedReadAfterTheIdentifierOpenedAFileGivesBackThatFile)
{
    QTimer pick;
    StoreTheOtherControllersFile(pick);
    if (HasFatalFailure()) return;
    RbzSetName(1, QStringLiteral("Przed odczytem"));
    // Silent from block 100 on: the names area is half read.
    dev.OnRequest = [&](const QByteArray &f) {
        if (std::uint8_t(f[3]) == 0 && std::uint8_t(f[4]) == 100 && CommState == odczyt_) dev.Silent = true;
    };
    bool failed = false;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        if (t == QStringLiteral("Nie odczytano danych")) failed = true;
        shown << t;
        return int(T10Dlg::No);
    });
    shown.clear();
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return failed; }, 20000)) << shown.join('|').toStdString();
    dev.OnRequest = nullptr;
    EXPECT_EQ(DataFileName, QStringLiteral("inny.K") + IntToHexEven(DeviceType));
    EXPECT_EQ(PanelImage[224], 0x99);
    EXPECT_EQ(PanelImageRef[224], 0x99);
    EXPECT_EQ(RbzName(1), QStringLiteral("Z pliku         "));
    dev.Silent = false;
}

TEST_F(RbzTest, LineFaultsAreSurvivedAndSilenceEndsInTheReconnectRead)
{
    OpenAndRead();
    // A bad sum, a split reply, noise and a duplicate in the middle of a read.
    int seen = 0;
    dev.OnRequest = [&](const QByteArray &f) {
        if (std::uint8_t(f[3]) != 0) return;
        ++seen;
        if (seen == 10) dev.BadSumCount = 1;
        if (seen == 20) dev.SplitParts = 3;
        if (seen == 21) dev.SplitParts = 1;
        if (seen == 30) dev.NoiseCount = 1;
        if (seen == 40) dev.DuplicateCount = 1;
        if (seen == 50) dev.OtherBlockCount = 1;
        if (seen == 60) dev.Block177Count = 1;
        if (seen == 70) dev.Len12Count = 1;
    };
    dev.Memory[40] = 7;
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([] { return CommState == odczyt_; }, 2000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(PanelImage[40], 7);
    EXPECT_EQ(std::memcmp(PanelImage.data(), dev.Memory.data(), 648), 0);
    EXPECT_FALSE(LogLines().filter(QStringLiteral("a damaged answer dropped")).isEmpty());
    EXPECT_FALSE(LogLines().filter(QStringLiteral("an answer that confirms another request dropped")).isEmpty());
    dev.OnRequest = nullptr;

    // Silence: "Nie połączono  ", then the controller answers again and is read.
    dev.Silent = true;
    ASSERT_TRUE(WaitFor([] { return FormRbz->ControllerVersion.isEmpty(); }, 5000));
    Pump(300);
    EXPECT_EQ(FormRbz->Label8->Caption(), QStringLiteral("Nie połączono  "));
    EXPECT_EQ(FormRbz->Label8->Color(), clYellow);
    dev.Memory[41] = 9;
    answer = T10Dlg::No;  // the read data are not saved before the reconnect read
    shown.clear();
    dev.Silent = false;
    ASSERT_TRUE(WaitFor([] { return !FormRbz->ControllerVersion.isEmpty() && CommState == odczyt_; }, 5000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(PanelImage[41], 9);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Dane nie zostały zapisane w pliku. Zapisać je?"));
    EXPECT_EQ(FormRbz->Label8->Caption(), QStringLiteral("Połączenie z Kontrolerem Systemu Bezprzewodowego, wersja:1.06 "));
}

TEST_F(RbzTest, SilenceDuringAWriteReportsIt)
{
    OpenAndRead();
    TypeInto(FormRbz->SG_cz, 7, 1, QStringLiteral("21"));
    dev.Silent = true;
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_TRUE(WaitFor([] { return FormRbz->ControllerVersion.isEmpty(); }, 5000));
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 2000));
    // Block 0's request went out and was never acknowledged: the controller may have written it.
    EXPECT_EQ(shown.last(), QStringLiteral("Nie zapisano danych.\r\rKontroler może mieć zapisaną tylko część danych."));
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(SerialPort->G1.Position, 0);
}

// A write whose block request went out and was never acknowledged ends badly saying that
// the controller may hold part of the data: silent, or writing each block and its
// acknowledgement lost on the way (failed before: "Nie zapisano danych." alone), for the write
// of the changes and of everything. A write cut after blocks were acknowledged says it holds
// part (RbzFailedWrite). Left out: a link check before the write that meets silence (no write
// request goes out, the box says nothing of a part).
namespace {
enum class WriteKind { Changes, Everything };
struct UnackedCase {
    const char *name;
    WriteKind write;
    bool controllerWrites;  // the controller writes each block, its acknowledgement is lost
};
class RbzUnacknowledgedWrite : public RbzTest, public ::testing::WithParamInterface<UnackedCase> {};
}  // namespace

TEST_P(RbzUnacknowledgedWrite, SaysTheControllerMayHoldPartOfIt)
{
    const UnackedCase c = GetParam();
    OpenAndRead();
    if (c.write == WriteKind::Changes) TypeInto(FormRbz->SG_cz, 7, 1, QStringLiteral("21"));
    T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
        shown << t;
        return int(t.contains(QStringLiteral("Zapisać wszystko?")) ? T10Dlg::Yes : T10Dlg::No);
    });
    if (c.controllerWrites) {
        dev.CutCount = 1 << 30;
        dev.CutBytes = 0;
    } else {
        dev.Silent = true;
    }
    shown.clear();
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_EQ(CommState, zapis_);
    ASSERT_TRUE(WaitFor([&] { return !shown.filter(QStringLiteral("Nie zapisano danych.")).isEmpty(); }, 20000))
        << shown.join('|').toStdString();
    EXPECT_EQ(shown.filter(QStringLiteral("Nie zapisano danych.")),
              QStringList{QStringLiteral("Nie zapisano danych.\r\rKontroler może mieć zapisaną tylko część danych.")});
    EXPECT_EQ(dev.Written.isEmpty(), !c.controllerWrites);
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(RbzWriteBlockNo, RbzNoPass);
}

INSTANTIATE_TEST_SUITE_P(Faults, RbzUnacknowledgedWrite,
                         ::testing::Values(UnackedCase{"SilenceChanges", WriteKind::Changes, false},
                                           UnackedCase{"AcknowledgementsLostChanges", WriteKind::Changes, true},
                                           UnackedCase{"SilenceEverything", WriteKind::Everything, false},
                                           UnackedCase{"AcknowledgementsLostEverything", WriteKind::Everything, true}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(RbzTest, UnsupportedVersionStaysNotConnected)
{
    dev.Version[2] = 7;
    Form1->Zuruvurad1Click(nullptr);
    ASSERT_TRUE(WaitFor([] { return FormRbz->Label8->Color() == clRed; }, 3000));
    Pump(400);
    EXPECT_TRUE(FormRbz->ControllerVersion.isEmpty());
    EXPECT_EQ(FormRbz->Label8->Caption(),
              QStringLiteral("Połączenie z Kontrolerem Systemu Bezprzewodowego, wersja:1.07 program nie obsługuje tej wersji.  "));
    EXPECT_EQ(CommState, stop_);
}

TEST_F(RbzTest, RegisterATrx200ThroughTheDialogThenDeleteIt)
{
    OpenAndRead();
    FormRbz->BitBtn5Click();
    ASSERT_TRUE(FormNowaCz->isVisible());
    EXPECT_EQ(FormNowaCz->Label6->Caption(), QStringLiteral("Wpisz nr seryjny"));
    FormNowaCz->Edit3->SetFocus();
    ui::Type(FormNowaCz->Edit3, QStringLiteral("0144470"));
    EXPECT_EQ(FormNowaCz->TypedSerial, 144470);
    EXPECT_EQ(FormNowaCz->Label6->Caption(), QStringLiteral("Narusz sabotaż urządzenia"));
    dev.ViolateTamper(0xF23456, 5);  // bits 4-7 of the third byte set
    ASSERT_TRUE(WaitFor([] { return FormNowaCz->Accepted; }, 8000))
        << FormNowaCz->Label6->Caption().toStdString() << " " << LogLines().mid(std::max(0, int(LogLines().size()) - 20)).join("\n").toStdString();
    EXPECT_EQ(FormNowaCz->Label6->Caption(), QStringLiteral("DANE URZĄDZENIA WCZYTANO."));
    EXPECT_EQ(FormNowaCz->Edit2->Text(), QStringLiteral("TRX-200 (ekspander 4we./4wy.)"));
    dev.Written.clear();
    FormNowaCz->BitBtn1Click();  // OK: register, close, write
    EXPECT_FALSE(FormNowaCz->isVisible());
    // Positions 4-7 (the first free run of four).
    EXPECT_EQ(RbzType(4), 5);
    EXPECT_EQ(RbzType(5), 0);
    EXPECT_EQ(PanelImage[RbzRecordAddr(4) + 2], 0xF2);
    EXPECT_EQ(PanelImage[RbzRecordAddr(5) + 2], 0x02);
    for (int p = 4; p <= 7; ++p) EXPECT_EQ(PanelImage[64 + p - 1], 72) << p;
    EXPECT_EQ(RbzName(5), QStringLiteral("Urządzenie    5 "));
    ASSERT_TRUE(WaitFor([] { return CommState == zapis_; }, 2000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(dev.Written.contains(16));  // type bytes
    EXPECT_EQ(dev.Memory[256 + 3 * 8 + 2], 0xF2);
    EXPECT_EQ(FormRbz->SG_cz->Cells(2, 4), QStringLiteral("TRX-200 (ekspander 4we./4wy.)"));

    // Delete from a "^" row: the whole device goes.
    FormRbz->SG_cz->FocusCell(1, 6);
    shown.clear();
    FormRbz->BitBtn6Click();
    ASSERT_FALSE(shown.isEmpty());
    // No blank between the text and the number.
    EXPECT_EQ(shown[0], QStringLiteral("Usunąć urządzenie6: \"Urządzenie    6 \"?"));
    for (int p = 4; p <= 7; ++p) EXPECT_FALSE(DevicePositionUsed(p)) << p;
    ASSERT_TRUE(WaitFor([] { return CommState == zapis_; }, 2000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dev.Memory[256 + 3 * 8 + 2], 0);
    EXPECT_TRUE(FormRbz->SG_cz->Cells(0, 4).isEmpty());
}

TEST_F(RbzTest, SilenceDuringAReadReportsIt)
{
    OpenAndRead();
    dev.SilentCount = 1000;
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([] { return FormRbz->ControllerVersion.isEmpty(); }, 5000));
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 2000));
    EXPECT_EQ(shown.last(), QStringLiteral("Nie odczytano danych"));
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(RbzReadBlockNo, RbzNoPass);
}

// A device that answers only broken replies: the ticks that see them do not count towards
// the ten of silence, but the read still ends with its report after the bound of ticks.
TEST_F(RbzTest, BrokenRepliesForEverEndTheReadAfterTheirBound)
{
    OpenAndRead();
    FormRbz->Session().TickMs = 50;  // the bound counts ticks
    int asked = 0;
    dev.OnRequest = [&](const QByteArray &f) {
        if (std::uint8_t(f[3]) != 0 || std::uint8_t(f[4]) != 21 || CommState != odczyt_) return;
        if (asked++ == 0) {
            dev.CutCount = 1 << 30;
            dev.CutBytes = 9;
        }
    };
    shown.clear();
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 20000));
    dev.OnRequest = nullptr;
    EXPECT_EQ(shown, QStringList{QStringLiteral("Nie odczytano danych")});
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(RbzReadBlockNo, RbzNoPass);
    EXPECT_TRUE(FormRbz->ControllerVersion.isEmpty());
    // One request a tick, each answered by a broken reply: well past the ten ticks of
    // silence, never past the bound of fifty.
    EXPECT_GT(asked, 15) << asked;
    EXPECT_LE(asked, 51) << asked;
}

// One slow moment in the middle of a read: the block is sent again by the poll tick, the late
// reply and its twin are taken once, and the read goes back to one request per block at once.
// A reply that has begun to arrive, or waits in the port while the program is held up, is
// taken without the block being asked for again.
namespace {
enum class Slow { LateReply, ProgramStall, SlowReply };
struct StallCase {
    const char *name;
    Slow slow;  // block 50: answered late, the program stalls after asking, or its reply trickles in
};
class RbzStall : public RbzTest, public ::testing::WithParamInterface<StallCase> {
protected:
    // The longest time between the stand-in's writes of a reply's pieces, from its first.
    double PieceGapMs(int first, int pieces) const
    {
        double gap = 0;
        for (int i = std::max(first, 0) + 1; first >= 0 && i < std::min<int>(first + pieces, int(dev.WriteUs.size())); ++i)
            gap = std::max(gap, double(dev.WriteUs[i] - dev.WriteUs[i - 1]) / 1000.0);
        return gap;
    }
};
}  // namespace

TEST_P(RbzStall, ALateReplyIsTakenOnceAndEveryOtherBlockAskedForOnce)
{
    const StallCase c = GetParam();
    OpenAndRead();
    dev.Memory[50 * 8 + 3] = 0x5C;
    QList<int> asked;
    int firstPiece = -1;  // the stand-in's first write of block 50's reply
    QList<int> writesAtAsk;  // the stand-in's writes done when block 50 was asked, each time
    dev.OnRequest = [&](const QByteArray &f) {
        if (std::uint8_t(f[3]) != 0 || CommState != odczyt_) return;
        const int n = std::uint8_t(f[4]);
        dev.SplitParts = 1;
        if (n == 50) writesAtAsk << int(dev.WriteUs.size());
        if (n == 50 && !asked.contains(50)) {
            firstPiece = int(dev.WriteUs.size());
            if (c.slow == Slow::LateReply) {
                dev.LateCount = 1;
                dev.LateMs = 330;
            } else if (c.slow == Slow::ProgramStall) {
                // The reply is written at once; the program then does not run for 330 ms.
                QTimer::singleShot(0, [] { QThread::msleep(330); });
            } else {
                // Byte by byte over 720 ms: several poll ticks pass while it arrives.
                dev.SplitParts = 13;
                dev.SplitDelayMs = 60;
            }
        }
        asked << n;
    };
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([] { return CommState == odczyt_; }, 2000));
    ASSERT_TRUE(WaitIdle(60000));
    dev.OnRequest = nullptr;
    EXPECT_EQ(PanelImage[50 * 8 + 3], 0x5C);
    EXPECT_EQ(std::memcmp(PanelImage.data(), dev.Memory.data(), 648), 0);
    // On a loaded machine the late reply may land right against the answer to the block asked
    // again: neither is believed and every block is read a second time. Each reading is judged
    // alone: 177 blocks, one or two repeated more, never every block from there on.
    QList<QList<int>> readings{{}};
    for (int i = 0; i < asked.size(); ++i) {
        if (asked[i] == 0 && readings.last().contains(176)) readings.append(QList<int>{});
        readings.last() << asked[i];
    }
    const int firstReading = int(readings.first().count(50));
    if (c.slow == Slow::LateReply) {
        EXPECT_GE(firstReading, 2);
    } else if (c.slow == Slow::SlowReply && PieceGapMs(firstPiece, 13) > FormRbz->Session().TickMs / 2) {
        // The stand-in, starved on a busy machine, stopped between two pieces for longer than a
        // part of a frame lives: that part is dead and the block is asked again (again while
        // the pieces still come after the ask); once they have all come, once.
        int afterTheLastPiece = 0;
        for (const int w : writesAtAsk) afterTheLastPiece += w >= firstPiece + 13 ? 1 : 0;
        EXPECT_LE(afterTheLastPiece, 2) << QDebug::toString(asked).toStdString();  // this reading's and a second reading's
    } else {
        // The reply was arriving or waiting when the poll ticked: block 50 is not asked again.
        EXPECT_EQ(firstReading, 1) << QDebug::toString(asked).toStdString()
                                   << ", longest gap between the pieces " << PieceGapMs(firstPiece, 13) << " ms";
    }
    EXPECT_LE(readings.size(), 2) << QDebug::toString(asked).toStdString();
    for (const QList<int> &r : readings) {
        EXPECT_LE(r.size(), 177 + 3) << QDebug::toString(asked).toStdString();
        int twice = 0;
        for (int n = 51; n < 177; ++n) twice += r.count(n) > 1;
        EXPECT_LE(twice, 2) << QDebug::toString(asked).toStdString();
        for (int n = 0; n < 177; ++n) EXPECT_TRUE(r.contains(n)) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RbzStall,
                         ::testing::Values(StallCase{"LateReply", Slow::LateReply},
                                           StallCase{"ProgramStall", Slow::ProgramStall},
                                           StallCase{"SlowReply", Slow::SlowReply}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(RbzTest, ALostPortIsOpenedAgainByTheNextCommandAndTheDataStay)
{
    OpenAndRead();
    TypeInto(FormRbz->SG_cz, 7, 1, QStringLiteral("33"));
    const TPanelImage work = PanelImage;
    pty.CloseMaster();  // the adapter is pulled out
    ASSERT_TRUE(WaitFor([&] { return !SerialPort->Comm().Opened() && !shown.isEmpty(); }, 5000));
    shown.clear();

    // Not back yet: the read says so and changes nothing.
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Port Com2"))) << shown[0].toStdString();
    EXPECT_EQ(PanelImage, work);
    EXPECT_EQ(RbzReadBlockNo, RbzNoPass);
    EXPECT_EQ(FormRbz->SG_cz->Cells(7, 1), QStringLiteral("33"));

    // Plugged in again (a new device node): the next read opens the port and reads.
    TPty back;
    ASSERT_TRUE(back.Ok());
    TTru100 again{back};
    again.Memory = dev.Memory;
    again.Memory[40] = 7;
    back.Attach("Com2");
    shown.clear();
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return !again.Requests.isEmpty(); }, 3000)) << shown.join('|').toStdString();
    ASSERT_TRUE(WaitRead()) << LogLines().mid(std::max(0, int(LogLines().size()) - 30)).join("\n").toStdString();
    EXPECT_EQ(PanelImage[40], 7);
    EXPECT_EQ(std::memcmp(PanelImage.data(), again.Memory.data(), 648), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

// The tick that asks for a block again counts from the request's last byte on the line, not
// from the send that the writer's 50-ms pause puts off: a reply 150 ms after the request is
// taken, and the block is asked for once.
TEST_F(RbzTest, ABlockIsAskedAgainATickAfterItsRequestLeftTheLine)
{
    OpenAndRead();
    QList<int> asked;
    dev.OnRequest = [&](const QByteArray &f) {
        if (std::uint8_t(f[3]) != 0 || CommState != odczyt_) return;
        const int n = std::uint8_t(f[4]);
        const bool onTheLine = n == 20 || n == 21;  // block 21 goes as on the line
        SerialPort->SetWriterPauses(onTheLine ? 50 : 2, 0);
        dev.PaceBaud = onTheLine ? 9600 : 0;
        if (n == 21 && !asked.contains(21)) {
            dev.LateCount = 1;
            dev.LateMs = 150;
        }
        asked << n;
    };
    // When each request for block 21 was written: a repeat only a tick or more after the last
    // (a stand-in starved by a loaded machine may answer later than 150 ms; counted from the
    // send, the tick would come 50 ms sooner).
    QList<qint64> writtenUs;
    const QMetaObject::Connection sent = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &b) {
        if (CommState == odczyt_ && b.size() > 4 && std::uint8_t(b[3]) == 0 && std::uint8_t(b[4]) == 21) writtenUs << dev.NowUs();
    });
    LogClear();
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([] { return CommState == odczyt_; }, 2000));
    ASSERT_TRUE(WaitIdle(60000));
    QObject::disconnect(sent);
    dev.OnRequest = nullptr;
    EXPECT_GE(asked.count(21), 1) << QDebug::toString(asked).toStdString();
    for (int i = 1; i < writtenUs.size(); ++i)
        EXPECT_GE(writtenUs[i] - writtenUs[i - 1], qint64(FormRbz->Session().TickMs) * 1000) << "asked again before the tick";
    const int askedAgain = std::max(0, int(writtenUs.size()) - 1);
    EXPECT_LE(int(LogLines().filter(QStringLiteral("Twin")).size()), askedAgain);
    if (BenchmarkWanted()) {
        EXPECT_EQ(asked.count(21), 1) << QDebug::toString(asked).toStdString();
        EXPECT_TRUE(LogLines().filter(QStringLiteral("Twin")).isEmpty());
    }
    EXPECT_EQ(std::memcmp(PanelImage.data(), dev.Memory.data(), 648), 0);
}

// Replies to one block that break off part way, several in a row, then good ones: the
// remains of each are dropped once the next frame shows them dead, and the first good
// reply to the block is taken. The read goes on and ends once, every block stored once.
namespace {
struct CutCase {
    const char *name;
    int cuts;      // replies to block 21 cut short in a row
    int bytes;     // bytes of each cut reply that reach the program
    bool ffData;   // block 21 holds FF FF 0B, a frame start inside the data
};
class RbzCut : public RbzTest, public ::testing::WithParamInterface<CutCase> {};
}  // namespace

TEST_P(RbzCut, HalfRepliesAreDroppedAndTheNextGoodReplyIsTaken)
{
    const CutCase c = GetParam();
    OpenAndRead();
    const std::uint8_t plain[8] = {0x21, 0x42, 0x63, 0x84, 0xA5, 0xC6, 0xE7, 0x08};
    const std::uint8_t framey[8] = {0xFF, 0xFF, 0x0B, 0x00, 0x16, 0xFF, 0xFF, 0x03};
    std::memcpy(dev.Block(21), c.ffData ? framey : plain, 8);
    QList<int> asked;
    bool lost = false;
    dev.OnRequest = [&](const QByteArray &f) {
        if (!FormRbz || FormRbz->ControllerVersion.isEmpty()) lost = true;
        if (std::uint8_t(f[3]) != 0 || CommState != odczyt_) return;
        const int n = std::uint8_t(f[4]);
        if (n == 21 && !asked.contains(21)) {
            dev.CutCount = c.cuts;
            dev.CutBytes = c.bytes;
        }
        asked << n;
    };
    LogClear();
    shown.clear();
    DataReadDone = false;
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([] { return CommState == odczyt_; }, 2000));
    ASSERT_TRUE(WaitIdle(60000));
    dev.OnRequest = nullptr;
    EXPECT_TRUE(DataReadDone);
    EXPECT_FALSE(lost || FormRbz->ControllerVersion.isEmpty());
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    EXPECT_EQ(dev.CutCount, 0);
    EXPECT_EQ(std::memcmp(PanelImage.data(), dev.Memory.data(), 648), 0);
    EXPECT_EQ(std::memcmp(LcdImages[0].data(), dev.Memory.data() + 648, 768), 0);
    EXPECT_EQ(LogLines().filter(QStringLiteral("addr: ")).size(), 177);
    // Block 21 is asked again only for the replies that broke off; the read met broken replies,
    // so every block is read a second time, which must agree (asked once more at most besides).
    EXPECT_LE(asked.count(21), c.cuts + 3) << QDebug::toString(asked).toStdString();
    for (int n = 0; n < 177; ++n) {
        if (n != 21) {
            EXPECT_LE(asked.count(n), 3) << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RbzCut,
                         ::testing::Values(CutCase{"TwoHalves", 2, 7, false}, CutCase{"FiveHalves", 5, 7, false},
                                           CutCase{"FiveWithoutSum", 5, 13, false},
                                           CutCase{"FiveHeadsOnly", 5, 4, false},
                                           CutCase{"FiveHalvesOfFrameLikeData", 5, 9, true}),
                         [](const auto &i) { return std::string(i.param.name); });

// Five broken replies in a row at the first block, one inside the read and the last, each
// ending a little later than a prompt device's would: the broken replies cost the read no
// time-out, every read completes with no box and the image is the controller's. The cut
// blocks (and the block before each) go with the program's own 50-ms pause and replies paced
// at 9600 bit/s, so that each broken reply ends where it would on the line; the rest goes fast.
namespace {
struct LateCutCase {
    const char *name;
    int bytes;   // bytes of each broken reply that reach the program
    int lateMs;  // each broken reply ends this much later than a prompt device's
};
class RbzLateCut : public RbzTest, public ::testing::WithParamInterface<LateCutCase> {};
constexpr int LateCutBlocks[] = {0, 21, 176};
}  // namespace

TEST_P(RbzLateCut, LateBrokenRepliesCostTheReadNoTimeOut)
{
    const LateCutCase c = GetParam();
    const auto cutBlock = [](int n) { return std::find(std::begin(LateCutBlocks), std::end(LateCutBlocks), n) != std::end(LateCutBlocks); };
    dev.CutBytes = c.bytes;
    dev.CutLateMs = c.lateMs;
    SerialPort->SetWriterPauses(50, 0);  // block 0 is the first request of the read
    dev.PaceBaud = 9600;
    QList<int> asked;
    bool lost = false;
    dev.OnRequest = [&](const QByteArray &f) {
        if (std::uint8_t(f[3]) != 0 || CommState != odczyt_) return;
        if (!FormRbz || FormRbz->ControllerVersion.isEmpty()) lost = true;
        const int n = std::uint8_t(f[4]);
        const bool onTheLine = cutBlock(n) || cutBlock(n + 1);
        SerialPort->SetWriterPauses(onTheLine ? 50 : 2, 0);
        dev.PaceBaud = onTheLine ? 9600 : 0;
        if (cutBlock(n) && !asked.contains(n)) dev.CutCount = 5;
        asked << n;
    };
    // The read that follows the version reply is the one under test.
    Form1->Zuruvurad1Click(nullptr);
    ASSERT_NE(FormRbz, nullptr);
    FormRbz->Session().EndPauseMs = 20;
    ASSERT_TRUE(WaitRead(60000)) << LogLines().mid(std::max(0, int(LogLines().size()) - 40)).join("\n").toStdString()
                                 << "\n" << QDebug::toString(asked).toStdString();
    dev.OnRequest = nullptr;
    EXPECT_FALSE(lost);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    EXPECT_EQ(dev.CutCount, 0);
    EXPECT_EQ(std::memcmp(PanelImage.data(), dev.Memory.data(), 648), 0);
    EXPECT_EQ(std::memcmp(LcdImages[0].data(), dev.Memory.data() + 648, 768), 0);
    EXPECT_EQ(PanelImage, PanelImageRef);
    for (int n = 0; n < 177; ++n) {
        // Each cut block is asked again for its broken replies only; a loaded machine may
        // repeat another block once.
        EXPECT_GE(asked.count(n), cutBlock(n) ? 6 : 1) << n;
        EXPECT_LE(asked.count(n), cutBlock(n) ? 7 : 2) << n << " " << QDebug::toString(asked).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RbzLateCut,
                         ::testing::Values(LateCutCase{"Nine", 9, 0}, LateCutCase{"NineLate30", 9, 30},
                                           LateCutCase{"NineLate60", 9, 60}, LateCutCase{"NineLate120", 9, 120},
                                           LateCutCase{"Thirteen", 13, 0}, LateCutCase{"ThirteenLate30", 13, 30},
                                           LateCutCase{"ThirteenLate60", 13, 60}, LateCutCase{"ThirteenLate120", 13, 120},
                                           LateCutCase{"Half", 7, 0}, LateCutCase{"HalfLate30", 7, 30},
                                           LateCutCase{"HalfLate60", 7, 60}, LateCutCase{"HalfLate120", 7, 120}),
                         [](const auto &i) { return std::string(i.param.name); });

// The poll's jamming-block read answered late, after a read has begun: the reply is stored, and
// the block the read waits for is not asked again while its own reply is on its way. A block is
// asked again only by the tick (a tick or more after its request left: a stand-in starved by a
// loaded machine may answer after it), and a twin reply comes only for a block asked again.
TEST_F(RbzTest, ALatePollReplyDuringAReadAsksForNoBlockTwice)
{
    OpenAndRead();
    dev.PaceBaud = 9600;  // each reply a line time after its request
    QList<int> asked;
    QMap<int, QList<qint64>> writtenUs;  // block read requests of the read, when each was written
    bool started = false;
    const QMetaObject::Connection sent = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &b) {
        if (started && b.size() > 4 && std::uint8_t(b[3]) == 0) writtenUs[std::uint8_t(b[4])] << dev.NowUs();
    });
    dev.OnRequest = [&](const QByteArray &f) {
        if (std::uint8_t(f[3]) != 0) return;
        const int n = std::uint8_t(f[4]);
        if (!started && CommState == stop_ && n == 14) {
            // The jamming block's reply comes late; the read starts meanwhile.
            started = true;
            dev.LateCount = 1;
            dev.LateMs = 30;  // half-way through the reply to block 1
            QTimer::singleShot(0, [] { Form1->ToolButtonRdClick(nullptr); });
            return;
        }
        if (started) asked << n;
    };
    ASSERT_TRUE(WaitFor([&] { return started && CommState == odczyt_; }, 15000));
    ASSERT_TRUE(WaitIdle(60000));
    QObject::disconnect(sent);
    dev.OnRequest = nullptr;
    EXPECT_EQ(std::memcmp(PanelImage.data(), dev.Memory.data(), 648), 0);
    // Every block up to the jamming block, in whose time the late reply came, is asked once, or
    // again only a tick after it was last asked (never at the late poll reply).
    int askedAgain = 0;
    for (int n = 0; n <= 16; ++n) {
        EXPECT_GE(asked.count(n), 1) << n << " " << QDebug::toString(asked).toStdString();
        const QList<qint64> &at = writtenUs[n];
        for (int i = 1; i < at.size(); ++i) {
            ++askedAgain;
            EXPECT_GE(at[i] - at[i - 1], qint64(FormRbz->Session().TickMs) * 1000) << "block " << n << " asked again before the tick";
        }
    }
    RecordProperty("asked_again", askedAgain);
    const int twins = int(LogLines().filter(QStringLiteral("Twin")).size());
    EXPECT_LE(twins, askedAgain) << LogLines().mid(0, 120).join("\n").toStdString();
    if (BenchmarkWanted()) {
        for (int n = 0; n <= 16; ++n) EXPECT_EQ(asked.count(n), 1) << n << " " << QDebug::toString(asked).toStdString();
        EXPECT_EQ(twins, 0);
    }
}

// A device that answers every block request of a pass, from one block on, with a good frame
// that is not the awaited reply: no such frame is progress, so the pass ends within its bound
// with its report, the images stay as they were, and once the device answers again the
// reconnect reads it.
namespace {
using Wrong = TTru100::TWrongReply;
struct WrongCase {
    const char *name;
    bool write;  // a write pass (else a read)
    Wrong kind;
};
class RbzWrong : public RbzTest, public ::testing::WithParamInterface<WrongCase> {};
}  // namespace

TEST_P(RbzWrong, AReplyThatIsNotTheAwaitedOneIsNoProgress)
{
    const WrongCase c = GetParam();
    dev.Status = {};  // a status frame then stores what the image holds
    OpenAndRead();
    // The write has two changed blocks: the one the wrong answers begin at and the one after.
    const int from = c.write ? 2 : 21;
    if (c.write) {
        TypeInto(FormRbz->SG_cz, 7, 1, QStringLiteral("35"));  // block 2
        TypeInto(FormRbz->SG_cz, 7, 9, QStringLiteral("30"));  // block 3
    }
    int asked = 0;
    dev.OnRequest = [&](const QByteArray &f) {
        const std::uint8_t cmd = c.write ? 1 : 0;
        if (std::uint8_t(f[3]) != cmd || std::uint8_t(f[4]) != from || CommState == stop_) return;
        if (asked++ == 0) {
            dev.WrongReply = c.kind;
            dev.WrongCount = 1 << 30;
        }
    };
    // What the failure box finds; the device then answers again.
    struct {
        int state = -1, read = -1, write = -1, gauge = -1, asked = 0;
        TPanelImage work{}, ref{};
    } atBox;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        if (shown.isEmpty()) {
            atBox = {CommState, RbzReadBlockNo, RbzWriteBlockNo, SerialPort->G1.Position, asked, PanelImage, PanelImageRef};
            dev.OnRequest = nullptr;
            dev.WrongCount = 0;
        }
        shown << t;
        return int(T10Dlg::No);  // the reconnect's save question
    });
    shown.clear();
    if (c.write) Form1->ToolButtonWRClick(nullptr);
    else Form1->ToolButtonRdClick(nullptr);
    ASSERT_NE(CommState, stop_);
    // Taken after the start: a write clears the reference of block 29 as it starts.
    const TPanelImage work = PanelImage, ref = PanelImageRef;
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 20000)) << asked;
    // Block 0 of the write was acknowledged before the wrong answers began: the controller has part of it.
    EXPECT_EQ(shown.first(), c.write ? QStringLiteral("Nie zapisano danych.\r\rKontroler ma zapisaną tylko część danych.")
                                     : QStringLiteral("Nie odczytano danych"));
    EXPECT_EQ(atBox.state, stop_);
    EXPECT_EQ(atBox.read, RbzNoPass);
    EXPECT_EQ(atBox.write, RbzNoPass);
    EXPECT_EQ(atBox.gauge, 0);
    // Within the bound of 50 ticks or replies without progress.
    EXPECT_GE(atBox.asked, 2);
    EXPECT_LE(atBox.asked, 51);
    EXPECT_TRUE(atBox.work == work);
    EXPECT_TRUE(atBox.ref == ref);  // a block not acknowledged keeps its reference
    // The device answers again: the reconnect reads it.
    ASSERT_TRUE(WaitFor([] { return CommState == odczyt_; }, 10000)) << shown.join('|').toStdString();
    ASSERT_TRUE(WaitRead(60000)) << shown.join('|').toStdString();
    EXPECT_EQ(shown.count(shown.first()), 1) << shown.join('|').toStdString();
    EXPECT_EQ(std::memcmp(PanelImage.data(), dev.Memory.data(), 648), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, RbzWrong,
                         ::testing::Values(WrongCase{"ReadOtherBlock", false, Wrong::OtherBlock},
                                           WrongCase{"ReadPreviousBlock", false, Wrong::PreviousBlock},
                                           WrongCase{"ReadStatus", false, Wrong::Status},
                                           WrongCase{"ReadVersion", false, Wrong::Version},
                                           WrongCase{"ReadCounters", false, Wrong::Counters},
                                           WrongCase{"ReadWriteAnswer", false, Wrong::OtherPass},
                                           WrongCase{"WriteOtherBlock", true, Wrong::OtherBlock},
                                           WrongCase{"WritePreviousBlock", true, Wrong::PreviousBlock},
                                           WrongCase{"WriteStatus", true, Wrong::Status},
                                           WrongCase{"WriteVersion", true, Wrong::Version},
                                           WrongCase{"WriteCounters", true, Wrong::Counters},
                                           WrongCase{"WriteReadAnswer", true, Wrong::OtherPass}),
                         [](const auto &i) { return std::string(i.param.name); });

// A device that falls silent in a read: its request goes again a tick after its last byte
// left (the tick restarts at the write, for the tick plus the request's line time, and
// the repeat goes out at once: with nothing received since the request there is no reply
// to pause after), ten times, and the tenth tick says "Nie połączono  ". Timed on the
// stand-in's clock, with the writer's 50-ms pause and replies paced at 9600 bit/s.
TEST_F(RbzTest, ASilentRequestGoesAgainATickAfterItsLastByteLeft)
{
    OpenAndRead();
    SerialPort->SetWriterPauses(50, 0);
    dev.PaceBaud = 9600;
    QList<qint64> at;  // requests of block 5, microseconds
    dev.OnRequest = [&](const QByteArray &f) {
        if (std::uint8_t(f[3]) != 0 || std::uint8_t(f[4]) != 5 || (CommState != odczyt_ && !dev.Silent)) return;
        dev.Silent = true;  // the last repeat comes after the tick that counted the link lost
        at << dev.NowUs();
    };
    // The part of the writer's pause each repeat waited: none (nothing was received since the
    // request it repeats, and the tick outlasts the pause counted from that request's last byte).
    QList<qint64> pauseLeftNs;
    const QMetaObject::Connection sent = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &b) {
        if (dev.Silent && b.size() > 4 && std::uint8_t(b[3]) == 0 && std::uint8_t(b[4]) == 5) pauseLeftNs << SerialPort->LastPauseLeftNs();
    });
    Form1->ToolButtonRdClick(nullptr);
    qint64 lostUs = 0;
    ASSERT_TRUE(WaitFor([&] {
        if (FormRbz->ControllerVersion.isEmpty()) lostUs = dev.NowUs();
        return lostUs != 0;
    }, 10000));
    Pump(300);  // the tenth repeat, sent by the tick that counted the link lost
    QObject::disconnect(sent);
    dev.OnRequest = nullptr;
    const double expected = FormRbz->Session().TickMs + LineMs(SerialPort->Comm(), 6);  // 200 + 7 ms
    ASSERT_EQ(at.size(), 11);
    QList<double> gaps;
    for (int i = 1; i < at.size(); ++i) gaps << (at[i] - at[i - 1]) / 1000.0;
    std::sort(gaps.begin(), gaps.end());
    const double median = gaps[gaps.size() / 2];
    RecordProperty("median_spacing_us", int(median * 1000));
    EXPECT_GE(median, expected - 1) << QDebug::toString(gaps).toStdString();
    // Not put off by the writer's pause (the old pause: 50 ms more).
    ASSERT_EQ(pauseLeftNs.size(), 10) << QDebug::toString(pauseLeftNs).toStdString();
    for (qint64 left : pauseLeftNs) EXPECT_EQ(left, 0) << QDebug::toString(pauseLeftNs).toStdString();
    PrintRatio("silent request: median repeat", median, expected, "ms");
    if (BenchmarkWanted()) { EXPECT_LE(median, expected + 20) << QDebug::toString(gaps).toStdString(); }
    // Ten ticks from the first request: about 2 s.
    const double lostMs = (lostUs - at.first()) / 1000.0;
    RecordProperty("lost_after_ms", int(lostMs));
    EXPECT_GE(lostMs, 10 * (expected - 1));
    if (BenchmarkWanted()) { EXPECT_LE(lostMs, 10 * expected + 400); }
    EXPECT_EQ(FormRbz->Label8->Caption(), QStringLiteral("Nie połączono  "));
}

// A read that ends on broken replies while the version polls are answered: the reconnect's
// save question comes once the failure box is closed, never over it.
TEST_F(RbzTest, TheReconnectAsksToSaveOnlyAfterTheFailureBoxIsClosed)
{
    OpenAndRead();
    FormRbz->Session().TickMs = 50;
    dev.OnRequest = [&](const QByteArray &f) {
        // Every reply to a block request breaks off; the version replies come whole.
        if (std::uint8_t(f[3]) == 0 && std::uint8_t(f[4]) >= 21 && CommState == odczyt_) {
            dev.CutCount = 1;
            dev.CutBytes = 9;
        }
    };
    QStringList over;  // boxes asked while the failure box is up
    bool failureUp = false;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        shown << t;
        if (failureUp) {
            over << t;
            return int(T10Dlg::No);
        }
        if (t == QStringLiteral("Nie odczytano danych")) {
            // The user reads it while the controller answers the version polls again.
            failureUp = true;
            dev.OnRequest = nullptr;
            WaitFor([] { return FormRbz && !FormRbz->ControllerVersion.isEmpty(); }, 10000);
            Pump(500);
            failureUp = false;
        }
        return int(T10Dlg::No);
    });
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return shown.size() >= 2; }, 30000)) << shown.join('|').toStdString();
    EXPECT_TRUE(over.isEmpty()) << over.join('|').toStdString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Nie odczytano danych"), QStringLiteral("Dane nie zostały zapisane w pliku. Zapisać je?")}));
    ASSERT_TRUE(WaitRead(60000));
    EXPECT_EQ(std::memcmp(PanelImage.data(), dev.Memory.data(), 648), 0);
}

// A read that does not end well, cut after blocks of the names area were stored: both images
// and the names area with its reference get back what each held before the read (the user's
// unsaved edits included), the window shows them, and a new read then succeeds.
namespace {
enum class ReadEnd { Broken, Wrong, Silent, PortLost, Cancel };
struct ReadEndCase {
    const char *name;
    ReadEnd end;
};
class RbzFailedRead : public RbzTest, public ::testing::WithParamInterface<ReadEndCase> {};
struct TRbzData {
    TPanelImage work{}, ref{};
    std::array<std::uint8_t, 768> names{}, namesRef{};
    static TRbzData Now()
    {
        TRbzData d{PanelImage, PanelImageRef, {}, {}};
        for (int i = 0; i < 768; ++i) {
            d.names[std::size_t(i)] = RbzNameByte(i);
            d.namesRef[std::size_t(i)] = RbzNameByte(i, true);
        }
        return d;
    }
    bool operator==(const TRbzData &) const = default;
};
}  // namespace

TEST_P(RbzFailedRead, GivesBackTheDataOfBeforeTheRead)
{
    const ReadEndCase c = GetParam();
    dev.Status = {};
    OpenAndRead();
    // Unsaved edits in the window: a filter byte (block 2) and the name of position 2 (blocks 83, 84).
    PanelImage[17] = 33;
    RbzSetName(2, QStringLiteral("Edytowana"));
    // The controller's data now differ: the poll period (block 0) and the name of position 1.
    dev.Memory[0] = 2;
    std::memcpy(dev.Memory.data() + 648, "Kuchnia         ", 16);
    FormRbz->ShowDevices();
    FormRbz->ShowSettings();
    const TRbzData before = TRbzData::Now();
    const int cut = 100;  // blocks 81..99 of the names area are stored first
    bool cutDone = false;
    dev.OnRequest = [&](const QByteArray &f) {
        if (cutDone || std::uint8_t(f[3]) != 0 || std::uint8_t(f[4]) != cut || CommState != odczyt_) return;
        cutDone = true;
        switch (c.end) {
        case ReadEnd::Broken: dev.BadSumCount = 1 << 30; break;
        case ReadEnd::Wrong:
            dev.WrongReply = TTru100::TWrongReply::OtherBlock;
            dev.WrongCount = 1 << 30;
            break;
        case ReadEnd::Silent: dev.Silent = true; break;
        case ReadEnd::PortLost: QTimer::singleShot(0, [this] { pty.CloseMaster(); }); break;
        case ReadEnd::Cancel: QTimer::singleShot(0, [] { Form1->ToolButtonCancelClick(nullptr); }); break;
        }
    };
    bool failed = false;  // the failure box came, or the cancel ended the read
    TRbzData atBox;
    QString shownAt;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        if (!failed && t == QStringLiteral("Nie odczytano danych")) {
            failed = true;
            atBox = TRbzData::Now();
            shownAt = FormRbz->SG_cz->Cells(1, 1).trimmed() + QLatin1Char('|') + FormRbz->SG_cz->Cells(1, 2).trimmed() + QLatin1Char('|') +
                      QString::number(FormRbz->RG_okr->ItemIndex());
            dev.BadSumCount = dev.WrongCount = 0;
            dev.Silent = false;
        }
        shown << t;
        return int(T10Dlg::No);  // the reconnect's save question
    });
    shown.clear();
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_EQ(CommState, odczyt_);
    if (c.end == ReadEnd::Cancel) {
        ASSERT_TRUE(WaitFor([&] { return cutDone && !FormRbz->ReadRunning(); }, 20000));
        failed = true;
        atBox = TRbzData::Now();
        shownAt = FormRbz->SG_cz->Cells(1, 1).trimmed() + QLatin1Char('|') + FormRbz->SG_cz->Cells(1, 2).trimmed() + QLatin1Char('|') +
                  QString::number(FormRbz->RG_okr->ItemIndex());
        Pump(300);
        EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    } else {
        ASSERT_TRUE(WaitFor([&] { return failed; }, 20000)) << cutDone << " " << shown.join('|').toStdString();
    }
    dev.OnRequest = nullptr;
    EXPECT_TRUE(cutDone);
    EXPECT_TRUE(atBox.work == before.work);
    EXPECT_TRUE(atBox.ref == before.ref);
    EXPECT_TRUE(atBox.names == before.names);
    EXPECT_TRUE(atBox.namesRef == before.namesRef);
    EXPECT_EQ(shownAt, QStringLiteral("Salon|Edytowana|1"));
    EXPECT_EQ(shown.count(QStringLiteral("Nie odczytano danych")), c.end == ReadEnd::Cancel ? 0 : 1)
        << shown.join('|').toStdString();
    // A new read then succeeds.
    std::unique_ptr<TPty> pty2;
    std::unique_ptr<TTru100> dev2;
    TTru100 *d = &dev;
    if (c.end == ReadEnd::PortLost) {
        EXPECT_TRUE(shown.contains(QStringLiteral("Port: Com2 został odłączony - transmisję przerwano.")))
            << shown.join('|').toStdString();
        pty2 = std::make_unique<TPty>();
        ASSERT_TRUE(pty2->Ok());
        pty2->Attach("Com2");
        dev2 = std::make_unique<TTru100>(*pty2);
        dev2->Memory = dev.Memory;
        dev2->Status = {};
        d = dev2.get();
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    }
    if (c.end == ReadEnd::Cancel) Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([] { return CommState == odczyt_; }, 15000)) << shown.join('|').toStdString();
    ASSERT_TRUE(WaitRead(60000)) << shown.join('|').toStdString();
    EXPECT_EQ(std::memcmp(PanelImage.data(), d->Memory.data(), 648), 0);
    EXPECT_EQ(RbzName(1).trimmed(), QStringLiteral("Kuchnia"));
    EXPECT_TRUE(PanelImage == PanelImageRef);
}

INSTANTIATE_TEST_SUITE_P(Faults, RbzFailedRead,
                         ::testing::Values(ReadEndCase{"BrokenReplies", ReadEnd::Broken},
                                           ReadEndCase{"WrongReplies", ReadEnd::Wrong},
                                           ReadEndCase{"Silence", ReadEnd::Silent},
                                           ReadEndCase{"PortLost", ReadEnd::PortLost},
                                           ReadEndCase{"Cancel", ReadEnd::Cancel}),
                         [](const auto &i) { return std::string(i.param.name); });

// A write that does not end well changes nothing of the working data: only the blocks the
// controller acknowledged take it into their reference, names included.
namespace {
struct WriteEndCase {
    const char *name;
    ReadEnd end;
};
class RbzFailedWrite : public RbzTest, public ::testing::WithParamInterface<WriteEndCase> {};
}  // namespace

TEST_P(RbzFailedWrite, KeepsTheWorkingDataAndReferencesOnlyAcknowledgedBlocks)
{
    const WriteEndCase c = GetParam();
    dev.Status = {};
    OpenAndRead();
    PanelImage[17] = 33;                            // block 2
    RbzSetName(2, QStringLiteral("Edytowana"));     // blocks 83, 84
    RbzSetName(5, QStringLiteral("Nie wysłana"));   // blocks 89, 90: the write is cut there
    bool cutDone = false;
    dev.OnRequest = [&](const QByteArray &f) {
        if (cutDone || std::uint8_t(f[3]) != 1 || std::uint8_t(f[4]) != 89 || CommState != zapis_) return;
        cutDone = true;
        if (c.end == ReadEnd::Silent) dev.Silent = true;
        else if (c.end == ReadEnd::Broken) {
            // Every acknowledgement from block 89 on cut after its first four bytes: never whole.
            dev.CutCount = 1 << 30;
            dev.CutBytes = 4;
        } else QTimer::singleShot(0, [] { Form1->ToolButtonCancelClick(nullptr); });
    };
    bool failed = false;
    TRbzData atEnd;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        if (!failed && t.startsWith(QStringLiteral("Nie zapisano danych."))) {
            failed = true;
            atEnd = TRbzData::Now();
            dev.Silent = false;
            dev.CutCount = 0;
        }
        shown << t;
        return int(T10Dlg::No);
    });
    shown.clear();
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_EQ(CommState, zapis_);
    const TRbzData start = TRbzData::Now();  // block 29's reference is cleared as the write starts
    if (c.end == ReadEnd::Cancel) {
        ASSERT_TRUE(WaitFor([&] { return cutDone && !FormRbz->WriteRunning(); }, 20000));
        failed = true;
        atEnd = TRbzData::Now();
        Pump(300);
        EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    } else {
        ASSERT_TRUE(WaitFor([&] { return failed; }, 20000)) << shown.join('|').toStdString();
        // Blocks 0 to 84 went: the controller holds part of the write, and the box says so.
        EXPECT_EQ(shown.first(), QStringLiteral("Nie zapisano danych.\r\rKontroler ma zapisaną tylko część danych."));
    }
    dev.OnRequest = nullptr;
    EXPECT_TRUE(cutDone);
    TRbzData expected = start;
    for (const int a : {0, 16, 232}) std::memcpy(expected.ref.data() + a, start.work.data() + a, 8);  // blocks 0, 2, 29
    std::memcpy(expected.namesRef.data() + 16, start.names.data() + 16, 16);                         // blocks 83, 84
    EXPECT_TRUE(atEnd.work == start.work);
    EXPECT_TRUE(atEnd.names == start.names);
    EXPECT_TRUE(atEnd.ref == expected.ref);
    EXPECT_TRUE(atEnd.namesRef == expected.namesRef);
    EXPECT_TRUE(RbzBlockChanged(89));
}

INSTANTIATE_TEST_SUITE_P(Faults, RbzFailedWrite,
                         ::testing::Values(WriteEndCase{"Silence", ReadEnd::Silent},
                                           WriteEndCase{"AcknowledgementNeverWhole", ReadEnd::Broken},
                                           WriteEndCase{"Cancel", ReadEnd::Cancel}),
                         [](const auto &i) { return std::string(i.param.name); });
