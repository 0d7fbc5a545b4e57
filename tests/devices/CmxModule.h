// A CMX GSM module on the serial line: ASCII-hex frames "$" payload checksum
// CR LF (checksum = 255 minus the 8-bit sum of the payload digits); identify
// (00), log in (01 + access code), read block (03 hi lo), write block
// (04 hi lo + 16 bytes), status (05) and extended status (0D). It answers
// only requests made at its own line speed. Faults can be asked for.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include "tests/devices/Pty.h"

class TCmxModule : public QObject {
    Q_OBJECT
public:
    explicit TCmxModule(TPty &pty);

    std::array<std::uint8_t, 1024> Image {};
    QByteArray Version = "4.09";
    QByteArray Identification;   // 49 characters for the long identify answer; empty: short answer
    QByteArray AccessCode = "000000";
    int Baud = 4800;             // the module's own speed
    // The line's own time both ways: a request is heard once its last byte would
    // have come at the line speed, and each answer byte leaves at that speed.
    bool Pace = false;
    std::uint8_t Inputs = 0, Outputs = 0, Flags = 0;

    // Faults, each for the next n answers (or requests).
    int NoiseCount = 0;          // garbage before the answer
    int SplitCount = 0;          // the answer in two writes, SplitMs apart
    int SplitMs = 30;
    int JoinCount = 0;           // held back and sent with the next answer
    int LowerCaseCount = 0;      // lower-case hexadecimal digits
    int BadChecksumCount = 0;
    int ShortCount = 0;          // answer cut after its code byte
    int UnknownCount = 0;        // answered with the code 0x99
    int LateCount = 0;           // answered LateMs later (the answers after it wait behind it)
    int LateMs = 0;
    int DropCount = 0;           // not answered at all
    bool Silent = false;
    // While 0 or more: every request with this code is answered with only the first
    // CutChars characters of its answer (0: not at all); the rest never comes.
    int FaultCode = -1;
    int CutChars = 0;
    int InsertCount = 0;         // InsertBytes put into the answer's frame before character InsertAt
    int InsertAt = 0;
    QByteArray InsertBytes;
    int TwiceCount = 0;          // the answer sent again TwiceGapMs after it
    int TwiceGapMs = 0;
    // A noise byte (never a "$") every everyMs on the line; 0 stops it.
    void Trickle(int everyMs);

    struct TRequest {
        std::uint8_t Code;
        int Address;             // block requests, else -1
        int Baud;                // line speed at which it came
        bool Answered;
        QByteArray Payload;
        qint64 AtUs;             // first byte in, on the module's clock
    };
    QList<TRequest> Requests;
    // Called for each request heard, before it is answered (a test arms its faults there).
    std::function<void(const TRequest &request)> BeforeAnswer;
    // Microseconds from the last byte of each answer to the first byte of the request after it.
    QList<qint64> Gaps;
    // Called once the last byte of an answer is on the line (with its payload).
    std::function<void(const QByteArray &payload)> OnAnswerSent;
    int LoginsAccepted = 0;
    int BlocksWritten = 0;
    qint64 CharsIn = 0, CharsOut = 0;

    static QByteArray Frame(const QByteArray &payload, bool lower = false);
    // Another module on the line: not logged in, nothing half heard or half sent.
    void Replace();
    qint64 NowUs() const { return m_clock.nsecsElapsed() / 1000; }

private:
    void Input(const QByteArray &bytes);
    void Request(const QByteArray &payload, qint64 heardUs);
    void Answer(QByteArray payload, qint64 startUs);
    void Transmit();
    qint64 CharUs() const { return 10'000'000 / Baud; }

    TPty &m_pty;
    QByteArray m_in;
    qint64 m_inStartUs = 0;      // when the first byte of m_in came
    QByteArray m_held;
    bool m_loggedIn = false;
    QElapsedTimer m_clock;
    struct TOut {
        char Byte;
        qint64 DueUs;            // the byte is complete on the line
        bool Last;               // the answer's last byte
        QByteArray Payload;      // of the answer, with its last byte
    };
    std::deque<TOut> m_out;
    qint64 m_lineFreeUs = 0;     // the module's own line is busy until then
    qint64 m_lastAnswerEndUs = -1;
    QTimer m_txTimer;
    QTimer m_trickle;
};
