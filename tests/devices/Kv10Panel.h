// A KV-10 panel on the RS-232 line: 9-byte commands (0x01, two letters, ".",
// four characters, CR), 266-byte block replies of RD.PCF0..7, the WR.PCF0..3
// hand-shake with its 257-byte data blocks, and WM.RSTX. Faults can be asked
// for: negative replies (alone or just before the block), a bad check byte,
// another block digit, another data version, replies split over several
// writes, a reply cut short or with a byte lost on the line, or silence. On-line: ON.LN (partition digit, key code or 0xFF)
// gives the 42-byte state reply, RD.TRBL the 15-byte trouble reply, and
// WR.RTCK with its 12 clock bytes sets the clock and is answered by a state
// reply; EX.DWNL and EX.ONLN are taken.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QElapsedTimer>
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include "tests/devices/Pty.h"

class TKv10Panel : public QObject {
    Q_OBJECT
public:
    explicit TKv10Panel(TPty &pty);
    ~TKv10Panel() override;

    std::array<std::uint8_t, 1024> Image {};   // blocks 0..3
    std::array<std::uint8_t, 1024> Events {};  // blocks 4..7

    int NgCount = 0;          // answer the next n commands "NG."
    int NgBeforeReplyCount = 0;  // the next n block replies in one write behind an "NG." reply
    int CorruptCount = 0;     // spoil the check byte of the next n block replies
    int OtherDigitCount = 0;  // answer the next n replies with another block digit
    int OtherDataDigitCount = 0;  // the same for the next n acknowledgements of data blocks only
    int ReportedType = -1;    // device type shown in bytes 4..5 of block 0 (-1: as in Image)
    int SplitParts = 1;       // each reply in this many writes
    int SplitDelayMs = 30;
    // Above 0: a reply goes out once the line at this bit rate (11 bits a
    // byte, 8E1) has carried the command and the reply.
    int LineBaud = 0;
    // Above 0: every reply goes out this late (each on its own, in order).
    int ReplyDelayMs = 0;
    int Written = 0;          // replies written to the line
    bool Silent = false;      // take commands, answer nothing
    // Line faults for the next replies to a command, one a reply, in order: the
    // reply cut after `at` bytes (the rest never sent), or its byte `at` lost;
    // `after` replies to the command go out whole first (WR.PCFn: its
    // acknowledgement, then that of the data block).
    struct TLineFault {
        QString command;      // as in Commands, e.g. "RD.PCF0"
        bool cut;
        int at;
        int after = 0;
    };
    QList<TLineFault> LineFaults;
    // Connecting without a keypad: an unpowered panel takes nothing; powered,
    // it answers each "?" with a positive reply (the 42-byte state reply, or
    // with ShortPositive a 9-byte "OK.PCF" frame followed by other bytes) and
    // RD.TRBL with the 15-byte trouble reply.
    bool Powered = true;
    bool ShortPositive = false;
    int Questions = 0;        // "?" calls taken while powered
    QByteArray StateReply() const { return StateReply(0); }
    QByteArray TroubleReply() const;
    int IgnoreClockCount = 0; // answer the next n WR.RTCK with the old clock

    // On-line state the panel reports.
    std::array<std::uint8_t, 16> Inputs {};
    std::array<std::uint8_t, 6> Outputs {};
    std::array<std::uint8_t, 4> PartitionStates {};
    std::array<std::array<std::uint8_t, 6>, 4> LedBytes {};  // bytes 1..6 per partition
    std::uint8_t Hour = 0x12, Minute = 0x34;                 // BCD
    std::uint16_t Troubles = 0;
    QByteArray ClockBytes;     // the 12 bytes of the last WR.RTCK
    struct TKey {
        int partition;
        int code;
    };
    QList<TKey> Keys;          // every key press taken, with its partition
    QByteArray StateReply(int partition) const;

    QStringList Commands;     // every command taken, e.g. "RD.PCF0"
    // Called with each command before it is answered (a test may arm a fault here).
    std::function<void(const QString &command)> OnCommand;
    // Each reply as its first byte went to the line: the command it answers, the bytes
    // taken from the line up to the end of that request, and when (on NowUs()).
    struct TReplyBegun {
        QString command;
        qint64 requestEnd;
        qint64 us;
    };
    QList<TReplyBegun> RepliesBegun;
    qint64 Taken() const { return m_received; }  // bytes taken from the line so far
    qint64 NowUs() const { return m_clock.nsecsElapsed() / 1000; }
    int BlocksStored = 0;     // data blocks accepted after WR.PCFn
    int BadBlocks = 0;        // data blocks refused for their check byte
    int CommandsAsData = 0;   // command frames taken as the start of a data block
    bool SilentData = false;  // data blocks are taken, never acknowledged
    int DataAckCut = -1;      // >= 0: the acknowledgements of data blocks cut after this many bytes

    // The 266-byte reply the panel gives to RD.PCFn, faults left aside.
    QByteArray BlockReply(int block) const;
    static std::uint8_t Xor(const std::uint8_t *data, int n);

private:
    void Input(const QByteArray &bytes);
    void Command(const QByteArray &frame);
    void Reply(QByteArray bytes);
    QByteArray Ack(char digit, char last = '\r') const;
    QByteArray Ng(char digit) const;
    char Digit(int block);

    void Begun(const QString &command, qint64 requestEnd) { RepliesBegun.append({command, requestEnd, NowUs()}); }

    TPty &m_pty;
    QElapsedTimer m_clock;
    qint64 m_received = 0;     // bytes taken from the line
    qint64 m_requestEnd = 0;   // m_received up to the end of the request being answered
    QByteArray m_in;
    int m_commandBytes = 9;
    QString m_command;         // the command being answered
    int m_dataBlock = -1;      // waiting for the 257 bytes of this block
    bool m_clockBytes = false; // waiting for the 12 bytes after WR.RTCK
};
