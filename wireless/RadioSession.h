// VO-2D/RU-4D receiver session: the record passes (read, write with read-back,
// channel times), the rest poll and the learning of a new remote, over the
// receiver's exchanges. It shows what it does through a host; the editor and
// its learning dialog are one such host, a test another.
#pragma once
#include <cstdint>
#include <functional>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include "core/UnitConst.h"
#include "wireless/RadioTable.h"

class QTimer;

// The receiver's link: the awaited exchange of the passes and of the learning.
extern TExchangeLink RadioLink;

// What the session needs of what shows it. Every member may be empty.
struct TRadioHost {
    std::function<bool()> Active;                  // its answers are routed to the session now
    std::function<void(int label, const QString &)> Caption;  // the pass's labels 1 (sent) and 2 (received)
    std::function<void()> ShowRemoteList, ShowChannels, ShowChannelModes;
    std::function<void()> ListLater;               // the list is shown again after the next request
    std::function<void(bool)> ReadEnabled, WriteEnabled;
    std::function<void(bool)> RestPoll;            // the rest poll's timer
    std::function<bool()> LearnerShowing;          // the learning dialog polls on its own
    std::function<QString(const TRemoteRecord &)> RemoteName;
};

// What the learning needs of what shows it.
struct TRadioLearnHost {
    std::function<void(const QString &)> Say;      // a line for the user, with its sound
    std::function<void(const QString &)> Caption;  // the code received
    std::function<void(bool)> Timer;               // the learning tick
    std::function<void(bool)> NextEnabled;
    std::function<void(const QString &)> LearnedName;  // the remote's name, for editing
};

class TRadioSession : public QObject {
    Q_OBJECT
public:
    explicit TRadioSession(QObject *parent = nullptr);
    ~TRadioSession() override;

    void SetHost(const TRadioHost &h) { m_host = h; }
    // The learning dialog shows the learning; its answers go to the learning until EndLearning.
    void SetLearnHost(const TRadioLearnHost &h);
    // The receiver's answers routed to the session, and taken from it again.
    void Attach();
    void Detach();
    // The session the receiver's answers and the response timer go to (none: nullptr),
    // and whether it takes them now.
    static TRadioSession *Attached() { return s_attached; }
    bool Active() const { return !m_host.Active || m_host.Active(); }

    // ---- state
    bool PassDone = true;
    bool WritePass = false;
    bool FourChannel = false;  // RU-4D
    bool TimesPass = false;
    int EndPauseMs = 100;      // pause before a pass's end is reported
    static constexpr int RadioAttempts = 10;

    // ---- operations (as the editor's buttons start them)
    void StartRead();
    // The changed records (InSync 0 of those read) written, each with its read-back.
    void StartWrite();
    void StartTimesRead();
    // Channel times 1-4 (1-255 s); 3 and 4 only on a four-channel receiver.
    void StartTimesWrite(const int times[4]);
    void Cancel();
    // The rest poll's tick: record 0 asked outside a pass.
    void RestTick();

    // ---- link
    void RequestRecord(int n);
    void WriteRecord(int n);
    void HandleAnswer();
    // The response timer expired while a pass runs: the pending request goes out
    // again once the interval has passed since the request left the line (or since
    // an answer of another request that held the line after it); a begun answer is
    // awaited once for the rest of its line time, then dropped. A record asked
    // RadioAttempts times in vain ends the pass.
    void ResponseTimeout();

    // ---- learning a new remote: two presses, both codes checked
    int LearnStep = 0;
    int LearnedSlot = -1;
    // A press's code awaited after its status this long goes back to polling.
    int CodeWaitMs = 1000;
    void StartLearning();
    void LearnTick();
    void EndLearning();
    static bool CounterAdvanced(int first, int second);
    static int FindRemote();
    static int FindFreeRemoteSlot();

private:
    void RecordAnswer(const std::uint8_t *a);
    void ReadAnswer(int k, const std::uint8_t *a);
    void LearnAnswer(const std::uint8_t *a);
    void RequestNewCode();
    // The awaited answer waits whole in the port or is still arriving.
    bool AnswerOnItsWay() const;
    void Evaluate();
    void StartPass();
    bool Ask(int n);
    void FailPass();
    // The read's list has ended: true when every record must first be read again.
    bool ConfirmAfterDamage(int last);
    void AdvanceGauge();
    void Caption(int label, const QString &t) const;
    void Call(const std::function<void()> &f) const
    {
        if (f) f();
    }
    void Enable(const std::function<void(bool)> &f, bool on) const
    {
        if (f) f(on);
    }
    static TRadioSession *s_attached;
    TRadioHost m_host;
    TRadioLearnHost m_learn;
    QTimer *m_retryWait = nullptr;   // the rest of a response time-out
    bool m_begunWaited = false;      // a begun answer was awaited once for this request
    QElapsedTimer m_twinEnd;         // an answer of another request dropped after this request went out
    QList<int> m_asks;               // requests of each record in this pass
    int m_writesSent = 0;            // writes of this pass
    bool m_damaged = false;          // bytes came that made no answer (the reason of a failed pass)
    // A read that met a damaged answer: a record is kept only when two readings agree.
    bool m_doubt = false;
    bool m_confirming = false;
    QList<int> m_readings;           // readings of each record since the confirming began
    QList<bool> m_agreed;            // two readings of the record agreed
    TRemoteTable m_before{};         // the table before a read pass
    bool m_endReported = false;      // the pass's end has been reported
    QElapsedTimer m_statusAt;        // the press's status came: its code follows
    bool m_learning = false;
};
