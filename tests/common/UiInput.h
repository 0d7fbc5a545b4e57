// Simulated user input for widget tests: key presses and mouse clicks sent
// as the window system would deliver them.
#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// Qt's own entry for a key the window system delivers: the focused control may claim the key
// (ShortcutOverride), otherwise the shortcuts of the active window get it first.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace ui {
inline void Key(QWidget *w, int key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}
// A key press as the window system delivers it: a shortcut of the active window acts unless
// the control claims the key; otherwise the control gets the key. True when a shortcut took it.
inline bool ShortcutKey(QWidget *w, int key, Qt::KeyboardModifiers mods, const QString &text = QString())
{
    if (qt_sendShortcutOverrideEvent(w, 0, key, mods, text, false, 1)) return true;
    Key(w, key, text, mods);
    return false;
}
inline int KeyOf(QChar c)
{
    if (c == ' ') return Qt::Key_Space;
    if (c.isLetterOrNumber() && c.unicode() < 128) return c.toUpper().unicode();
    return c.unicode() < 128 ? static_cast<int>(c.unicode()) : static_cast<int>(Qt::Key_unknown);
}
// Types each character; "\b" is Backspace.
inline void Type(QWidget *w, const QString &s)
{
    for (QChar c : s) {
        if (c == '\b')
            Key(w, Qt::Key_Backspace, QString(QChar(8)));
        else
            Key(w, KeyOf(c), QString(c));
    }
}
inline void Click(QWidget *w, QPoint p = QPoint(-1, -1), Qt::MouseButton b = Qt::LeftButton)
{
    if (p.x() < 0) p = w->rect().center();
    const QPointF g = w->mapToGlobal(QPointF(p));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), g, b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), g, b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
inline void DoubleClick(QWidget *w, QPoint p)
{
    const QPointF g = w->mapToGlobal(QPointF(p));
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(p), g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}
}
