// Help-context numbers of windows and controls, as the class library kept them:
// a control without its own number takes that of its nearest parent with one.
#pragma once

class QWidget;

void SetHelpContext(QWidget *w, int context);
// The widget's own number; 0 when it has none.
int HelpContextOf(const QWidget *w);
// The number of the widget or of its nearest parent with one; 0 when none has.
int FindHelpContext(const QWidget *w);
