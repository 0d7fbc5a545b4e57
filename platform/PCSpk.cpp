/*
 * Turns a frequency into a 16-bit divisor for the port layer, low byte first; the gate bits last
 * written to port 0x61 decide whether ToneOn sets up the timer again.
 */
#include "platform/PCSpk.h"

void TPortIo::Out(std::uint16_t port, std::uint8_t value)
{
    if (m_writes.size() >= 20000) m_writes.erase(m_writes.begin(), m_writes.begin() + 10000);  // bounded
    m_writes.emplace_back(port, value);
    m_last[port & 0xFF] = value;
}

std::uint8_t TPortIo::In(std::uint16_t port) const { return m_last[port & 0xFF]; }

void TPCSpeaker::ToneOn(int f)
{
    // From 19 up the divisor fits two bytes: 1193181 / 19 = 62799, while 18 would give 66287.
    if (f <= 18) return;
    const int divisor = 1193181 / f;
    const std::uint8_t gate = PortIn(0x61);
    if ((gate & 3) == 0) {
        PortOut(0x61, std::uint8_t(gate | 3));
        PortOut(0x43, 0xB6);
    }
    PortOut(0x42, std::uint8_t(divisor & 0xFF));
    PortOut(0x42, std::uint8_t(divisor >> 8));
}

void TPCSpeaker::ToneOff() { PortOut(0x61, std::uint8_t(PortIn(0x61) & 0xFC)); }

TPortIo &SystemPorts()
{
    static TPortIo ports;
    return ports;
}
