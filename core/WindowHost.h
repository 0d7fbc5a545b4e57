// What the layers below the shell need of the main window, whoever they are:
// the shell fills it in at start-up; an empty member does nothing (no window).
#pragma once
#include <functional>
#include <QString>

class QMdiArea;

struct TWindowHost {
    std::function<void()> ShowDeferredMessage;  // the message a transfer left behind
    std::function<void()> PanelChanged;         // the image changed: title, menus, save question
    std::function<void(int panel, const QString &text)> StatusText;
    std::function<int(const QString &path)> LoadDataFile;  // opens a data file: 1 done
    std::function<QMdiArea *()> MdiArea;        // where the editors open (none: top level)
    std::function<void(const QString &text)> PrintState;  // a print being handed over (empty: none)
};
TWindowHost &WindowHost();

// The member called when it is set.
template <class F, class... A> void CallHost(const F &f, A &&...a)
{
    if (f) f(std::forward<A>(a)...);
}
