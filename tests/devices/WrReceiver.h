// A VO-2D (two channels) or RU-4D (four channels) radio receiver in its link
// mode: requests 55 00 addr-hi addr-lo SUM (read) and 55 01 addr-hi addr-lo
// six bytes SUM (write); records at address 0 (channels) and 6n + 2
// (remotes 1-340). Reads are answered with C2/C4 addr-hi addr-lo six bytes
// SUM; writes are stored without an answer. The learning poll
// (address FFFF) is answered B2/B4 with 00 (no code) or FF (a press was seen),
// followed by the press: A2/A4 battery six code bytes 00 SUM.
#pragma once
#include <array>
#include <functional>
#include <cstdint>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include "tests/devices/Pty.h"

class TWrReceiver : public QObject {
    Q_OBJECT
public:
    explicit TWrReceiver(TPty &pty);
    ~TWrReceiver() override;

    bool Four = true;
    std::array<std::array<std::uint8_t, 6>, 341> Records{};

    // A remote with serial number (28 bits), channel option and press counter.
    void SetRemote(int n, std::uint32_t serial, int option, std::uint16_t counter);
    // The user presses a remote: the next learning poll answers FF and the code follows.
    void Press(std::uint32_t serial, std::uint16_t counter, bool lowBattery = false);
    // Presses not yet reported to a poll are forgotten (the user pressed them for a dialog gone).
    void ForgetPresses() { m_presses.clear(); }

    // faults, each for the next n answers (or writes)
    int BadSumCount = 0;      // a wrong sum, and one byte of noise after it
    int LateCount = 0;        // answered LateMs later
    int LateMs = 400;
    int SilentCount = 0;      // not answered
    int UnknownCount = 0;     // a 10-byte answer with code 0x0D in place of the answer
    int IgnoreWriteCount = 0; // a write taken but not stored
    int SplitParts = 1;       // each answer in this many writes
    int SplitDelayMs = 20;
    bool NoCode = false;      // with no press the learning poll answers 00 (no code), else nothing
    int CodeDelayMs = 40;     // the press's code after its status answer
    bool CodeWithStatus = false; // the press's code in the same write as its status
    int PaceBaud = 0;         // requests and answers take their line time at this speed (0: at once)
    int TurnaroundMs = 0;     // with PaceBaud: from hearing a request to the answer's first byte
    bool ByteByByte = false;  // with PaceBaud: the answer's bytes come one by one at the line's rate
    bool LateHoldsLine = false; // with PaceBaud: a late answer keeps the line; the next request is heard after it

    struct TOp { char Kind; int Record; };  // 'R' read, 'W' write, 'P' learning poll
    QList<TOp> Ops;
    QList<QByteArray> Requests;
    qint64 BytesIn = 0, BytesOut = 0;  // bytes of the requests taken and of the answers written
    int BadFrames = 0;
    std::function<void(const QByteArray &frame)> OnRequest;  // each frame taken, before its answer
    // When each request was taken (one an entry of Requests), and each answer's first byte:
    // the request it answers (its index in Requests), when it was due and when it went to the
    // line (later on a busy machine), on NowUs().
    QList<qint64> RequestUs;
    struct TAnswerBegun {
        int request;
        qint64 dueUs;
        qint64 us;
    };
    QList<TAnswerBegun> AnswersBegun;
    qint64 NowUs() const { return m_clock.nsecsElapsed() / 1000; }
    // Answers due later (a delay of their own, a press's code) not yet written.
    int PendingAnswers() const { return m_pending; }

    static std::uint8_t Sum(const QByteArray &bytes);
    static int RecordOf(int address);  // -1: no record there
    QByteArray Answer(std::uint8_t code, const QByteArray &eight) const;

private:
    void Input(const QByteArray &bytes);
    void Take(const QByteArray &frame);
    void Send(const QByteArray &bytes, int delayMs = 0);
    int Paced(int answerBytes, int lateMs = 0);

    TPty &m_pty;
    QByteArray m_in;
    QList<QByteArray> m_presses;
    QElapsedTimer m_clock;
    QElapsedTimer m_line;
    double m_lineFree = 0;  // ms on m_line when the line is free again
    int m_frameBytes = 0;
    int m_pending = 0;
};
