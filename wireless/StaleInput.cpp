#include "wireless/StaleInput.h"
#include <algorithm>
#include "comm/SerialLink.h"

void TStaleInput::RequestLeft(TSerialPort &sp)
{
    // The count is the link's own: another link starts again from nothing.
    if (m_port != &sp) m_mark = 0;
    m_port = &sp;
    m_mark = std::max(m_mark, sp.Received() + std::uint64_t(std::max(0, sp.Comm().InQueueWithDriver())));
}

int TStaleInput::StaleOf(const TSerialPort &sp, int unread) const
{
    // The oldest unread byte's place in the count of received bytes.
    const std::uint64_t tail = sp.Received() - sp.Available();
    if (m_port != &sp || m_mark <= tail) return 0;
    return int(std::min<std::uint64_t>(m_mark - tail, std::uint64_t(std::max(0, unread))));
}

int TStaleInput::DropStale(TSerialPort &sp) const
{
    const int n = StaleOf(sp, sp.Available());
    if (n > 0) sp.SetTail(sp.Tail() + n);
    return n;
}
