// A user's input into string grid cells, and the colours the cells are painted in.
#pragma once
#include <gtest/gtest.h>
#include <QImage>
#include "platform/VclGrid.h"
#include "tests/common/UiInput.h"

namespace ui {
// Types into a grid cell through its in-place editor and ends with Enter, as a user does.
inline void TypeInCell(TStringGrid *g, int col, int row, const QString &text)
{
    ASSERT_TRUE(g->FocusCell(col, row));
    g->setFocus();
    Type(g, text.left(1));
    ASSERT_TRUE(g->EditorMode());
    if (text.size() > 1) Type(g->InplaceEditor(), text.mid(1));
    Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
}
// How a cell's open editor is left: Escape, Tab, or a click on another control.
enum class CellLeave { Escape, Tab, ClickAway };
inline const char *Name(CellLeave l)
{
    return l == CellLeave::Escape ? "Escape" : l == CellLeave::Tab ? "Tab" : "a click away";
}
// Opens a cell's editor with F2, types "4" over its first place when asked, and leaves it.
inline void OpenAndLeaveCell(TStringGrid *g, int col, int row, bool typed, CellLeave how, QWidget *elsewhere)
{
    ASSERT_TRUE(g->FocusCell(col, row));
    g->setFocus();
    Key(g, Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    if (typed) {
        g->InplaceEditor()->SetSelStart(0);
        Type(g->InplaceEditor(), QStringLiteral("4"));
    }
    switch (how) {
    case CellLeave::Escape: Key(g->InplaceEditor(), Qt::Key_Escape, QString(QChar(27))); break;
    case CellLeave::Tab: Key(g->InplaceEditor(), Qt::Key_Tab, QStringLiteral("\t")); break;
    case CellLeave::ClickAway:  // the press gives the focus as the window system would
        Click(elsewhere);
        if (g->InplaceEditor()->hasFocus()) elsewhere->setFocus(Qt::MouseFocusReason);
        break;
    }
    ASSERT_FALSE(g->InplaceEditor()->hasFocus());
    if (how == CellLeave::Escape || !(g->Options() & goAlwaysShowEditor)) { ASSERT_FALSE(g->EditorMode()); }
}
// Space in a cell, the key that toggles a check cell.
inline void SpaceInCell(TStringGrid *g, int col, int row)
{
    ASSERT_TRUE(g->FocusCell(col, row));
    Key(g, Qt::Key_Space, QStringLiteral(" "));
}
// The fill colour of a painted cell (a pixel clear of its text); the caller moves the current cell
// off it first, so that it shows no selection colour.
inline TColor PaintedFill(TStringGrid *g, int col, int row)
{
    const QImage img = g->viewport()->grab().toImage();
    const TRect r = g->CellRect(col, row);
    return FromQColor(img.pixelColor(r.Right - 3, r.Bottom - 3));
}
}
