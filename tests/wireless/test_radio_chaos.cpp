// Seeded line chaos between the port and the receiver stand-in: read, write and
// learning through the window's own buttons, each round judged by what the user
// and the receiver can see. T10_CHAOS_ROUNDS / T10_CHAOS_SEED run a soak or replay.
// Late answers are kept within 1.5 s (the receiver's intervals are 200 and 600 ms).
#include <random>
#include <QTimer>
#include "tests/devices/ChaosRounds.h"
#include "tests/wireless/RadioFixture.h"
#include "wireless/UnitNewPlt.h"

namespace {
const QList<TChaosKind> kKinds = {TChaosKind::Cut,   TChaosKind::Lose,    TChaosKind::Flip,    TChaosKind::Insert,
                                  TChaosKind::Twice, TChaosKind::Late,    TChaosKind::Silence, TChaosKind::Noise,
                                  TChaosKind::ReqLose, TChaosKind::ReqFlip, TChaosKind::ReqDrop};
const QString kRead = QStringLiteral("Koniec zapisu/odczytu");
const QString kReadAll = QStringLiteral("Odczytano dane");
const QString kSilent = QStringLiteral("Sterownik nie odpowiada.");
const QString kErrors = QStringLiteral("Błędy transmisji");
const QString kPartly =
    QStringLiteral("Zapisano tylko część pilotów - pozostałe mają na liście uwagę \"do zapisania\".");

class RadioChaos : public RadioTest {
protected:
    void SetUp() override
    {
        RadioTest::SetUp();
        if (HasFatalFailure()) return;
        chaos.SetSpecials({QByteArray(1, char(0xC4)), QByteArray(1, char(0xC2)), QByteArray(1, char(0xB4)),
                           QByteArray(1, char(0xA4)), QByteArray(1, char(0x55))});
        Open();
    }
    // A random receiver of n remotes (n + 1 empty), and a random table in the program.
    void RandomImages(std::mt19937_64 &rng, int n)
    {
        std::uniform_int_distribution<int> byte(0, 255);
        for (auto &r : dev.Records) r.fill(0);
        for (int i = 0; i < 6; ++i) dev.Records[0][std::size_t(i)] = std::uint8_t(byte(rng));
        for (int k = 1; k <= n; ++k)
            dev.SetRemote(k, std::uint32_t(1 + byte(rng) * 65536 + byte(rng) * 256 + byte(rng)), byte(rng) & 3,
                          std::uint16_t(byte(rng) * 256 + byte(rng)));
        for (auto &r : RemoteTable)
            for (auto &b : r) b = std::uint8_t(byte(rng));
    }
    bool DeviceHolds(int n, const TRemoteRecord &r) const
    {
        return std::equal(dev.Records[std::size_t(n)].begin(), dev.Records[std::size_t(n)].end(), r.begin());
    }
    // The operation's end: a box shown and the pass done, within the bound.
    bool Ended(int boundMs)
    {
        return WaitFor([&] { return FormRadio->Session().PassDone && !shown.isEmpty(); }, boundMs);
    }
    // Nothing of the operation is on its way: no reply queued on the line nor due from the
    // receiver, nothing waiting to be written by the port nor left in it unread, no request
    // awaited. No byte or box of the operation can come after it. (A piece too short to
    // begin an answer may stay in the ring: the next request drops it.)
    bool LineIdle() const
    {
        return chaos.Idle() && dev.PendingAnswers() == 0 && SerialPort && SerialPort->WriterIdle() &&
               !SerialPort->RequestWaiting() && SerialPort->Comm().InQueueWithDriver() == 0 && !RadioLink.Awaiting();
    }
    // Waits for the idle line and lets what was posted before it run.
    void SettleLine()
    {
        EXPECT_TRUE(WaitFor([&] { return LineIdle(); }, StateWaitMs))
            << "the line never went idle: chaos " << chaos.Idle() << ", receiver " << dev.PendingAnswers() << ", writer "
            << SerialPort->WriterIdle() << ", request " << SerialPort->RequestWaiting() << ", port "
            << SerialPort->Comm().InQueueWithDriver() << ", awaited " << RadioLink.Awaiting();
        QCoreApplication::processEvents();
    }
    // The line clean again: no fault, nothing on its way.
    void CleanLine()
    {
        chaos.Quiet();
        SettleLine();
    }
    TLineChaos chaos{pty};
};

// The bound of a pass: each record asked at most RadioAttempts times, each ask waiting its
// interval, an answer's rest and a late answer of another request.
int PassBoundMs(int records, bool write)
{
    return (records + 2) * TRadioSession::RadioAttempts * (write ? 2 : 1) * (600 + 400) + 1500 * 10 + 20000;
}
}  // namespace

TEST_F(RadioChaos, ReadStoresTheReceiversBytesOrSaysWhyAndKeepsTheTable)
{
    // 3045151563583605218: a byte inserted before a record answer's last data byte left its sum
    // holding; the answer was taken with its sum right behind it (found by a soak; an answer with
    // a byte right after it is damaged).
    // 7875606178618848747: a record answer lost a byte and a noise byte 280 ms later was the
    // one its sum needed; the two were joined into one answer (found by a soak, under load).
    for (const std::uint64_t seed : ChaosSeeds({1, 2, 3, 4, 5, 6, 7, 8, 3045151563583605218ull, 7875606178618848747ull})) {
        std::mt19937_64 rng(seed);
        const int n = std::uniform_int_distribution<int>(1, 25)(rng);
        RandomImages(rng, n);
        const TRemoteTable before = RemoteTable;
        shown.clear();
        {
            TChaosRound round(chaos, seed, TChaosRates::Pick(seed, kKinds, 0.3, 1500));
            FormRadio->BitBtnCancelClick();
            FormRadio->BitBtnOdczytClick();
            const bool ended = Ended(PassBoundMs(n, false));
            EXPECT_TRUE(ended) << "the read did not end; asked " << dev.Ops.size();
            if (!ended) return;
            SettleLine();
            const bool well = shown.contains(kRead) || shown.contains(kReadAll);
            if (well) {
                EXPECT_EQ(shown.size(), 1) << shown.join('|').toStdString();
                for (int k = 0; k <= n + 1; ++k) EXPECT_TRUE(DeviceHolds(k, RemoteTable[k])) << "record " << k;
            } else {
                ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
                EXPECT_TRUE(shown[0] == kSilent + "\rNie odczytano danych." || shown[0] == kErrors + "\rNie odczytano danych.")
                    << shown[0].toStdString();
                EXPECT_TRUE(RemoteTable == before) << "a failed read changed the table";
            }
            CleanLine();
        }
        // The next read on a clean line.
        shown.clear();
        FormRadio->BitBtnCancelClick();
        FormRadio->BitBtnOdczytClick();
        ASSERT_TRUE(Ended(30000)) << "seed " << seed;
        ASSERT_TRUE(shown.contains(kRead) || shown.contains(kReadAll)) << "seed " << seed << shown.join('|').toStdString();
        for (int k = 0; k <= n + 1; ++k) ASSERT_TRUE(DeviceHolds(k, RemoteTable[k])) << "seed " << seed << " record " << k;
    }
}

TEST_F(RadioChaos, WriteLeavesTheReceiverHoldingWhatWasSentOrSaysWhatWasWritten)
{
    for (const std::uint64_t seed : ChaosSeeds({11, 12, 13, 14, 15, 16})) {
        std::mt19937_64 rng(seed);
        const int n = std::uniform_int_distribution<int>(1, 12)(rng);
        const int m = std::uniform_int_distribution<int>(1, 12)(rng);
        RandomImages(rng, n);
        const auto deviceBefore = dev.Records;
        // The program holds m remotes to write, the rest empty and in step.
        for (int k = 0; k <= 340; ++k) {
            TRemoteRecord &r = RemoteTable[k];
            if (k == 0 || k > m) {
                if (k > 0) std::fill(r.begin(), r.begin() + 6, 0);
                r[rr::Read] = 1;
                r[rr::InSync] = 1;
            } else {
                r[0] &= 0x3F;
                r[1] |= 1;  // a serial number
                UpdateSerial(r);
                r[rr::Read] = 1;
                r[rr::InSync] = 0;
                r[rr::New] = 1;
                r[rr::Deleted] = 0;
            }
        }
        for (int k = m + 1; k <= n; ++k) RemoteTable[k][rr::InSync] = 0, RemoteTable[k][rr::Deleted] = 1;
        const TRemoteTable sent = RemoteTable;
        shown.clear();
        {
            TChaosRound round(chaos, seed, TChaosRates::Pick(seed, kKinds, 0.3, 1500));
            FormRadio->BitBtnZapisClick();
            const bool ended = Ended(PassBoundMs(std::max(n, m), true));
            EXPECT_TRUE(ended) << "the write did not end";
            if (!ended) return;
            SettleLine();
            ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
            int changed = 0;
            for (int k = 0; k <= 340; ++k) changed += dev.Records[std::size_t(k)] != deviceBefore[std::size_t(k)];
            if (shown[0] == kRead) {
                for (int k = 1; k <= 340; ++k) EXPECT_TRUE(DeviceHolds(k, sent[k])) << "record " << k;
                EXPECT_EQ(FormRadio->UnsyncedCount(), 0);
            } else {
                EXPECT_TRUE(shown[0] == kSilent + '\r' + kPartly || shown[0] == kErrors + '\r' + kPartly ||
                            (changed == 0 && (shown[0].endsWith(QStringLiteral("Nie zapisano danych.")))))
                    << shown[0].toStdString();
                // What the program shows as written is in the receiver.
                for (int k = 1; k <= 340; ++k)
                    EXPECT_TRUE(RemoteTable[k][rr::InSync] != 1 || DeviceHolds(k, sent[k])) << "record " << k;
            }
            CleanLine();
        }
        // The rest on a clean line, then a read: the receiver holds what the program sent.
        shown.clear();
        if (FormRadio->UnsyncedCount() > 0) {
            FormRadio->BitBtnZapisClick();
            ASSERT_TRUE(Ended(30000)) << "seed " << seed;
            ASSERT_EQ(shown.value(0), kRead) << "seed " << seed;
        }
        for (int k = 1; k <= 340; ++k) ASSERT_TRUE(DeviceHolds(k, sent[k])) << "seed " << seed << " record " << k;
        EXPECT_EQ(dev.Records[0], deviceBefore[0]) << "seed " << seed;
    }
}

TEST_F(RadioChaos, LearningTakesOnlyTheRemotePressed)
{
    FormRadio->Session().FourChannel = true;
    FormNewPlt->Timer1->SetInterval(60);
    FormRadio->Session().CodeWaitMs = 300;
    std::uint32_t next = 0x0100000;
    // 11418666828689751406, 2075192385772665645: a press of the round's remote left in the
    // receiver was reported to the next remote's first poll (found by a soak; the test's
    // receiver now forgets the presses of a dialog gone).
    for (const std::uint64_t seed : ChaosSeeds({21, 22, 23, 24, 25, 26, 11418666828689751406ull, 2075192385772665645ull})) {
        std::mt19937_64 rng(seed);
        for (auto &r : RemoteTable) r.fill(0);
        for (int k = 0; k <= 340; ++k) RemoteTable[k][rr::Read] = RemoteTable[k][rr::InSync] = 1;
        // A user at the dialog: presses when asked, again when nothing happens, at most 12 times.
        const auto learn = [&](std::uint32_t serial, QList<std::uint16_t> &presses) {
            std::uint16_t counter = std::uint16_t(rng() & 0xFFFF);
            int lastStep = -1;
            QElapsedTimer since;
            since.start();
            QTimer drive;
            drive.setInterval(20);
            QObject::connect(&drive, &QTimer::timeout, [&] {
                if (!FormNewPlt->isVisible()) return;
                const QString said = FormNewPlt->Memo1->toPlainText().split('\n').last();
                const bool result = said != QStringLiteral("Nacisnij przycisk pilota") && said != QStringLiteral("Nacisnij jeszcze raz");
                if (result && FormNewPlt->BitBtnNext->isEnabled()) {
                    FormNewPlt->BitBtn1Click();
                    return;
                }
                const int step = FormRadio->Session().LearnStep;
                const bool asked = step == 0 || step == 3;
                if ((asked && step != lastStep) || (asked && since.elapsed() > 1500)) {
                    if (presses.size() >= 12) {
                        FormNewPlt->reject();
                        return;
                    }
                    dev.Press(serial, ++counter);
                    presses << counter;
                    since.restart();
                }
                lastStep = step;
            });
            drive.start();
            QTimer safety;  // only a net: the dialog is modal
            safety.setSingleShot(true);
            QObject::connect(&safety, &QTimer::timeout, [] {
                if (FormNewPlt->isVisible()) FormNewPlt->reject();
            });
            safety.start(60000);
            FormRadio->BitBtnNowyClick();  // modal until the dialog ends
            return FormNewPlt->Memo1->toPlainText().split('\n').last();
        };
        const TRemoteTable before = RemoteTable;
        const std::uint32_t serial = next++;
        QList<std::uint16_t> presses;
        QString last;
        {
            TChaosRound round(chaos, seed, TChaosRates::Pick(seed, kKinds, 0.3, 1500));
            last = learn(serial, presses);
            // A press the user made for this remote that no poll took stays in the receiver, and
            // its next poll would report it: the next remote is learned from presses of its own.
            dev.ForgetPresses();
            const int slot = FormRadio->Session().LearnedSlot;
            if (last == QStringLiteral("Pilot wczytany.")) {
                ASSERT_GE(slot, 1);
                EXPECT_EQ(RemoteSerial(RemoteTable[slot]), serial);
                const std::uint16_t c = std::uint16_t(RemoteTable[slot][4] << 8 | RemoteTable[slot][5]);
                EXPECT_TRUE(presses.contains(c)) << c;
                for (int k = 1; k <= 340; ++k)
                    EXPECT_TRUE(k == slot || std::equal(before[k].begin(), before[k].begin() + 6, RemoteTable[k].begin())) << k;
            } else {
                // Not learned: nothing taken into the table.
                EXPECT_TRUE(last == QStringLiteral("Niezgodne kody pilota, spróbuj jeszcze raz.") ||
                            last == QStringLiteral("Brak kodu pilota, spróbuj jeszcze raz.") ||
                            last == QStringLiteral("Nacisnij przycisk pilota") ||
                            last == QStringLiteral("Nacisnij jeszcze raz"))
                    << last.toStdString();
                for (int k = 1; k <= 340; ++k)
                    EXPECT_TRUE(std::equal(before[k].begin(), before[k].begin() + 6, RemoteTable[k].begin())) << k;
            }
            CleanLine();
        }
        // The next remote on a clean line.
        QList<std::uint16_t> clean;
        const std::uint32_t other = next++;
        ASSERT_EQ(learn(other, clean), QStringLiteral("Pilot wczytany."))
            << "seed " << seed << ", " << clean.size() << " presses, step " << FormRadio->Session().LearnStep << "\n"
            << chaos.Journal().right(4000).toStdString();
        EXPECT_EQ(RemoteSerial(RemoteTable[FormRadio->Session().LearnedSlot]), other) << "seed " << seed;
    }
}
