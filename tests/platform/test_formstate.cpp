// A form's window state and caption set from code: a value the form already
// has changes nothing, so a handler that sets them on the change they cause
// (an MDI child maximising itself on activation) runs once.
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include "platform/VclForm.h"
#include "tests/devices/Pty.h"

namespace {

// Counts the events a form's changes send it.
struct TChanges : QObject {
    int states = 0, titles = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::WindowStateChange) ++states;
        if (e->type() == QEvent::WindowTitleChange) ++titles;
        return false;
    }
};
}  // namespace

TEST(FormState, AnActiveMaximisedChildSetToItsOwnStateAndCaptionChangesNothing)
{
    QMdiArea area;
    area.resize(600, 400);
    TForm form;
    int activations = 0;
    // As the editors do: each activation maximises the form and empties its caption.
    form.OnActivate = [&](TObject *) {
        ++activations;
        form.SetCaption(QString());
        form.SetWindowState(wsMaximized);
    };
    QMdiSubWindow *sub = area.addSubWindow(&form);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return area.isActiveWindow(); }));
    sub->show();
    area.setActiveSubWindow(sub);
    ASSERT_TRUE(WaitFor([&] { return sub->isMaximized() && area.activeSubWindow() == sub; }));
    ASSERT_TRUE(WaitFor([&] { return activations > 0; }));
    QCoreApplication::processEvents();

    TChanges frame, own;
    sub->installEventFilter(&frame);
    form.installEventFilter(&own);
    const int before = activations;
    const struct {
        const char *what;
        std::function<void()> set;
    } rows[] = {
        {"maximised again", [&] { form.SetWindowState(wsMaximized); }},
        {"the empty caption again", [&] { form.SetCaption(QString()); }},
        {"a caption twice", [&] { form.SetCaption(QStringLiteral("A")); form.SetCaption(QStringLiteral("A")); }},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        frame.states = own.titles = 0;
        const QString was = form.Caption();
        r.set();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.states, 0);
        EXPECT_EQ(own.titles, form.Caption() == was ? 0 : 1);
        EXPECT_EQ(activations, before);
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_EQ(area.activeSubWindow(), sub);
        EXPECT_EQ(form.WindowState(), wsMaximized);
    }
}
