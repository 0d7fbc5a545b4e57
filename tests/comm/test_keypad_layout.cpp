// The on-line keypads' boards: every legend clear of every lamp beside it and whole inside its
// board, with the program's font (offscreen). Covers every board of the KV-10, KV-5 and KV-6
// keypads; the keys and LED pictures are checked the same way, the details grid is left out.
#include <gtest/gtest.h>
#include <QApplication>
#include "comm/UnitKPD.h"
#include "comm/UnitKeypad5.h"
#include "comm/UnitKeypad6.h"
#include "core/UnitConst.h"
#include "platform/TZShape.h"
#include "platform/VclControls.h"
#include "shell/Startup.h"
#include "tests/common/Shots.h"

namespace {
struct KeypadLayout : ::testing::TestWithParam<const char *> {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
    }
    void TearDown() override { DestroyStartupWindows(); }
    QWidget *Keypad() const
    {
        const QString name = QString::fromLatin1(GetParam());
        if (name == QLatin1String("kv10")) return FormKeypad;
        if (name == QLatin1String("kv5")) return FormKeypad5;
        return FormKeypad6;
    }
};

QString KeypadPartText(const QWidget *w)
{
    const auto *l = qobject_cast<const QLabel *>(w);
    const QRect g = w->geometry();
    return (l ? QLatin1Char('"') + l->text() + QLatin1Char('"') : w->objectName()) +
           QStringLiteral(" %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}
}  // namespace

TEST_P(KeypadLayout, EveryLegendClearsItsLampsAndFitsItsBoard)
{
    QWidget *w = Keypad();
    ASSERT_NE(w, nullptr);
    w->show();
    QApplication::processEvents();
    int legends = 0;
    for (QWidget *board : w->findChildren<QWidget *>()) {
        QList<QWidget *> labels, lamps;
        for (QObject *o : board->children()) {
            auto *c = qobject_cast<QWidget *>(o);
            if (!c || c->isHidden()) continue;
            if (qobject_cast<QLabel *>(c) && !qobject_cast<QLabel *>(c)->text().trimmed().isEmpty()) labels << c;
            if (dynamic_cast<TZShape *>(c)) lamps << c;
        }
        if (lamps.isEmpty()) continue;
        for (QWidget *l : labels) {
            ++legends;
            EXPECT_TRUE(board->rect().contains(l->geometry())) << KeypadPartText(l).toStdString() << " outside " << KeypadPartText(board).toStdString();
            for (QWidget *s : lamps)
                EXPECT_FALSE(l->geometry().intersects(s->geometry())) << KeypadPartText(l).toStdString() << " on " << KeypadPartText(s).toStdString();
        }
    }
    EXPECT_GT(legends, 10);
    EXPECT_TRUE(KeepShot(w, QString::fromLatin1(GetParam()) + QStringLiteral("_keypad_layout.png")));
    w->hide();
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeypadLayout, ::testing::Values("kv10", "kv5", "kv6"));
