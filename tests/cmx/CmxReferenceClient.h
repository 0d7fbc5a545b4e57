// The smallest client of the CMX block transfer, for the benchmark beside the program:
// the program's own frames, 50 ms of quiet on the line before each request (counted from
// the last byte received), a request asked again once the session's tick has passed since
// it left with no answer begun, and the 500 ms pause at the end of the pass. Nothing else:
// no window, no log, no ring, no status polls.
#pragma once
#include <cstdint>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

class TCmxReferenceClient : public QObject {
public:
    TCmxReferenceClient(const QString &device, int baud);
    ~TCmxReferenceClient() override;
    bool Ok() const { return m_fd >= 0; }
    // Logs in with the access code; true once the module accepted it.
    bool LogIn(const QByteArray &code, int boundMs = 10000);
    // Reads (write false) or writes (from Image) blocks 0..blocks-1 and returns the pass's
    // time in ms, its end pause included; negative when it did not end within the bound.
    double Pass(bool write, int blocks, int boundMs = 120000);
    QByteArray Image = QByteArray(1024, '\0');  // what a write sends, where a read puts the blocks
    int Sends = 0;

private:
    enum class TStep { LogIn, Read, Write };
    void Readable();
    void SendNow();
    QByteArray Payload() const;
    bool Run(int boundMs);
    void Finish(bool ok);

    int m_fd = -1;
    int m_baud = 9600;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_pause, m_repeat, m_end;
    QByteArray m_in;
    QElapsedTimer m_clock;
    TStep m_step = TStep::LogIn;
    QByteArray m_code;
    bool m_done = false, m_ok = false;
    int m_block = 0, m_blocks = 0;
    qint64 m_dueNs = 0, m_endNs = 0;
};
