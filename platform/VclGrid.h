// The string grid: cells addressed (col, row) with the fixed rows and columns
// counted, owner drawing, and an in-place editor with edit masks that stores
// the edited cell at every keystroke.
//
// Drawing: each cell is filled (fixed cells clBtnFace, others Color, the
// selection clHighlight), its text written 2 pixels in, then OnDrawCell may
// paint over it on Canvas(). OnDrawCell paints only and should leave cell
// texts alone (a cell set during a paint is kept but asks for no new paint).
// Setting a cell from code runs no handler; setting the cell whose editor is open (other
// than during a paint or the editor's own store) to another text refills the editor, and Esc
// returns to it; the text the editor shows already leaves its caret and selection, and becomes
// what Esc returns to. Esc stores only to undo the user's own keystrokes: it gives the cell the
// text it had when the editor opened (or was last filled), not the text its mask could show.
#pragma once
#include <QAbstractScrollArea>
#include <QHash>
#include <set>
#include "platform/MaskEdit.h"
#include "platform/PanelImage.h"
#include "platform/VclCanvas.h"

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0, goFixedHorzLine = 1u << 1, goVertLine = 1u << 2, goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4, goDrawFocusSelected = 1u << 5, goRowSizing = 1u << 6, goColSizing = 1u << 7,
    goRowMoving = 1u << 8, goColMoving = 1u << 9, goEditing = 1u << 10, goTabs = 1u << 11,
    goRowSelect = 1u << 12, goAlwaysShowEditor = 1u << 13, goThumbTracking = 1u << 14
};
using TGridOptions = unsigned;
constexpr TGridOptions DefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

enum TGridDrawFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;

struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect &o) const = default;
};

class TStringGrid;

// The in-place editor: a masked edit over the current cell.
class TInplaceEdit : public TMaskEdit {
public:
    explicit TInplaceEdit(TStringGrid *grid);

protected:
    bool ForwardKey(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    TStringGrid *m_grid;
};

class TStringGrid : public TControlT<QAbstractScrollArea> {
public:
    explicit TStringGrid(QWidget *parent = nullptr, int colCount = 5, int rowCount = 5);
    ~TStringGrid() override;

    // ---- size and layout
    int ColCount() const { return m_colCount; }
    int RowCount() const { return m_rowCount; }
    void SetColCount(int n);
    void SetRowCount(int n);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    void SetFixedCols(int n);
    void SetFixedRows(int n);
    int DefaultColWidth() const { return m_defColWidth; }
    int DefaultRowHeight() const { return m_defRowHeight; }
    void SetDefaultColWidth(int w);
    void SetDefaultRowHeight(int h);
    int ColWidths(int col) const;
    void SetColWidths(int col, int w);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int h);
    int GridLineWidth() const { return m_lineWidth; }
    void SetGridLineWidth(int w);
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions o);
    bool DefaultDrawing = true;
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor c);

    // ---- cells (checked: 0 <= col < ColCount, 0 <= row < RowCount)
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);  // no handler runs
    QStringList Cols(int col) const;
    QStringList Rows(int row) const;
    void ClearCells();
    // A hint of its own for one cell (empty: the grid's Hint).
    void SetCellHint(int col, int row, const QString &hint);
    QString CellHint(int col, int row) const;

    // ---- current cell and selection
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    void SetCol(int c);  // as a user's move: OnSelectCell may refuse it
    void SetRow(int r);
    bool FocusCell(int col, int row);  // true when the cell became current
    TGridRect Selection() const { return m_sel; }
    void SetSelection(const TGridRect &r);
    int TopRow() const { return m_topRow; }
    int LeftCol() const { return m_leftCol; }
    void SetTopRow(int r);
    void SetLeftCol(int c);
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // Cell rectangle in the grid's client coordinates (empty when not shown).
    TRect CellRect(int col, int row) const;
    // The cell under a client point; false when none.
    bool MouseToCell(int x, int y, int &col, int &row) const;

    // ---- editing
    bool EditorMode() const;
    void SetEditorMode(bool on);
    void ShowEditor();
    void HideEditor();
    TInplaceEdit *InplaceEditor() const { return m_editor; }
    // Inside OnSetEditText run by Esc, which undoes the user's stores since the editor opened or
    // was last filled: a handler may put back exactly what it held then.
    bool EditUndoing() const { return m_editUndoing; }
    // Counts the editor's openings and fills: stores with the same number belong to one edit.
    unsigned EditSerial() const { return m_editSerial; }

    TCanvas *Canvas() { return &m_canvas; }

    // ---- handlers
    std::function<void(TObject *Sender, int ACol, int ARow, const TRect &Rect, TGridDrawState State)> OnDrawCell;
    std::function<void(TObject *Sender, int ACol, int ARow, bool &CanSelect)> OnSelectCell;
    std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)> OnGetEditMask;
    std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)> OnGetEditText;
    std::function<void(TObject *Sender, int ACol, int ARow, const QString &Value)> OnSetEditText;
    TNotifyEvent OnClick;
    TNotifyEvent OnTopLeftChanged;

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void ApplyColor() override;

private:
    friend class TInplaceEdit;
    void CheckCell(int col, int row) const;
    void EditorChanged();
    void StoreCell(int col, int row, const QString &text);
    void RefillEditor(const QString &cell);
    void EditorKey(QKeyEvent *e);
    void MoveBy(int dc, int dr, bool extend);
    void MoveTo(int col, int row, bool extend);
    void EnterCurrentCell();
    void MakeVisible(int col, int row);
    void UpdateScrollBars();
    void PlaceEditor();
    int ColLeft(int col) const;  // -1 when scrolled out
    int RowTop(int row) const;
    void DrawCell(QPainter &p, int col, int row, const QRect &r);

    int m_colCount, m_rowCount;
    int m_fixedCols = 1, m_fixedRows = 1;
    int m_defColWidth = 64, m_defRowHeight = 24;
    int m_lineWidth = 1;
    QHash<int, int> m_colWidths, m_rowHeights;
    QHash<quint64, QString> m_cells, m_hints;
    TGridOptions m_options = DefaultGridOptions;
    TColor m_fixedColor = clBtnFace;
    int m_col = 1, m_row = 1;
    bool m_currentEntered = false;  // OnSelectCell has run for the current cell
    bool m_currentRefused = false;  // and refused it
    int m_anchorCol = 1, m_anchorRow = 1;
    TGridRect m_sel{1, 1, 1, 1};
    int m_topRow = 1, m_leftCol = 1;
    TInplaceEdit *m_editor = nullptr;
    int m_editCol = -1, m_editRow = -1;
    QString m_editStart;      // the editor's text when opened or last filled: Esc returns to it
    QString m_editCellStart;  // the cell's text then, which Esc gives back to the cell
    QString m_editGiven;      // the text the editor was given then (OnGetEditText's)
    bool m_editEdited = false;  // the user's keys stored into the cell since then
    bool m_editUndoing = false;
    unsigned m_editSerial = 0;
    // The program's image before the edit's first store, and the bytes its stores changed:
    // Esc puts those back exactly, whatever the handler makes of the cell's text.
    TPanelImage *m_editImage = nullptr;
    TPanelImage m_editImageBefore{};
    std::set<int> m_editTouched;
    void RunSetEditText(int c, int r, const QString &value);
    bool m_editorUpdating = false;
    bool m_editorStoring = false;  // inside the editor's store of a keystroke
    bool m_painting = false;
    bool m_selecting = false;
    bool m_focusFromEditor = false;
    TCanvas m_canvas;
};
