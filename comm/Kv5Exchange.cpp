/*
 * Builds each request as an exchange, sends it over one shared link and keeps the last answer
 * taken. An incoming frame is matched on its clear head and letters, then checked on a descrambled
 * copy, and only then compared with the request's kind and block. Kv5Send records what was asked,
 * and Kv5Take fills both stored copies of the answer, so the getters are meaningful only after it
 * reports Taken.
 */
#include "comm/Kv5Exchange.h"
#include "comm/ModemLink.h"

namespace {
struct TKv5Form {
    const char *letters;
    int length;
};
const TKv5Form Kv5Forms[] = {{"st", 13}, {"sd", 13}, {"sp", 13}, {"sz", 13}, {"ng", 13}, {"ol", 14}, {"rd", 38}, {"wr", 6}};

TExchangeLink &Link()
{
    static TExchangeLink l;
    return l;
}
TKv5Ask LastAsk = TKv5Ask::None;
int LastBlock = -1;
QByteArray TakenRaw, TakenClear;

bool IsQuery(int b) { return b == 'A' || b == 'C' || b == 'E' || b == 'G'; }
// The block numbers accepted in "rd" and "wr" answers; 14 and 16 to 31 make a frame malformed,
// whatever was asked.
bool ReadableBlock(int b) { return (b >= 0 && b <= 13) || b == 15 || (b >= 32 && b <= 63); }

TAnswerForm Form(const TKv5Form &k)
{
    TAnswerForm f;
    f.Name = QString::fromLatin1(k.letters);
    f.Begin = QByteArray("\x01", 1) + k.letters;
    f.FixedLength = k.length;
    // A QByteArray, so that == below compares the text; two const char pointers would compare
    // addresses.
    const QByteArray letters(k.letters);
    f.WellFormed = [letters](const QByteArray &frame) {
        const QByteArray r = Kv5Clear(frame);
        const int n = int(r.size());
        if (XorCheck(r, 1, n - 2) != std::uint8_t(r[n - 1])) return false;
        // Byte 4 exists in every form, the shortest being 6 bytes long.
        const int b4 = std::uint8_t(r[4]);
        if (letters == "rd") return ReadableBlock(b4) || IsQuery(b4);
        if (letters == "wr") return b4 == 0xFF || ReadableBlock(b4);
        return true;
    };
    return f;
}
}  // namespace

QByteArray Kv5Clear(const QByteArray &raw)
{
    QByteArray r = raw;
    if (r.size() >= 6) ScrambleFrameKv5(r, int(r.size()) - 2, 3);
    return r;
}

QByteArray Kv5Letters(const QByteArray &frame) { return frame.mid(1, 2); }

TExchange Kv5Exchange(TKv5Ask ask, const QByteArray &frame, int block)
{
    TExchange x;
    // Indexed by TKv5Ask, so the order must follow the enum: Read is 5 and gives "RD".
    static const char *const names[] = {"", "ST start", "ST", "SP", "SZ", "RD", "WR", "OL"};
    x.Name = QStringLiteral("KV5 ") + QString::fromLatin1(names[int(ask)]);
    if (block >= 0) x.Name += QLatin1Char(' ') + (IsQuery(block) ? QString(QChar(block)) : QString::number(block));
    x.Request = frame;
    x.LogText = x.Name;  // a start carries the computer's password
    for (const TKv5Form &k : Kv5Forms) x.Forms << Form(k);
    // The panel's data may hold a head's bytes.
    x.InnerAnswerMustBeWhole = true;
    // A key reaches the panel once: its command is never sent again.
    x.Repeatable = ask != TKv5Ask::Key;
    x.Confirms = [ask, block](int, const QByteArray &frame) {
        const QByteArray l = Kv5Letters(frame);
        if (l == "ng") return true;  // a refusal answers any request
        switch (ask) {
        case TKv5Ask::Start:
            return l == "st" || l == "sd";
        case TKv5Ask::KeepAlive:
            return l == "st";
        case TKv5Ask::End:
            return l == "sp";
        case TKv5Ask::Suspend:
            return l == "sz";
        case TKv5Ask::Read:
            // With the default block of -1 nothing matches, as the byte is 0 to 255.
            return l == "rd" && std::uint8_t(Kv5Clear(frame)[4]) == block;
        case TKv5Ask::Write: {
            // The hand-shake's 0xFF or the block stored.
            const int b4 = std::uint8_t(Kv5Clear(frame)[4]);
            return l == "wr" && (b4 == 0xFF || b4 == block);
        }
        case TKv5Ask::Key:
            return l == "ol";
        default:
            return false;
        }
    };
    return x;
}

void Kv5Send(TKv5Ask ask, const QByteArray &frame, int block)
{
    LastAsk = ask;
    LastBlock = block;
    Link().Send(Kv5Exchange(ask, frame, block));
}

// LastAsk outlives its answer, so the link decides whether it still counts.
TKv5Ask Kv5Asked() { return Link().Awaiting() ? LastAsk : TKv5Ask::None; }
TKv5Ask Kv5LastAsk() { return LastAsk; }
int Kv5AskedBlock() { return LastBlock; }

TAnswerScan Kv5Take(const std::function<void()> &rerun)
{
    TAnswerScan a = Link().Take(rerun);
    // Other outcomes leave the previous answer in place.
    if (a.Kind == TAnswerScan::Taken) {
        TakenRaw = a.Frame;
        TakenClear = Kv5Clear(a.Frame);
    }
    return a;
}

void Kv5GiveUp() { Link().GiveUp(); }
void Kv5Resume() { Link().Resume(); }
const QByteArray &Kv5TakenRaw() { return TakenRaw; }
const QByteArray &Kv5Taken() { return TakenClear; }
