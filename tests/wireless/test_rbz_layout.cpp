// The controller window's commands stay where they are while the controller's answers show and
// hide the controls beside them, so that a click aimed at a command never lands on another control.
#include <QApplication>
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
    FormRbz->EndPauseMs = 20;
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
