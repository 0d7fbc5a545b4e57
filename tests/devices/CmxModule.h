// A CMX GSM module on the serial line: ASCII-hex frames "$" payload checksum
// CR LF (checksum = 255 minus the 8-bit sum of the payload digits); identify
// (00), log in (01 + access code), read block (03 hi lo), write block
// (04 hi lo + 16 bytes), status (05) and extended status (0D). It answers
// only requests made at its own line speed. Faults can be asked for.
#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QList>
#include <QObject>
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
    bool Pace = false;           // answers take the line's own time
    std::uint8_t Inputs = 0, Outputs = 0, Flags = 0;

    // Faults, each for the next n answers (or requests).
    int NoiseCount = 0;          // garbage before the answer
    int SplitCount = 0;          // the answer in two writes
    int JoinCount = 0;           // held back and sent with the next answer
    int LowerCaseCount = 0;      // lower-case hexadecimal digits
    int BadChecksumCount = 0;
    int ShortCount = 0;          // answer cut after its code byte
    int UnknownCount = 0;        // answered with the code 0x99
    int LateCount = 0;           // answered LateMs later
    int LateMs = 0;
    int DropCount = 0;           // not answered at all
    bool Silent = false;

    struct TRequest {
        std::uint8_t Code;
        int Address;             // block requests, else -1
        int Baud;                // line speed at which it came
        bool Answered;
    };
    QList<TRequest> Requests;
    int LoginsAccepted = 0;
    int BlocksWritten = 0;
    qint64 CharsIn = 0, CharsOut = 0;

    static QByteArray Frame(const QByteArray &payload, bool lower = false);

private:
    void Input(const QByteArray &bytes);
    void Request(const QByteArray &payload);
    void Answer(QByteArray payload);

    TPty &m_pty;
    QByteArray m_in;
    QByteArray m_held;
    bool m_loggedIn = false;
};
