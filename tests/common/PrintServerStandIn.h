// Print servers that do not answer, on a local TCP port: one that accepts a
// connection and never says a word, one that drops each connection after a
// while, and a port where nothing listens. Served by a thread of its own, so a
// test may block its own thread meanwhile.
#pragma once
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>

class TSilentPrintServer {
public:
    // dropAfterMs 0: a connection stays open and silent until the end.
    explicit TSilentPrintServer(int dropAfterMs = 0) : m_dropAfterMs(dropAfterMs)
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
        m_thread = std::thread([this] { Serve(); });
    }
    ~TSilentPrintServer()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        for (auto &c : m_conns) ::close(c.first);
        if (m_fd >= 0) ::close(m_fd);
    }
    TSilentPrintServer(const TSilentPrintServer &) = delete;
    TSilentPrintServer &operator=(const TSilentPrintServer &) = delete;

    bool Ok() const { return m_port != 0; }
    int Port() const { return m_port; }
    // The value of CUPS_SERVER that names it.
    QByteArray Address() const { return QByteArray("127.0.0.1:") + QByteArray::number(m_port); }
    int Accepted() const { return m_accepted; }

    // A port of this machine where nothing listens (bound, then closed again).
    static int ClosedPort()
    {
        TSilentPrintServer s;
        return s.m_port;
    }

private:
    void Serve()
    {
        using Clock = std::chrono::steady_clock;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            ::poll(&p, 1, 20);
            for (;;) {
                const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) break;
                ++m_accepted;
                m_conns.emplace_back(c, Clock::now());
            }
            if (m_dropAfterMs <= 0) continue;
            for (auto it = m_conns.begin(); it != m_conns.end();) {
                if (Clock::now() - it->second >= std::chrono::milliseconds(m_dropAfterMs)) {
                    ::close(it->first);
                    it = m_conns.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    int m_dropAfterMs;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::vector<std::pair<int, std::chrono::steady_clock::time_point>> m_conns;
    std::thread m_thread;
};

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
