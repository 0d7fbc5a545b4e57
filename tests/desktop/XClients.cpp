/*
 * Follows the top-level windows of other processes over a separate xcb connection. The constructor
 * subscribes to changes under the root, and Take turns the events into a table of windows and
 * their mapped state. Only the two wait methods read events; the lookups use the table as the last
 * wait left it. A window is matched to a process by the properties it carries, read afresh at each
 * check.
 */
#include "tests/desktop/XClients.h"
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <QByteArray>
#include <QElapsedTimer>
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
    // An absent property, one of another type and a failed request all give an empty array. At
    // most 1024 units of 4 bytes are read, and the bytes are copied before the reply is freed.
    if (r && r->type == type)
        out = QByteArray(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    std::free(r);
    return out;
}
}  // namespace

TXWatch::TXWatch()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    // Even a failed connection is an object that must be released. m_c stays null then, and that
    // is what the other methods test.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_c = c;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    m_pidAtom = Atom(c, "_NET_WM_PID");
    m_nameAtom = Atom(c, "_NET_WM_NAME");
    m_utf8 = Atom(c, "UTF8_STRING");
    m_typeAtom = Atom(c, "_NET_WM_WINDOW_TYPE");
    m_splashAtom = Atom(c, "_NET_WM_WINDOW_TYPE_SPLASH");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Waiting for the check makes sure the server has the subscription before the constructor
    // returns, so a process started afterwards cannot create a window unnoticed.
    xcb_request_check(c, xcb_change_window_attributes_checked(c, m_root, XCB_CW_EVENT_MASK, &mask));
}

TXWatch::~TXWatch()
{
    if (m_c) xcb_disconnect(m_c);
}

// Decides only whether the window belongs to the process and fits the title; whether it is mapped
// is for the caller to check. An empty title fits every window. A window already destroyed has no
// readable properties and gives false.
bool TXWatch::Mapped(unsigned window, pid_t pid, const QString &title)
{
    const QByteArray p = Property(m_c, window, m_pidAtom, XCB_ATOM_CARDINAL);
    if (p.size() != 4) return false;
    uint32_t owner = 0;
    std::memcpy(&owner, p.constData(), 4);
    if (pid_t(owner) != pid) return false;
    if (!title.isEmpty() && QString::fromUtf8(Property(m_c, window, m_nameAtom, m_utf8)) != title) return false;
    // A splash screen is no window of the program's own.
    const QByteArray types = Property(m_c, window, m_typeAtom, XCB_ATOM_ATOM);
    // The property is a list of 4-byte atoms: 8 bytes are two types, read at offsets 0 and 4. One
    // splash entry is enough to refuse the window.
    for (int i = 0; i + 4 <= types.size(); i += 4) {
        uint32_t type = 0;
        std::memcpy(&type, types.constData() + i, 4);
        if (type == m_splashAtom) return false;
    }
    return true;
}

void TXWatch::Take(void *event, pid_t pid, const QString &title, bool &found)
{
    auto *e = static_cast<xcb_generic_event_t *>(event);
    // The top bit marks events sent by another client and is masked off. Errors have type 0 and
    // fall through to default, such as those for a window that is gone before it is queried.
    switch (e->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto *c = reinterpret_cast<xcb_create_notify_event_t *>(e);
        if (c->parent != m_root) break;
        // Its own map is seen from now on; one made before this is found by its state.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // A window manager may move the window into a frame, after which the root's subscription
        // no longer covers it. Subscribing before the state is read leaves no gap: a map is either
        // in the state already or arrives as an event.
        xcb_change_window_attributes(m_c, c->window, XCB_CW_EVENT_MASK, &mask);
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, c->window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        m_windows[c->window] = viewable;
        if (viewable && Mapped(c->window, pid, title)) found = true;
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
        // While the window is a child of the root its map is reported twice, once through the root
        // and once through itself. Only the second kind, where event equals window, is used.
        if (m->event != m->window || !m_windows.count(m->window)) break;
        m_windows[m->window] = true;
        if (Mapped(m->window, pid, title)) found = true;
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *u = reinterpret_cast<xcb_unmap_notify_event_t *>(e);
        if (u->event == u->window && m_windows.count(u->window)) m_windows[u->window] = false;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        m_windows.erase(reinterpret_cast<xcb_destroy_notify_event_t *>(e)->window);
        break;
    default:
        break;
    }
}

bool TXWatch::WaitMapped(pid_t pid, const QString &title, int boundMs)
{
    if (!m_c) return false;
    // An earlier wait may have consumed the map event already, so the table is asked first.
    for (const auto &[w, mapped] : m_windows)
        if (mapped && Mapped(w, pid, title)) return true;
    QElapsedTimer t;
    t.start();
    bool found = false;
    while (!found) {
        xcb_flush(m_c);
        // The queue is emptied even after a match, which keeps the table current for the lookups
        // that follow.
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            Take(e, pid, title, found);
            std::free(e);
        }
        if (found) break;
        // With a bound of 5000 ms and 4950 gone, the poll sleeps at most 50 ms; with more time
        // left it wakes at least every 100 ms. Its result is not needed, as the next round looks
        // for events anyway.
        const qint64 left = boundMs - t.elapsed();
        if (left <= 0 || xcb_connection_has_error(m_c)) return false;
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        ::poll(&fd, 1, int(std::min<qint64>(left, 100)));
    }
    return true;
}

bool TXWatch::KillConnection(pid_t pid)
{
    if (!m_c) return false;
    // Unmapped windows serve as well, since any window identifies its client.
    for (const auto &[w, mapped] : m_windows) {
        if (!Mapped(w, pid, QString())) continue;
        // The server closes the connection that created this window, which takes all windows of
        // that connection with it. The table keeps them until a later wait reads their destroy
        // events.
        xcb_kill_client(m_c, w);
        xcb_flush(m_c);
        return true;
    }
    return false;
}

unsigned TXWatch::MappedWindow(pid_t pid, const QString &title)
{
    // Reads no events, so a window appears here only after a wait has handled its map. With
    // several matches the lowest window id wins. Without a connection the table is empty and the
    // result is 0.
    for (const auto &[w, mapped] : m_windows)
        if (mapped && Mapped(w, pid, title)) return w;
    return 0;
}

bool TXWatch::WaitUnmapped(unsigned window, int boundMs)
{
    if (!m_c) return false;
    QElapsedTimer t;
    t.start();
    bool found = false;
    for (;;) {
        xcb_flush(m_c);
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            // Called only to update the table; the process id 0 and found play no part in the
            // result.
            Take(e, 0, QString(), found);
            std::free(e);
        }
        const auto it = m_windows.find(window);
        // A window missing from the table counts as unmapped, whether it was destroyed or never
        // seen, so an id of 0 returns true at once.
        if (it == m_windows.end() || !it->second) return true;
        const qint64 left = boundMs - t.elapsed();
        if (left <= 0 || xcb_connection_has_error(m_c)) return false;
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        ::poll(&fd, 1, int(std::min<qint64>(left, 100)));
    }
}

bool TXWatch::SendKey(unsigned window, unsigned keysym)
{
    if (!m_c || !window) return false;
    const xcb_setup_t *setup = xcb_get_setup(m_c);
    // Keycodes from 8 to 255, for example, give 248, which fits the byte the request takes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map =
        xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!map) return false;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t code = 0;
    // The table has one row per keycode. With 7 symbols a row, row 2 starts at index 14 and stands
    // for keycode 10 if the lowest is 8. The first row holding the symbol in any column wins, but
    // no modifier state is sent with it.
    for (int k = 0; k < count && !code; ++k)
        for (int i = 0; i < map->keysyms_per_keycode; ++i)
            if (syms[k * map->keysyms_per_keycode + i] == keysym) code = xcb_keycode_t(setup->min_keycode + k);
    std::free(map);
    if (!code) return false;
    // Press and release events have the same layout, so one struct serves both.
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t e{};
        e.response_type = type;
        e.detail = code;
        e.time = XCB_CURRENT_TIME;
        e.root = m_root;
        e.event = window;
        e.child = XCB_NONE;
        e.same_screen = 1;
        xcb_send_event(m_c, 0, window, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char *>(&e));
    }
    xcb_flush(m_c);
    // True means that the events were sent, not that the window has handled them.
    return true;
}
