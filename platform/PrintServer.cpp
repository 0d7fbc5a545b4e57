#include "platform/PrintServer.h"
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <cups/cups.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

namespace {
QString g_helperProgram;

// Whether anything accepts a connection at the server's address: refused (or
// no socket file) means no server; an address that cannot be reached, or a
// name that does not resolve, a server that does not answer.
enum class TListen { Yes, Nobody, Unreachable };
TListen ServerListens(const char *server, int port)
{
    char portText[16];
    std::snprintf(portText, sizeof portText, "%d", port);
    http_addrlist_t *list = httpAddrGetList(server, AF_UNSPEC, portText);
    if (!list) return TListen::Unreachable;
    TListen result = TListen::Nobody;
    for (http_addrlist_t *a = list; a; a = a->next) {
        const int fd = ::socket(a->addr.addr.sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const int rc = ::connect(fd, &a->addr.addr, socklen_t(httpAddrLength(&a->addr)));
        const int err = errno;
        ::close(fd);
        if (rc == 0) {
            result = TListen::Yes;
            break;
        }
        if (err != ECONNREFUSED && err != ENOENT) result = TListen::Unreachable;
    }
    httpAddrFreeList(list);
    return result;
}

const char *AskPrintSystem(int limitMs)
{
    const char *server = cupsServer();
    const int port = ippPort();
    switch (ServerListens(server, port)) {
    case TListen::Nobody: return "none";
    case TListen::Unreachable: return "no-answer";
    case TListen::Yes: break;
    }
    http_t *http = httpConnect2(server, port, nullptr, AF_UNSPEC, cupsEncryption(), 1, limitMs, nullptr);
    if (!http) return "no-answer";
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(http, &dests);
    const ipp_status_t status = cupsLastError();
    cupsFreeDests(n, dests);
    httpClose(http);
    if (n > 0) return "printers";
    // "Not found": the server answered that it has no printers.
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND ? "none" : "no-answer";
}

thread_local int t_noServerDepth = 0;
}  // namespace

int RunPrintServerHelper(int argc, char **argv)
{
    const int limitMs = argc > 2 ? std::clamp(std::atoi(argv[2]), 100, 600000) : TPrintServerQuestion::TimeLimitMs;
    // Ends with the program however that ends (also when it ended before this
    // line), and at its own limit whatever the server does.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc > 3 && ::getppid() != pid_t(std::atoll(argv[3]))) return 0;
    ::alarm(unsigned(limitMs / 1000 + 2));
    std::puts(AskPrintSystem(limitMs));
    std::fflush(stdout);
    return 0;
}

TPrintServerQuestion::TPrintServerQuestion(QObject *parent) : QObject(parent) {}

TPrintServerQuestion::~TPrintServerQuestion()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void TPrintServerQuestion::SetProgram(const QString &path) { g_helperProgram = path; }

QString TPrintServerQuestion::Program()
{
    return g_helperProgram.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tovra10"))
                                     : g_helperProgram;
}

TPrintServerAnswer TPrintServerQuestion::ParseAnswer(const QByteArray &out)
{
    const QByteArray line = out.trimmed();
    if (line == "printers") return TPrintServerAnswer::Printers;
    if (line == "none") return TPrintServerAnswer::NoPrinters;
    return TPrintServerAnswer::NoAnswer;
}

void TPrintServerQuestion::Ask()
{
    if (m_process) return;
    m_process = new QProcess(this);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        const QByteArray out = m_process->readAllStandardOutput();
        Finish(status == QProcess::NormalExit && code == 0 ? ParseAnswer(out) : TPrintServerAnswer::NoAnswer);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) Finish(TPrintServerAnswer::NoAnswer);
    });
    m_limit = new QTimer(this);
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] { Finish(TPrintServerAnswer::NoAnswer); });
    m_limit->start(TimeLimitMs);
    m_process->start(Program(), {QString::fromLatin1(PrintServerHelperArg), QString::number(TimeLimitMs),
                                 QString::number(QCoreApplication::applicationPid())});
}

void TPrintServerQuestion::Finish(TPrintServerAnswer answer)
{
    QProcess *p = std::exchange(m_process, nullptr);
    if (!p) return;
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
        p->kill();  // SIGKILL: gone at once, whatever it waits for
        p->waitForFinished(1000);
    }
    p->deleteLater();
    QTimer *limit = std::exchange(m_limit, nullptr);
    limit->stop();
    limit->deleteLater();
    QMetaObject::invokeMethod(this, [this, answer] { emit Answered(answer); }, Qt::QueuedConnection);
}

TNoPrintServer::TNoPrintServer()
{
    // A socket path that never exists: every question fails at once.
    if (t_noServerDepth++ == 0) cupsSetServer("/nonexistent/t10-no-print-server");
}

TNoPrintServer::~TNoPrintServer()
{
    if (--t_noServerDepth == 0) cupsSetServer(nullptr);
}
