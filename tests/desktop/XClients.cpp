#include "tests/desktop/XClients.h"
#include <cstdlib>
#include <cstring>
#include <functional>
#include <xcb/xcb.h>

namespace {
xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

QByteArray Property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
{
    xcb_get_property_reply_t *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr);
    QByteArray out;
    if (r && r->type == type)
        out = QByteArray(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    std::free(r);
    return out;
}

// Visits every window of the tree below root (the window manager reparents clients).
void EachWindow(xcb_connection_t *c, xcb_window_t w, const std::function<void(xcb_window_t)> &visit)
{
    visit(w);
    xcb_query_tree_reply_t *r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!r) return;
    const xcb_window_t *kids = xcb_query_tree_children(r);
    const int n = xcb_query_tree_children_length(r);
    for (int i = 0; i < n; ++i) EachWindow(c, kids[i], visit);
    std::free(r);
}

// The process's windows, with whether each is viewable and its title.
template <class F>
void WindowsOf(pid_t pid, F &&each)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID"), nameAtom = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");
    EachWindow(c, root, [&](xcb_window_t w) {
        const QByteArray p = Property(c, w, pidAtom, XCB_ATOM_CARDINAL);
        if (p.size() != 4) return;
        uint32_t owner = 0;
        std::memcpy(&owner, p.constData(), 4);
        if (pid_t(owner) != pid) return;
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        each(c, w, viewable, QString::fromUtf8(Property(c, w, nameAtom, utf8)));
    });
    xcb_flush(c);
    xcb_disconnect(c);
}
}  // namespace

namespace XClients {
bool Viewable(pid_t pid, const QString &title)
{
    bool found = false;
    WindowsOf(pid, [&](xcb_connection_t *, xcb_window_t, bool viewable, const QString &name) {
        if (viewable && (title.isEmpty() || name == title)) found = true;
    });
    return found;
}

bool KillConnection(pid_t pid)
{
    bool done = false;
    WindowsOf(pid, [&](xcb_connection_t *c, xcb_window_t w, bool, const QString &) {
        if (done) return;
        xcb_kill_client(c, w);
        done = true;
    });
    return done;
}
}  // namespace XClients
