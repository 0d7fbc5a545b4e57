// The input box of the main window's dialogs.
#include <QApplication>
#include <QInputDialog>
#include "shell/Unit1.h"

namespace {
// While set, this function answers InputQuery in place of the box; setting an empty one brings the
// box back.
std::function<bool(const QString &, const QString &, QString &)> g_inputAnswerer;
}

namespace T10Dlg {
void SetInputAnswerer(std::function<bool(const QString &, const QString &, QString &)> answerer)
{
    g_inputAnswerer = std::move(answerer);
}

bool InputQuery(const QString &title, const QString &prompt, QString &value)
{
    if (g_inputAnswerer) return g_inputAnswerer(title, prompt, value);
    bool ok = false;
    const QString t = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, value, &ok);
    // After a cancel the caller's value stays as it was, and false is returned.
    if (ok) value = t;
    return ok;
}
}  // namespace T10Dlg
