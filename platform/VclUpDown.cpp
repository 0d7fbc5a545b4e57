/*
 * Steps a bounded integer with two stacked arrow buttons and can sit on a grid cell. Both buttons
 * feed Click, which works out the next value, asks OnChangingEx and only then stores it.
 * PlaceAtCell records the grid and cell, and Follow turns them into a geometry whenever the grid's
 * top-left cell changes.
 */
#include "platform/VclUpDown.h"
#include <QToolButton>
#include <QVBoxLayout>
#include "platform/VclGrid.h"

TUpDown::TUpDown(QWidget *parent) : TControlT<QWidget>(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_up = new QToolButton(this);
    m_down = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        lay->addWidget(b);
    }
    QObject::connect(m_up, &QToolButton::clicked, this, [this] { Click(updUp); });
    QObject::connect(m_down, &QToolButton::clicked, this, [this] { Click(updDown); });
    setFixedWidth(13);
}

void TUpDown::SetPosition(int p) { m_pos = std::clamp(p, m_min, m_max); }

void TUpDown::Click(TUpDownDirection d)
{
    int p = m_pos + (d == updUp ? 1 : -1);
    // In a range of 0 to 100, a step up from 100 gives 101: Wrap makes it 0, otherwise it is held
    // at 100, equals m_pos and returns before the handler is asked.
    if (p > m_max) p = Wrap ? m_min : m_max;
    if (p < m_min) p = Wrap ? m_max : m_min;
    if (p == m_pos) return;
    bool allow = true;
    if (OnChangingEx) OnChangingEx(this, allow, p, d);
    if (allow) m_pos = p;
}

void TUpDown::PlaceAtCell(TStringGrid *grid, int col, int row)
{
    m_grid = grid;
    m_col = col;
    m_row = row;
    setParent(grid->viewport());
    auto prev = grid->OnTopLeftChanged;
    // The grid may outlive this control, so its handler holds a QPointer, which turns null on
    // destruction; the earlier handler still runs.
    QPointer<TUpDown> self(this);
    grid->OnTopLeftChanged = [self, prev](TObject *s) {
        if (self) self->Follow();
        if (prev) prev(s);
    };
    Follow();
}

void TUpDown::Follow()
{
    if (!m_grid) return;
    const TRect r = m_grid->CellRect(m_col, m_row);
    if (r.Right <= r.Left) {
        hide();
        return;
    }
    setGeometry(r.Right - width(), r.Top, width(), r.Bottom - r.Top);
    show();
}
