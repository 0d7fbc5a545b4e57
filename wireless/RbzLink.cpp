#include "wireless/RbzLink.h"
#include <QTime>
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/WindowHost.h"
#include "wireless/WirelessHost.h"
#include "wireless/RbzImage.h"
#include "wireless/RbzSession.h"

std::uint8_t RbzReadBlockNo = RbzNoPass, RbzWriteBlockNo = RbzNoPass, RbzLastBlock = 0;
bool RbzTestModePending = false, RbzTestCommandPending = false;
std::uint8_t RbzTestCommandArg = 0, RbzTestModeWanted = 0;
std::array<std::uint8_t, 48> RbzCounters{};
std::array<std::uint8_t, 50> RbzLevels{};
std::uint8_t RbzExpanderTampers = 0;
std::uint8_t RbzPollStep = 0, RbzJamCountdown = 0, RbzGroupMask = 0;
TExchangeLink RbzExchangeLink;

void RbzResetLinkState()
{
    RbzReadBlockNo = RbzWriteBlockNo = RbzNoPass;
    RbzLastBlock = 0;
    RbzTestModePending = RbzTestCommandPending = false;
    RbzTestCommandArg = RbzTestModeWanted = 0;
    RbzCounters.fill(0);
    RbzLevels.fill(0);
    RbzExpanderTampers = 0;
    RbzPollStep = RbzJamCountdown = RbzGroupMask = 0;
    RbzExchangeLink.GiveUp();
}

std::uint8_t RbzFrameSum(const std::uint8_t *bytes, int n)
{
    unsigned s = 0;
    for (int i = 0; i < n; ++i) s += bytes[i];
    return std::uint8_t(s & 0xFF);
}

QByteArray RbzFrame(std::uint8_t cmd, const QByteArray &args)
{
    QByteArray f;
    f += char(0xFF);
    f += char(0xFF);
    f += char(args.size() + 2);
    f += char(cmd);
    f += args;
    f += char(RbzFrameSum(reinterpret_cast<const std::uint8_t *>(f.constData()), int(f.size())));
    return f;
}

QString RbzTraceLine(std::uint8_t cmd, const QByteArray &args)
{
    const QString a = args.isEmpty() ? QString() : IntToHexEven(std::uint8_t(args[0]));
    switch (cmd) {
    case rcReadBlock: return QStringLiteral("Rd : ") + a + QLatin1Char('?');
    case rcWriteBlock: return QStringLiteral("Wr : ") + a + QLatin1Char('?');
    case rcReadStatus: return QStringLiteral("RdStat : ") + a + QLatin1Char('?');
    case rcReadOutputs: return QStringLiteral("RdOut ?");
    case rcReadLevels: return QStringLiteral("SetPomiar : ") + a + QLatin1Char('?');
    case rcReadVersion: return QStringLiteral("RdVER ?");
    case rcReadViolations: return QStringLiteral("RdNar ?");
    case rcReadCounters: return QStringLiteral("RdCNT : ") + a + QLatin1Char('?');
    case rcReadStatistics: return QStringLiteral("Ile cz.?");
    case rcStartLevelStream: return QStringLiteral("______________RBZStartDI___________");
    default: return QString();
    }
}

int RbzMinReplyLen(std::uint8_t cmd, std::uint8_t first)
{
    switch (cmd) {
    case rcReadBlock: case rcReadStatus: case rcReadCounters: return 11;
    case rcWriteBlock: return 3;
    case rcReadOutputs: return 9;
    case rcReadLevels: return first == 6 ? 5 : 11;
    case rcRequestNewDevice: return 6;
    case rcReadInputs: return 5;
    case rcReadVersion: return 9;
    case rcReadViolations: return 8;
    case rcReadStatistics: return 9;
    default: return 2;
    }
}

namespace {
std::uint8_t SumOf(const QByteArray &f, int n) { return RbzFrameSum(reinterpret_cast<const std::uint8_t *>(f.constData()), n); }

// A frame FF FF LEN CMD ... SUM whose LEN lies in [minLen, maxLen] and whose CMD is cmd
// (-1: any code but `except` in that LEN range).
TAnswerForm FrameForm(const QString &name, int cmd, int minLen, int maxLen, int except = -1, int exceptMin = 0, int exceptMax = -1)
{
    TAnswerForm f;
    f.Name = name;
    f.Begin = QByteArray("\xFF\xFF", 2);
    f.Longest = maxLen + 3;
    f.Length = [=](const QByteArray &head) {
        if (head.size() < 3) return 0;
        const int len = std::uint8_t(head[2]);
        if (len < minLen || len > maxLen) return -1;
        if (head.size() < 4) return 0;
        const int c = std::uint8_t(head[3]);
        if (cmd >= 0 && c != cmd) return -1;
        if (cmd < 0 && c == except && len >= exceptMin && len <= exceptMax) return -1;
        return len + 3;
    };
    f.WellFormed = [](const QByteArray &frame) {
        const int n = int(frame.size());
        return n >= 5 && SumOf(frame, n - 1) == std::uint8_t(frame[n - 1]);
    };
    // The controller sends nothing right after a reply but a doubled or late one: a byte
    // inserted into a reply leaves the reply's last byte behind the frame, which the sum
    // alone may let past. Taken once the line is quiet, within the writer's pause before
    // the next request, which counts from the last byte received.
    f.QuietAfter = true;
    f.AnswerMayFollow = true;
    return f;
}

// The reply's data begin with the block or group asked for.
bool EchoesArgument(std::uint8_t cmd)
{
    return cmd == rcReadBlock || cmd == rcWriteBlock || cmd == rcReadStatus || cmd == rcReadLevels || cmd == rcReadCounters;
}
}  // namespace

TExchange RbzExchange(std::uint8_t cmd, const QByteArray &args)
{
    TExchange x;
    x.Request = RbzFrame(cmd, args);
    x.Name = RbzTraceLine(cmd, args);
    if (x.Name.isEmpty()) x.Name = QStringLiteral("cmd %1").arg(IntToHexEven(cmd));
    // The request goes once the line has been quiet for the writer's pause.
    x.AfterQuiet = true;
    // Block data may hold FF FF and a length: only a whole answer inside shows a cut.
    x.InnerAnswerMustBeWhole = true;
    if (cmd == rcStartLevelStream) return x;  // no frames: a stream of level bytes
    const int first = args.isEmpty() ? 0 : std::uint8_t(args[0]);
    int minLen = RbzMinReplyLen(cmd, std::uint8_t(first)), maxLen = RbzMaxReplyLen;
    if (cmd == rcRequestNewDevice) {
        // A report (LEN 6), or none yet (LEN 2).
        x.Forms << FrameForm(QStringLiteral("report"), cmd, 6, 6) << FrameForm(QStringLiteral("no report"), cmd, 2, 2);
        minLen = 2;
        maxLen = 6;
    } else {
        x.Forms << FrameForm(QStringLiteral("reply"), cmd, minLen, maxLen);
    }
    x.Foreign << FrameForm(QStringLiteral("another reply"), -1, 2, RbzMaxReplyLen, cmd, minLen, maxLen);
    if (EchoesArgument(cmd) && !args.isEmpty()) {
        const char asked = args[0];
        x.Confirms = [asked](int, const QByteArray &frame) { return frame.size() > 4 && frame[4] == asked; };
    }
    // A block written twice holds the same bytes; the commands set a state or start
    // what a second one starts again (the Parts repeat each until it is acknowledged).
    x.Repeatable = true;
    return x;
}

namespace {
void SendCommand(std::uint8_t cmd, const QByteArray &args, bool restartTimer = true)
{
    if (RbzSessionNow) RbzSessionNow->RequestGoes();
    const TExchange x = RbzExchange(cmd, args);
    RbzExchangeLink.Send(x);
    // The level stream has no answer of frames.
    if (x.Forms.isEmpty()) RbzExchangeLink.GiveUp();
    const QString line = RbzTraceLine(cmd, args);
    if (!line.isEmpty()) LogLine(line);
    if (RbzSessionNow) RbzSessionNow->RequestGone(restartTimer);
}

QByteArray One(int v) { return QByteArray(1, char(v)); }
}  // namespace

void RbzReadBlock(int n) { SendCommand(rcReadBlock, One(n)); }

void RbzWriteBlock(int n)
{
    std::uint8_t data[8];
    RbzBlockBytes(n, data);
    SendCommand(rcWriteBlock, One(n) + QByteArray(reinterpret_cast<const char *>(data), 8));
}

void RbzReadStatus(int g) { SendCommand(rcReadStatus, One(g)); }
void RbzReadOutputs() { SendCommand(rcReadOutputs, {}); }

void RbzSetTestMode(bool toggle)
{
    if (toggle) RbzTestModeWanted = RbzTestModeWanted ? 0 : 1;
    RbzTestModePending = true;
    SendCommand(rcSetTestMode, One(RbzTestModeWanted));
}

void RbzM2Line(const QString &line)
{
    CallHost(WirelessHost().TestLog, line);
}

void RbzReadLevels(int g)
{
    SendCommand(rcReadLevels, One(g));
    if (g == 6) RbzM2Line(QTime::currentTime().toString(Qt::TextDate) + QStringLiteral("   SetPomiar : ") + IntToHexEven(std::uint8_t(g)) + QLatin1Char('?'));
}

void RbzRequestNewDevice() { SendCommand(rcRequestNewDevice, {}); }
void RbzReadInputs() { SendCommand(rcReadInputs, {}); }
void RbzReadVersion() { SendCommand(rcReadVersion, {}); }
void RbzReadViolations() { SendCommand(rcReadViolations, {}); }
void RbzTestCommand(int arg) { SendCommand(rcTestCommand, One(arg)); }
void RbzReadCounters(int g) { SendCommand(rcReadCounters, One(g)); }

void RbzSynchronise()
{
    if (RbzSessionNow) RbzSessionNow->Synchronising();
    SendCommand(rcSynchronise, {});
}

void RbzReadStatistics() { SendCommand(rcReadStatistics, {}); }

void RbzStartLevelStream()
{
    if (RbzSessionNow) RbzSessionNow->StreamStarts();
    SendCommand(rcStartLevelStream, {}, false);
}
