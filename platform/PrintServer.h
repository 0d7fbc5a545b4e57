// The print server asked off the user-interface thread: a short-lived helper
// (the program itself with a hidden argument) asks the print system through
// its client library and is killed at its time limit, so no thread of ours
// ever blocks on a server that does not answer, and the program's end never
// waits for one.
#pragma once
#include <QObject>
#include <QString>

class QProcess;
class QTimer;

enum class TPrintServerAnswer {
    Printers,    // the server answered and has printers
    NoPrinters,  // no server (nothing listens) or one without printers
    NoAnswer,    // a server that does not answer in time, drops the line or cannot be reached
};

// The helper's hidden argument; the next are the time limit in ms and the program's process id.
inline constexpr char PrintServerHelperArg[] = "--t10-print-server";
// The helper's body (nothing of Qt): asks, writes one line to stdout
// ("printers", "none", "no-answer"), returns 0. It dies with the program.
int RunPrintServerHelper(int argc, char **argv);

class TPrintServerQuestion : public QObject {
    Q_OBJECT
public:
    explicit TPrintServerQuestion(QObject *parent = nullptr);
    ~TPrintServerQuestion() override;  // a helper still running is killed

    // Starts the helper unless one runs; the answer comes by Answered.
    void Ask();
    bool Running() const { return m_process != nullptr; }

    // The helper program (default: Tovra10 beside the running program) and
    // how long a server may take to answer.
    static void SetProgram(const QString &path);
    static QString Program();
    static inline int TimeLimitMs = 8000;

    // The answer a helper wrote, NoAnswer for anything else.
    static TPrintServerAnswer ParseAnswer(const QByteArray &out);

signals:
    void Answered(TPrintServerAnswer answer);  // queued: never from inside Ask

private:
    void Finish(TPrintServerAnswer answer);
    QProcess *m_process = nullptr;
    QTimer *m_limit = nullptr;
};

// While it lives, Qt's printing support on this thread sees no print server
// (the client library's server setting is the thread's own): a printer made
// or a dialog shown meanwhile asks nobody, and is a PDF printer.
class TNoPrintServer {
public:
    TNoPrintServer();
    ~TNoPrintServer();
    TNoPrintServer(const TNoPrintServer &) = delete;
    TNoPrintServer &operator=(const TNoPrintServer &) = delete;
};
