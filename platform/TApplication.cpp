#include "platform/TApplication.h"
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include "platform/T10Error.h"

namespace {
std::function<void(const QString &)> g_reporter;
QPointer<QWidget> g_lastActive;  // the window that was active last

// A dialog created without an owner belongs to the window it is opened from:
// the window manager keeps it above that window and places it over it.
void AttachToOpener(QWidget *w)
{
    if (!w->isWindow() || w->parentWidget()) return;
    if (!qobject_cast<QDialog *>(w) && w->windowType() != Qt::Dialog && w->windowType() != Qt::Sheet) return;
    QWindow *h = w->windowHandle();
    // A dialog that follows another one at once comes before its opener is active again.
    QWidget *opener = QApplication::activeWindow();
    if (!opener && g_lastActive && g_lastActive->isVisible()) opener = g_lastActive;
    if (!h || !opener || opener == w || !opener->windowHandle()) return;
    if (h->transientParent() != opener->windowHandle()) h->setTransientParent(opener->windowHandle());
}
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void TApplication::SetErrorReporter(std::function<void(const QString &)> reporter)
{
    g_reporter = std::move(reporter);
}

void TApplication::ReportError(const QString &text)
{
    if (ErrorLog) ErrorLog(QStringLiteral("Error: ") + text);
    if (g_reporter)
        g_reporter(text);
    else
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // Sent before the window is mapped: the window manager sees the owner at once.
        if (receiver->isWidgetType()) {
            auto *w = static_cast<QWidget *>(receiver);
            if (event->type() == QEvent::Show) AttachToOpener(w);
            if (event->type() == QEvent::WindowActivate && w->isWindow()) g_lastActive = w;
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportError(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("Unknown error"));
    }
    return false;
}
