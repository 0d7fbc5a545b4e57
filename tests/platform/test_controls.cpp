// Which handlers run when a value changes from code and when a user changes it.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QScrollBar>
#include "tests/common/UiInput.h"
#include "platform/VclForm.h"
#include "platform/VclGauge.h"

namespace {
// Handler returns a closure that points back to this Counter, so the Counter must stay where it is
// while events can still come.
struct Counter {
    int n = 0;
    TObject *sender = nullptr;
    TNotifyEvent Handler()
    {
        return [this](TObject *s) {
            ++n;
            sender = s;
        };
    }
};
}

TEST(ControlEvents, CodeChangesRunTheUserHandlerOnlyWhenTheValueChanges)
{
    TForm f;
    TCheckBox cb(&f);
    TRadioGroup rg(&f);
    TEdit ed(&f);
    TSpinEdit se(&f);
    TMemo memo(&f);
    Counter c1, c2, c3, c4, c5;
    cb.OnClick = c1.Handler();
    rg.Items().Add("a");
    rg.Items().Add("b");
    rg.OnClick = c2.Handler();
    ed.OnChange = c3.Handler();
    // The limits are set before the handler is attached, so any event they cause is not counted.
    se.SetMinValue(0);
    se.SetMaxValue(99);
    se.OnChange = c4.Handler();
    memo.OnChange = c5.Handler();

    cb.SetChecked(true);
    cb.SetChecked(true);
    EXPECT_EQ(c1.n, 1);
    EXPECT_EQ(c1.sender, &cb);
    rg.SetItemIndex(1);
    rg.SetItemIndex(1);
    EXPECT_EQ(c2.n, 1);
    EXPECT_EQ(rg.ItemIndex(), 1);
    rg.SetItemIndex(-1);  // clearing the choice checks nothing: no click
    EXPECT_EQ(c2.n, 1);
    EXPECT_EQ(rg.ItemIndex(), -1);
    // With two items, 0 and 1 are valid and -1 clears; 2 raises, while a combo box takes the same
    // index as no choice.
    EXPECT_THROW(rg.SetItemIndex(2), ERangeError);
    ed.SetText("x");
    ed.SetText("x");
    EXPECT_EQ(c3.n, 1);
    se.SetValue(5);
    se.SetValue(5);
    EXPECT_EQ(c4.n, 1);
    se.SetValue(150);  // clamped to the maximum
    EXPECT_EQ(se.Value(), 99);
    // The value moves from 5 to 99, so the clamped call counts as one more change.
    EXPECT_EQ(c4.n, 2);
    // Two lines set in one call count as one change.
    memo.SetText("a\r\nb");
    EXPECT_EQ(c5.n, 1);
    EXPECT_EQ(memo.Lines().Count(), 2);
    EXPECT_EQ(memo.Text(), "a\r\nb");
}

TEST(ControlEvents, ComboBoxAndPagesSetFromCodeRunNothing)
{
    TForm f;
    TComboBox combo(&f);
    combo.Items().Add("zero");
    combo.Items().Add("one");
    Counter c1, c2;
    combo.OnChange = c1.Handler();
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.ItemIndex(), 1);
    // A text equal to an item selects that item: "zero" is item 0.
    combo.SetText("zero");
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(c1.n, 0);
    combo.SetItemIndex(2);  // out of range: nothing chosen, as the list control does
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(c1.n, 0);

    TPageControl pc(&f);
    TTabSheet t1(&pc, "A"), t2(&pc, "B");
    pc.OnChange = c2.Handler();
    pc.SetActivePage(&t2);
    EXPECT_EQ(pc.ActivePage(), &t2);
    EXPECT_EQ(c2.n, 0);
    // SetActivePage left page 1 active, so this is a real change of index, without which Qt sends
    // no signal.
    pc.setCurrentIndex(0);  // as the tab bar does for a user's click
    EXPECT_EQ(c2.n, 1);
    // A hidden tab keeps its place among the pages, so its index is still 1.
    t2.SetTabVisible(false);
    EXPECT_FALSE(t2.TabVisible());
    EXPECT_EQ(t2.PageIndex(), 1);
}

TEST(ControlEvents, UserInputRunsHandlersAndKeyFilterCanDropOrChangeKeys)
{
    TForm f;
    f.resize(300, 200);
    TEdit ed(&f);
    TCheckBox cb(&f, "x");
    cb.move(0, 40);
    Counter c1, c2;
    ed.OnChange = c1.Handler();
    cb.OnClick = c2.Handler();
    // The filter gets the key by reference: 0 drops it, another value replaces it. From "aqb", q
    // is dropped and the others become A and B, which makes two changes.
    ed.OnKeyPress = [](TObject *, TKeyChar &k) {
        if (k == 'q') k = 0;
        else k = k.toUpper();
    };
    f.show();
    ed.setFocus();
    ui::Type(&ed, "aqb");
    EXPECT_EQ(ed.Text(), "AB");
    EXPECT_EQ(c1.n, 2);
    ui::Click(&cb);
    EXPECT_TRUE(cb.Checked());
    EXPECT_EQ(c2.n, 1);
}

TEST(ControlEvents, ModalFormEndsWithTheButtonsResult)
{
    TForm f;
    TButton ok(&f, "OK");
    ok.ModalResult = mrOk;
    int clicks = 0;
    ok.OnClick = [&](TObject *) { ++clicks; };
    // ShowModal blocks until the form ends, so the click is queued first and runs from the modal
    // event loop.
    QTimer::singleShot(0, [&] { ok.Click(); });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(clicks, 1);
}

TEST(Gauges, ProgressStaysWithinLimitsAndTagIsFree)
{
    TGauge g;
    g.SetMaxValue(200);
    g.SetProgress(50);
    EXPECT_EQ(g.PercentDone(), 25);
    // 50 + 500 would be 550; the result is held at the maximum of 200, and -3 further down is held
    // at 0.
    g.AddProgress(500);
    EXPECT_EQ(g.Progress(), 200);
    g.SetProgress(-3);
    EXPECT_EQ(g.Progress(), 0);
    g.Tag = -1;
    EXPECT_EQ(g.Tag, -1);
    TPieGauge pie;
    EXPECT_EQ(pie.Kind(), gkPie);
    pie.SetMaxValue(1024);
    pie.SetProgress(512);
    EXPECT_EQ(pie.PercentDone(), 50);
}

TEST(Colours, BgrNumbers)
{
    EXPECT_EQ(ToQColor(clChanged), QColor(255, 157, 157));
    // Red and blue swap places between the two number layouts, so pure red shows a conversion that
    // mixes them up.
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(FromQColor(QColor(0, 255, 0)), clLime);
    TEdit ed;
    EXPECT_EQ(ed.Color(), clWindow);
    ed.SetColor(clChanged);
    EXPECT_EQ(ed.palette().color(QPalette::Base), QColor(255, 157, 157));
    TCheckBox cb;
    EXPECT_EQ(cb.Color(), clBtnFace);
}

TEST(ControlEvents, MemoLimitHoldsForTypingNotForCode)
{
    TMemo memo;
    memo.SetMaxLength(5);
    memo.SetText("1234567");  // code may set a longer text
    EXPECT_EQ(memo.Text(), "1234567");
    // Three of five places are taken, so typing "defg" adds only "de". Adding a line from code
    // afterwards is not limited.
    memo.SetText("abc");
    memo.moveCursor(QTextCursor::End);
    ui::Type(&memo, "defg");
    EXPECT_EQ(memo.Text(), "abcde");
    memo.Lines().Add("x");
    EXPECT_EQ(memo.Text(), "abcde\r\nx");
}

// A progress memo shows its newest line: an added line, or a last line
// rewritten, scrolls the memo to its end; a new text set whole starts at the top.
TEST(ControlEvents, MemoShowsTheLineAddedLast)
{
    TMemo memo;
    memo.resize(200, 60);
    memo.show();
    QScrollBar *bar = memo.verticalScrollBar();
    for (int i = 0; i < 12; ++i) memo.Lines().Add(QStringLiteral("line %1").arg(i));
    QCoreApplication::processEvents();
    // Without this, a memo that needs no scrolling would pass the next check with 0 equal to 0.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    memo.Lines().Put(memo.Lines().Count() - 1, QStringLiteral("last"));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    QStringList other;
    for (int i = 0; i < 12; ++i) other << QStringLiteral("other %1").arg(i);
    memo.Lines().SetList(other);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}
