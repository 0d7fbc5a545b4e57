#include "wireless/RbzLink.h"
#include <QTime>
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/WindowHost.h"
#include "wireless/WirelessHost.h"
#include "wireless/RbzImage.h"
#include "wireless/UnitZuruvurad.h"

std::uint8_t RbzReadBlockNo = RbzNoPass, RbzWriteBlockNo = RbzNoPass, RbzLastBlock = 0;
bool RbzTestModePending = false, RbzTestCommandPending = false;
std::uint8_t RbzTestCommandArg = 0, RbzTestModeWanted = 0;
std::array<std::uint8_t, 48> RbzCounters{};
std::array<std::uint8_t, 50> RbzLevels{};
std::uint8_t RbzExpanderTampers = 0;
std::uint8_t RbzPollStep = 0, RbzJamCountdown = 0, RbzGroupMask = 0;
std::uint8_t RbzAwaitedCommand = rcReadVersion;
QByteArray RbzRequestFrame;
TStaleInput RbzRequestInput;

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
    RbzAwaitedCommand = rcReadVersion;
    RbzRequestFrame.clear();
    RbzRequestInput.Reset();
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
void SendCommand(std::uint8_t cmd, const QByteArray &args, bool restartTimer = true)
{
    if (FormRbz) FormRbz->Timer1->SetEnabled(false);
    const QByteArray f = RbzFrame(cmd, args);
    RbzAwaitedCommand = cmd;
    RbzRequestFrame = f;
    if (SerialPort) {
        RbzRequestInput.RequestLeft(*SerialPort);
        SerialPort->SendAfterQuiet(f);
    }
    const QString line = RbzTraceLine(cmd, args);
    if (!line.isEmpty()) LogLine(line);
    if (FormRbz && restartTimer) FormRbz->Timer1->SetEnabled(true);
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
    if (FormRbz) FormRbz->SyncPending = true;
    SendCommand(rcSynchronise, {});
}

void RbzReadStatistics() { SendCommand(rcReadStatistics, {}); }

void RbzStartLevelStream()
{
    if (FormRbz) FormRbz->LevelStreaming = true;
    SendCommand(rcStartLevelStream, {}, false);
}
