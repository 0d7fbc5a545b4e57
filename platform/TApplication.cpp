#include "platform/TApplication.h"
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include "platform/T10Dlg.h"
#include "platform/T10Error.h"

namespace {
std::function<void(const QString &)> g_reporter;
bool g_ending = false;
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

void TApplication::EndNow(int returnCode)
{
    g_ending = true;
    // Unlike quit(), which a window refusing its close cancels, this ends every loop running.
    QCoreApplication::exit(returnCode);
    // The main loop clears the request as it starts: one that had not run yet is asked again.
    QTimer::singleShot(0, qApp, [returnCode] {
        if (g_ending) QCoreApplication::exit(returnCode);
    });
    QList<QPointer<QWidget>> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown << w;
    for (const QPointer<QWidget> &w : shown)
        if (w) w->hide();
}

void TApplication::MarkEnding() { g_ending = true; }

bool TApplication::Ending() { return g_ending; }

void TApplication::ResetEnding() { g_ending = false; }

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // Sent before the window is mapped: the window manager sees the owner at once.
        if (receiver->isWidgetType()) {
            auto *w = static_cast<QWidget *>(receiver);
            if (event->type() == QEvent::Show && w->isWindow()) {
                T10Dlg::AttachToOwner(w);
                const bool r = QApplication::notify(receiver, event);
                T10Dlg::AfterShow(w, event->spontaneous());
                return r;
            }
            if (event->type() == QEvent::WindowActivate) T10Dlg::NoteActiveWindow(w);
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportError(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("Unknown error"));
    }
    return false;
}
