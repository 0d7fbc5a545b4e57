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
