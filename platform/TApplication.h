// The application object: catches our range error and any standard exception
// escaping an event handler, reports it and lets the program go on.
#pragma once
#include <functional>
#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // How a caught error is shown; the default is an error box with the error sound.
    static void SetErrorReporter(std::function<void(const QString &)> reporter);
    static void ReportError(const QString &text);
    // Where a caught error is also logged ("Error: " and the text); the log sets it.
    using TErrorLog = void (*)(const QString &line);
    static inline constinit TErrorLog ErrorLog = nullptr;

    // Ends the program from whatever state it is in: every running event loop returns now
    // (no window is asked whether it may close), a loop started later returns at once, our
    // boxes, file and input dialogs and modal forms are no longer shown (each gives its
    // Cancel or No answer), and every window is hidden.
    static void EndNow(int returnCode);
    // The end is decided (an end by a signal): from now no box or dialog waits for anyone.
    static void MarkEnding();
    static bool Ending();
    // For tests: the program goes on after an EndNow whose loops have returned.
    static void ResetEnding();
};
