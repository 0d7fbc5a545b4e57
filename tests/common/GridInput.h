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
