// Another X client on the test display, and the window activation a user
// makes: through the window manager (as a task bar does) or, with no window
// manager, by moving the input focus.
#pragma once
#include <QProcess>
#include <QString>
#include <cstdint>

struct xcb_connection_t;

namespace XDesk {
using TWindow = std::uint32_t;

class TConnection {
public:
    TConnection();  // to $DISPLAY
    ~TConnection();
    TConnection(const TConnection &) = delete;
    TConnection &operator=(const TConnection &) = delete;
    bool Ok() const;
    // The window the window manager names active (0 when none or no window manager).
    TWindow ActiveWindow();
    // The top-level window whose WM_CLASS instance is name (0 when there is none mapped).
    TWindow FindByInstance(const QString &name);
    // Asks the window manager to activate w, as a pager or task bar does.
    void ActivateThroughWindowManager(TWindow w);
    // Gives w the input focus directly (the way to activate with no window manager).
    void Focus(TWindow w);
    // Whether w has the input focus.
    bool HasFocus(TWindow w);

private:
    std::uint32_t Atom(const char *name);
    xcb_connection_t *m_c = nullptr;
    TWindow m_root = 0;
};

// A plain message window of another program (xmessage), ended with the object.
class TOtherClient {
public:
    ~TOtherClient();
    // Starts it; false with a reason when it cannot run.
    bool Start(QString *error);
    // Its window once mapped (0 before).
    TWindow Window(TConnection &x);

private:
    QProcess m_process;
    TWindow m_window = 0;
};
}  // namespace XDesk
