// Cells[col][row] access to a string grid for the bit and code helpers that
// address a grid that way. A cell reference is valid until the next access
// through the same adapter (enough for `auto &cell = g.Cells[c][r]; cell = t;`).
#pragma once
#include "platform/VclGrid.h"

class TGridCells {
public:
    explicit TGridCells(TStringGrid *g) : Cells{g, Cell(g)} {}
    TGridCells(const TGridCells &) = delete;
    TGridCells &operator=(const TGridCells &) = delete;

    class Cell {
    public:
        explicit Cell(TStringGrid *g) : m_g(g) {}
        operator QString() const { return m_g->Cells(m_c, m_r); }
        Cell &operator=(const QString &t)
        {
            m_g->SetCells(m_c, m_r, t);
            return *this;
        }
        bool operator==(const QString &t) const { return m_g->Cells(m_c, m_r) == t; }
        void At(int c, int r) { m_c = c, m_r = r; }

    private:
        TStringGrid *m_g;
        int m_c = 0, m_r = 0;
    };
    struct Access {
        TStringGrid *g;
        mutable Cell cell;
        mutable int col = 0;
        struct Column {
            const Access *a;
            Cell &operator[](int r) const
            {
                a->cell.At(a->col, r);
                return a->cell;
            }
        };
        Column operator[](int c) const
        {
            col = c;
            return Column{this};
        }
    };
    Access Cells;
};
