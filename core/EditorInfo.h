// The info area of the current data file as the editors' info memo shows it,
// and the MDI child helpers the editors and the main window share.
#pragma once
#include <QString>
#include "platform/VclForm.h"

class QPlainTextEdit;
class QWidget;
class QMdiSubWindow;
class TMemo;

// Clears the memo and fills it from the info area of DataFileRecord.
void ShowInfoArea(QPlainTextEdit *memo);
// Stores the memo's text (at most 500 characters) into the info area.
void StoreInfoArea(const QPlainTextEdit *memo);

// The editors' info page on `page`: Memo2, read-only, for the labels, beside Memo1, the info area
// (500 characters); both in Liberation Mono.
void BuildInfoMemos(QWidget *page, TMemo *&memo1, TMemo *&memo2);
// Memo2's labels beside the lines of Memo1 they suggest (the 1st, 3rd, 7th and 15th).
void SetInfoMemoLabels(TMemo *memo2);

// An editor's global goes with the editor's close or deletion, so that the next command opens a new
// editor at once, and the editor's report builders go with it.
template <class TEditor> void ReleaseEditor(TEditor *&global, TEditor *self)
{
    if (global != self) return;
    global = nullptr;
    self->UnregisterReports();
}

// An editor window's own events: show and activation to the editor's handlers; a close frees the
// window and releases its global at once (ReleaseEditor).
template <class TEditor> void WireEditorEvents(TEditor *self, TEditor *&global)
{
    self->OnShow = [self](TObject *s) { self->FormShow(s); };
    self->OnActivate = [self](TObject *s) { self->FormActivate(s); };
    self->OnClose = [self, &global](TObject *, TCloseAction &a) {
        a = caFree;
        ReleaseEditor(global, self);
    };
}

// Puts a window into the main window's MDI area (top level when there is none) and shows it.
// A window kept when the user closes it is only hidden (freeOnClose false).
QMdiSubWindow *ShowMdiChild(QWidget *w, bool freeOnClose = true);
// Whether the window exists and shows.
bool FormShowing(const QWidget *w);
// Closes an editor window (its frame when it is an MDI child).
void CloseForm(QWidget *w);
