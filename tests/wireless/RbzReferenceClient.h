// The smallest client of the TRU-100 block transfer, for the benchmark beside the program:
// the same frames, 50 ms of quiet on the line before each request (counted from the
// last byte received), a request asked again 200 ms after it left with no reply begun,
// and the 500 ms pause at the end of the pass. Nothing else: no window, no log, no ring.
#pragma once
#include <cstdint>
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

class TRbzReferenceClient : public QObject {
public:
    explicit TRbzReferenceClient(const QString &device);
    ~TRbzReferenceClient() override;
    bool Ok() const { return m_fd >= 0; }
    // Reads (write false) or writes blocks 0..176 and returns the pass's time in ms, its
    // end pause included; negative when it did not end within the bound.
    double Pass(bool write, int boundMs = 120000);
    int Sends = 0;

private:
    void Readable();
    void SendNow();
    QByteArray Request() const;

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_pause, m_repeat, m_end;
    QEventLoop *m_loop = nullptr;
    QByteArray m_in;
    QElapsedTimer m_clock;
    bool m_write = false, m_done = false;
    int m_block = 0;
    qint64 m_dueNs = 0;
};
