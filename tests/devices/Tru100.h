// A TRU-100 wireless controller on the line: frames FF FF, LEN, CMD,
// arguments, 8-bit SUM; 177 blocks of 8 bytes of memory; per-group status,
// levels and counters; outputs, inputs, violations, statistics and the
// version reply; a new-device report after a tamper is violated; a raw level
// stream after 0F. Faults can be asked for per reply.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include "tests/devices/Pty.h"

class TTru100 : public QObject {
    Q_OBJECT
public:
    explicit TTru100(TPty &pty);
    ~TTru100() override;

    std::array<std::uint8_t, 177 * 8> Memory{};
    std::uint8_t Version[3] = {1, 0, 6};
    std::uint8_t Voltage = 200, BusMode = 0, BusAddress = 0;
    bool TestMode = false;
    std::array<std::array<std::uint8_t, 8>, 6> Status{}, Levels{}, Counters{};
    std::uint8_t ControllerLevel = 50, NoiseLevel = 10;
    std::array<std::uint8_t, 6> Outputs{}, Violations{};
    std::uint8_t ExpanderTampers = 0;
    std::array<std::uint8_t, 3> Inputs{};
    std::uint16_t StatA = 0, StatB = 0, StatC = 0;
    std::uint8_t StatN = 0;

    // faults, each for the next n replies
    int BadSumCount = 0, Len12Count = 0, Block177Count = 0, OtherBlockCount = 0;
    int DuplicateCount = 0, LateCount = 0, NoiseCount = 0, SilentCount = 0;
    int CutCount = 0;       // replies that break off after their first CutBytes bytes
    int CutBytes = 7;
    int CutLateMs = 0;      // each cut reply ends this much later than a prompt device's would
    int LateMs = 300;
    int SplitParts = 1;     // each reply in this many writes
    int SplitDelayMs = 20;
    // A good frame that is not the awaited reply, for the next WrongCount block reads and writes.
    enum class TWrongReply {
        OtherBlock,     // the next block's frame or acknowledgement
        PreviousBlock,  // the block before again
        Status,         // status of group 0
        Version,
        Counters,       // counters of group 0
        OtherPass       // a write's acknowledgement to a read, a block's frame to a write
    };
    TWrongReply WrongReply = TWrongReply::OtherBlock;
    int WrongCount = 0;
    bool Silent = false;    // takes frames, answers nothing
    int PaceBaud = 0;       // replies delayed by their line time at this speed (0: at once)

    // A device's tamper is violated: the next 06 gets its report.
    void ViolateTamper(std::uint32_t serial24, std::uint8_t type);
    // Raw level bytes while a stream runs (after 0F, until the first byte comes in).
    void StreamLevels(const QByteArray &bytes);
    bool Streaming = false;

    QList<QByteArray> Requests;   // every frame taken
    QList<qint64> RequestUs;      // when each was taken, on the stand-in's clock (microseconds)
    QList<qint64> ReplyUs;        // when each reply began to go out
    QList<qint64> WriteUs;        // when each write to the line went (a split reply's pieces each)
    qint64 BytesIn = 0, BytesOut = 0;  // bytes of the frames taken and of the replies written
    QList<int> Written;           // blocks written, in order
    int SyncCount = 0;
    int SyncMs = 1500;  // a synchronisation's time (bit 3 of block 14 meanwhile)
    bool Syncing = false;
    int BadFrames = 0;            // frames refused for their sum
    std::function<void(const QByteArray &frame)> OnRequest;

    static std::uint8_t Sum(const QByteArray &bytes);
    static QByteArray Frame(std::uint8_t cmd, const QByteArray &data);
    // The reply to a request frame, faults left aside (empty: none).
    QByteArray Reply(const QByteArray &request);
    std::uint8_t *Block(int n) { return Memory.data() + 8 * n; }

    qint64 NowUs() const { return m_clock.nsecsElapsed() / 1000; }

private:
    QByteArray Wrong(const QByteArray &request);
    void Input(const QByteArray &bytes);
    void Answer(const QByteArray &request);
    void Send(QByteArray bytes, int delayMs);

    TPty &m_pty;
    QElapsedTimer m_clock;
    QByteArray m_in;
    qint64 m_lastInUs = 0;
    bool m_tamper = false;
    std::uint32_t m_tamperSerial = 0;
    std::uint8_t m_tamperType = 0;
};
