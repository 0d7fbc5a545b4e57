#include "comm/LcdTransfer.h"
#include <algorithm>
#include <array>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include "comm/Exchange.h"
#include "comm/Kv10Rs.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "comm/CommHost.h"
#include "core/WindowHost.h"

std::uint16_t LcdAddress = 0;
std::uint16_t LcdKeypadNo = 1;

TLcdTransferHooks &LcdTransferHooks()
{
    static TLcdTransferHooks hooks;
    return hooks;
}

namespace {
TLcdKeypadImage &LcdImage()
{
    return LcdImages[std::size_t(LcdKeypadNo) - 1];  // checked: keypad 1..4
}

// ---- exchanges ------------------------------------------------------------------

TExchangeLink LcdLink;

bool LcdCheckByteHolds(const QByteArray &frame)
{
    return frame.size() >= 3 && std::uint8_t(frame[frame.size() - 1]) == LcdFrameChecksum(frame.mid(1, frame.size() - 2));
}

// FF 24, four bytes, the check: the keypad sends nothing after it until asked again.
TAnswerForm LcdDataForm()
{
    TAnswerForm f;
    f.Name = QStringLiteral("24");
    f.Begin = QByteArray("\xFF\x24", 2);
    f.FixedLength = LcdDataFrameSize;
    f.QuietAfter = true;
    f.WellFormed = LcdCheckByteHolds;
    return f;
}

TAnswerForm LcdFixedForm(const char *name, std::uint8_t cmd)
{
    TAnswerForm f;
    f.Name = QString::fromLatin1(name);
    f.Begin = QByteArray(1, '\xFF') + char(cmd);
    f.FixedLength = LcdAckFrameSize;
    f.WellFormed = LcdCheckByteHolds;
    return f;
}
TAnswerForm LcdAckForm() { return LcdFixedForm("30", lcdcmd::Ack); }
TAnswerForm LcdEndForm() { return LcdFixedForm("40", lcdcmd::End); }

enum class TLcdStep { Read, Version, Write, ReadBack, Verify, End };
TLcdStep LcdStep = TLcdStep::Read;

// The bytes read so far: stored into the keypad image only once every step has come.
std::array<std::uint8_t, LcdTransferBytes> LcdReadBuf{};
bool LcdTouched = false;  // a write frame went out: the keypad may hold part of the new data
int LcdStepRetries = 0;   // refusals and damaged answers of the current step
// A request damaged on its way may still pass the keypad's check byte and be taken for
// another address: the bytes of an address count only once two answers agree.
QByteArray LcdFirst;
bool LcdVerifying = false;  // the write's last pass: every address read and compared

// Read answers name no address. An answer with the bytes of one taken lately may be
// that one doubled (or the late answer of a step asked again): it is asked again; where
// doubled answers were seen lately, once no frame has begun for the quiet time.
QElapsedTimer LcdClock;
struct TLcdRecent {
    QByteArray bytes;
    qint64 ms;
};
QList<TLcdRecent> LcdRecent;
int LcdSuspectAddress = -1;
QByteArray LcdSuspectBytes;
bool LcdSuspectAfterQuiet = false;
bool LcdSuspectAsked = false;
bool LcdReask = false;
qint64 LcdLastTwinMs = -1000000;  // a step asked again, or an answer shown to be another's
QPointer<QTimer> LcdQuietTimer;
qint64 LcdLastFrameMs = 0;  // the quiet wait: when an answer last began
qint64 LcdQuietFromMs = 0;  // ... and when it began

qint64 LcdNow()
{
    if (!LcdClock.isValid()) LcdClock.start();
    return LcdClock.elapsed();
}

bool LcdTwinLately() { return LcdNow() - LcdLastTwinMs <= LcdTransferHooks().doubledAnswerMs; }

bool LcdRecentHas(const QByteArray &bytes)
{
    const qint64 now = LcdNow();
    while (!LcdRecent.isEmpty() && now - LcdRecent.first().ms > LcdTransferHooks().doubledAnswerMs) LcdRecent.removeFirst();
    return std::any_of(LcdRecent.begin(), LcdRecent.end(), [&](const TLcdRecent &r) { return r.bytes == bytes; });
}

void LcdNoteTaken(const QByteArray &bytes)
{
    LcdRecent.append({bytes, LcdNow()});
    if (LcdRecent.size() > 8) LcdRecent.removeFirst();
}

void LcdResetSuspect()
{
    LcdSuspectAddress = -1;
    LcdSuspectBytes.clear();
    LcdSuspectAfterQuiet = LcdSuspectAsked = LcdReask = false;
}

bool LcdConfirmsRead(int address, const QByteArray &frame)
{
    const QByteArray bytes = frame.mid(2, 4);
    if (!LcdFirst.isEmpty() && bytes == LcdFirst) return true;  // the second answer agrees
    if (LcdSuspectAddress == address && LcdSuspectAsked) return true;  // asked after a quiet line
    if (!LcdRecentHas(bytes)) {
        if (LcdSuspectAddress == address && bytes != LcdSuspectBytes) LcdLastTwinMs = LcdNow();  // the suspect was another's
        return true;
    }
    // Asked again at once and given the same bytes, no doubled answer seen lately: they are
    // its own, and the two answers agree.
    if (LcdSuspectAddress == address && bytes == LcdSuspectBytes && !LcdSuspectAfterQuiet) {
        LcdFirst = bytes;
        return true;
    }
    LogLine(QStringLiteral("LCD Rx: the bytes of a step just before at %1, asked again").arg(address));
    if (LcdSuspectAddress != address) {
        LcdSuspectAfterQuiet = LcdSuspectAsked = false;
    } else if (bytes != LcdSuspectBytes) {
        LcdLastTwinMs = LcdNow();
    }
    LcdSuspectAfterQuiet = LcdSuspectAfterQuiet || LcdSuspectAddress == address || LcdTwinLately();
    LcdSuspectAddress = address;
    LcdSuspectBytes = bytes;
    LcdReask = true;
    return false;
}

TExchange LcdReadExchange(int address, bool version)
{
    TExchange x;
    x.Name = QStringLiteral("LCD 22 %1").arg(address);
    x.Request = BuildLcdFrame(lcdcmd::Read, std::uint16_t(address));
    x.Forms = {LcdDataForm()};
    x.Foreign = {LcdAckForm(), LcdEndForm()};
    x.InnerAnswerMustBeWhole = true;
    if (!version) x.Confirms = [address](int, const QByteArray &f) { return LcdConfirmsRead(address, f); };
    return x;
}

QByteArray LcdImageBytes(int address)
{
    const TLcdKeypadImage &img = LcdImage();
    QByteArray data;
    for (int i = 0; i < 4; ++i) data += char(img[std::size_t(address + i)]);
    return data;
}

// The same four bytes to the same address: safe to send again.
TExchange LcdWriteExchange(int address)
{
    TExchange x;
    x.Name = QStringLiteral("LCD 36 %1").arg(address);
    x.Request = BuildLcdFrame(lcdcmd::Write, std::uint16_t(address), LcdImageBytes(address));
    x.Forms = {LcdAckForm()};
    x.Foreign = {LcdDataForm(), LcdEndForm()};
    return x;
}

TExchange LcdEndExchange()
{
    TExchange x;
    x.Name = QStringLiteral("LCD 40");
    x.Request = BuildLcdFrame(lcdcmd::End, 0);
    x.Forms = {LcdEndForm()};
    x.Foreign = {LcdDataForm(), LcdAckForm()};
    return x;
}

void LcdSendStep(const TExchange &x)
{
    LogLine(QStringLiteral("LCD Tx: ") + HexDump(x.Request));
    LcdLink.Send(x);
}

void LcdStopQuietWait()
{
    if (LcdQuietTimer) LcdQuietTimer->stop();
}

void LcdProgress()
{
    SerialPort->G1.Position = LcdAddress;
    CallHost(SessionHost().UpdateStatus);
}

void StopLcdTimeout()
{
    CallHost(SessionHost().StopTimeout);
}

void LcdFinish(const QString &message, bool ok)
{
    StopLcdTimeout();
    LcdStopQuietWait();
    LcdLink.GiveUp();
    if (LcdTransferHooks().refreshEditor) LcdTransferHooks().refreshEditor();
    CommState = stop_;
    LcdTouched = false;
    (ok ? ResultMessage : ErrorMessage) = message;
    LogLine(message);
    CallHost(WindowHost().ShowDeferredMessage);
    CallHost(SessionHost().ParityEven);
}

void LcdSendCurrent()
{
    switch (LcdStep) {
    case TLcdStep::Read:
    case TLcdStep::Verify: LcdSendStep(LcdReadExchange(LcdAddress, false)); break;
    case TLcdStep::Version: LcdSendStep(LcdReadExchange(0, true)); break;
    case TLcdStep::Write:
        LcdTouched = true;
        LcdSendStep(LcdWriteExchange(LcdAddress));
        break;
    case TLcdStep::ReadBack: LcdSendStep(LcdReadExchange(LcdAddress, true)); break;
    case TLcdStep::End: LcdSendStep(LcdEndExchange()); break;
    }
}

// A refused or damaged answer: the step again, at most the retry limit times.
void LcdStepFailed(const QString &what)
{
    ++LcdStepRetries;
    LcdLastTwinMs = LcdNow();
    LogLine(QStringLiteral("LCD: ") + what + QStringLiteral(" at ") + QString::number(LcdAddress) +
            QStringLiteral(", cnt=") + QString::number(LcdStepRetries));
    if (LcdStepRetries > RsRetryLimit) {
        const bool write = CommState == LCDwr_;
        LcdFinish(LcdFailText(Tekst(write ? txt::txBladZapis : txt::txBladRxOdczyt)), false);
        return;
    }
    CallHost(SessionHost().RestartTimeout);
    LcdSendCurrent();
}

void LcdNextStep(TLcdStep step, int address)
{
    LcdProgress();
    StopLcdTimeout();
    LcdStep = step;
    LcdAddress = std::uint16_t(address);
    LcdStepRetries = 0;
    LcdFirst.clear();
    LcdResetSuspect();
    LcdSendCurrent();
}

// A read step's answer: true once it agrees with the one before it (else asked again).
bool LcdAgreed(const QByteArray &data)
{
    if (LcdFirst == data) return true;
    if (!LcdFirst.isEmpty()) {
        LcdStepFailed(QStringLiteral("answers differ"));
        LcdFirst = data;
        return false;
    }
    LcdFirst = data;
    LcdResetSuspect();
    StopLcdTimeout();
    LcdSendCurrent();
    return false;
}

// While the line is let quiet: what comes is dropped, an answer begun noted.
void LcdNoteFramesBegun()
{
    const QByteArray in = Unread(*SerialPort);
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] != '\xFF') continue;
        const char c = i + 1 < in.size() ? in[i + 1] : char(lcdcmd::Data);
        if (c == char(lcdcmd::Data) || c == char(lcdcmd::Ack) || c == char(lcdcmd::End)) LcdLastFrameMs = LcdNow();
    }
    SerialPort->DropAll();
}

void LcdQuietWaitDone()
{
    if ((CommState != LCDrd_ && CommState != LCDwr_) || !SerialPort || !LcdReask) return;
    LcdNoteFramesBegun();
    const qint64 since = LcdNow() - LcdLastFrameMs;
    const int q = LcdTransferHooks().quietBeforeNextMs;
    // A line that never falls quiet (noise) waits no longer than eight quiet times: the
    // step is asked then, and its bytes still count only once two answers agree.
    if (since < q && LcdNow() - LcdQuietFromMs < 8 * q) {
        LcdQuietTimer->start(int(std::max<qint64>(1, q - since)));
        return;
    }
    LcdReask = false;
    LcdSuspectAsked = true;
    SerialPort->DropAll();
    CallHost(SessionHost().RestartTimeout);
    LcdSendCurrent();
}

void LcdAskAgain()
{
    if (!LcdSuspectAfterQuiet) {
        LcdReask = false;
        CallHost(SessionHost().RestartTimeout);
        LcdSendCurrent();
        return;
    }
    // Other answers may still come: the step waits for a quiet line (the response timer
    // waits with it).
    LcdLink.GiveUp();
    StopLcdTimeout();
    LcdLastFrameMs = LcdQuietFromMs = LcdNow();
    if (!LcdQuietTimer) {
        LcdQuietTimer = new QTimer(SerialPort);
        LcdQuietTimer->setSingleShot(true);
        QObject::connect(LcdQuietTimer, &QTimer::timeout, [] { SerialPort->RunAsHandler([] { LcdQuietWaitDone(); }); });
    }
    LcdQuietTimer->start(LcdTransferHooks().quietBeforeNextMs);
}

QString LcdReadDoneText()
{
    const TLcdKeypadImage &v = LcdImage();
    return Tekst(txt::lcdReadDone) + QString::number(LcdKeypadNo) + QStringLiteral(".\r") + QStringLiteral("LCD v.") +
           QLatin1Char(char(v[1])) + QLatin1Char('.') + QLatin1Char(char(v[2])) + QLatin1Char(char(v[3]));
}

void LcdAnswer(const TAnswerScan &a)
{
    const QByteArray data = a.Frame.mid(2, 4);
    switch (LcdStep) {
    case TLcdStep::Read:
        LcdNoteTaken(data);
        if (!LcdAgreed(data)) return;
        for (int i = 0; i < 4; ++i) LcdReadBuf[std::size_t(LcdAddress + i)] = std::uint8_t(data[i]);
        if (LcdAddress + 4 <= LcdTransferHooks().lastAddress) {
            LcdNextStep(TLcdStep::Read, LcdAddress + 4);
            return;
        }
        LcdProgress();
        // Every step has come: the image takes them.
        std::copy(LcdReadBuf.begin(), LcdReadBuf.begin() + LcdTransferHooks().lastAddress + 4, LcdImage().begin());
        LcdFinish(LcdReadDoneText(), true);
        return;
    case TLcdStep::Version: {
        TLcdKeypadImage &img = LcdImage();
        for (int i = 1; i < 4; ++i) img[std::size_t(i)] = std::uint8_t(data[i]);
        LcdNextStep(TLcdStep::Write, 4);
        return;
    }
    case TLcdStep::Write:
        // The acknowledgement names no address: the bytes are read back before they count.
        LcdStep = TLcdStep::ReadBack;
        LcdStepRetries = 0;
        StopLcdTimeout();
        LcdSendCurrent();
        return;
    case TLcdStep::ReadBack:
        if (data != LcdImageBytes(LcdAddress)) {
            // Not written (or written damaged): the same bytes again.
            LcdStep = TLcdStep::Write;
            LcdStepFailed(QStringLiteral("read back differs"));
            return;
        }
        if (LcdVerifying)
            LcdNextStep(TLcdStep::Verify, LcdAddress);
        else if (LcdAddress + 4 <= LcdTransferHooks().lastAddress)
            LcdNextStep(TLcdStep::Write, LcdAddress + 4);
        else {
            LcdVerifying = true;
            LcdNextStep(TLcdStep::Verify, 4);
        }
        return;
    case TLcdStep::Verify:
        LcdNoteTaken(data);
        if (!LcdAgreed(data)) return;
        if (data != LcdImageBytes(LcdAddress)) {
            // Not what was written (a frame taken for another address): written again.
            LcdNextStep(TLcdStep::Write, LcdAddress);
            return;
        }
        if (LcdAddress + 4 <= LcdTransferHooks().lastAddress)
            LcdNextStep(TLcdStep::Verify, LcdAddress + 4);
        else
            LcdNextStep(TLcdStep::End, LcdAddress + 4);
        return;
    case TLcdStep::End:
        LcdFinish(Tekst(txt::lcdWriteDone) + QString::number(LcdKeypadNo) + QLatin1Char('.'), true);
        return;
    }
}
}  // namespace

std::uint8_t LcdFrameChecksum(const QByteArray &body)
{
    if (body.isEmpty()) return 0x59;
    const int n = std::min<int>(std::uint8_t(body[0]) & 0x0F, int(body.size()) - 1);
    std::uint8_t c = 0x59;
    for (int i = n; i >= 0; --i) {
        c = std::uint8_t((c << 1) | (c >> 7));
        c = std::uint8_t(c + 13);
        c = std::uint8_t(c + std::uint8_t(body[i]));
    }
    return c;
}

QByteArray BuildLcdFrame(std::uint8_t command, std::uint16_t address, const QByteArray &data)
{
    QByteArray body;
    body += char(command);
    if (command == lcdcmd::Read || command == lcdcmd::Write) {
        body += char(address & 0xFF);
        body += char(address >> 8);
        if (command == lcdcmd::Write) body += data.left(4).leftJustified(4, '\0');
    } else if (command != lcdcmd::End) {
        return QByteArray();
    }
    return QByteArray(1, '\xFF') + body + char(LcdFrameChecksum(body));
}

bool CheckLcdFrame(const QByteArray &bytes, TLcdFrame *frame)
{
    const int ff = int(bytes.indexOf('\xFF'));
    const int at = ff < 0 ? 0 : ff + 1;
    if (at >= bytes.size()) return false;
    const std::uint8_t cmd = std::uint8_t(bytes[at]);
    if (cmd != lcdcmd::Data && cmd != lcdcmd::Ack && cmd != lcdcmd::End) return false;
    const int n = cmd & 0x0F;
    if (bytes.size() - at < n + 2) return false;
    const QByteArray body = bytes.mid(at, n + 1);
    if (std::uint8_t(bytes[at + n + 1]) != LcdFrameChecksum(body)) return false;
    if (frame) {
        frame->Command = cmd;
        frame->Data = body.mid(1);
        frame->Start = at;
    }
    return true;
}

void SendLcdRead(int address)
{
    LcdStep = TLcdStep::Read;
    LcdAddress = std::uint16_t(std::clamp(address, 0, LcdTransferHooks().lastAddress));
    LcdSendCurrent();
}

void SendLcdWrite(int address)
{
    if (LcdAddress == 0) {
        LcdStep = TLcdStep::Version;
        LcdSendCurrent();
        return;
    }
    // Past the last step only the end frame goes out: nothing beyond the bytes a read covers.
    if (address < 4 || address > LcdTransferHooks().lastAddress) {
        SendLcdEnd();
        return;
    }
    LcdAddress = std::uint16_t(address);
    LcdStep = TLcdStep::Write;
    LcdSendCurrent();
}

void SendLcdEnd()
{
    LcdStep = TLcdStep::End;
    LcdSendCurrent();
}

void HandleLcdReply()
{
    if (!SerialPort || (CommState != LCDrd_ && CommState != LCDwr_)) return;
    if (LcdReask && LcdSuspectAfterQuiet) {
        // Waiting for a quiet line: what comes is dropped and the wait goes on.
        LcdNoteFramesBegun();
        return;
    }
    const TAnswerScan a = LcdLink.Take([] { HandleLcdReply(); });
    if (a.Kind == TAnswerScan::Taken) {
        LcdAnswer(a);
        return;
    }
    if (LcdReask) {
        LcdAskAgain();
        return;
    }
    // A damaged answer with nothing after it: asked again at once.
    if (a.Kind == TAnswerScan::Nothing && a.Damaged > 0) {
        LcdLink.GiveUp();
        LcdStepFailed(QStringLiteral("damaged answer"));
    }
}

void LcdTimeout()
{
    if (LcdReask && LcdSuspectAfterQuiet) return;  // the quiet wait asks again
    LcdFirst.clear();
    LcdLink.GiveUp();
    LcdLastTwinMs = LcdNow();
    LcdResetSuspect();
    LcdSendCurrent();
}

QString LcdFailText(const QString &reason)
{
    return CommState == LCDwr_ && LcdTouched ? reason + QLatin1Char('\r') + Tekst(txt::txZapisCzesciowy) : reason;
}

void LcdSessionEnd()
{
    LcdStopQuietWait();
    LcdLink.GiveUp();
    LcdResetSuspect();
    LcdTouched = false;
}

void CancelLcdTransfer()
{
    if (CommState != LCDrd_ && CommState != LCDwr_) return;
    LcdSessionEnd();
    CommState = stop_;
}

int LcdAwaitedReplySize()
{
    return LcdStep == TLcdStep::Write || LcdStep == TLcdStep::End ? LcdAckFrameSize : LcdDataFrameSize;
}

void RegisterLcdRoutes(TSerialPort &link)
{
    TLinkRouteHandler h;
    h.Run = [](const QByteArray &) { HandleLcdReply(); };
    link.SetRoute(TLinkRoute::LcdReply, h);
}

bool StartLcdTransfer(bool write, int keypad)
{
    if (CommState != stop_ || !SerialPort) return false;
    CallHost(SessionHost().ParityNone);
    CommState = write ? LCDwr_ : LCDrd_;
    SerialPort->G1.Tag = -1;
    SerialPort->G1.ShowText = true;
    SerialPort->G1.Max = LcdGaugeMax;
    SerialPort->G1.Position = 0;
    LcdAddress = 0;
    if (keypad >= 1 && keypad <= 4) LcdKeypadNo = std::uint16_t(keypad);
    LcdSessionEnd();
    LcdLink = TExchangeLink{};  // nothing of a link before (a re-run queued on a port since closed)
    LcdStepRetries = 0;
    LcdRecent.clear();
    LcdLastTwinMs = -1000000;
    LcdReadBuf.fill(0);
    LcdFirst.clear();
    LcdVerifying = false;
    LogLine(QStringLiteral("LCD %1, keypad %2").arg(write ? QStringLiteral("write") : QStringLiteral("read")).arg(LcdKeypadNo));
    CallHost(SessionHost().UpdateStatus);
    if (write)
        SendLcdWrite(LcdAddress);
    else
        SendLcdRead(LcdAddress);
    return true;
}
