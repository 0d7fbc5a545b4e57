// Edit masks: what the edit shows and what its Text gives after typed keys,
// for every mask the editors use.
#include <gtest/gtest.h>
#include <functional>
#include <utility>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include "platform/MaskEdit.h"
#include "platform/VclControls.h"
#include "tests/common/UiInput.h"

namespace {
// One row of the table: the mask is set first, then start is assigned, then the keys are typed,
// and the last two fields are compared with EditText() and Text(). A row with empty keys skips the
// typing and checks only how start is laid into the mask.
struct MaskCase {
    const char *mask;
    const char *start;  // Text set from code before typing
    const char *keys;   // typed after selecting all; "\b" is Backspace
    // As shown, with literals, and with the mask's blank character in unfilled positions.
    const char *editText;
    // Literals are left out when the mask's second field is 0; unfilled positions that are kept
    // read as spaces.
    const char *text;
};

// Under "!99 godz. 99 min.;0;_" the keys 1, 2, Backspace, 3 give "13 godz. __ min.": Backspace
// empties the second position and 3 refills it. Typing a literal moves on past it, so "1:30" shows
// as "1_:30". A key that does not fit is dropped: "-x" in mask A leaves x, and the fifth digit of
// "12345" finds no place in 90:00. A typed space stays in the C row "ON 1__" but shows as the
// blank in the c row "A_B_________"; both read back with a space.
const MaskCase kCases[] = {
    {"!99 godz. 99 min.;0;_", "", "1230", "12 godz. 30 min.", "1230"},
    {"!99 godz. 99 min.;0;_", "0830", "", "08 godz. 30 min.", "0830"},
    {"!99 godz. 99 min.;0;_", "", "12\b3", "13 godz. __ min.", "13  "},
    {"!99 godz. 99 min.;0;_", "", "1x", "1_ godz. __ min.", "1   "},
    {"!99 hod. 99 min.;0;_", "", "0105", "01 hod. 05 min.", "0105"},
    {"!99 dni 99 godz. 99 min.;0;_", "", "010203", "01 dni 02 godz. 03 min.", "010203"},
    {"!99 t\\age 99 godz. 99 min.;0;_", "011230", "", "01 tage 12 godz. 30 min.", "011230"},
    {"!99 dny 99 hod. 99 min.;0;_", "", "123456", "12 dny 34 hod. 56 min.", "123456"},
    // With ! only leading empty positions are dropped; trailing ones read as blanks.
    {"99 dni 99 godz. 99 min.;0;_", "", "1", "1_ dni __ godz. __ min.", "1"},
    {"!99:99;1;_", "", "1230", "12:30", "12:30"},
    {"!99:99;1;_", "", "1:30", "1_:30", "1 :30"},
    {"!99:99;1;_", "12:30", "", "12:30", "12:30"},
    {"!99-99;1;_", "", "0105", "01-05", "01-05"},
    {"cccccccccccccccc;; ", "", "Jan K", "Jan K           ", "Jan K"},
    {"cccccccccccccccc;1; ", "", "Kuchnia", "Kuchnia         ", "Kuchnia"},
    {">AA;;", "", "a!b", "AB", "AB"},
    {"90 sek.;1;_", "15 sek.", "5", "5_ sek.", "5  sek."},
    {"90 min.;1;_", "", "45", "45 min.", "45 min."},
    {"0", "", "a7", "7", "7"},
    {"990", "", "12", "12_", "12"},
    {"90:00", "", "12345", "12:34", "12:34"},
    {"A", "", "-x", "x", "x"},
    {"9990", "", "50", "50__", "50"},
    {"09", "", "1", "1_", "1"},
    {"90", "", "99", "99", "99"},
    {"CCCC;0;_", "", "12AB", "12AB", "12AB"},
    {"CC;0; ", "", "A", "A ", "A"},
    {">Aa;; ", "", "b", "B ", "B"},
    {">A-A;1", "", "ab", "A-B", "A-B"},
    {">AA\\-AA\\-AA\\-AA\\-AA\\-AA;0;_", "", "0a1b2c3d4e5f", "0A-1B-2C-3D-4E-5F", "0A1B2C3D4E5F"},
    {"c", "", "#", "#", "#"},
    {"cc", "", "1", "1_", "1"},
    {"9999;0;_", "", "1a2", "12__", "12"},
    {"CCCCCC;0;_", "", "ABC", "ABC___", "ABC"},
    {"009\\ min.", "", "12", "12_ min.", "12  min."},
    {"990 sek.", "", "30", "30_ sek.", "30  sek."},
    {"!999.999.999.999;1; ", "192.168.1.1", "", "192.168.1  .1  ", "192.168.1  .1  "},
    {"9999999;0;_", "", "1234567", "1234567", "1234567"},
    {"cccccccc", "", "12345678", "12345678", "12345678"},
    {"999", "", "7", "7__", "7"},
    {"<LL<>l", "", "ABc", "abc", "abc"},
    {"00", "", "25", "25", "25"},
    {"009\\ sek.", "", "5", "5__ sek.", "5   sek."},
    {"009\\ godz.", "", "127", "127 godz.", "127 godz."},
    {"CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC;0;_", "", "Alarm 1", "Alarm 1_________________________", "Alarm 1"},
    {"cccccccccccc", "", "ABC", "ABC_________", "ABC"},
    {"cccccccccccc", "", "A B", "A_B_________", "A B"},
    {"CCCCCC;0;_", "", "ON 1", "ON 1__", "ON 1"},
    {"cccc;0; ", "", "1a", "1a  ", "1a"},
    {"cccccc;0; ", "DEV123", "", "DEV123", "DEV123"},
    {"99", "", "4", "4_", "4"},
    {"!999.999.999.999;1; ", "192.168.  1.  1", "", "192.168.  1.  1", "192.168.  1.  1"},
};
}

TEST(EditMasks, TypedKeysGiveTheShownTextAndTheValue)
{
    for (const MaskCase &c : kCases) {
        SCOPED_TRACE(std::string(c.mask) + " keys " + c.keys);
        TMaskEdit ed;
        ed.SetEditMask(QString::fromUtf8(c.mask));
        ed.SetText(QString::fromUtf8(c.start));
        if (*c.keys) {
            // With everything selected the first key replaces the start text: "15 sek." and the
            // key 5 give "5_ sek.".
            ed.selectAll();
            ui::Type(&ed, QString::fromUtf8(c.keys));
        }
        EXPECT_EQ(ed.EditText().toStdString(), c.editText);
        EXPECT_EQ(ed.Text().toStdString(), c.text);
    }
}

// Unit words of another language hold mask characters ("days", "sec."): as
// literals they add no input position and the typed digits land as in Polish.
TEST(EditMasks, WordsFromTheTableAreLiteralsOfTheMask)
{
    for (const char *w : {"dni", "godz.", "min.", "sek."}) EXPECT_EQ(MaskLiteral(QString::fromUtf8(w)), QString::fromUtf8(w));
    // The characters a, ;, \, _ and ! each get a backslash, while b means nothing to a mask and
    // stays bare.
    EXPECT_EQ(MaskLiteral(QStringLiteral("a;b\\_!")), QStringLiteral("\\a\\;b\\\\\\_\\!"));
    // Unescaped, the a in "days" and the c in "sec." would each be an input position, and
    // InputCount would exceed the six that the three 99 groups give.
    const TEditMask m(QStringLiteral("!99 ") + MaskLiteral(QStringLiteral("days")) + QStringLiteral(" 99 ") +
                      MaskLiteral(QStringLiteral("hrs.")) + QStringLiteral(" 99 ") + MaskLiteral(QStringLiteral("sec.")) +
                      QStringLiteral(";0;_"));
    EXPECT_EQ(m.InputCount(), 6);
    EXPECT_EQ(m.FormatText(QStringLiteral("011230")), QStringLiteral("01 days 12 hrs. 30 sec."));
    EXPECT_EQ(m.TextOf(m.FormatText(QStringLiteral("011230"))), QStringLiteral("011230"));
}

TEST(EditMasks, SaveFlagBlankAndDirectionComeFromTheTail)
{
    const TEditMask a("!99:99;1;_");
    EXPECT_TRUE(a.SaveLiterals());
    EXPECT_TRUE(a.Reversed());
    EXPECT_EQ(a.Blank(), QChar('_'));
    // Length counts the colon as well as the four digits; InputCount, checked below for 90:00,
    // leaves it out.
    EXPECT_EQ(a.Length(), 5);
    const TEditMask b("CC;0; ");
    EXPECT_FALSE(b.SaveLiterals());
    EXPECT_EQ(b.Blank(), QChar(' '));
    const TEditMask c(">AA;;");
    EXPECT_TRUE(c.SaveLiterals());
    EXPECT_EQ(c.Blank(), QChar('_'));
    EXPECT_EQ(TEditMask("90:00").InputCount(), 4);
    // A shortened value of a ! mask stands at the end.
    EXPECT_EQ(TEditMask("!99 godz. 99 min.;0;_").FormatText("5"), "__ godz. _5 min.");
    // 9 is an optional digit and 0 a required one, so an empty second position leaves the mask
    // incomplete and an empty first one does not.
    EXPECT_FALSE(TEditMask("90").IsComplete("9_"));
    EXPECT_TRUE(TEditMask("90").IsComplete("_9"));
}

TEST(EditMasks, ChangeHandlerRunsForCodeAndTypingAndKeyFilterSeesKeysFirst)
{
    TMaskEdit ed;
    int changes = 0;
    ed.OnChange = [&](TObject *) { ++changes; };
    ed.SetEditMask(">AA\\-AA;0;_");
    // Setting the mask may itself run OnChange, so later counts are taken relative to this one.
    const int afterMask = changes;
    ed.SetText("12AB");
    EXPECT_EQ(changes, afterMask + 1);
    ed.SetText("12AB");
    EXPECT_EQ(changes, afterMask + 1);
    // Hex-only filter that also drops Backspace.
    ed.OnKeyPress = [](TObject *, TKeyChar &k) {
        const QChar c = QChar(k).toUpper();
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) k = 0;
    };
    ed.selectAll();
    // The filter drops g and Backspace, which leaves the selection alone; 9 then replaces all of
    // it, and the > in the mask turns f into F.
    ui::Type(&ed, "g\b9f");
    EXPECT_EQ(ed.Text(), "9F");
    EXPECT_EQ(ed.EditText(), "9F-__");
}

TEST(EditMasks, UnmaskedEditKeepsMaxLength)
{
    TMaskEdit ed;
    ed.SetMaxLength(3);
    ed.SetText("abcdef");
    EXPECT_EQ(ed.Text(), "abc");
    // The mask is laid over the text already there: a, b and c fit neither 0 position, so both
    // show the blank.
    ed.SetEditMask("00");
    EXPECT_EQ(ed.EditText(), "__");  // letters do not fit the digits
}

// Pasted or dropped text passes the key filter as typed text does, by every way in: the paste
// key, the context menu's "paste" and a drop; the menu's delete blanks a masked edit's selection.
TEST(EditMasks, PastedAndDroppedTextPassesTheKeyFilter)
{
    const auto hexOnly = [](TObject *, TKeyChar &k) {  // control keys pass (Ctrl+V among them)
        const QChar c = QChar(k).toUpper();
        if (c.unicode() >= 32 && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) k = 0;
    };
    // Character 22 is the text Ctrl+V carries; being below 32, it gets through hexOnly.
    const auto viaKey = [](QLineEdit *e) { ui::Key(e, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier); };
    const auto viaMenu = [](QLineEdit *e) {
        QContextMenuEvent ev(QContextMenuEvent::Mouse, e->rect().center(), e->mapToGlobal(e->rect().center()));
        QApplication::sendEvent(e, &ev);
        QMenu *menu = nullptr;
        // The menu is looked up as a child of the edit once the event has returned; the last one
        // found is used.
        for (QMenu *m : e->findChildren<QMenu *>()) menu = m;
        // A failed ASSERT returns from this lambda only; the checks after the paste still run.
        ASSERT_TRUE(menu);
        for (QAction *a : menu->actions()) {
            // Qt can append the shortcut to the action's text after a tab, so only the beginning
            // is matched.
            if (a->text().startsWith(QLatin1String("&Paste"))) a->trigger();
        }
        menu->close();
    };
    const auto viaDrop = [](QLineEdit *e) {
        QMimeData data;
        // The drop carries the clipboard's text, so all three ways deliver the same characters.
        data.setText(QGuiApplication::clipboard()->text());
        QDropEvent ev(QPointF(1, e->height() / 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(e)->event(&ev);  // as the window's drag and drop hands it over
    };
    const std::pair<const char *, std::function<void(QLineEdit *)>> ways[] = {
        {"key", viaKey}, {"menu", viaMenu}, {"drop", viaDrop}};
    for (const auto &[way, paste] : ways) {
        SCOPED_TRACE(way);
        // Of these characters hexOnly stops g, x and the space; 9 and f pass, giving "9F-__" under
        // the upper-case mask and "9f" without one. The line end is below 32 and passes the
        // filter, yet must not show up in the result.
        QGuiApplication::clipboard()->setText(QStringLiteral("g9x f\r\n"));
        TMaskEdit masked;
        masked.SetEditMask(">AA\\-AA;0;_");
        masked.OnKeyPress = hexOnly;
        masked.selectAll();
        paste(&masked);
        EXPECT_EQ(masked.EditText(), "9F-__");
        TMaskEdit plain;
        plain.OnKeyPress = hexOnly;
        paste(&plain);
        EXPECT_EQ(plain.Text(), "9f");
        TEdit edit;
        edit.OnKeyPress = hexOnly;
        paste(&edit);
        EXPECT_EQ(edit.Text(), "9f");
    }
    TMaskEdit masked;
    masked.SetEditMask("!99:99;1;_");
    masked.SetText("12:34");
    masked.setSelection(0, 2);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, masked.rect().center(), masked.mapToGlobal(masked.rect().center()));
    QApplication::sendEvent(&masked, &ev);
    QMenu *menu = masked.findChildren<QMenu *>().value(0);
    ASSERT_TRUE(menu);
    for (QAction *a : menu->actions()) {
        if (a->text() == QLatin1String("Delete")) a->trigger();
        EXPECT_FALSE(a->text().startsWith(QLatin1String("&Undo")));
    }
    menu->close();
    // The selected positions are blanked in place: 34 stays after the colon instead of moving up.
    EXPECT_EQ(masked.EditText(), "__:34");
}
