// Control and grid helpers shared by every window: enabling edits with their
// colours, selection tests for owner-drawn grids, column sizing, text
// padding, and bits of a byte buffer shown as " X" cells.
#pragma once
#include <cstddef>
#include <cstdint>
#include <QString>
#include <QStringList>

class QWidget;
class TStringGrid;
class TPageControl;
class TCanvas;

// A page whose controls scroll: the page holds a scroll area (named scrollName unless empty; the
// page's own margins kept unless noMargins) over the returned widget, which takes the controls.
QWidget *ScrollingPage(QWidget *page, const QString &scrollName, bool noMargins);
// What a built page holds (its layout and every control on it) moves into a frameless scroll
// area that fills the page: the page scrolls when its window is smaller than it. A page that
// already is a scroll area or a page control of its own, or holds nothing, is left as it is.
void ScrollPageContent(QWidget *page);
// ScrollPageContent for every page of the page control, and of the page controls on its pages.
void ScrollEveryPage(TPageControl *pc);
// The widget keeps its place in its layout while hidden, so showing or hiding it moves nothing.
void KeepPlaceWhenHidden(QWidget *w);

// Edit boxes also lose/get ReadOnly; edits, combo boxes and grids get
// clWindow/clWindowText or clBtnFace/clBtnShadow. Others only change state.
void EnableControl(QWidget *control);
void DisableControl(QWidget *control);

bool CellSelected(int col, int row, const TStringGrid *grid);
// For owner drawing: selected cells get clHighlightText on clHighlight.
void HighlightSelectedCell(int col, int row, TStringGrid *grid);
// Widest text of rows 1.. (trailing blanks removed) + 5 pixels; an all-empty
// column or a column outside the grid is left alone.
void AutoSizeColumn(TStringGrid *grid, int col);
// A column at least as wide as each of the texts in the grid's font, with the room a cell keeps
// beside its text; a column is never narrowed.
void WidenColumnFor(TStringGrid *grid, int col, const QStringList &texts);
// WidenColumnFor every column and the texts its cells hold now (captions, headings).
void WidenColumnsForCells(TStringGrid *grid);
// A label as wide as the widest of the texts it shows in its font.
void WidenLabelFor(QWidget *label, const QStringList &texts);
// The text with blanks appended until it is at least as wide as reference.
QString PadToTextWidth(const TCanvas &canvas, const QString &text, const QString &reference);

// Bits of buffer[firstByte...] as cells: bitCount < 8 shows that many bits of
// one byte, else bitCount / 8 whole bytes. Step j of byte i is bit 7 - j
// (highest first) or bit j, in cell (startCol + 8i + j, startRow) along a
// row or (startCol, startRow + 8i + j) along a column; " X" for a set bit.
void BitsToCells(const std::uint8_t *buffer, std::size_t bufferSize, int firstByte, TStringGrid *grid,
                 int startCol, int startRow, int bitCount, bool alongRow, bool highestFirst);
// The reverse: a cell of exactly " X" sets its bit, any other clears it.
// Bits of a byte that no cell shows keep their value.
void CellsToBits(std::uint8_t *buffer, std::size_t bufferSize, int firstByte, TStringGrid *grid, int startCol,
                 int startRow, int bitCount, bool alongRow, bool highestFirst);

template <class Buffer>
void BitsToCells(const Buffer &buffer, int firstByte, TStringGrid *grid, int startCol, int startRow, int bitCount,
                 bool alongRow, bool highestFirst)
{
    BitsToCells(buffer.data(), buffer.size(), firstByte, grid, startCol, startRow, bitCount, alongRow, highestFirst);
}
template <class Buffer>
void CellsToBits(Buffer &buffer, int firstByte, TStringGrid *grid, int startCol, int startRow, int bitCount,
                 bool alongRow, bool highestFirst)
{
    CellsToBits(buffer.data(), buffer.size(), firstByte, grid, startCol, startRow, bitCount, alongRow, highestFirst);
}
