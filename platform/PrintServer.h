// The print server asked off the user-interface thread and outside the
// program: a small helper program (printhelper/t10print) does every
// conversation with the server, started and waited for on a thread of its own
// and killed at its time limit; its answer comes back to the asking thread by
// a queued call. No thread of ours ever blocks on a server that does not
// answer, and the program's end never waits for one.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <QList>
#include <QObject>
#include <QString>
#include "platform/PrintHelperProtocol.h"

struct TPrinterInfo {
    QString Name;
    QString Description;
    bool Default = false;
    int State = t10print::StateIdle;
    bool operator==(const TPrinterInfo &) const = default;
};

enum class TPrintServerAnswer {
    Printers,    // the server answered and has printers
    NoPrinters,  // no server (nothing listens) or one without printers
    NoAnswer,    // a server that does not answer in time, drops the line, cannot be reached or refuses
    NoHelper,    // the helper program is missing (or cannot be started)
};

// One run of the helper: what it wrote, whether it was started and ended by itself.
struct THelperRun {
    bool Started = false;
    int StartError = 0;  // errno when it was not started
    bool Ended = false;  // ended by itself with 0 before the limit
    QByteArray Out;
};

// Runs the helper once with args, at once, on a thread of its own; Finished
// comes by a queued call on the thread of the object. Destroyed earlier, the
// helper is killed and reaped on that thread, which nobody waits for but the
// process's end, and Finished never comes.
struct TPrintCallShared;
class TPrintHelperCall : public QObject {
    Q_OBJECT
public:
    TPrintHelperCall(const QStringList &args, int limitMs, QObject *parent = nullptr);
    ~TPrintHelperCall() override;
    // The helper's process id once started (0 before, and when it was not).
    qint64 ProcessId() const;

    // The helper program (default: t10print beside the running program).
    static void SetProgram(const QString &path);
    static QString Program();

signals:
    void Finished(const THelperRun &run);

private:
    static void Run(std::shared_ptr<TPrintCallShared> shared, std::string program, std::vector<std::string> args,
                    int limitMs);
    std::shared_ptr<TPrintCallShared> m_shared;
};

// The printers, asked of the server by the helper.
class TPrintServerQuestion : public QObject {
    Q_OBJECT
public:
    explicit TPrintServerQuestion(QObject *parent = nullptr);
    ~TPrintServerQuestion() override;  // a helper still running is killed

    // Starts the helper unless one runs; the answer comes by Answered.
    void Ask();
    bool Running() const { return m_call != nullptr; }
    qint64 HelperPid() const;

    static inline int TimeLimitMs = 8000;

    // The answer in what a helper did and wrote (printers for Printers).
    static TPrintServerAnswer ParseList(const THelperRun &run, QList<TPrinterInfo> *printers);

signals:
    void Answered(TPrintServerAnswer answer, const QList<TPrinterInfo> &printers);  // never from inside Ask

private:
    TPrintHelperCall *m_call = nullptr;
};

// A PDF file handed to a printer by the helper.
struct TPrintJob {
    QString Printer;
    QString File;
    QString Title;
    int Copies = 1;
    int FirstPage = 0, LastPage = 0;  // 0: every page
};
enum class TJobAnswer { Accepted, Refused, NoAnswer, NoHelper };
struct TJobResult {
    TJobAnswer Answer = TJobAnswer::NoAnswer;
    int Number = 0;      // the server's job number
    QString ServerText;  // the server's error
};

class TPrintJobHandOver : public QObject {
    Q_OBJECT
public:
    explicit TPrintJobHandOver(QObject *parent = nullptr);
    ~TPrintJobHandOver() override;
    // Starts the hand-over unless one runs (false then); Done comes later.
    bool Send(const TPrintJob &job);
    bool Running() const { return m_call != nullptr; }
    qint64 HelperPid() const;

    static inline int TimeLimitMs = 30000;
    static TJobResult ParseJob(const THelperRun &run);

signals:
    void Done(const TJobResult &result);  // never from inside Send

private:
    TPrintHelperCall *m_call = nullptr;
};
