#include "wireless/RadioTable.h"
#include <algorithm>
#include "platform/Codepages.h"
#include "platform/T10Error.h"

TRemoteRecord &RemoteRec(int n)
{
    if (n < 0 || n >= RemoteRecordCount) RaiseRangeError("remote record", n, 0, RemoteRecordCount - 1);
    return RemoteTable[std::size_t(n)];
}

std::uint32_t RemoteSerial(const TRemoteRecord &r)
{
    return std::uint32_t(r[rr::Serial]) | std::uint32_t(r[rr::Serial + 1]) << 8 |
           std::uint32_t(r[rr::Serial + 2]) << 16 | std::uint32_t(r[rr::Serial + 3]) << 24;
}

void UpdateSerial(TRemoteRecord &r)
{
    const std::uint32_t s = std::uint32_t(r[0] & 0x0F) << 24 | std::uint32_t(r[1]) << 16 | std::uint32_t(r[2]) << 8 | r[3];
    for (int i = 0; i < 4; ++i) r[std::size_t(rr::Serial + i)] = std::uint8_t(s >> (8 * i));
}

QString RemoteRecordName(const TRemoteRecord &r)
{
    const int n = std::min<int>(r[rr::Name], rr::NameMax);  // a length above 32 reads as 32
    return Win1250ToQString(QByteArray(reinterpret_cast<const char *>(r.data() + rr::Name + 1), n));
}

void SetRemoteRecordName(TRemoteRecord &r, const QString &name)
{
    const QByteArray b = QStringToWin1250(name).left(rr::NameMax);
    std::fill(r.begin() + rr::Name, r.begin() + rr::Name + 1 + rr::NameMax, 0);
    r[rr::Name] = std::uint8_t(b.size());
    std::copy(b.begin(), b.end(), r.begin() + rr::Name + 1);
}

bool IsEmptyCode(const TRemoteRecord &r)
{
    return std::all_of(r.begin(), r.begin() + 6, [](std::uint8_t b) { return b == 0; });
}

std::uint8_t RadioSum(const std::uint8_t *bytes, int n)
{
    unsigned s = 0;
    for (int i = 0; i < n; ++i) s += bytes[i];
    return std::uint8_t(s);
}

std::uint16_t RadioRecordAddress(int n)
{
    if (n < 0 || n > RemoteLastRecord) RaiseRangeError("receiver record", n, 0, RemoteLastRecord);
    return n == 0 ? 0 : std::uint16_t((n - 1) * 6 + 8);
}

int RadioRecordNumber(std::uint16_t address)
{
    if (address == 0) return 0;
    if (address < 8 || (address - 8) % 6 != 0) return -1;
    return (address - 8) / 6 + 1;
}

namespace {
QByteArray WithSum(QByteArray f)
{
    f += char(RadioSum(reinterpret_cast<const std::uint8_t *>(f.constData()), int(f.size())));
    return f;
}
}  // namespace

QByteArray RadioReadRequest(int n)
{
    const std::uint16_t a = RadioRecordAddress(n);
    QByteArray f;
    f += char(0x55);
    f += char(0x00);
    f += char(a >> 8);
    f += char(a & 0xFF);
    return WithSum(f);
}

QByteArray RadioWriteRequest(int n, const std::uint8_t *six)
{
    const std::uint16_t a = RadioRecordAddress(n);
    QByteArray f;
    f += char(0x55);
    f += char(0x01);
    f += char(a >> 8);
    f += char(a & 0xFF);
    f += QByteArray(reinterpret_cast<const char *>(six), 6);
    return WithSum(f);
}

QByteArray RadioLearningPoll()
{
    return WithSum(QByteArray("\x55\x00\xFF\xFF", 4));
}

namespace {
// A 10-byte answer of the code: known as one only once it is whole and well
// formed, as its code byte alone can as well be a byte of another answer. A
// record's eight bytes are its address and its six bytes; a press's code and
// status end with 00.
enum class TRadioForm { Record, Code, Status };
TAnswerForm RadioAnswerForm(const char *name, std::uint8_t code, TRadioForm kind)
{
    TAnswerForm f;
    f.Name = QString::fromLatin1(name);
    f.Begin = QByteArray(1, char(code));
    f.Longest = RadioAnswerLen;
    f.WellFormed = [kind](const QByteArray &a) {
        if (a.size() != RadioAnswerLen) return false;
        const auto *b = reinterpret_cast<const std::uint8_t *>(a.constData());
        if (b[9] != RadioSum(b, 9)) return false;
        if (kind == TRadioForm::Record) return RadioRecordNumber(std::uint16_t(b[1] << 8 | b[2])) >= 0;
        if (b[8] != 0) return false;
        // A status is 00 or FF, nothing after it.
        return kind == TRadioForm::Code ||
               ((b[1] == 0x00 || b[1] == 0xFF) && std::all_of(b + 2, b + 8, [](std::uint8_t c) { return c == 0; }));
    };
    // The receiver answers a record's request once: nothing comes right after it, and one
    // with a byte right behind it is damaged (a byte inserted on the line that left the sum
    // holding). A press's status and code come back to back.
    f.QuietAfter = kind == TRadioForm::Record;
    f.AnswerMayFollow = true;  // a late or doubled answer right behind it
    f.Length = [w = f.WellFormed](const QByteArray &head) {
        if (head.size() < RadioAnswerLen) return 0;
        return w(head.left(RadioAnswerLen)) ? RadioAnswerLen : -1;
    };
    return f;
}
QList<TAnswerForm> RecordForms()
{
    return {RadioAnswerForm("C2", raRecord2, TRadioForm::Record), RadioAnswerForm("C4", raRecord4, TRadioForm::Record)};
}
QList<TAnswerForm> StatusForms()
{
    return {RadioAnswerForm("B2", raLearnStatus2, TRadioForm::Status), RadioAnswerForm("B4", raLearnStatus4, TRadioForm::Status)};
}
QList<TAnswerForm> CodeForms()
{
    return {RadioAnswerForm("A2", raLearnCode2, TRadioForm::Code), RadioAnswerForm("A4", raLearnCode4, TRadioForm::Code)};
}
QList<TAnswerForm> LearningForms() { return StatusForms() + CodeForms(); }
}  // namespace

TExchange RadioReadExchange(int n)
{
    TExchange x;
    x.Name = QStringLiteral("WR read %1").arg(n);
    x.Request = RadioReadRequest(n);
    x.Forms = RecordForms();
    x.Foreign = LearningForms();
    // The receiver writes an answer whole: one joined across a pause (a byte lost, a
    // noise byte later in its place) was cut, whatever its sum says.
    x.MaxGapMs = TExchange::BackToBackGapMs();
    const std::uint16_t a = RadioRecordAddress(n);
    x.Confirms = [a](int, const QByteArray &f) { return (std::uint8_t(f[1]) << 8 | std::uint8_t(f[2])) == a; };
    return x;
}

TExchange RadioWriteExchange(int n, const std::uint8_t *six)
{
    TExchange x = RadioReadExchange(n);
    x.Name = QStringLiteral("WR write %1").arg(n);
    x.Ahead = RadioWriteRequest(n, six);
    return x;
}

TExchange RadioLearningExchange()
{
    TExchange x;
    x.Name = QStringLiteral("WR learning poll");
    x.Request = RadioLearningPoll();
    x.Forms = StatusForms();
    // A code belongs to the status before it, never to a poll (one late, of a press given up).
    x.Foreign = RecordForms() + CodeForms();
    return x;
}

TExchange RadioLearningCodeExchange()
{
    TExchange x;
    x.Name = QStringLiteral("WR learning code");
    x.Forms = CodeForms();
    // A status again (doubled on the line) announces no second code.
    x.Foreign = RecordForms() + StatusForms();
    return x;
}
