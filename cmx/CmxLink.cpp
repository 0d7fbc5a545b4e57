#include "cmx/CmxLink.h"
#include <algorithm>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxRules.h"
#include "comm/SerialLink.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/MyTools.h"

QByteArray CmxFrameChars(const QByteArray &payload)
{
    QByteArray digits;
    for (char b : payload) digits += IntToHexEven(std::uint8_t(b)).toLatin1();
    int sum = 0;
    for (char c : digits) sum = (sum + std::uint8_t(c)) & 0xFF;
    return '$' + digits + IntToHexEven(std::uint8_t(255 - sum)).toLatin1() + "\r\n";
}

namespace {
// The answer payload's length by the layout of each request's answer.
int LongestAnswerPayload(std::uint8_t request)
{
    switch (request) {
    case CmxIdentify:
        return 50;  // the long answer with the identification
    case CmxLogin:
    case CmxWriteBlockCmd:
        return 1;
    case CmxReadBlockCmd:
        return 1 + CmxBlockSize;
    case CmxStatus:
        return 4;
    case CmxExtStatus:
        return 29;
    default:
        return 0;
    }
}

bool AnswersRequest(std::uint8_t request, std::uint8_t code)
{
    if (request == CmxLogin) return code == 0x81 || code == 0x82 || code == 0xFF;
    return code == (request | 0x80);
}
}

int CmxLongestAnswerChars(std::uint8_t request)
{
    const int n = LongestAnswerPayload(request);
    return n > 0 ? int(CmxFrameChars(QByteArray(n, '\0')).size()) : 0;
}

int CmxAnswerRest(const QByteArray &arrived, std::uint8_t request)
{
    const int longest = CmxLongestAnswerChars(request);
    const int at = int(arrived.lastIndexOf('$'));
    if (longest == 0 || at < 0) return -1;
    const QByteArray begun = arrived.mid(at);
    if (begun.size() >= longest) return -1;
    QByteArray digits = begun.mid(1);
    const bool ended = digits.endsWith('\r');
    if (ended) digits.chop(1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigit(char16_t(std::uint8_t(c))) >= 0; })) return -1;
    // The answer code, as far as its digits have come.
    bool code = false;
    for (int c = 0x80; c <= 0xFF && !code; ++c)
        code = AnswersRequest(request, std::uint8_t(c)) &&
               IntToHexEven(std::uint8_t(c)).toLatin1().startsWith(digits.left(2).toUpper());
    if (!code) return -1;
    // After CR only the LF can come, of a frame with its code and checksum.
    if (ended) return digits.size() >= 4 && digits.size() % 2 == 0 ? 1 : -1;
    return longest - int(begun.size());
}

QString CmxMaskedDump(const QByteArray &bytes, const QList<bool> &secret)
{
    QString s;
    for (int i = 0; i < bytes.size(); ++i)
        s += (secret.value(i) ? QStringLiteral("*") : IntToHexEven(std::uint8_t(bytes[i]))) + QLatin1Char(' ');
    return s;
}

namespace {
// Frame characters of the secret payload bytes (and the checksum with them).
QList<bool> FrameMask(int payloadSize, const QList<bool> &secret)
{
    QList<bool> m(1 + 2 * payloadSize + 4, false);
    bool any = false;
    for (int i = 0; i < payloadSize; ++i)
        if (secret.value(i)) {
            m[1 + 2 * i] = m[2 + 2 * i] = true;
            any = true;
        }
    if (any) m[1 + 2 * payloadSize] = m[2 + 2 * payloadSize] = true;
    return m;
}
}

QByteArray CmxBuildFrame(const QByteArray &payload, const QList<bool> &secret)
{
    const QByteArray f = CmxFrameChars(payload);
    LogLine(QStringLiteral("Tx : ") + CmxMaskedDump(f, FrameMask(int(payload.size()), secret)));
    return f;
}

TCmxRxFrame CmxParseFrame(const QByteArray &frame)
{
    TCmxRxFrame r;
    const int L = int(frame.size());
    for (int i = 1; i < L - 2; ++i) r.Sum = (r.Sum + std::uint8_t(frame[i])) & 0xFF;
    if (L >= 3) r.Check = int(HexToInt(QString::fromLatin1(frame.mid(L - 2, 2))));
    r.Ok = L >= 3 && r.Sum + r.Check == 255;
    if (!r.Ok) return r;
    const int n = (L - 3) / 2;
    for (int i = 0; i < n; ++i)
        r.Payload += char(HexToInt(QString::fromLatin1(frame.mid(1 + 2 * i, 2))));
    return r;
}

namespace {
void SendPayload(const QByteArray &payload, const QList<bool> &secret = {})
{
    const QByteArray f = CmxBuildFrame(payload, secret);
    if (SerialPort) SerialPort->SendAfterQuiet(f);
}
}

void CmxSendIdentify() { SendPayload(QByteArray(1, char(CmxIdentify))); }

void CmxSendStatus()
{
    if (CmxModuleVersion() < QLatin1String("4.04")) CmxStatusToggle = 1;
    SendPayload(QByteArray(1, char(CmxStatusToggle != 0 ? CmxStatus : CmxExtStatus)));
    if (++CmxStatusToggle > 1) CmxStatusToggle = 0;
}

QString CmxLoginCode()
{
    const QString v = CmxModuleVersion();
    if (v.startsWith(QLatin1Char('1')) || v.startsWith(QLatin1Char('2'))) return CmxLtAccessCode();
    QString code;
    for (int i = 0; i < 6; ++i) {
        const std::uint8_t b = PanelImage[CmxDwnlPassword + i];
        if (!CmxTextChars.test(b)) break;
        code += QChar(b);
    }
    if (v >= QLatin1String("4.00") && v < QLatin1String("4.09")) code = code.leftJustified(6, QLatin1Char(' '));
    return code;
}

void CmxSendLogin()
{
    const QByteArray code = CmxLoginCode().toLatin1();
    QByteArray payload(1, char(CmxLogin));
    payload += code;
    QList<bool> secret(payload.size(), true);
    secret[0] = false;
    SendPayload(payload, secret);
}
