// The editors inside the main window at its default size: every page either fits or scrolls to
// each of its controls, no control of a layout lies over another, and grid columns are as wide
// as their texts in our font.
#include <functional>
#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "comm/UnitKeypad6.h"
#include "core/Encodings.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane5.h"
#include "kv5kv6/UnitDane6.h"
#include "platform/VclControls.h"
#include "platform/VclGrid.h"
#include "shell/AppIdle.h"
#include "core/EditorInfo.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/shell/ShellTestUtil.h"
#include "wireless/UnitRadio.h"
#include "wireless/UnitZuruvurad.h"

namespace {
QString NameOf(const QWidget *w)
{
    QString path;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        const QString n = p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName();
        path = path.isEmpty() ? n : n + QLatin1Char('/') + path;
        if (qobject_cast<const QMdiSubWindow *>(p)) break;
    }
    return path;
}

bool InLayout(const QLayout *l, const QWidget *w)
{
    if (!l) return false;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem *it = l->itemAt(i);
        if (it->widget() == w || InLayout(it->layout(), w)) return true;
    }
    return false;
}

bool InsideGrid(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (dynamic_cast<const TStringGrid *>(p)) return true;
    return false;
}

// What of the shown controls under `top` the user cannot see or reach: a control outside what its
// parent shows (unless the parent is a scroll area's view that scrolls to it), and controls of one
// layout lying over each other.
QStringList CutControls(QWidget *top)
{
    QStringList faults;
    QList<QWidget *> all = top->findChildren<QWidget *>();
    all.prepend(top);
    for (QWidget *w : all) {
        if (!w->isVisible() || w == top->window() || InsideGrid(w)) continue;
        QWidget *p = w->parentWidget();
        if (!p) continue;
        auto *scroll = qobject_cast<QScrollArea *>(p->parentWidget());
        if (scroll && scroll->viewport() == p) {
            const bool wide = w->width() > p->width(), high = w->height() > p->height();
            if ((wide && scroll->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) ||
                (high && scroll->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) ||
                (wide && scroll->horizontalScrollBar()->maximum() < w->width() - p->width()) ||
                (high && scroll->verticalScrollBar()->maximum() < w->height() - p->height()))
                faults << NameOf(w) + QStringLiteral(" out of reach");
            continue;
        }
        if (qobject_cast<QAbstractScrollArea *>(p->parentWidget()) &&
            static_cast<QAbstractScrollArea *>(p->parentWidget())->viewport() == p)
            continue;  // the scrolled content of a list or a text box
        if (!p->rect().contains(w->geometry()))
            faults << NameOf(w) + QStringLiteral(" cut: ") + QString::number(w->x()) + QLatin1Char(',') +
                          QString::number(w->y()) + QLatin1Char(' ') + QString::number(w->width()) + QLatin1Char('x') +
                          QString::number(w->height()) + QStringLiteral(" in ") + QString::number(p->width()) +
                          QLatin1Char('x') + QString::number(p->height());
        if (!InLayout(p->layout(), w)) continue;
        for (QWidget *o : p->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (o != w && o->isVisible() && InLayout(p->layout(), o) && w < o && w->geometry().intersects(o->geometry()))
                faults << NameOf(w) + QStringLiteral(" over ") + o->objectName();
    }
    return faults;
}

// The page controls' pages of an editor, nested ones after the page that holds them.
QList<TTabSheet *> PagesOf(QWidget *editor)
{
    QList<TTabSheet *> pages;
    for (QWidget *w : editor->findChildren<QWidget *>())
        if (auto *t = dynamic_cast<TTabSheet *>(w); t && t->PageControl() && t->TabVisible()) pages << t;
    return pages;
}

void ShowPage(TTabSheet *t)
{
    for (QWidget *p = t; p; p = p->parentWidget())
        if (auto *sheet = dynamic_cast<TTabSheet *>(p)) sheet->PageControl()->SetActivePage(sheet);
    QApplication::processEvents();
}

struct EditorLayoutTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        AppIdle::Remove();
        Form1->Tag = 0;
        Form1->resize(960, 600);  // the main window's default size
        Form1->show();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([](const QString &, T10Dlg::Kind) { return int(T10Dlg::No); });
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    // Every page of the editor, maximised in the main window, as the user sees it.
    QStringList Faults(QWidget *editor)
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
        if (!sub) return {QStringLiteral("not in the main window")};
        sub->showMaximized();
        QApplication::processEvents();
        QSet<QString> faults;
        const QList<TTabSheet *> pages = PagesOf(editor);
        if (pages.isEmpty())
            for (const QString &f : CutControls(sub)) faults << f;
        for (TTabSheet *t : pages) {
            ShowPage(t);
            for (const QString &f : CutControls(sub)) faults << t->Caption() + QStringLiteral(": ") + f;
        }
        QStringList list = faults.values();
        list.sort();
        return list;
    }
};

struct Editor {
    const char *item;   // the "Nowy" menu item
    const char *version;  // a CMX module version shown, or none
    std::function<QWidget *()> window;
};
}  // namespace

// The main window at its default size: every editor page of every model either fits or
// scrolls to each control, and no control of a layout covers another.
TEST_F(EditorLayoutTest, EveryEditorPageFitsOrScrollsAtTheDefaultWindowSize)
{
    auto dn = [] { return static_cast<QWidget *>(FormDn); };
    auto kv5 = [] { return static_cast<QWidget *>(FormKV5); };
    auto kv6 = [] { return static_cast<QWidget *>(FormKV6); };
    auto cmx = [] { return static_cast<QWidget *>(FormCMX4); };
    const Editor editors[] = {
        {"KV10V21", nullptr, dn},        {"KV10V31", nullptr, dn},     {"KV10V4plus1", nullptr, dn},
        {"KV10v461", nullptr, dn},       {"KV51", nullptr, kv5},       {"KV5V1081", nullptr, kv5},
        {"KV6V21", nullptr, kv6},        {"KV6V4plus1", nullptr, kv6}, {"KV6v61", nullptr, kv6},
        {"ModuCMX41", nullptr, cmx},     {"ModuCMX41", "4.10", cmx},   {"ModuCMX41", "1.09", cmx},
        {"ModuCMX41", "2.09", cmx},
        {"ObdiornikradiowyWR24K1", nullptr, [] { return static_cast<QWidget *>(FormRadio); }},
        {"Zuruvurad1", nullptr, [] { return static_cast<QWidget *>(FormRbz); }},
    };
    for (const Editor &e : editors) {
        SCOPED_TRACE(std::string(e.item) + " " + (e.version ? e.version : ""));
        QAction *a = FindAction(QString::fromLatin1(e.item));
        ASSERT_NE(a, nullptr);
        a->trigger();
        QApplication::processEvents();
        QWidget *w = e.window();
        ASSERT_NE(w, nullptr);
        if (e.version) FormCMX4->ApplyModuleVersion(QString::fromLatin1(e.version));
        const QStringList faults = Faults(w);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        CloseForm(w);
        QApplication::processEvents();
    }
}

namespace {
// Cells whose text is wider than its column in the grid's font (2 pixels kept on each side).
QStringList CutCells(const TStringGrid *g)
{
    QStringList cut;
    const QFontMetrics fm(g->font());
    for (int c = 0; c < g->ColCount(); ++c)
        for (int r = 0; r < g->RowCount(); ++r) {
            QString t = g->Cells(c, r);
            while (t.endsWith(QLatin1Char(' '))) t.chop(1);
            if (!t.isEmpty() && fm.horizontalAdvance(t) + 4 > g->ColWidths(c))
                cut << g->objectName() + QStringLiteral(" \"") + t + QStringLiteral("\" ") +
                           QString::number(fm.horizontalAdvance(t)) + QStringLiteral(" in ") + QString::number(g->ColWidths(c));
        }
    return cut;
}
}  // namespace

// The KV-5 inputs and code grids show every heading, caption and value whole: each column is as
// wide as its texts in our font, whatever line type and reaction the inputs store.
TEST_F(EditorLayoutTest, Kv5GridColumnsAreAsWideAsTheirTexts)
{
    for (const char *item : {"KV51", "KV5V1081"}) {
        SCOPED_TRACE(item);
        FindAction(QString::fromLatin1(item))->trigger();
        ASSERT_NE(FormKV5, nullptr);
        QList<const TStringGrid *> grids;
        for (QWidget *w : FormKV5->findChildren<QWidget *>())
            if (auto *g = dynamic_cast<const TStringGrid *>(w)) grids << g;
        ASSERT_FALSE(grids.isEmpty());
        const int rec = kv10::Addr(pv::TypCzWe0, 0, 4), filter = kv10::Addr(pv::FltrWe0, 0);
        ASSERT_GE(rec, 0);
        ASSERT_GE(filter, 0);
        QStringList cut;
        for (int v = 0; v < 256; v += 17) {  // every line type and reaction nibble, times and filters
            PanelImage[rec] = std::uint8_t(v);
            PanelImage[rec + 1] = std::uint8_t(255 - v);
            PanelImage[filter] = std::uint8_t(v);
            for (TTabSheet *t : PagesOf(FormKV5)) {
                ShowPage(t);
                FormKV5->PageControl1Change();
            }
            for (const TStringGrid *g : grids) cut << CutCells(g);
        }
        cut.removeDuplicates();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        CloseForm(FormKV5);
        QApplication::processEvents();
    }
}

// The KV-6 keypad's output legends show each of their texts whole, inside the output board,
// and the board inside the keypad window at its full width.
TEST_F(EditorLayoutTest, Kv6KeypadOutputLegendsShowTheirLongestText)
{
    TFormkeypad6 *k = FormKeypad6;
    ASSERT_NE(k, nullptr);
    for (TLabel *l : k->SW) {
        const QFontMetrics fm(l->font());
        for (const char *t : {"włączone", "wyłączone", "przeciążone", "brak obciążenia"})
            EXPECT_GE(l->contentsRect().width(), fm.horizontalAdvance(QString::fromUtf8(t))) << t;
        EXPECT_TRUE(k->PanelWy->rect().contains(l->geometry())) << l->geometry().right() << " " << k->PanelWy->width();
    }
    EXPECT_LE(k->PanelWy->geometry().right(), k->FullWidth - 1);
    EXPECT_EQ(k->width(), k->FullWidth);
}

TEST_F(EditorLayoutTest, CmxPhoneNumberHeadingsAreAsWideAsTheirTexts)
{
    for (const char *version : {"4.05", "4.10"}) {
        SCOPED_TRACE(version);
        FindAction(QStringLiteral("ModuCMX41"))->trigger();
        ASSERT_NE(FormCMX4, nullptr);
        FormCMX4->ApplyModuleVersion(QString::fromLatin1(version));
        auto *grid = FormCMX4->findChild<TStringGrid *>(QStringLiteral("ST_telPow"));
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(CutCells(grid).isEmpty()) << CutCells(grid).join(QLatin1Char('\n')).toStdString();
        CloseForm(FormCMX4);
        QApplication::processEvents();
    }
}
