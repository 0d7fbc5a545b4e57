// Another process's windows on the test display, seen through a connection of
// our own: when one of them is mapped, and the end of that process's connection.
#pragma once
#include <map>
#include <QString>
#include <sys/types.h>

struct xcb_connection_t;

class TXWatch {
public:
    // Watches every top-level window made from now on (make it before the process starts).
    TXWatch();
    ~TXWatch();
    TXWatch(const TXWatch &) = delete;
    TXWatch &operator=(const TXWatch &) = delete;
    bool Ok() const { return m_c != nullptr; }

    // Waits until a window of the process (by _NET_WM_PID, not a splash screen)
    // is mapped; with a title, only a window of that title counts. False after boundMs.
    bool WaitMapped(pid_t pid, const QString &title, int boundMs);
    // The window found by WaitMapped (0 if none), and the wait for its unmap.
    unsigned MappedWindow(pid_t pid, const QString &title);
    bool WaitUnmapped(unsigned window, int boundMs);
    // A key press and release (by key symbol) sent to the window, as the
    // display sends typed keys.
    bool SendKey(unsigned window, unsigned keysym);
    // Closes the process's X connection as a lost display would (KillClient on
    // one of its windows). False when it has no window.
    bool KillConnection(pid_t pid);

private:
    bool Mapped(unsigned window, pid_t pid, const QString &title);
    void Take(void *event, pid_t pid, const QString &title, bool &found);
    xcb_connection_t *m_c = nullptr;
    unsigned m_root = 0;
    unsigned m_pidAtom = 0, m_nameAtom = 0, m_utf8 = 0, m_typeAtom = 0, m_splashAtom = 0;
    std::map<unsigned, bool> m_windows;  // top-level windows made since, and whether mapped
};
