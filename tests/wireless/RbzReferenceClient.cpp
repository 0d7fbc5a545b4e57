/*
 * Steps through the blocks in ascending order, for reading and writing alike. Pass sets the
 * direction and the first block before Run; Take moves on only for a reply that names the current
 * direction and block.
 */
#include "tests/wireless/RbzReferenceClient.h"
#include <cstdint>

TRbzReferenceClient::TRbzReferenceClient(const QString &device) : TLineClient(device, 9600, 200) {}

QByteArray TRbzReferenceClient::Request() const
{
    QByteArray f;
    f += char(0xFF);
    f += char(0xFF);
    // Counts the bytes after it: command, block and sum make 3, and the 8 data bytes of a write
    // make 11.
    f += char(m_write ? 11 : 3);
    f += char(m_write ? 1 : 0);
    f += char(m_block);
    if (m_write) f += QByteArray(8, char(0));
    unsigned sum = 0;
    for (char c : f) sum += std::uint8_t(c);
    f += char(sum & 0xFF);
    return f;
}

void TRbzReferenceClient::Take()
{
    while (m_in.size() >= 2 && !(std::uint8_t(m_in[0]) == 0xFF && std::uint8_t(m_in[1]) == 0xFF)) m_in.remove(0, 1);
    if (m_in.size() < 3) return;
    const int len = std::uint8_t(m_in[2]);
    if (m_in.size() < len + 3) return;
    const QByteArray frame = m_in.left(len + 3);
    m_in.remove(0, len + 3);
    if (std::uint8_t(frame[3]) != (m_write ? 1 : 0) || std::uint8_t(frame[4]) != m_block) return;
    if (++m_block > 176) End();
    else Next();
}

double TRbzReferenceClient::Pass(bool write, int boundMs)
{
    m_write = write;
    m_block = 0;
    return Run(boundMs) ? RunMs() : -1;
}
