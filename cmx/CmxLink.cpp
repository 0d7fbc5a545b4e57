/*
 * Builds the requests to the module, hands them to the link and tells which arriving bytes answer
 * them. A CmxSend function makes the payload; SendPayload logs the frame and gives the exchange
 * from CmxExchange to the one shared link. That exchange carries FrameLength, which finds where a
 * frame ends, and AnswerWellFormed, which checks the whole frame with CmxParseFrame. The answer
 * lengths stand in two tables, by request and by answer code, and these must agree. Status
 * requests also share CmxStatusToggle, which picks the kind of the next one.
 */
#include "cmx/CmxLink.h"
#include <algorithm>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxRules.h"
#include "comm/SerialLink.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/MyTools.h"

// The sum runs over the digit characters, not the payload bytes. For the payload 0x05 these are
// "05", 0x30 + 0x35 = 0x65, and 255 - 0x65 gives 0x9A, so the frame is "$059A" with CR LF.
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

// A login has three answer codes; the other requests are answered by their own code with bit 7
// set, so 0x03 is answered by 0x83.
bool AnswersRequest(std::uint8_t request, std::uint8_t code)
{
    if (request == CmxLogin) return code == 0x81 || code == 0x82 || code == 0xFF;
    return code == (request | 0x80);
}
}

int CmxLongestAnswerChars(std::uint8_t request)
{
    const int n = LongestAnswerPayload(request);
    // Zeros serve as payload because only the length counts: 17 bytes make 1 + 34 + 2 + 2 = 39
    // characters.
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
    // With no digit yet, any code that answers the request fits; with one, "8" still fits 0x83 but
    // "9" does not.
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
    // One entry for "$", two for each payload byte and four for the checksum and CR LF: 7 bytes
    // give 19. The checksum is computed from the hidden digits, so it is hidden with them.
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
    const bool digits = L >= 5 && frame[0] == '$' && (L - 1) % 2 == 0 &&
                        std::all_of(frame.begin() + 1, frame.end(), [](char c) { return HexDigit(char16_t(std::uint8_t(c))) >= 0; });
    if (L >= 3) r.Check = int(HexToInt(QString::fromLatin1(frame.mid(L - 2, 2))));
    r.Ok = digits && r.Sum + r.Check == 255;
    // Sum and Check stay filled in for a refused frame, but Payload is empty.
    if (!r.Ok) return r;
    const int n = (L - 3) / 2;
    for (int i = 0; i < n; ++i)
        r.Payload += char(HexToInt(QString::fromLatin1(frame.mid(1 + 2 * i, 2))));
    return r;
}

std::pair<int, int> CmxAnswerPayload(std::uint8_t code)
{
    switch (code) {
    case 0x80:
        return {5, 50};  // the version, or the long answer with the identification
    case 0x81:
    case 0x82:
    case 0xFF:
    case 0x84:
        return {1, 1};
    case 0x83:
        return {1 + CmxBlockSize, 1 + CmxBlockSize};
    case 0x85:
        return {4, 4};
    case 0x8D:
        return {29, 29};
    default:
        return {0, 0};
    }
}

namespace {
// The whole length of a CMX frame from its first bytes ("$" first): > 0 the length,
// 0 not yet known, -1 no frame of the codes taken (ours: the request's answer codes, or
// every other code). A byte that is no hexadecimal digit before CR ends it as none.
int FrameLength(const QByteArray &head, std::uint8_t request, bool ours)
{
    const int n = int(head.size());
    int longest = 0;
    // The longest layout of all codes, 50 bytes or 105 characters, is the limit until the code is
    // known.
    for (int c = 0x80; c <= 0xFF; ++c) longest = std::max(longest, CmxAnswerPayload(std::uint8_t(c)).second);
    longest = 1 + 2 * longest + 4;
    if (n >= 3) {
        const int hi = HexDigit(char16_t(std::uint8_t(head[1]))), lo = HexDigit(char16_t(std::uint8_t(head[2])));
        if (hi < 0 || lo < 0) return -1;
        const std::uint8_t code = std::uint8_t(hi * 16 + lo);
        // The two digits of the code decide: a frame is taken either as an answer to the request
        // or as another's, and refused in the other role.
        if (AnswersRequest(request, code) != ours) return -1;
        if (ours) longest = 1 + 2 * CmxAnswerPayload(code).second + 4;
    }
    for (int i = 1; i < n; ++i) {
        const char c = head[i];
        if (c == '\r') {
            // At least four digits must stand before CR, the code and the checksum, and their
            // number is even, so CR has an odd index.
            if (i < 5 || i % 2 == 0) return -1;
            if (i + 1 < n && head[i + 1] != '\n') return -1;
            return i + 2;
        }
        if (HexDigit(char16_t(std::uint8_t(c))) < 0 || i + 2 > longest) return -1;
    }
    return 0;
}

bool AnswerWellFormed(const QByteArray &frame)
{
    const TCmxRxFrame r = CmxParseFrame(frame.left(frame.size() - 2));
    if (!r.Ok) return false;
    // Payload has a first byte here, since a frame that passes has at least four digits.
    const auto [least, most] = CmxAnswerPayload(std::uint8_t(r.Payload[0]));
    return r.Payload.size() >= least && r.Payload.size() <= most;
}
}

TExchange CmxExchange(const QByteArray &payload, const QList<bool> &secret)
{
    TExchange x;
    const std::uint8_t code = payload.isEmpty() ? 0 : std::uint8_t(payload[0]);
    x.Name = QStringLiteral("CMX %1").arg(IntToHexEven(code));
    x.Request = CmxFrameChars(payload);
    x.AfterQuiet = true;
    if (std::any_of(secret.begin(), secret.end(), [](bool b) { return b; }))
        x.LogText = CmxMaskedDump(x.Request, FrameMask(int(payload.size()), secret));
    TAnswerForm answer;
    answer.Name = QStringLiteral("answer");
    answer.Begin = "$";
    // code is captured by value, because the function is kept in the exchange and outlives this
    // call.
    answer.Length = [code](const QByteArray &head) { return FrameLength(head, code, true); };
    answer.WellFormed = AnswerWellFormed;
    x.Forms << answer;
    TAnswerForm other;
    other.Name = QStringLiteral("another answer");
    other.Begin = "$";
    other.Length = [code](const QByteArray &head) { return FrameLength(head, code, false); };
    x.Foreign << other;
    return x;
}

TExchangeLink &CmxLinkExchange()
{
    static TExchangeLink link;
    return link;
}

namespace {
void SendPayload(const QByteArray &payload, const QList<bool> &secret = {})
{
    // Called for its log line alone; the exchange builds the same characters itself.
    CmxBuildFrame(payload, secret);
    CmxLinkExchange().Send(CmxExchange(payload, secret));
}
}

void CmxSendIdentify() { SendPayload(QByteArray(1, char(CmxIdentify))); }

void CmxSendStatus() { CmxSendStatus(CmxModuleVersion()); }

void CmxSendStatus(const QString &version)
{
    // Older versions get CmxStatus each time, as the toggle is forced to 1. From 4.04 it runs 1,
    // 0, 1, so CmxStatus and CmxExtStatus alternate.
    if (version < QLatin1String("4.04")) CmxStatusToggle = 1;
    SendPayload(QByteArray(1, char(CmxStatusToggle != 0 ? CmxStatus : CmxExtStatus)));
    if (++CmxStatusToggle > 1) CmxStatusToggle = 0;
}

QString CmxLoginCode() { return CmxLoginCode(CmxModuleVersion()); }

QString CmxLoginCode(const QString &v)
{
    if (v.startsWith(QLatin1Char('1')) || v.startsWith(QLatin1Char('2'))) return CmxLtAccessCode();
    QString code;
    for (int i = 0; i < 6; ++i) {
        const std::uint8_t b = PanelImage[CmxDwnlPassword + i];
        if (!CmxTextChars.test(b)) break;
        code += QChar(b);
    }
    // The same versions in which CmxWriteText pads its fields with blanks.
    if (v >= QLatin1String("4.00") && v < QLatin1String("4.09")) code = code.leftJustified(6, QLatin1Char(' '));
    return code;
}

void CmxSendLogin() { CmxSendLogin(CmxModuleVersion()); }

void CmxSendLogin(const QString &version)
{
    const QByteArray code = CmxLoginCode(version).toLatin1();
    QByteArray payload(1, char(CmxLogin));
    payload += code;
    // Hides all but the command code. toLatin1 gives one byte per character, so six characters
    // make a payload of 7 bytes.
    QList<bool> secret(payload.size(), true);
    secret[0] = false;
    SendPayload(payload, secret);
}
