// The program's help: one HTML file per language beside the program, its
// contents first and a topic for each help context, anchored by the number.
// "Pomoc" shows the contents; F1 shows the topic of the focused control's help
// context (its nearest parent with one), or the contents when none has one.
#pragma once
#include <QPointer>
#include "platform/VclControls.h"
#include "platform/VclForm.h"

class QTextBrowser;

// The help file of the application (set from the edition code at start-up).
extern QString ApplicationHelpFile;

constexpr int HelpContentsContext = 10;  // the main window's context: the contents

class TFormHelp : public TForm {
public:
    explicit TFormHelp(QWidget *parent = nullptr);

    QTextBrowser *Browser = nullptr;
    TButton *BtnContents = nullptr, *BtnBack = nullptr, *BtnForward = nullptr;

    // Loads the file when it is not the one shown and goes to the topic;
    // false (nothing shown) when the file cannot be read.
    bool ShowTopic(const QString &file, int context);
    int Context() const { return m_context; }
    QString File() const { return m_file; }

private:
    QString m_file;
    int m_context = 0;
};

extern QPointer<TFormHelp> FormHelp;

// Shows the topic of the context in the application's help file (the contents
// for 0 or a number without a topic); an unreadable file is reported.
void ShowHelp(int context);
// The context F1 shows for a widget: its own, its window type's, or its
// nearest parent's; 0 when none has one.
int HelpContextFor(const QWidget *w);
// F1 anywhere in the program shows help for the focused control.
void InstallHelpKey();
