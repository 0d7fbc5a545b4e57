// The program's message boxes, file-name dialogs and input box; tests may answer them.
// The boxes' caption and file dialogs are the main window's (DlgHost, set by the shell);
// every dialog and box belongs to the window it is opened over (OwnerFor).
#pragma once
#include <functional>
#include <QString>

class QFileDialog;
class QWidget;

namespace T10Dlg {
// What the boxes take of the main window; empty members: no owner, no caption, a dialog of their own.
struct TDlgHost {
    std::function<QWidget *()> Owner;
    std::function<QString()> Title;
    std::function<QFileDialog *(bool save)> FileDialog;  // the open or save dialog of the window
};
TDlgHost &DlgHost();

// The window a dialog or box showing now belongs to: the active modal window when there is
// one, else the window that opened it (the active window, else the one active last, else the
// main window); for a modal one (or none named), the topmost of our stay-on-top windows that
// stands above that window, so that none of them can cover it. Null when none of them is
// shown; never the dialog itself.
QWidget *OwnerFor(const QWidget *dialog);
// Makes a top-level dialog, tool window or modal window transient for OwnerFor before it is
// mapped, so that the window manager keeps it above that window and places it over it; a
// dialog with a parent keeps its parent's window unless a modal window, or for a modal one
// a stay-on-top window, is above it. The application object runs it for every window as it
// shows (the show event, before the window is mapped), and AfterShow once the window has taken
// that event: a dialog given to another owner than its parent is then centred over its owner,
// and a window shown again by the program is raised above the windows made after it.
void AttachToOwner(QWidget *w);
void AfterShow(QWidget *w, bool spontaneous = false);
// The application object tells which window became active.
void NoteActiveWindow(QWidget *w);

enum Answer { Yes = 1, No = 0, Cancel = -1, Ok = 2 };
enum Kind { Information, Warning, Error, Confirmation };
// Shows a message; returns the button pressed.
int Message(const QString &text, Kind kind, bool yesNo);
// A message box (or the answerer's answer to one) is under way.
bool BoxShowing();
// Test hook: when set, answers every message (text, kind) without showing it.
void SetAnswerer(std::function<int(const QString &, Kind)> answerer);
// Yes/No/Cancel question; returns Yes, No or Cancel (the answerer answers it too).
int MessageYesNoCancel(const QString &text, Kind kind);
// OK/Cancel question; returns Ok or Cancel.
int MessageOkCancel(const QString &text, Kind kind);
// File-name dialogs of the file commands; tests may answer them.
struct TFileQuery {
    bool Save = false;
    QString Title;
    QString Filter;   // "text|patterns|text|patterns", patterns joined by ';'
    QString Folder;   // start folder
    QString Name;     // proposed name
    QString DefaultExt;  // added (after a dot) to a chosen name that has no extension
    // The dialog asks before a chosen file that exists is replaced; off where the caller writes
    // another name than the one chosen and asks for that one itself.
    bool AskReplace = true;
};
// The chosen path, or an empty text on Cancel.
QString AskFileName(const TFileQuery &q);
void SetFileAnswerer(std::function<QString(const TFileQuery &)> answerer);
// Every file dialog of the program: icons and types by name, so listing a folder opens no file.
QFileDialog *NewFileDialog(QWidget *parent, const QString &title = QString(), const QString &folder = QString());
void NameOnlyIcons(QFileDialog *d);
// A folder chosen in such a dialog (folders only); an empty text on Cancel.
QString AskFolder(QWidget *owner, const QString &title, const QString &start);
// Input box (title, prompt, text in and out); false on Cancel. Tests may answer it.
bool InputQuery(const QString &title, const QString &prompt, QString &value);
void SetInputAnswerer(std::function<bool(const QString &title, const QString &prompt, QString &value)> answerer);
}
