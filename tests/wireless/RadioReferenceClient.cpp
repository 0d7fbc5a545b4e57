/*
 * Walks the receiver's records in ascending order. Pass resets the position and hands control to
 * Run; Take then moves m_record on only for an answer whose sum and address both fit, calling Next
 * for the following record or End after the last.
 */
#include "tests/wireless/RadioReferenceClient.h"
#include <cstdint>

TRadioReferenceClient::TRadioReferenceClient(const QString &device) : TLineClient(device, 1200, 200) {}

namespace {
// Record 1 starts at 8 and the others follow 6 bytes apart: record 340 is at 339 * 6 + 8 = 2042,
// sent as 07 FA.
int Address(int n) { return n == 0 ? 0 : (n - 1) * 6 + 8; }
bool Code(char c) { return std::uint8_t(c) == 0xC2 || std::uint8_t(c) == 0xC4; }
}  // namespace

QByteArray TRadioReferenceClient::Request() const
{
    const int a = Address(m_record);
    QByteArray f;
    f += char(0x55);
    f += char(0x00);
    f += char(a >> 8);
    f += char(a & 0xFF);
    unsigned sum = 0;
    for (char c : f) sum += std::uint8_t(c);
    f += char(sum & 0xFF);
    return f;
}

bool TRadioReferenceClient::AnswerBegun() const
{
    for (char c : m_in)
        if (Code(c)) return true;
    return false;
}

void TRadioReferenceClient::Take()
{
    while (!m_in.isEmpty() && !Code(m_in[0])) m_in.remove(0, 1);
    if (m_in.size() < 10) return;
    const QByteArray a = m_in.left(10);
    m_in.remove(0, 10);
    unsigned sum = 0;
    for (int i = 0; i < 9; ++i) sum += std::uint8_t(a[i]);
    if (std::uint8_t(sum) != std::uint8_t(a[9]) || (std::uint8_t(a[1]) << 8 | std::uint8_t(a[2])) != Address(m_record)) return;
    if (++m_record > m_last) End();
    else Next();
}

double TRadioReferenceClient::Pass(int last, int boundMs)
{
    m_record = 0;
    m_last = last;
    return Run(boundMs) ? RunMs() : -1;
}
