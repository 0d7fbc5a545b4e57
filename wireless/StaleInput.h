// What came over the line before a request went out answers nothing of it.
// The mark is taken when the request is handed to the port and again when its
// bytes are written out (after the writer's pause): every byte received up to
// then, in the ring or still in the port, is stale, and the answer handler drops
// it before it looks for a reply.
#pragma once
#include <cstdint>
#include <QByteArray>

class TSerialPort;

class TStaleInput {
public:
    // The request was handed over, or its bytes were written out.
    void RequestLeft(TSerialPort &sp);
    // Drops the unread bytes of the ring that came before the last request; the
    // number dropped.
    int DropStale(TSerialPort &sp) const;
    // Of the bytes now unread (ring first, then port), how many came before the
    // last request; ring and port are the caller's copies, taken together.
    int StaleOf(const TSerialPort &sp, int unread) const;
    void Reset()
    {
        m_mark = 0;
        m_port = nullptr;
    }

private:
    std::uint64_t m_mark = 0;  // received-byte count of m_port up to which input is stale
    const TSerialPort *m_port = nullptr;
};
