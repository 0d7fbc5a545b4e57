// The smallest client of the CMX block transfer, for the benchmark beside the program:
// the program's own frames, 50 ms of quiet on the line before each request (counted from
// the last byte received), a request asked again once the session's tick has passed since
// it left with no answer begun, and the 500 ms pause at the end of the pass. Nothing else:
// no window, no log, no ring, no status polls.
#pragma once
#include <cstdint>
#include <QByteArray>
#include "tests/devices/LineClient.h"

class TCmxReferenceClient : public TLineClient {
public:
    TCmxReferenceClient(const QString &device, int baud);
    // Logs in with the access code; true once the module accepted it.
    bool LogIn(const QByteArray &code, int boundMs = 10000);
    // Reads (write false) or writes (from Image) blocks 0..blocks-1 and returns the pass's
    // time in ms, its end pause included; negative when it did not end within the bound.
    double Pass(bool write, int blocks, int boundMs = 120000);
    QByteArray Image = QByteArray(1024, '\0');  // what a write sends, where a read puts the blocks

private:
    enum class TStep { LogIn, Read, Write };
    QByteArray Request() const override;
    bool AnswerBegun() const override { return m_in.contains('$'); }
    void Take() override;

    TStep m_step = TStep::LogIn;
    QByteArray m_code;
    int m_block = 0, m_blocks = 0;
    int m_owed = 0;  // answers still to come to a request sent more than once (they name no block)
};
