// The controller window's commands stay where they are while the controller's answers show and
// hide the controls beside them, so that a click aimed at a command never lands on another control.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include "tests/common/Shots.h"
#include "tests/wireless/RbzFixture.h"

namespace {
QList<QRect> CommandPlaces()
{
    QList<QRect> places;
    for (QWidget *b : {static_cast<QWidget *>(FormRbz->BitBtn2), static_cast<QWidget *>(FormRbz->BitBtn4),
                       static_cast<QWidget *>(FormRbz->BitBtn5), static_cast<QWidget *>(FormRbz->BitBtn6),
                       static_cast<QWidget *>(FormRbz->BitBtn7), static_cast<QWidget *>(FormRbz->SG_WE),
                       static_cast<QWidget *>(FormRbz->SG_WY)})
        places << QRect(b->mapTo(FormRbz, QPoint(0, 0)), b->size());
    return places;
}
}  // namespace

TEST_F(RbzTest, CommandsKeepTheirPlacesWhenTheReadAndTheStatusShowControls)
{
    Form1->Zuruvurad1Click(nullptr);
    ASSERT_NE(FormRbz, nullptr);
    FormRbz->Session().EndPauseMs = 20;
    FormRbz->resize(1150, 760);
    QApplication::processEvents();
    const QList<QRect> before = CommandPlaces();
    ASSERT_FALSE(FormRbz->RB_NC->isVisible());

    // The first read: a controller of version 1.06 has the NO/NC choice of its inputs.
    ASSERT_TRUE(WaitRead());
    QApplication::processEvents();
    ASSERT_TRUE(FormRbz->RB_NC->isVisible());
    EXPECT_EQ(CommandPlaces(), before);

    // The test-mode lamp beside "Tryb testowy" comes and goes with the status.
    for (bool test : {true, false}) {
        dev.TestMode = test;
        ASSERT_TRUE(WaitFor([test] { return FormRbz->Image2->isVisible() == test; }, 15000));
        QApplication::processEvents();
        EXPECT_EQ(CommandPlaces(), before) << test;
    }
}

// In the main window at its default size the window scrolls to every control at its right
// edge: the signalling options, "Synchronizuj" and "Usuń urządzenie".
TEST_F(RbzTest, EveryControlCanBeScrolledToInTheDefaultMainWindow)
{
    Form1->resize(960, 600);
    Form1->Zuruvurad1Click(nullptr);
    ASSERT_NE(FormRbz, nullptr);
    FormRbz->Session().EndPauseMs = 20;
    ASSERT_TRUE(WaitRead());
    QApplication::processEvents();
    KeepShot(Form1, QStringLiteral("rbz_960x600.png"));
    // The window stands inside the main window's area, maximised.
    auto *sub = qobject_cast<QMdiSubWindow *>(FormRbz->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    ASSERT_NE(sub->mdiArea(), nullptr);
    EXPECT_TRUE(sub->mdiArea()->viewport()->rect().contains(sub->geometry()));
    auto *scroll = FormRbz->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QWidget *view = scroll->viewport();
    ASSERT_TRUE(view->isVisible());
    const QRect window = QRect(Form1->mapToGlobal(QPoint(0, 0)), Form1->size());
    const std::pair<const char *, QWidget *> controls[] = {{"GroupBox3", FormRbz->GroupBox3}, {"BitBtn4", FormRbz->BitBtn4},
                                                           {"BitBtn6", FormRbz->BitBtn6}, {"BitBtn7", FormRbz->BitBtn7},
                                                           {"GroupBox6", FormRbz->GroupBox6}};
    for (const auto &[name, w] : controls) {
        // Scrolled into view, the whole control shows inside the view and the main window.
        scroll->ensureWidgetVisible(w, 0, 0);
        QApplication::processEvents();
        const QRect inView(w->mapTo(view, QPoint(0, 0)), w->size());
        EXPECT_TRUE(view->rect().contains(inView)) << name << " " << inView.x() << "," << inView.y()
                                                   << " " << inView.width() << "x" << inView.height() << " in " << view->width()
                                                   << "x" << view->height();
        EXPECT_TRUE(window.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()))) << name;
        KeepShot(Form1, QStringLiteral("rbz_960x600_%1.png").arg(QLatin1String(name)));
    }
}
