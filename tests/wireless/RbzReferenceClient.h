// The smallest client of the TRU-100 block transfer, for the benchmark beside the program:
// the same frames, 50 ms of quiet on the line before each request (counted from the
// last byte received), a request asked again 200 ms after it left with no reply begun,
// and the 500 ms pause at the end of the pass. Nothing else: no window, no log, no ring.
#pragma once
#include <QByteArray>
#include "tests/devices/LineClient.h"

class TRbzReferenceClient : public TLineClient {
public:
    explicit TRbzReferenceClient(const QString &device);
    // Reads (write false) or writes blocks 0..176 and returns the pass's time in ms, its
    // end pause included; negative when it did not end within the bound.
    double Pass(bool write, int boundMs = 120000);

private:
    QByteArray Request() const override;
    bool AnswerBegun() const override { return !m_in.isEmpty(); }
    void Take() override;

    bool m_write = false;
    int m_block = 0;
};
