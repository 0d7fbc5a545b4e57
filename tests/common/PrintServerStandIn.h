// Print server stand-ins on a local TCP port, served by threads of their own
// (a test may block its own thread meanwhile): one that accepts connections
// and never says a word, one that drops each connection after a while, one
// that answers each request slowly, one that lists its printers and then
// stops answering, one that refuses every job and one that takes them. They
// speak the print protocol over HTTP as far as the helper asks (the printers,
// the default printer, a printer's attributes, a job), read and written with
// the client library.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>
#include "tests/common/LoopGaps.h"

enum class TServerKind { Silent, Drops, Slow, ListsThenSilent, Refuses, Accepts };

// A job the stand-in took (or refused).
struct TReceivedJob {
    std::string Printer;  // from the request's printer-uri
    std::string Title, Format, User;
    int Copies = 1;
    int FirstPage = 0, LastPage = 0;
    QByteArray Document;
};

class TIppPrintServer {
public:
    // Drops: the line is closed delayMs after the connection; Slow: each answer comes delayMs late.
    explicit TIppPrintServer(TServerKind kind, int delayMs = 0) : m_kind(kind), m_delayMs(delayMs)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_fd, 64) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Listen(); });
    }
    ~TIppPrintServer()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        for (std::thread &t : m_conns) t.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    TIppPrintServer(const TIppPrintServer &) = delete;
    TIppPrintServer &operator=(const TIppPrintServer &) = delete;

    bool Ok() const { return m_port != 0; }
    int Port() const { return m_port; }
    // The value of CUPS_SERVER that names it.
    QByteArray Address() const { return QByteArray("127.0.0.1:") + QByteArray::number(m_port); }
    int Accepted() const { return m_accepted; }
    int Answered() const { return m_answered; }
    std::vector<TReceivedJob> Jobs() const
    {
        std::lock_guard l(m_mutex);
        return m_jobs;
    }
    // The spans for which the stand-in held a request: from its coming to its answer or the
    // line's end (one not ended yet ends now).
    using TClock = std::chrono::steady_clock;
    using THold = std::pair<TClock::time_point, TClock::time_point>;
    std::vector<THold> Holds() const
    {
        std::lock_guard l(m_mutex);
        std::vector<THold> h = m_holds;
        for (THold &one : h)
            if (one.second == TClock::time_point::max()) one.second = TClock::now();
        return h;
    }
    // A request is held now.
    bool Holding() const
    {
        std::lock_guard l(m_mutex);
        return std::any_of(m_holds.begin(), m_holds.end(), [](const THold &h) { return h.second == TClock::time_point::max(); });
    }
    qint64 LongestHoldMs() const
    {
        qint64 longest = 0;
        for (const THold &h : Holds())
            longest = std::max<qint64>(longest, std::chrono::duration_cast<std::chrono::milliseconds>(h.second - h.first).count());
        return longest;
    }
    // Its printers: the first is the default one, the second is stopped.
    static constexpr const char *DefaultPrinter = "Biuro";
    static constexpr const char *OtherPrinter = "Magazyn";
    static constexpr int JobNumber = 17;
    static constexpr const char *RefusalText = "Printer is not accepting jobs.";

    // A port of this machine where nothing listens (bound, then closed again).
    static int ClosedPort()
    {
        TIppPrintServer s(TServerKind::Silent);
        return s.m_port;
    }

private:
    void Listen()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            ::poll(&p, 1, 20);
            for (;;) {
                const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) break;
                ++m_accepted;
                m_conns.emplace_back([this, c] {
                    Serve(c);
                    ::close(c);
                });
            }
        }
    }

    // Waits (while the stand-in lives) until ms passed; false when it ends first.
    bool Pause(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !m_stop;
    }

    // Up to n more bytes of the connection into buf (false: closed, or the stand-in ends).
    bool ReadMore(int c, std::string &buf, size_t n = 65536)
    {
        while (!m_stop) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            std::string chunk(n, '\0');
            const ssize_t got = ::read(c, chunk.data(), chunk.size());
            if (got <= 0) return false;
            buf.append(chunk.data(), size_t(got));
            return true;
        }
        return false;
    }

    bool SendAll(int c, const std::string &s)
    {
        size_t off = 0;
        while (off < s.size()) {
            const ssize_t n = ::send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += size_t(n);
        }
        return true;
    }

    static std::string Header(const std::string &head, const char *name)
    {
        std::string lower = head;
        for (char &ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const std::string key = std::string("\r\n") + name + ":";
        const size_t at = lower.find(key);
        if (at == std::string::npos) return std::string();
        size_t from = at + key.size();
        const size_t end = head.find("\r\n", from);
        while (from < end && head[from] == ' ') ++from;
        return head.substr(from, end - from);
    }

    bool Silent() const { return m_kind == TServerKind::Silent || m_kind == TServerKind::Drops || (m_kind == TServerKind::ListsThenSilent && m_answered >= 2); }

    // The connection's request held from Hold() on until Release() or the connection's end.
    class THeld {
    public:
        explicit THeld(TIppPrintServer &s) : m_s(s) {}
        ~THeld() { Release(); }
        void Hold()
        {
            if (m_at >= 0) return;
            std::lock_guard l(m_s.m_mutex);
            m_at = m_s.m_holds.size();
            m_s.m_holds.push_back({TClock::now(), TClock::time_point::max()});
        }
        void Release()
        {
            if (m_at < 0) return;
            std::lock_guard l(m_s.m_mutex);
            m_s.m_holds[size_t(m_at)].second = TClock::now();
            m_at = -1;
        }

    private:
        TIppPrintServer &m_s;
        qint64 m_at = -1;
    };

    void Serve(int c)
    {
        const auto since = std::chrono::steady_clock::now();
        std::string buf;
        THeld held(*this);
        while (!m_stop) {
            if (m_kind == TServerKind::Drops && std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(m_delayMs)) return;
            if (Silent()) {
                // Reads what comes and never answers.
                pollfd p{c, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    char sink[4096];
                    if (::read(c, sink, sizeof sink) <= 0) return;
                    held.Hold();
                }
                continue;
            }
            size_t headEnd;
            while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos)
                if (!ReadMore(c, buf)) return;
            held.Hold();
            const std::string head = buf.substr(0, headEnd + 2);
            buf.erase(0, headEnd + 4);
            if (Header(head, "expect").rfind("100", 0) == 0 && !SendAll(c, "HTTP/1.1 100 Continue\r\n\r\n")) return;
            std::string body;
            if (Header(head, "transfer-encoding") == "chunked") {
                for (;;) {
                    size_t eol;
                    while ((eol = buf.find("\r\n")) == std::string::npos)
                        if (!ReadMore(c, buf)) return;
                    const size_t size = std::stoul(buf.substr(0, eol), nullptr, 16);
                    while (buf.size() < eol + 2 + size + 2)
                        if (!ReadMore(c, buf)) return;
                    body += buf.substr(eol + 2, size);
                    buf.erase(0, eol + 2 + size + 2);
                    if (size == 0) break;
                }
            } else {
                const size_t length = std::stoul("0" + Header(head, "content-length"));
                while (buf.size() < length)
                    if (!ReadMore(c, buf)) return;
                body = buf.substr(0, length);
                buf.erase(0, length);
            }
            if (m_kind == TServerKind::Slow && !Pause(m_delayMs)) return;
            if (Silent()) continue;
            const std::string answer = Answer(body);
            const std::string http = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                                     std::to_string(answer.size()) + "\r\n\r\n" + answer;
            if (!SendAll(c, http)) return;
            held.Release();
            ++m_answered;
        }
    }

    struct TBuffer {
        const std::string *In = nullptr;
        size_t Pos = 0;
        std::string Out;
    };
    static ssize_t ReadIpp(void *ctx, ipp_uchar_t *data, size_t n)
    {
        auto *b = static_cast<TBuffer *>(ctx);
        const size_t k = std::min(n, b->In->size() - b->Pos);
        std::memcpy(data, b->In->data() + b->Pos, k);
        b->Pos += k;
        return ssize_t(k);
    }
    static ssize_t WriteIpp(void *ctx, ipp_uchar_t *data, size_t n)
    {
        static_cast<TBuffer *>(ctx)->Out.append(reinterpret_cast<const char *>(data), n);
        return ssize_t(n);
    }

    static void AddPrinter(ipp_t *r, const char *name, const char *info, int state)
    {
        ippAddString(r, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name);
        ippAddString(r, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, info);
        ippAddInteger(r, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", state);
        ippAddBoolean(r, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    }

    std::string Answer(const std::string &body)
    {
        TBuffer in;
        in.In = &body;
        ipp_t *request = ippNew();
        if (ippReadIO(&in, ReadIpp, 1, nullptr, request) != IPP_STATE_DATA) {
            ippDelete(request);
            return std::string();
        }
        ipp_t *response = ippNewResponse(request);
        switch (ippGetOperation(request)) {
        case IPP_OP_CUPS_GET_PRINTERS:
            AddPrinter(response, DefaultPrinter, "Drukarka w biurze", 3);
            ippAddSeparator(response);
            AddPrinter(response, OtherPrinter, "Drukarka w magazynie", 5);
            break;
        case IPP_OP_CUPS_GET_DEFAULT:
        case IPP_OP_GET_PRINTER_ATTRIBUTES:
            AddPrinter(response, DefaultPrinter, "Drukarka w biurze", 3);
            break;
        case IPP_OP_PRINT_JOB: {
            TReceivedJob job;
            auto text = [&](const char *name) {
                ipp_attribute_t *a = ippFindAttribute(request, name, IPP_TAG_ZERO);
                return std::string(a && ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "");
            };
            const std::string uri = text("printer-uri");
            job.Printer = uri.substr(uri.rfind('/') + 1);
            job.Title = text("job-name");
            job.Format = text("document-format");
            job.User = text("requesting-user-name");
            if (ipp_attribute_t *a = ippFindAttribute(request, "copies", IPP_TAG_INTEGER)) job.Copies = ippGetInteger(a, 0);
            if (ipp_attribute_t *a = ippFindAttribute(request, "page-ranges", IPP_TAG_RANGE))
                job.FirstPage = ippGetRange(a, 0, &job.LastPage);
            job.Document = QByteArray(body.data() + in.Pos, qsizetype(body.size() - in.Pos));
            {
                std::lock_guard l(m_mutex);
                m_jobs.push_back(job);
            }
            if (m_kind == TServerKind::Refuses) {
                ippSetStatusCode(response, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
                ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, RefusalText);
            } else {
                ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", JobNumber);
                ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
            }
            break;
        }
        default: ippSetStatusCode(response, IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED); break;
        }
        TBuffer out;
        ippWriteIO(&out, WriteIpp, 1, nullptr, response);
        ippDelete(response);
        ippDelete(request);
        return out.Out;
    }

    TServerKind m_kind;
    int m_delayMs;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_answered{0};
    mutable std::mutex m_mutex;
    std::vector<TReceivedJob> m_jobs;
    std::vector<THold> m_holds;
    std::vector<std::thread> m_conns;  // of the listening thread only
    std::thread m_thread;
};

// The stand-ins that never answer: silent, or dropping each connection after dropAfterMs.
class TSilentPrintServer : public TIppPrintServer {
public:
    explicit TSilentPrintServer(int dropAfterMs = 0)
        : TIppPrintServer(dropAfterMs > 0 ? TServerKind::Drops : TServerKind::Silent, dropAfterMs)
    {
    }
};

// The stand-in's holds of at least minMs, while the gauge lived, through which the event loop
// never turned: a loop that waits on the server stands still through the whole of one; a machine
// busy with other work only makes some turns late.
inline int HoldsStoodThrough(const TIppPrintServer &server, const TLoopGaps &gaps, int minMs)
{
    int n = 0;
    for (const TIppPrintServer::THold &h : server.Holds()) n += gaps.StoodThrough(h.first, h.second, minMs);
    return n;
}

// CUPS_SERVER set while it lives (programs started meanwhile inherit it).
class TPrintServerEnv {
public:
    explicit TPrintServerEnv(const QByteArray &server)
        : m_had(qEnvironmentVariableIsSet("CUPS_SERVER")), m_was(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", server);
    }
    ~TPrintServerEnv()
    {
        if (m_had)
            qputenv("CUPS_SERVER", m_was);
        else
            qunsetenv("CUPS_SERVER");
    }

private:
    bool m_had;
    QByteArray m_was;
};
