// The smallest client of the receiver's record read, for the benchmark beside the program:
// the same frames at 1200 bit/s, 50 ms of quiet on the line before each request (counted
// from the last byte received), a request asked again 200 ms after it left with no answer
// begun, and the 500 ms pause at the end of the pass. No window, no list, no log.
#pragma once
#include <QByteArray>
#include "tests/devices/LineClient.h"

class TRadioReferenceClient : public TLineClient {
public:
    explicit TRadioReferenceClient(const QString &device);
    // Reads records 0..last and returns the pass's time in ms, its end pause included;
    // negative when it did not end within the bound.
    double Pass(int last = 340, int boundMs = 300000);
    static constexpr int EndPauseMs = 500;

private:
    QByteArray Request() const override;
    bool AnswerBegun() const override;
    void Take() override;

    int m_record = 0;
    int m_last = 340;
};
