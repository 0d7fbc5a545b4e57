// The page preview's keys, wherever the focus is: PageDown and PageUp turn the page, Return
// presses "Drukuj" (or the button that has the focus, as in every dialog).
#include <gtest/gtest.h>
#include <functional>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include "core/PrintDialogs.h"
#include "core/PrintTarget.h"
#include "tests/common/UiInput.h"

namespace {
enum class TFocus { Opening, Sheet, Prev, Next, Print, Close };
// Printed and Closed both leave the page where it was; the print count and the window's visibility
// tell them apart.
enum class TAfter { PageDown, PageUp, Printed, Closed };

struct PreviewKeyRow {
    const char *name;
    TFocus focus;
    int key;
    TAfter after;
};
// GoogleTest finds this overload by argument type and shows the row's name in messages instead of
// the struct's raw bytes.
void PrintTo(const PreviewKeyRow &r, std::ostream *os) { *os << r.name; }

struct PreviewKeys : ::testing::TestWithParam<PreviewKeyRow> {};

// Keeps the event loop running while it polls, since focus and layout changes arrive as events. It
// gives up after 10 seconds, and the last call to state decides, so a condition met at the very
// end still counts.
bool PreviewWaitFor(const std::function<bool()> &state)
{
    QElapsedTimer t;
    t.start();
    while (!state() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return state();
}

// Page keys act the same for each focus. Return depends on it: Prev, Next and Close press
// themselves, while the opening focus, the sheet and Print lead to printing.
const PreviewKeyRow PreviewKeyRows[] = {
    {"opening-pagedown", TFocus::Opening, Qt::Key_PageDown, TAfter::PageDown},
    {"opening-pageup", TFocus::Opening, Qt::Key_PageUp, TAfter::PageUp},
    {"opening-return", TFocus::Opening, Qt::Key_Return, TAfter::Printed},
    {"sheet-pagedown", TFocus::Sheet, Qt::Key_PageDown, TAfter::PageDown},
    {"sheet-pageup", TFocus::Sheet, Qt::Key_PageUp, TAfter::PageUp},
    {"sheet-return", TFocus::Sheet, Qt::Key_Return, TAfter::Printed},
    {"prev-pagedown", TFocus::Prev, Qt::Key_PageDown, TAfter::PageDown},
    {"prev-pageup", TFocus::Prev, Qt::Key_PageUp, TAfter::PageUp},
    {"prev-return", TFocus::Prev, Qt::Key_Return, TAfter::PageUp},  // the focused button's own
    {"next-pagedown", TFocus::Next, Qt::Key_PageDown, TAfter::PageDown},
    {"next-pageup", TFocus::Next, Qt::Key_PageUp, TAfter::PageUp},
    {"next-return", TFocus::Next, Qt::Key_Return, TAfter::PageDown},
    {"print-pagedown", TFocus::Print, Qt::Key_PageDown, TAfter::PageDown},
    {"print-pageup", TFocus::Print, Qt::Key_PageUp, TAfter::PageUp},
    {"print-return", TFocus::Print, Qt::Key_Return, TAfter::Printed},
    {"close-pagedown", TFocus::Close, Qt::Key_PageDown, TAfter::PageDown},
    {"close-pageup", TFocus::Close, Qt::Key_PageUp, TAfter::PageUp},
    {"close-return", TFocus::Close, Qt::Key_Return, TAfter::Closed},
};

TEST_P(PreviewKeys, PageKeysTurnThePageAndReturnPrints)
{
    const PreviewKeyRow &row = GetParam();
    TPrintPages pages;
    pages.Pages = 3;
    TPagePreview preview(nullptr, QStringLiteral("Podgląd wydruku"), pages);
    int printed = 0;
    // A counter rather than a flag, so that one key press printing twice would fail too.
    preview.OnPrint = [&] { ++printed; };
    preview.show();
    preview.activateWindow();
    // Focus arrives only once the window is active. Without this wait the Opening case could pick
    // up a null focus widget below.
    ASSERT_TRUE(PreviewWaitFor([&] { return preview.isVisible() && QApplication::focusWidget() && QApplication::focusWidget()->window() == &preview; }));
    auto *scroll = preview.findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    // The middle page, so that both ways show; the sheet taller than its view, so that a
    // scroll would show too.
    preview.resize(400, 300);
    preview.ShowPage(2);
    ASSERT_TRUE(PreviewWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    QWidget *focus = nullptr;
    switch (row.focus) {
    // Whatever widget the preview itself focused on opening; nothing has moved the focus since.
    case TFocus::Opening: focus = QApplication::focusWidget(); break;
    case TFocus::Sheet: focus = scroll; break;
    case TFocus::Prev: focus = preview.PrevButton; break;
    case TFocus::Next: focus = preview.NextButton; break;
    case TFocus::Print: focus = preview.PrintButton; break;
    case TFocus::Close: focus = preview.CloseButton; break;
    }
    focus->setFocus();
    ASSERT_TRUE(PreviewWaitFor([&] { return QApplication::focusWidget() == focus; }));
    // Return carries the text a real key press would have, a carriage return; the page keys carry
    // none.
    ui::ShortcutKey(focus, row.key, Qt::NoModifier, row.key == Qt::Key_Return ? QStringLiteral("\r") : QString());
    QCoreApplication::processEvents();
    // Starting from page 2, PageDown must give 3 and PageUp 1; printing or closing stays on 2.
    const int page = row.after == TAfter::PageDown ? 3 : row.after == TAfter::PageUp ? 1 : 2;
    EXPECT_EQ(preview.Page(), page);
    // The scroll bar has room to move, as awaited above, so 0 shows that the key did not reach the
    // scroll area as a scroll.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "the sheet scrolled";
    EXPECT_EQ(printed, row.after == TAfter::Printed ? 1 : 0);
    EXPECT_EQ(preview.isVisible(), row.after != TAfter::Closed);
}

INSTANTIATE_TEST_SUITE_P(FocusAndKey, PreviewKeys, ::testing::ValuesIn(PreviewKeyRows),
                         [](const ::testing::TestParamInfo<PreviewKeyRow> &i) {
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, so opening-pagedown becomes opening_pagedown. Names must
                             // also stay unique across the rows.
                             std::string n = i.param.name;
                             for (char &c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });
}  // namespace
