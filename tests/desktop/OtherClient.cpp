/*
 * Talks to the X server over an xcb connection of its own to look up, activate and focus windows,
 * and runs xmessage as a second program on the same display. Lookups wait for the server's reply;
 * activation and focus requests are only flushed, so a caller polls for their effect. The two
 * classes meet in the instance name: the process is started with it and the window tree is
 * searched for it.
 */
#include "tests/desktop/OtherClient.h"
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace XDesk {
namespace {
// The instance name the other client's window carries.
const char OtherInstance[] = "t10-other-client";

// xcb hands out replies from malloc and leaves freeing them to the caller. A null reply (failed
// request) is fine here too, as free accepts null.
template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
TReply<T> Reply(T *r)
{
    return TReply<T>(r, &std::free);
}
}  // namespace

TConnection::TConnection()
{
    // xcb_connect returns an object even when it fails, so the error has to be asked for. m_root
    // then stays 0, and the destructor still has an object to release.
    m_c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_c)) return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
}

TConnection::~TConnection() { xcb_disconnect(m_c); }

bool TConnection::Ok() const { return m_c && !xcb_connection_has_error(m_c) && m_root; }

std::uint32_t TConnection::Atom(const char *name)
{
    auto r = Reply(xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::strlen(name), name), nullptr));
    return r ? r->atom : std::uint32_t(XCB_ATOM_NONE);
}

TWindow TConnection::ActiveWindow()
{
    if (!Ok()) return 0;
    auto r = Reply(xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, m_root, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // One 32-bit window id is 4 bytes. A missing property or one of another type has length 0 and
    // ends here.
    if (!r || xcb_get_property_value_length(r.get()) != 4) return 0;
    return *static_cast<const TWindow *>(xcb_get_property_value(r.get()));
}

TWindow TConnection::FindByInstance(const QString &name)
{
    if (!Ok()) return 0;
    const QByteArray want = name.toLatin1();
    // Top-level windows are children of the root, or of a frame of the window manager.
    std::function<TWindow(TWindow, int)> search = [&](TWindow parent, int depth) -> TWindow {
        auto tree = Reply(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, parent), nullptr));
        // A window may vanish between being listed and being queried; its branch is then skipped.
        if (!tree) return 0;
        const xcb_window_t *kids = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            auto cls = Reply(xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, kids[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
            if (cls && xcb_get_property_value_length(cls.get()) > 0) {
                const char *v = static_cast<const char *>(xcb_get_property_value(cls.get()));
                // WM_CLASS holds two strings, instance then class, each ended by a zero byte.
                // Stopping at the first zero keeps the instance; the length bounds the read if no
                // zero is there.
                const QByteArray instance(v, int(strnlen(v, size_t(xcb_get_property_value_length(cls.get())))));
                auto attr = Reply(xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, kids[i]), nullptr));
                // Viewable means that the window and all its ancestors are mapped, so a window
                // still on its way up is not returned yet.
                if (instance == want && attr && attr->map_state == XCB_MAP_STATE_VIEWABLE) return kids[i];
            }
            // The root's children are level 1, so the search reaches level 3: a client inside a
            // frame is at level 2 or, with one more wrapper, at 3.
            if (depth < 3)
                if (TWindow w = search(kids[i], depth + 1)) return w;
        }
        return 0;
    };
    return search(m_root, 1);
}

void TConnection::ActivateThroughWindowManager(TWindow w)
{
    if (!Ok()) return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = Atom("_NET_ACTIVE_WINDOW");
    e.data.data32[0] = 2;  // the request comes from a pager: the window manager obeys it
    e.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root with these masks because the window manager listens there; the
    // window meant is named in e.window.
    xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&e));
    xcb_flush(m_c);
}

void TConnection::Focus(TWindow w)
{
    if (!Ok()) return;
    xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    xcb_flush(m_c);
}

bool TConnection::HasFocus(TWindow w)
{
    if (!Ok()) return false;
    auto r = Reply(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    // Only w itself counts: focus on a child window of w gives false.
    return r && r->focus == w;
}

TOtherClient::~TOtherClient()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TOtherClient::Start(QString *error)
{
    m_process.setProgram(QStringLiteral("xmessage"));
    m_process.setArguments({QStringLiteral("-name"), QString::fromLatin1(OtherInstance), QStringLiteral("Inny program")});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // It ends with the test program however that ends.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start();
    // Started means only that the process runs. Its window comes later, which is why Window() has
    // to be polled.
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("xmessage did not start (package x11-utils): ") + m_process.errorString();
        return false;
    }
    return true;
}

TWindow TOtherClient::Window(TConnection &x)
{
    // Each call searches again until the window is found; from then on the stored id is returned
    // without asking the display.
    if (!m_window) m_window = x.FindByInstance(QString::fromLatin1(OtherInstance));
    return m_window;
}
}  // namespace XDesk
