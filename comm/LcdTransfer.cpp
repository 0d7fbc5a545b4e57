#include "comm/LcdTransfer.h"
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
TLcdKeypadImage &Image()
{
    return LcdImages[std::size_t(LcdKeypadNo) - 1];  // checked: keypad 1..4
}

void SendLcdFrame(const QByteArray &frame)
{
    LogLine(QStringLiteral("LCD Tx: ") + HexDump(frame));
    SerialPort->SendRequest(frame);
}

void Progress()
{
    SerialPort->G1.Position = LcdAddress;
    CallHost(SessionHost().UpdateStatus);
}

void StopLcdTimeout()
{
    CallHost(SessionHost().StopTimeout);
}

void Finish(const QString &message)
{
    StopLcdTimeout();
    if (LcdTransferHooks().refreshEditor) LcdTransferHooks().refreshEditor();
    CommState = stop_;
    ResultMessage = message;
    LogLine(message);
    CallHost(WindowHost().ShowDeferredMessage);
    CallHost(SessionHost().ParityEven);
}

void DropOldest()
{
    if (SerialPort->Available() > 0) SerialPort->SetTail(SerialPort->Tail() + 1);
}

// After a good step: the next address, the next frame or the end.
bool StepDone()
{
    SerialPort->DropAll();
    Progress();
    LcdAddress = std::uint16_t(LcdAddress + 4);
    StopLcdTimeout();
    return LcdAddress <= LcdLastAddress;
}

void HandleRead()
{
    while (SerialPort->Available() >= LcdDataFrameSize) {
        TLcdFrame f;
        if (CheckLcdFrame(Unread(*SerialPort), &f) && f.Command == lcdcmd::Data) {
            TLcdKeypadImage &img = Image();
            for (int i = 0; i < 4; ++i) img[std::size_t(LcdAddress + i)] = std::uint8_t(f.Data[i]);
            if (StepDone()) {
                SendLcdRead(LcdAddress);
            } else {
                const TLcdKeypadImage &v = Image();
                Finish(Tekst(txt::lcdReadDone) + QString::number(LcdKeypadNo) + QStringLiteral(".\r") +
                       QStringLiteral("LCD v.") + QLatin1Char(char(v[1])) + QLatin1Char('.') + QLatin1Char(char(v[2])) + QLatin1Char(char(v[3])));
            }
            return;
        }
        DropOldest();
    }
}

void HandleWrite()
{
    // The write opens with reading the keypad's version bytes (a 7-byte reply).
    while (SerialPort->Available() >= (LcdAddress == 0 ? LcdDataFrameSize : LcdAckFrameSize)) {
        TLcdFrame f;
        if (!CheckLcdFrame(Unread(*SerialPort), &f)) {
            DropOldest();
            continue;
        }
        const bool writing = LcdAddress >= 4 && LcdAddress <= LcdLastAddress;
        if (f.Command == lcdcmd::Data && LcdAddress == 0) {
            TLcdKeypadImage &img = Image();
            for (int i = 1; i < 4; ++i) img[std::size_t(i)] = std::uint8_t(f.Data[i]);
            SerialPort->DropAll();
            StopLcdTimeout();
            LcdAddress = 4;
            SendLcdWrite(LcdAddress);
        } else if (f.Command == lcdcmd::Ack && writing) {
            if (StepDone())
                SendLcdWrite(LcdAddress);
            else
                SendLcdEnd();
        } else if (f.Command == lcdcmd::End && LcdAddress > LcdLastAddress) {
            Finish(Tekst(txt::lcdWriteDone) + QString::number(LcdKeypadNo) + QLatin1Char('.'));
        } else {
            // Not the answer to this step: the step failed. The response timer
            // sends it again and gives up after its retries; nothing is skipped.
            LogLine(QStringLiteral("LCD: unexpected frame ") + IntToHexEven(f.Command) +
                    QStringLiteral(" at ") + QString::number(LcdAddress));
            SerialPort->DropAll();
        }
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
    SendLcdFrame(BuildLcdFrame(lcdcmd::Read, std::uint16_t(address)));
}

void SendLcdWrite(int address)
{
    if (LcdAddress == 0) {
        SendLcdRead(address);
        return;
    }
    // Past the last step only the end frame goes out: nothing beyond the bytes a read covers.
    if (address < 4 || address > LcdLastAddress) {
        SendLcdEnd();
        return;
    }
    const TLcdKeypadImage &img = Image();
    QByteArray data;
    for (int i = 0; i < 4; ++i) data += char(img[std::size_t(address + i)]);
    SendLcdFrame(BuildLcdFrame(lcdcmd::Write, std::uint16_t(address), data));
}

void SendLcdEnd()
{
    SendLcdFrame(BuildLcdFrame(lcdcmd::End, 0));
}

void HandleLcdReply()
{
    if (!SerialPort) return;
    if (CommState == LCDrd_)
        HandleRead();
    else if (CommState == LCDwr_)
        HandleWrite();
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
    LogLine(QStringLiteral("LCD %1, keypad %2").arg(write ? QStringLiteral("write") : QStringLiteral("read")).arg(LcdKeypadNo));
    CallHost(SessionHost().UpdateStatus);
    if (write)
        SendLcdWrite(LcdAddress);
    else
        SendLcdRead(LcdAddress);
    return true;
}
