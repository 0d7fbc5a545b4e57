#include "platform/PrintServer.h"
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include "platform/ExitHold.h"
#include "platform/QueuedCall.h"

extern char **environ;

namespace {
QString g_helperProgram;
constexpr qsizetype MaxHelperOutput = 1 << 20;

// The calls under way, stopped (their helpers killed) when the process ends:
// the end's wait for the holds runs the stop before it waits, then joins their
// threads at once, and no answer is posted. Never destroyed: a call's thread
// leaves the list as it ends, which may be while the exit handlers run.
struct TLiveCalls {
    std::mutex Mutex;
    std::vector<int> Stops;
};
std::atomic<bool> g_ending{false};
void StopLiveCalls();
TLiveCalls &LiveCalls()
{
    static TLiveCalls &calls = *new TLiveCalls;
    static const bool registered = (AddExitStop(StopLiveCalls), true);
    (void)registered;
    return calls;
}
void StopLiveCalls()
{
    g_ending = true;
    TLiveCalls &l = LiveCalls();
    const std::lock_guard lock(l.Mutex);
    const uint64_t one = 1;
    for (int fd : l.Stops)
        if (::write(fd, &one, sizeof one) < 0) {}
}

int MsLeft(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Whether fd became readable within ms (a signal's interruption counts as not yet).
bool Readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}
}  // namespace

// What a call shares with its thread: the thread may outlive the call.
struct TPrintCallShared {
    int Stop = -1;  // an eventfd: the question is over
    std::atomic<qint64> Pid{0};
    // Lives on the asking thread until the thread's answer was handed over (or dropped).
    QObject *Mailbox = nullptr;
    std::atomic<TPrintHelperCall *> Owner{nullptr};  // read and cleared on the asking thread only
    ~TPrintCallShared()
    {
        if (Stop < 0) return;
        TLiveCalls &l = LiveCalls();
        const std::lock_guard lock(l.Mutex);
        std::erase(l.Stops, Stop);
        ::close(Stop);
    }
};

namespace {
// The thread's answer, on the asking thread: to the call if it still stands.
void HandOver(const std::shared_ptr<TPrintCallShared> &shared, const THelperRun &run)
{
    if (g_ending || !shared->Mailbox) return;
    QObject *box = shared->Mailbox;
    PostToThreadOf(box, [shared, run, box] {
        if (TPrintHelperCall *owner = shared->Owner.load()) emit owner->Finished(run);
        box->deleteLater();
    });
}
}  // namespace

TPrintHelperCall::TPrintHelperCall(const QStringList &args, int limitMs, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<TPrintCallShared>())
{
    auto hold = std::make_shared<TExitHold>();
    m_shared->Stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_shared->Stop >= 0) {
        TLiveCalls &l = LiveCalls();
        const std::lock_guard lock(l.Mutex);
        l.Stops.push_back(m_shared->Stop);
    }
    m_shared->Mailbox = new QObject();
    m_shared->Mailbox->moveToThread(thread());
    m_shared->Owner = this;
    std::vector<std::string> a;
    a.reserve(size_t(args.size()) + 2);
    a.push_back(std::to_string(QCoreApplication::applicationPid()));
    a.push_back(std::to_string(limitMs));
    for (const QString &s : args) a.push_back(s.toStdString());
    std::thread([shared = m_shared, program = Program().toStdString(), a = std::move(a), limitMs, hold]() mutable {
        Run(shared, std::move(program), std::move(a), limitMs);
        shared.reset();
        hold.reset();
    }).detach();
}

TPrintHelperCall::~TPrintHelperCall()
{
    // The thread kills the helper it waits for and reaps it, on its own: nothing waits for it here.
    m_shared->Owner = nullptr;
    const uint64_t one = 1;
    if (m_shared->Stop >= 0 && ::write(m_shared->Stop, &one, sizeof one) < 0) {}
}

qint64 TPrintHelperCall::ProcessId() const { return m_shared->Pid.load(); }

void TPrintHelperCall::SetProgram(const QString &path) { g_helperProgram = path; }

QString TPrintHelperCall::Program()
{
    return g_helperProgram.isEmpty()
               ? QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(t10print::Program))
               : g_helperProgram;
}

void TPrintHelperCall::Run(std::shared_ptr<TPrintCallShared> shared, std::string program, std::vector<std::string> args,
                           int limitMs)
{
    const int stop = shared->Stop;
    THelperRun run;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        run.StartError = errno;
        HandOver(shared, run);
        return;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // The helper starts with every signal at its default and none blocked
    // (its own time limit is an alarm).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char *> argv;
    argv.push_back(program.data());
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        run.StartError = rc;
        HandOver(shared, run);
        return;
    }
    run.Started = true;
    shared->Pid = pid;
    bool killed = false;
    auto kill = [&] {
        if (!killed) ::kill(pid, SIGKILL);  // gone at once, whatever it waits for
        killed = true;
    };
    // Its answer, until it closes its output (it ends), the limit or the end of the question.
    for (;;) {
        pollfd p[2] = {{out[0], POLLIN, 0}, {stop, POLLIN, 0}};
        const int left = MsLeft(end);
        if (left == 0 || ::poll(p, 2, left) < 0) {
            if (errno == EINTR && left > 0) continue;
            kill();
            break;
        }
        if (p[1].revents) {
            kill();
            break;
        }
        if (!p[0].revents) continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (run.Out.size() < MaxHelperOutput) run.Out.append(buf, n);
    }
    ::close(out[0]);
    // It ends right after its answer; else it is killed at the limit.
    int status = 0;
    for (;;) {
        const pid_t w = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (w == pid || (w < 0 && errno != EINTR)) break;
        if (w == 0 && (MsLeft(end) == 0 || Readable(stop, std::min(5, MsLeft(end))))) kill();
    }
    run.Ended = !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    HandOver(shared, run);
}

TPrintServerQuestion::TPrintServerQuestion(QObject *parent) : QObject(parent) {}

TPrintServerQuestion::~TPrintServerQuestion() { delete m_call; }

qint64 TPrintServerQuestion::HelperPid() const { return m_call ? m_call->ProcessId() : 0; }

namespace {
// The helper's lines, the last one its answer.
QList<QByteArrayList> HelperLines(const QByteArray &out)
{
    QList<QByteArrayList> lines;
    for (const QByteArray &l : out.split('\n'))
        if (!l.isEmpty()) lines << l.split('\t');
    return lines;
}
}  // namespace

TPrintServerAnswer TPrintServerQuestion::ParseList(const THelperRun &run, QList<TPrinterInfo> *printers)
{
    if (printers) printers->clear();
    if (!run.Started) return TPrintServerAnswer::NoHelper;
    const QList<QByteArrayList> lines = HelperLines(run.Out);
    if (!run.Ended || lines.isEmpty() || lines.last() != QByteArrayList{t10print::Listed}) return TPrintServerAnswer::NoAnswer;
    QList<TPrinterInfo> found;
    for (const QByteArrayList &l : lines) {
        if (l.size() != 5 || l[0] != t10print::PrinterLine || l[1].isEmpty()) continue;
        found << TPrinterInfo{QString::fromUtf8(l[1]), QString::fromUtf8(l[4]), l[2] == "1", l[3].toInt()};
    }
    if (printers) *printers = found;
    return found.isEmpty() ? TPrintServerAnswer::NoPrinters : TPrintServerAnswer::Printers;
}

void TPrintServerQuestion::Ask()
{
    if (m_call) return;
    m_call = new TPrintHelperCall({QLatin1String(t10print::List)}, TimeLimitMs, this);
    connect(m_call, &TPrintHelperCall::Finished, this, [this](const THelperRun &run) {
        m_call->deleteLater();
        m_call = nullptr;
        QList<TPrinterInfo> printers;
        const TPrintServerAnswer a = ParseList(run, &printers);
        emit Answered(a, printers);
    });
}

TPrintJobHandOver::TPrintJobHandOver(QObject *parent) : QObject(parent) {}

TPrintJobHandOver::~TPrintJobHandOver() { delete m_call; }

qint64 TPrintJobHandOver::HelperPid() const { return m_call ? m_call->ProcessId() : 0; }

TJobResult TPrintJobHandOver::ParseJob(const THelperRun &run)
{
    TJobResult r;
    if (!run.Started) {
        r.Answer = TJobAnswer::NoHelper;
        return r;
    }
    const QList<QByteArrayList> lines = HelperLines(run.Out);
    if (!run.Ended || lines.isEmpty()) return r;
    const QByteArrayList &l = lines.last();
    if (l.size() == 2 && l[0] == t10print::Job && l[1].toInt() > 0) {
        r.Answer = TJobAnswer::Accepted;
        r.Number = l[1].toInt();
    } else if (l.size() == 2 && l[0] == t10print::Refused) {
        r.Answer = TJobAnswer::Refused;
        r.ServerText = QString::fromUtf8(l[1]).trimmed();
    }
    return r;
}

bool TPrintJobHandOver::Send(const TPrintJob &job)
{
    if (m_call) return false;
    m_call = new TPrintHelperCall({QLatin1String(t10print::Print), job.Printer, QString::number(job.Copies),
                                   QString::number(job.FirstPage), QString::number(job.LastPage), job.Title, job.File},
                                  TimeLimitMs, this);
    connect(m_call, &TPrintHelperCall::Finished, this, [this](const THelperRun &run) {
        m_call->deleteLater();
        m_call = nullptr;
        emit Done(ParseJob(run));
    });
    return true;
}
