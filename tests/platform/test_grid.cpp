// String grid: addressing with fixed rows counted, in-place editing that
// stores at every keystroke, owner drawing.
#include <gtest/gtest.h>
#include "platform/VclForm.h"
#include "platform/VclGrid.h"
#include "tests/common/UiInput.h"
#include "tests/devices/Pty.h"

namespace {
struct GridFixture : ::testing::Test {
    TForm form;
    TStringGrid *grid = nullptr;
    std::vector<std::pair<QPoint, QString>> stored;
    void SetUp() override
    {
        form.resize(400, 200);
        grid = new TStringGrid(&form, 4, 3);
        grid->setGeometry(0, 0, 400, 200);
        grid->SetOptions(grid->Options() | goEditing);
        grid->OnSetEditText = [this](TObject *, int c, int r, const QString &v) { stored.push_back({QPoint(c, r), v}); };
        form.show();
        grid->setFocus();
    }
};
}

TEST_F(GridFixture, CellsAreAddressedColumnFirstWithFixedCellsCounted)
{
    grid->SetCells(0, 0, "header");
    grid->SetCells(3, 2, "last");
    EXPECT_EQ(grid->Cells(0, 0), "header");
    EXPECT_EQ(grid->Cells(3, 2), "last");
    EXPECT_EQ(grid->Rows(2), (QStringList{"", "", "", "last"}));
    EXPECT_THROW(grid->Cells(4, 0), ERangeError);
    EXPECT_THROW(grid->SetCells(0, 3, "x"), ERangeError);
    EXPECT_EQ(grid->Col(), 1);  // the first cell after the fixed ones is current
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_TRUE(stored.empty());  // a cell set from code runs nothing
    grid->SetRowCount(2);
    EXPECT_THROW(grid->Cells(3, 2), ERangeError);
    grid->SetRowCount(3);
    EXPECT_EQ(grid->Cells(3, 2), "");  // rows cut off lose their texts
    // Geometry: the fixed column is 64 wide plus a grid line.
    EXPECT_EQ(grid->CellRect(1, 1).Left, 65);
    int c, r;
    ASSERT_TRUE(grid->MouseToCell(70, 30, c, r));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
}

TEST_F(GridFixture, InPlaceEditorStoresTheCellAtEveryKeystroke)
{
    grid->SetCells(1, 1, "3: Zwykła");
    grid->OnGetEditMask = [](TObject *, int, int, QString &m) { m = "90"; };
    grid->OnGetEditText = [](TObject *, int, int, QString &v) { v = v.left(v.indexOf(':')); };
    ui::Key(grid, Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->EditText(), "3_");
    EXPECT_TRUE(stored.empty());  // showing the editor stores nothing
    grid->InplaceEditor()->selectAll();
    ui::Type(grid->InplaceEditor(), "42");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].second, "4");
    EXPECT_EQ(stored[1].second, "42");
    EXPECT_EQ(stored[1].first, QPoint(1, 1));
    EXPECT_EQ(grid->Cells(1, 1), "42");
    // Down leaves the editor and moves on.
    ui::Key(grid->InplaceEditor(), Qt::Key_Down);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Row(), 2);
}

// F2 puts the cursor after the cell's text, masked or not, so typed keys go on from there.
TEST_F(GridFixture, F2ThenTypingGoesOnAfterTheText)
{
    const struct {
        const char *mask, *text, *typed, *stored;
    } cases[] = {
        {"", "Drzwi", "X", "DrzwiX"},
        {"cccccccc;1; ", "Drzwi", "X", "DrzwiX"},
        {"cccccccc;1;_", "Drzwi", "XY", "DrzwiXY"},
        {"cccccccc;1; ", "", "Okno", "Okno"},
        {"cccccccc;1; ", "12345678", "9", "12345678"},
        {"99:99;1;_", "12:3", "4", "12:34"},
        {"99:99;1;_", "1", "2", "12:"},  // the literal is skipped
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.text);
        ASSERT_TRUE(grid->FocusCell(1, 1));
        grid->SetCells(1, 1, QString::fromUtf8(c.text));
        grid->OnGetEditMask = [&c](TObject *, int, int, QString &m) { m = QString::fromUtf8(c.mask); };
        grid->setFocus();
        ui::Key(grid, Qt::Key_F2);
        ASSERT_TRUE(grid->EditorMode());
        ui::Type(grid->InplaceEditor(), QString::fromUtf8(c.typed));
        EXPECT_EQ(grid->Cells(1, 1).trimmed(), QString::fromUtf8(c.stored));
        ui::Key(grid->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_FALSE(grid->EditorMode());
    }
}

TEST_F(GridFixture, TypingStartsTheEditorAndEscRestoresTheStartText)
{
    grid->SetCells(2, 1, "12");
    grid->FocusCell(2, 1);
    ui::Type(grid, "7");  // the first key replaces the text
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(2, 1), "7");
    ui::Key(grid->InplaceEditor(), Qt::Key_Escape, QString(QChar(27)));
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(2, 1), "12");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().second, "12");  // the restored text is stored too, undoing the typed key
}

TEST_F(GridFixture, GridKeyFilterSeesEditorKeysAndSelectCellCanRefuse)
{
    grid->OnKeyPress = [](TObject *s, TKeyChar &k) {
        EXPECT_NE(dynamic_cast<TStringGrid *>(s), nullptr);
        k = k.toUpper();
        if (k == 'G') k = 0;
    };
    ui::Type(grid, "a");
    ASSERT_TRUE(grid->EditorMode());
    ui::Type(grid->InplaceEditor(), "gb");
    EXPECT_EQ(grid->Cells(1, 1), "AB");
    ui::Key(grid->InplaceEditor(), Qt::Key_Return, QString(QChar(13)));
    grid->OnSelectCell = [](TObject *, int c, int, bool &can) { can = c != 3; };
    grid->SetCol(3);
    EXPECT_EQ(grid->Col(), 1);
    ui::Key(grid, Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 2);
    ui::Key(grid, Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 2);
    // Without goEditing keys type nothing.
    grid->SetOptions(grid->Options() & ~goEditing);
    ui::Type(grid, "x");
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(GridFixture, OwnerDrawPaintsAfterTheDefaultTextAndLeavesTextsAlone)
{
    grid->SetCells(1, 1, "abc");
    std::set<std::pair<int, int>> drawn;
    grid->OnDrawCell = [&](TObject *, int c, int r, const TRect &rect, TGridDrawState st) {
        drawn.insert({c, r});
        if (c == 2 && r == 2) {
            EXPECT_EQ(st & gdFixed, 0u);
            grid->Canvas()->Brush().SetColor(clChanged);
            grid->Canvas()->FillRect(rect);
        }
    };
    const QImage img = grid->viewport()->grab().toImage();
    EXPECT_TRUE(drawn.count({0, 0}));
    EXPECT_TRUE(drawn.count({3, 2}));
    const TRect r = grid->CellRect(2, 2);
    EXPECT_EQ(img.pixelColor(r.Left + 5, r.Top + 5), ToQColor(clChanged));
    EXPECT_EQ(grid->Cells(1, 1), "abc");
    EXPECT_EQ(grid->Cells(2, 2), "");
}

TEST_F(GridFixture, FocusBetweenGridAndItsEditorNeitherLeavesNorEnters)
{
    TEdit other(&form);
    other.move(0, 170);
    other.show();
    int exits = 0, enters = 0;
    grid->OnExit = [&](TObject *) { ++exits; };
    grid->OnEnter = [&](TObject *) { ++enters; };
    form.activateWindow();
    grid->setFocus();
    QApplication::processEvents();
    const int enters0 = enters;
    ui::Key(grid, Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    ui::Key(grid->InplaceEditor(), Qt::Key_Return, QString(QChar(13)));
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, enters0);
    ui::Key(grid, Qt::Key_F2);
    other.setFocus();  // leaving from the editor leaves the grid
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(grid->EditorMode());
}

// A grid that switches editing on in OnSelectCell: the cell it starts on (or one placed by code)
// takes the first click and the first typed key like any cell the user moved to.
TEST(GridStartCell, FirstClickOrKeyOnTheStartCellRunsItsSelectRule)
{
    enum How { Click, Keys, AfterSelection };
    for (How how : {Click, Keys, AfterSelection}) {
        SCOPED_TRACE(int(how));
        TForm form;
        form.resize(400, 200);
        auto *g = new TStringGrid(&form, 4, 3);
        g->setGeometry(0, 0, 400, 200);
        std::vector<QPoint> asked;
        g->OnSelectCell = [g, &asked](TObject *, int c, int r, bool &) {
            asked.push_back(QPoint(c, r));
            g->SetOptions(c == 1 ? g->Options() | goEditing : g->Options() & ~goEditing);
        };
        QString stored;
        g->OnSetEditText = [&stored](TObject *, int, int, const QString &v) { stored = v; };
        form.show();
        g->setFocus();
        if (how == AfterSelection) {
            ASSERT_TRUE(g->FocusCell(2, 2));
            g->SetSelection(TGridRect{1, 1, 1, 1});
            asked.clear();
        }
        ASSERT_FALSE(g->Options() & goEditing);
        if (how == Click) {
            ui::Click(g->viewport(), g->CellRect(1, 1).ToQRect().center());
            ASSERT_TRUE(g->EditorMode());
            ui::Type(g->InplaceEditor(), "300");
        } else {
            ui::Type(g, "3");
            ASSERT_TRUE(g->EditorMode());
            ui::Type(g->InplaceEditor(), "00");
        }
        ui::Key(g->InplaceEditor(), Qt::Key_Return, QString(QChar(13)));
        EXPECT_EQ(stored, "300");
        EXPECT_EQ(g->Cells(1, 1), "300");
        EXPECT_EQ(asked, (std::vector<QPoint>{QPoint(1, 1)}));  // once, not at every key
        // A start cell whose rule says "no editing" stays without an editor.
        g->SetOptions(g->Options() | goEditing);
        ASSERT_TRUE(g->FocusCell(2, 1));
        g->SetSelection(TGridRect{2, 2, 2, 2});
        g->SetOptions(g->Options() | goEditing);
        ui::Type(g, "7");
        EXPECT_FALSE(g->EditorMode());
    }
    // A start cell its rule refuses (a secret byte without the right) takes no edit, and no
    // editing option left on by another cell opens it; a cell moved to is asked again.
    TForm form;
    auto *g = new TStringGrid(&form, 4, 3);
    g->setGeometry(0, 0, 400, 200);
    g->SetOptions(g->Options() | goEditing);
    g->OnSelectCell = [](TObject *, int c, int, bool &can) { can = c != 1; };
    QString stored;
    g->OnSetEditText = [&stored](TObject *, int, int, const QString &v) { stored = v; };
    form.show();
    g->setFocus();
    ASSERT_EQ(g->Col(), 1);
    ui::Type(g, "7");
    EXPECT_FALSE(g->EditorMode());
    ui::Click(g->viewport(), g->CellRect(1, 1).ToQRect().center());
    EXPECT_FALSE(g->EditorMode());
    EXPECT_TRUE(stored.isEmpty());
    ui::Key(g, Qt::Key_Right);
    ASSERT_EQ(g->Col(), 2);
    ui::Type(g, "7");
    EXPECT_TRUE(g->EditorMode());
}

// A cell whose text the editor's mask cannot show: a byte read as AC under a two-digit mask,
// stored by a handler of its own; a count of 200 under a one-digit mask in the program's image,
// stored by a handler that limits it to 7. The editor opened (F2, a click on the current cell,
// a typed key) and left by Escape, Tab or a click on another control: only the user's own keys
// store; without them, and after Escape, the byte and the cell are as read.
TEST(GridUnshownCell, OnlyTheUsersEditStoresEscapeGivesBackTheCellAsRead)
{
    struct Kind {
        const char *name, *mask, *cell;
        std::uint8_t read, typed4;  // the byte read, the byte after typing "4"
        bool programImage;
    };
    const Kind kinds[] = {{"hex byte, own store", "90 sek.;1;_", "AC sek.", 0xAC, 0x04, false},
                          {"limited count, program image", "0", "200", 200, 4, true}};
    enum class Open { F2, Click, TypedKey };
    enum class Leave { Escape, Tab, ClickAway };
    TPanelImage image{};
    struct Restore {
        TPanelImage *was = ProgramImages.Image;
        ~Restore() { ProgramImages.Image = was; }
    } restore;
    for (const Kind &k : kinds)
        for (Open open : {Open::F2, Open::Click, Open::TypedKey})
            for (bool typed : {false, true})
                for (Leave leave : {Leave::Escape, Leave::Tab, Leave::ClickAway}) {
                    if (open == Open::TypedKey && !typed) continue;
                    SCOPED_TRACE(::testing::Message() << k.name << ", opened " << int(open) << ", typed " << typed << ", left "
                                                      << int(leave));
                    TForm form;
                    form.resize(400, 200);
                    auto *grid = new TStringGrid(&form, 3, 3);
                    grid->setGeometry(0, 0, 400, 150);
                    grid->SetOptions(grid->Options() | goEditing | goTabs);
                    auto *other = new TEdit(&form);
                    other->setGeometry(0, 160, 100, 24);
                    std::uint8_t own = 0;
                    ProgramImages.Image = &image;
                    image.fill(0x5A);
                    std::uint8_t &byte = k.programImage ? image[7] : own;
                    byte = k.read;
                    grid->OnGetEditMask = [&k](TObject *, int, int, QString &m) { m = QString::fromLatin1(k.mask); };
                    grid->OnSetEditText = [&k, &byte](TObject *, int, int, const QString &t) {
                        bool ok = false;
                        if (k.programImage) {
                            byte = std::uint8_t(std::min(t.trimmed().toInt(&ok), 7));
                            return;
                        }
                        const int v = t.left(2).trimmed().toInt(&ok, 16);
                        byte = std::uint8_t(ok ? v : 0);
                    };
                    grid->SetCells(1, 1, QString::fromLatin1(k.cell));
                    const TPanelImage before = image;
                    form.show();
                    form.activateWindow();
                    grid->setFocus();
                    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &form && grid->hasFocus(); }));
                    switch (open) {
                    case Open::F2: ui::Key(grid, Qt::Key_F2); break;
                    case Open::Click: ui::Click(grid->viewport(), grid->CellRect(1, 1).ToQRect().center()); break;
                    case Open::TypedKey: ui::Type(grid, "4"); break;
                    }
                    ASSERT_TRUE(grid->EditorMode());
                    EXPECT_EQ(byte, open == Open::TypedKey ? k.typed4 : k.read) << "opening";
                    if (typed && open != Open::TypedKey) {
                        grid->InplaceEditor()->SetSelStart(0);
                        ui::Type(grid->InplaceEditor(), "4");
                    }
                    switch (leave) {
                    case Leave::Escape: ui::Key(grid->InplaceEditor(), Qt::Key_Escape, QString(QChar(27))); break;
                    case Leave::Tab: ui::Key(grid->InplaceEditor(), Qt::Key_Tab, QStringLiteral("\t")); break;
                    case Leave::ClickAway:  // the press gives the focus as the window system would
                        ui::Click(other);
                        other->setFocus(Qt::MouseFocusReason);
                        break;
                    }
                    ASSERT_TRUE(WaitFor([&] { return !grid->EditorMode(); }));
                    const bool kept = typed && leave != Leave::Escape;
                    EXPECT_EQ(byte, kept ? k.typed4 : k.read);
                    if (kept)
                        EXPECT_TRUE(grid->Cells(1, 1).startsWith('4')) << grid->Cells(1, 1).toStdString();
                    else
                        EXPECT_EQ(grid->Cells(1, 1), QString::fromLatin1(k.cell));
                    if (!kept && k.programImage) { EXPECT_TRUE(image == before); }
                }
}
