/*
 * Carries out a log-in or a block pass one request at a time. LogIn and Pass set the step and
 * counters before Run; Request frames what the current step needs, and Take cuts answers out of
 * m_in, advancing m_block until the pass ends.
 */
#include "tests/cmx/CmxReferenceClient.h"
#include "cmx/CmxLink.h"

namespace {
constexpr int TickMs = 500;  // the session's tick: a request unanswered that long is asked again
}

TCmxReferenceClient::TCmxReferenceClient(const QString &device, int baud) : TLineClient(device, baud, TickMs) {}

QByteArray TCmxReferenceClient::Request() const
{
    QByteArray p;
    if (m_step == TStep::LogIn) {
        p = char(CmxLogin) + m_code;
    } else {
        // The address goes high byte first: with 16-byte blocks, block 17 is at 0x0110, sent as 01
        // 10.
        const int a = m_block * CmxBlockSize;
        p += char(m_step == TStep::Write ? CmxWriteBlockCmd : CmxReadBlockCmd);
        p += char((a >> 8) & 0xFF);
        p += char(a & 0xFF);
        if (m_step == TStep::Write) p += Image.mid(a, CmxBlockSize);
    }
    return CmxFrameChars(p);
}

void TCmxReferenceClient::Take()
{
    const int s = int(m_in.indexOf('$'));
    if (s < 0) {
        m_in.clear();
        return;
    }
    const int e = int(m_in.indexOf("\r\n", s));
    // A frame still without its CR LF stays in m_in for a later call.
    if (e < 0) return;
    const TCmxRxFrame r = CmxParseFrame(m_in.mid(s, e - s));
    // Removed before it is checked, so a bad frame cannot block the ones behind it.
    m_in.remove(0, e + 2);
    if (!r.Ok || r.Payload.isEmpty()) return;
    const std::uint8_t code = std::uint8_t(r.Payload[0]);
    if (m_step == TStep::LogIn) {
        if (code == 0x81) Finish(true);
        else if (code == 0x82) Finish(false);
        return;
    }
    if (m_step == TStep::Read ? code != 0x83 || r.Payload.size() != 1 + CmxBlockSize : code != 0x84) return;
    // The other answers to a block asked twice answer nothing of the next.
    if (m_owed > 0) {
        --m_owed;
        return;
    }
    if (m_step == TStep::Read) Image.replace(m_block * CmxBlockSize, CmxBlockSize, r.Payload.mid(1));
    // A block sent three times leaves two answers owed, skipped above before the next block's is
    // taken.
    m_owed = SendsOfRequest() - 1;
    if (++m_block >= m_blocks) End();
    else Next();
}

bool TCmxReferenceClient::LogIn(const QByteArray &code, int boundMs)
{
    m_step = TStep::LogIn;
    m_code = code;
    return Run(boundMs);
}

double TCmxReferenceClient::Pass(bool write, int blocks, int boundMs)
{
    m_step = write ? TStep::Write : TStep::Read;
    m_block = 0;
    m_owed = 0;
    m_blocks = blocks;
    if (!Run(boundMs)) return -1;
    return RunMs();
}
