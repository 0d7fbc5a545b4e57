// A KV-10/KV-6 or KV-5 panel on a session link (behind a modem or on a direct
// line): its hello, the answers to start, keep-alive, end and suspension, and
// the faults a test asks for. It scrambles with its own copy of the link keys
// read from a key file (the same layout the panels hold: 128 bytes of the
// modem keystream, then twelve KV-5 tables of 256).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

class TPanelSession {
public:
    explicit TPanelSession(const QString &keyFile);
    bool KeysOk() const { return m_keysOk; }

    int Type = 4;                          // device type in the hello (80: a KV-5)
    QByteArray Identifier = QByteArray::fromHex("123456");   // 3 bytes, 8 for a KV-5
    QByteArray Password = QByteArray::fromHex("9ABCDE");     // 3 bytes, 8 for a KV-5
    int Kv5Table = 8;                      // the table the KV-5 speaks; -1: none of the file's

    // ---- faults ----
    bool Silent = false;        // answers nothing (the hello too)
    bool LowerHi = false;       // "hi": a KV-64
    QByteArray Kv5Header = "c5"; // "a5" armed, "b5" locked
    bool SpoilCopy = false;     // hello byte 11 differs from byte 4
    QByteArray Noise;           // written before the hello
    int HelloRandom = -1;       // the KV-5 hello's random byte (-1: a random one)
    int HelloDamageAt = -1;     // this byte of the hello (0 = its 0x01) is XORed with HelloDamage on the line
    std::uint8_t HelloDamage = 0;
    int NgCode = -1;            // answer the start "NG" with this code
    bool CallBack = false;      // answer the start "OK": it will call back
    bool IgnoreStarts = false;  // take start commands, answer none
    bool IgnoreKeepAlives = false;
    int IgnoreEnds = 0;         // end commands ("A", "SP") left unanswered before one is answered
    int SplitAt = 0;            // replies in two writes, the first of this many bytes
    QByteArray Trailer = QByteArray::fromHex("5AA5");  // bytes behind every reply
    QByteArray Leader;          // bytes before every reply (e.g. a stale header)
    // A late session reply ("ST", "A", "&", "AA"; a KV-5's "st", "sd", "sp", "sz") in the
    // batch of the k-th transfer or on-line frame's reply: before it, or behind it.
    QMap<int, QByteArray> LateSessionAt;
    bool LateSessionBehind = false;

    // ---- transfers (KV-10/KV-6) ----
    QByteArray Image = QByteArray(1024, '\0');     // settings blocks 0..51
    QByteArray Events = QByteArray(1024, '\0');    // event memory (blocks 64..127)
    // Faults by the index of the transfer frame ("u", 165, "Z", "R") since the last Reset:
    QSet<int> SpoilAt;        // "u": one data byte differs
    QSet<int> WrongEchoAt;    // the reply echoes another NB (WB 3 at NB 127 with EchoWb3)
    bool EchoWb3 = false;
    QSet<int> NgAt;           // NG with XferNgCode
    int XferNgCode = 9;
    QSet<int> SilentAt;       // no reply
    int Transfers = 0;        // transfer frames taken
    QList<int> Stored;        // blocks stored by agreeing 165/"Z" passes, in order
    QStringList Runs;         // "u 00 3", "A5 10 0", "Z 10 0", "R", in order

    // ---- KV-5 transfers ("RD" blocks 0..15 and 32..63, "WR" answered 0xFF, then the block) ----
    QByteArray Image5 = QByteArray(2048, '\0');   // 32-byte blocks by number
    QSet<int> Kv5BadCheckAt;    // the k-th "rd"/"wr" reply with a wrong check byte
    // The k-th "rd"/"wr" reply's bytes changed on the line so that its check still holds (a byte lost
    // and another inserted): "rd" data byte 0 flipped; "wr" says the block stored when it was not
    // (the 0xFF hand-shake), or 0xFF when it was.
    QSet<int> Kv5ForgedAt;
    QSet<int> Kv5SilentAt;
    bool Kv5EndlessFF = false;  // "wr" 0xFF for ever
    QMap<int, QByteArray> QueryReplies;  // "A", "C", "E", "G": the 32 bytes after the letter
    QMap<int, char> Kv5LateQueryAt;      // the k-th reply comes behind a late "rd" for this query or block
    QSet<int> Kv5LateWrAt;               // the k-th reply comes behind a late "wr" 0xFF
    QList<int> Kv5Written;      // blocks stored, in order
    QList<int> Kv5Reads;        // blocks and letters asked for, in order
    int Kv5Transfers = 0;

    // ---- KV-5 on-line: the queries answered from these fields (QueryReplies first) ----
    struct TKv5Status {
        std::uint8_t SystemFlags = 0, OutputBits1 = 0, OutputBits2 = 0, Byte15 = 0, Byte16 = 0;
        std::uint16_t TroubleWord = 0, TroubleMemory = 0;
        std::uint8_t TamperMemory = 0, AlarmMemory = 0, Fire = 0, Alarm = 0, ExitTime = 0;
        std::array<std::uint8_t, 5> Zones{}, Entry{};
        std::uint8_t Hour = 0x12, Minute = 0x34, Second = 0x56, Day = 0x14, Month = 0x12;  // BCD
    } Kv5State;
    // "OL" keypad commands (9 bytes each) answered by "ol": the answers queued here
    // (code and up to four parameters) in order, else 255 to a clock command ("FF",
    // which sets the clock) and code 8 with OlBeep to any other.
    QList<QByteArray> OnlineCommands;
    QList<QByteArray> OlAnswers;
    QByteArray OlBeep = QByteArray::fromHex("C00000");
    QSet<int> Kv5NgAt;          // the k-th "RD"/"WR"/"OL" answered "ng"
    QStringList OlFaults;       // for the next "OL" frames in order: "ng", "check" (bad check byte), "silent",
                                // "late" (the answer OlLateMs after its command)
    int OlLateMs = 700;
    // ---- on-line mode (KV-10/KV-6): "Y" state polls, "i" trouble, 0x96 clock ----
    std::array<std::uint8_t, 16> OnlineInputs{};
    std::array<std::uint8_t, 6> OnlineOutputs{};
    std::array<std::uint8_t, 4> OnlinePartitionStates{};
    std::array<std::array<std::uint8_t, 4>, 4> OnlineLedBytes{};  // [partition][LED byte 1..4 - 1]
    std::uint8_t ClockHour = 0x12, ClockMinute = 0x34;           // BCD; a 0x96 frame sets them
    std::uint16_t TroubleWord = 0;
    // Faults by the index of the on-line frame since the last Reset:
    QSet<int> OnlineSpoilCopyAt;   // reply byte 11 differs from byte 4
    QSet<int> OnlineBadPartitionAt; // the reply names partition 4
    QSet<int> OnlineNgAt;          // NG with XferNgCode
    QSet<int> OnlineSilentAt;      // no reply
    struct TOnlinePoll {
        std::uint8_t Command = 0;  // 'Y', 'i', 0x96
        int Partition = 0;         // byte 4
        int Key = 0xFF;            // byte 5
        QByteArray Frame;          // as it came, scrambled
    };
    QList<TOnlinePoll> OnlinePolls;  // every on-line frame taken, in order
    QList<int> KeysTaken;            // the keys carried out (frames neither refused nor damaged), in order
    // Called with each on-line frame's index before it is answered (a test sets faults there).
    std::function<void(int index, const TOnlinePoll &poll)> OnOnline;
    QByteArray ClockBytes;           // the 12 clock bytes of the last 0x96 frame
    int Onlines = 0;
    // ---- pacing ----
    int BitRate = 0;            // bytes cross the line at this rate (bit/s) each way; 0: at once
    int BitsPerByte = 10;
    qint64 BytesIn = 0, BytesOut = 0;  // bytes taken and sent, at any rate

    // Every command taken: "1", "AA", "A", "&" or the KV-5 letters; bad frames as "?".
    QStringList Commands;
    int WrongPasswords = 0;
    // The panel's output (the modem or the line writes it); a second piece
    // when a reply is split.
    std::function<void(const QList<QByteArray> &pieces)> Output;

    QByteArray Hello();          // the hello as the panel sends it (scrambled)
    // The KV-5 hello's check holds when it is read with the table (as the program reads it).
    bool Kv5HelloPasses(const QByteArray &hello, int table) const;
    QByteArray SessionReply(const QByteArray &name);  // a session reply as above
    void Input(const QByteArray &bytes);
    void Reset() { m_in.clear(); Transfers = 0; Onlines = 0; }

    // The scramblers of the panel (exposed for tests of our builders).
    void Modem(QByteArray &b, int last, int start) const;
    void Kv5(QByteArray &b, int last, int start, int table) const;
    // A reply header ("ST", "OK", "NG") of command cmd, scrambled as the panel sends it.
    QByteArray Header(const char st[2], std::uint8_t cmd, std::uint8_t status, std::uint8_t wb = '*',
                      std::uint8_t nb = '*');

private:
    void Send(const QByteArray &reply);
    // While it lives, the k-th frame's replies carry its late session reply.
    struct TLateSession {
        TLateSession(TPanelSession &p, int k);
        ~TLateSession();
        TPanelSession &panel;
        QByteArray leader, trailer;
    };
    void Transfer(std::uint8_t cmd, int wb, int nb, const QByteArray &data);
    void Online(const QByteArray &frame);
    QByteArray Kv5Reply(const char letters[2]);
    void Kv5Transfer(const QString &cmd, const QByteArray &payload);
    QByteArray Kv5StatusReply(int letter) const;
    QByteArray Kv5OnlineAnswer(const QByteArray &command);
    QByteArray Kv5Frame(const char letters[2], const QByteArray &body, bool spoil);
    int m_wrPending = -1;
    std::uint8_t Random();

    qint64 LineUs(qint64 bytes) const { return bytes * BitsPerByte * 1000000 / BitRate; }
    void Later(qint64 dueUs, std::function<void()> f);
    QObject m_pace;
    QElapsedTimer m_clock;
    qint64 m_rxFreeUs = 0, m_txFreeUs = 0;
    bool m_arrived = false;

    bool m_keysOk = false;
    std::array<std::uint8_t, 128> m_modem{};
    std::array<std::array<std::uint8_t, 256>, 12> m_kv5{};
    QByteArray m_in;
    std::uint32_t m_seed = 0x1234567;
    int m_pendWb = -1, m_pendNb = -1;
    QByteArray m_pendData;
};
