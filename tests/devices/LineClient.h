// The line and timers of a benchmark's smallest client: the device opened raw at the line's
// rate, 50 ms of quiet on the line before each request (counted from the last byte received),
// a request asked again once its tick has passed since its last byte left with no answer
// begun, and the 500 ms pause at the end of a pass. The client gives the requests, says
// which bytes begin an answer and takes the answers.
#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

class TLineClient : public QObject {
public:
    TLineClient(const QString &device, int baud, int tickMs);
    ~TLineClient() override;
    bool Ok() const { return m_fd >= 0; }
    int Sends = 0;  // requests sent in the last run

protected:
    // The request to send now.
    virtual QByteArray Request() const = 0;
    // The bytes received since the request hold the beginning of an answer.
    virtual bool AnswerBegun() const = 0;
    // Takes what m_in holds (bytes received since the request).
    virtual void Take() = 0;

    // The answer came: the next request after the quiet pause.
    void Next();
    // The pass's last answer came: the run ends well after the end pause.
    void End();
    void Finish(bool ok);
    // Sends the first request and runs until Finish, at most boundMs; true when it finished well.
    bool Run(int boundMs);
    // How many times the current request has gone out (a repeat after its tick adds one).
    int SendsOfRequest() const { return m_sendsOfRequest; }
    // The last run's time in ms, from its first request to its finish (its end pause included).
    double RunMs() const { return double(m_endNs) / 1e6; }

    QByteArray m_in;

private:
    void Readable();
    void SendNow();

    int m_fd = -1;
    int m_baud;
    int m_tickMs;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_pause, m_repeat, m_end;
    QElapsedTimer m_clock;
    QEventLoop *m_loop = nullptr;
    bool m_done = false, m_ok = false;
    qint64 m_dueNs = 0, m_endNs = 0;
    int m_sendsOfRequest = 0;
    bool m_repeating = false;  // the next send is the current request's repeat
};
