// The PC speaker as the keypad buzzer drives it: timer 2 of the interval
// timer (ports 0x42, 0x43) gated by port 0x61. A normal process has no port
// access, so the ports are our own layer that records what would be written.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

class TPortIo {
public:
    void Out(std::uint16_t port, std::uint8_t value);
    // The last value written to the port (0 before any write).
    std::uint8_t In(std::uint16_t port) const;
    const std::vector<std::pair<std::uint16_t, std::uint8_t>> &Writes() const { return m_writes; }
    void ClearWrites() { m_writes.clear(); }

private:
    std::vector<std::pair<std::uint16_t, std::uint8_t>> m_writes;
    std::uint8_t m_last[0x100] = {};
};

class TPCSpeaker {
public:
    explicit TPCSpeaker(TPortIo &ports) : m_ports(ports) {}
    void ToneOn(int frequency);
    void ToneOff();
    void PortOut(std::uint16_t port, std::uint8_t value) { m_ports.Out(port, value); }
    std::uint8_t PortIn(std::uint16_t port) const { return m_ports.In(port); }

private:
    TPortIo &m_ports;
};

// The program's port layer (nothing reaches the hardware).
TPortIo &SystemPorts();
