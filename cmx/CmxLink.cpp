#include "cmx/CmxLink.h"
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
