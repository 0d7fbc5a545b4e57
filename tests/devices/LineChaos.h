// Line faults between the program's port and a device stand-in, for seeded
// property tests. The layer knows nothing of the protocol: it works on the
// stand-in's replies (one TPty::Write call = one reply) and on the chunks the
// program writes.
//
// How a property test uses it (see tests/devices/ChaosRounds.h):
//
//   TPty &pty = standIn.Pty();               // the stand-in's line
//   TLineChaos chaos(pty);                   // declared after the pty: it detaches first
//   chaos.SetSpecials({"$", "\r\n", "#"});   // the protocol's own bytes, for inserts and noise
//   for (const uint64_t seed : ChaosSeeds({1, 2, 3, 4})) {
//       const TChaosRates rates = TChaosRates::Pick(seed, {TChaosKind::Cut, TChaosKind::Flip,
//                                                          TChaosKind::Late, TChaosKind::Silence});
//       TChaosRound round(chaos, seed, rates); // begins the round; on a failure it prints
//                                              // the seed, the faults and the journal
//       ... run the operation through the program (its real port component) ...
//       ... check the invariants: no success text after a broken reply, image as before ...
//       chaos.Quiet(); // no more faults: ends the round's line state before the next one
//   }
//
// A fixed row arms its faults instead: chaos.Begin(seed, {}); chaos.Arm(2, {TChaosKind::Cut, 5});
// (reply 2 of the round is cut after 5 bytes; an armed reply takes no random faults).
//
// Same seed and same byte sequence give the same faults. Noise, which comes at
// moments when the line is idle, and the per-chunk loss of a request depend on
// timing; each draws from a stream of its own, so they never move the other faults.
#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include "tests/devices/Pty.h"

enum class TChaosKind {
    // Device → program, per reply.
    Cut,     // sent up to byte `at`, the rest never
    Lose,    // byte `at` lost
    Flip,    // byte `at` xor `mask` (non-zero)
    Insert,  // `bytes` inserted before byte `at`
    Twice,   // the reply again, `ms` after it (0: back to back)
    Late,    // the reply `ms` late; later replies wait behind it
    Silence, // the reply never sent
    LineEnd, // the reply cut at `at`, then the line's end text; the line stays down
    // Between replies, while the line is idle.
    Noise, // `bytes` written
    // Program → device.
    ReqLose, // program byte `at` (counted from the round's start) lost
    ReqFlip, // program byte `at` xor `mask`
    ReqDrop, // the chunk holding program byte `at` lost
};
const char *FaultName(TChaosKind kind);

struct TChaosFault {
    TChaosFault(TChaosKind kind = TChaosKind::Cut, int at = 0, int ms = 0, quint8 mask = 0, QByteArray bytes = {})
        : kind(kind), at(at), ms(ms), mask(mask), bytes(std::move(bytes))
    {
    }
    TChaosKind kind;
    int at;
    int ms;
    quint8 mask; // Flip/ReqFlip: 0 draws one
    QByteArray bytes; // Insert/Noise: empty draws one
};

struct TChaosRates {
    // Per reply: the chance of each kind (independent: a reply may take several).
    double cut = 0, lose = 0, flip = 0, insert = 0, twice = 0, late = 0, silence = 0, lineEnd = 0;
    int lateMinMs = 0, lateMaxMs = 0; // a late reply's delay
    int twiceGapMaxMs = 0;            // the copy's delay: 0..this
    // Noise pieces per second while the line is idle.
    double noisePerSec = 0;
    // Program → device: per byte (lose, flip) and per chunk (drop).
    double reqLose = 0, reqFlip = 0, reqDrop = 0;

    QString Text() const;
    // A round's rates from its seed: 1–3 of `kinds`, each at a rate in [0.05, maxRate]
    // (program-side kinds at a fifth of it; Noise as up to 20*maxRate pieces a second).
    static TChaosRates Pick(uint64_t seed, const QList<TChaosKind> &kinds, double maxRate = 0.3, int lateMaxMs = 3000);
};

// A 64-bit mix of a seed and a number (splitmix64): the seeds of rounds and streams.
uint64_t ChaosMix(uint64_t seed, uint64_t n);

class TLineChaos : public TLineFilter {
public:
    explicit TLineChaos(TPty &pty, bool attach = true);
    ~TLineChaos() override;
    void Attach(bool on); // on: the pty's writes and reads go through this layer

    // The protocol's own bytes and pieces (a header's first byte, a frame's end...):
    // inserts and noise take them as well as 0x00, CR, LF, '$' and pieces of
    // "NO CARRIER" / "OK\r\n".
    void SetSpecials(const QList<QByteArray> &specials) { m_specials = specials; }
    // The line's end as the modem reports it (the program cannot see DCD on a pty).
    void SetLineEndText(const QByteArray &text) { m_lineEndText = text; }
    // Called when the line ends (the stand-in may hang up its own side).
    std::function<void()> OnLineEnd;

    // A new round: clears the journal, the armed faults, the queue and the line's end.
    void Begin(uint64_t seed, const TChaosRates &rates);
    // No faults from now on (the line stays as it is); the journal keeps going.
    void Quiet();
    // Faults for reply `reply` of the round (0 = the first Write after Begin; -1 = the next).
    void Arm(int reply, const TChaosFault &fault);
    // Program-side faults (ReqLose/ReqFlip/ReqDrop) at program byte fault.at.
    void ArmRequest(const TChaosFault &fault);
    // Ends the line now: writes the line's end text (behind the queued replies) and drops
    // every later reply and program byte until LineBack or the next round.
    void InjectLineEnd();
    void LineBack();
    bool LineDown() const { return m_lineDown; }

    // No reply waits in the queue.
    bool Idle() const { return m_queue.empty(); }
    uint64_t Seed() const { return m_seed; }
    const TChaosRates &Rates() const { return m_rates; }
    int Replies() const { return m_replies; }
    // What went on the line to the program this round, and what the device got.
    const QByteArray &LineBytes() const { return m_lineBytes; }
    const QByteArray &DeviceGot() const { return m_deviceGot; }

    // Each fault applied, one a line, without times (the same for the same seed).
    QStringList Faults() const;
    // Every chunk each way with its time (µs since Begin) and every fault.
    QString Journal() const;
    // The journal's lines around the chunk holding device-side line byte `lineByte`,
    // around time `us`, around the round's first fault.
    QString JournalAroundByte(qint64 lineByte, int lines = 8) const;
    QString JournalAroundUs(qint64 us, int lines = 8) const;
    QString JournalAroundFirstFault(int lines = 8) const;
    // The line byte and time of the first fault; -1 when none.
    qint64 FirstFaultByte() const;
    qint64 FirstFaultUs() const;

    // TLineFilter
    void DeviceWrite(const QByteArray &bytes) override;
    QByteArray ProgramBytes(const QByteArray &bytes) override;

private:
    struct TEntry {
        qint64 us;
        char dir; // 'D' stand-in wrote, '>' on the line to the program, 'P' program wrote,
                  // '<' the device got, 'F' fault
        qint64 index; // byte index of its stream; for a fault, the line byte it came at
        QByteArray bytes;
        QString text;
    };
    struct TOut {
        qint64 dueMs;
        QByteArray bytes;
        bool lineEnd = false;
    };
    qint64 NowUs() const { return m_clock.nsecsElapsed() / 1000; }
    void Log(char dir, qint64 index, const QByteArray &bytes, const QString &text = {});
    void Fault(const TChaosFault &f, const QString &what);
    QByteArray Piece(std::mt19937_64 &rng);
    QList<TChaosFault> DrawReply(int size);
    void Enqueue(const QByteArray &bytes, int delayMs, bool lineEnd = false, bool afterLast = false);
    void Drain();
    void PutOnLine(const TOut &out);
    void ScheduleNoise();
    void NoiseNow();
    QString Around(int entry, int lines) const;
    double U(std::mt19937_64 &rng) { return std::uniform_real_distribution<double>(0, 1)(rng); }
    int Range(std::mt19937_64 &rng, int lo, int hi) { return hi <= lo ? lo : std::uniform_int_distribution<int>(lo, hi)(rng); }

    TPty &m_pty;
    uint64_t m_seed = 0;
    TChaosRates m_rates;
    bool m_quiet = true;
    std::mt19937_64 m_rngReply, m_rngReq, m_rngChunk, m_rngNoise;
    QElapsedTimer m_clock;
    QList<QByteArray> m_specials;
    QByteArray m_lineEndText = "\r\nNO CARRIER\r\n";
    bool m_lineDown = false;
    int m_replies = 0;
    qint64 m_progIndex = 0;
    QList<QPair<int, TChaosFault>> m_armed;
    QList<TChaosFault> m_armedReq;
    std::vector<TOut> m_queue;
    qint64 m_lastDueMs = 0;
    qint64 m_lastLineMs = -1000;
    QTimer m_drain, m_noise;
    QByteArray m_lineBytes, m_deviceGot;
    std::vector<TEntry> m_journal;
};
