/*
 * Keeps one list of dialogs that wait on the serial port and closes the visible ones when it is
 * lost. A destroyed dialog reads as null through its QPointer and leaves the list at the next
 * registration.
 */
#include "comm/PortWait.h"
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {
struct TPortWait {
    QPointer<QWidget> dialog;
    std::function<void()> close;
};
QList<TPortWait> &PortWaits()
{
    static QList<TPortWait> waits;
    return waits;
}
}  // namespace

void AddPortWait(QWidget *dialog, std::function<void()> close)
{
    if (!dialog) return;
    PortWaits().removeIf([](const TPortWait &w) { return w.dialog.isNull(); });
    PortWaits().append({dialog, std::move(close)});
}

void ClosePortWaits()
{
    // A close may register or free another wait: the list is walked as it was.
    const QList<TPortWait> waits = PortWaits();
    for (const TPortWait &w : waits) {
        // Checked at each step, since an earlier close may have hidden or destroyed it.
        if (w.dialog.isNull() || !w.dialog->isVisible()) continue;
        if (w.close) w.close();
        else if (auto *d = qobject_cast<QDialog *>(w.dialog.data())) d->reject();
        else w.dialog->close();
    }
}
