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
#include <QTimer>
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

// A form of a fixed border has its size fixed while it shows (the window manager then offers no
// resize), keeps it fixed when code sizes it, and is free again once hidden. A sizeable one is
// never fixed.
TEST(FormState, AFixedBorderFixesTheSizeWhileShown)
{
    for (const TBorderStyle b : {bsSingle, bsDialog, bsToolWindow, bsSizeable}) {
        SCOPED_TRACE(int(b));
        const bool fixed = b != bsSizeable;
        TForm form;
        form.SetBorderStyle(b);
        form.setMinimumSize(50, 40);
        form.resize(320, 200);
        form.Show();
        EXPECT_EQ(form.minimumSize() == form.maximumSize(), fixed);
        EXPECT_EQ(form.size(), QSize(320, 200));
        form.SetSize(360, 180);
        EXPECT_EQ(form.size(), QSize(360, 180));
        EXPECT_EQ(form.minimumSize() == QSize(360, 180), fixed);
        form.SetBounds(10, 10, 300, 150);
        EXPECT_EQ(form.size(), QSize(300, 150));
        form.hide();
        EXPECT_EQ(form.minimumSize(), QSize(50, 40));
        form.resize(400, 300);
        EXPECT_EQ(form.size(), QSize(400, 300));
    }
}

// A plain form shown modally is a dialog from then on: the display marks only dialogs (and
// tool windows) as belonging to another window.
TEST(FormState, AFormShownModallyIsADialog)
{
    TForm form;
    ASSERT_EQ(form.windowType(), Qt::Window);
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(form.windowType(), Qt::Dialog);
        EXPECT_TRUE(form.isVisible());
        form.SetModalResult(mrOk);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.windowType(), Qt::Dialog);
}
