// An LCD keypad reached through the panel's RS-232 line: frames of 0xFF, a
// command whose low four bits count the body bytes after it, and a check
// byte. It answers 22 (read 4 bytes at an address) with 24 and the bytes,
// 36 (write 4 bytes) with 30, and 40 (end) with 40, holding the first 1552
// bytes of its image. Faults: a spoiled check byte, another reply than the
// one asked for, bytes of noise before a reply, silence.
#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QList>
#include <QObject>
#include "tests/devices/Pty.h"

class TLcdKeypad : public QObject {
    Q_OBJECT
public:
    explicit TLcdKeypad(TPty &pty);
    ~TLcdKeypad() override;

    static constexpr int Size = 1552;
    std::array<std::uint8_t, Size> Image{};

    int CorruptCount = 0;     // spoil the check byte of the next n replies
    int WrongReplyCount = 0;  // answer n frames with another reply (24 for 36, 30 for 22 and 40)
    int WrongAt = 0;          // ... starting with the frame of this index
    QByteArray Noise;         // sent before every reply
    bool Silent = false;      // take frames, answer nothing
    int SilentAfter = -1;     // go silent after this many frames (-1: never)

    struct Request {
        std::uint8_t Command;
        int Address;          // -1 for the end frame
    };
    QList<Request> Requests;  // every frame taken
    int BadFrames = 0;        // frames refused for their check byte
    int OutOfRange = 0;       // accesses beyond the 1552 bytes

    static std::uint8_t Check(const QByteArray &body);
    static QByteArray Frame(const QByteArray &body);

private:
    void Input(const QByteArray &bytes);
    void Take(const QByteArray &body);
    void Reply(const QByteArray &body);

    TPty &m_pty;
    QByteArray m_in;
};
