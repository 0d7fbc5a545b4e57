// The up-down control: two arrow buttons that step a position between Min and
// Max. OnChangingEx runs before every position change a user makes and may
// refuse it; setting Position from code runs nothing. It can sit at the right
// edge of a grid cell and follow the grid when it scrolls.
#pragma once
#include <functional>
#include <QPointer>
#include "platform/VclControls.h"

class TStringGrid;
class QToolButton;

enum TUpDownDirection { updNone, updUp, updDown };

class TUpDown : public TControlT<QWidget> {
public:
    explicit TUpDown(QWidget *parent = nullptr);
    int Position() const { return m_pos; }
    void SetPosition(int p);  // clamped; no handler runs
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    void SetMin(int v) { m_min = v; }
    void SetMax(int v) { m_max = v; }
    bool Wrap = false;
    // Steps as a user's click would (tests).
    void Click(TUpDownDirection d);
    // Sits at the right edge of the cell, moved with the grid's scrolling.
    void PlaceAtCell(TStringGrid *grid, int col, int row);

    std::function<void(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction)> OnChangingEx;

private:
    void Follow();
    int m_pos = 0, m_min = 0, m_max = 100;
    QToolButton *m_up, *m_down;
    QPointer<TStringGrid> m_grid;
    int m_col = 0, m_row = 0;
};
