/*
 * Draws a figure with an optional text on a widget. The setters store a value and schedule a
 * repaint with update(); paintEvent then copies pen, brush and font into a local TCanvas and draws
 * the figure first, the text last. The text offsets are shared: they are set by hand through
 * SetOffSetX and SetOffSetY or overwritten by CenterText while centring is on. AddPoint and
 * ClearPoints leave the widget's place and size alone, so call Repaint() after changing the points
 * to fit the widget around the polygon.
 */
#include "platform/TZShape.h"
#include <QPaintEvent>

TZShape::TZShape(QWidget *parent) : TShape(parent)
{
    resize(65, 65);
    m_points.reserve(32);
    m_font.Assign(font(), clBlack);
}

void TZShape::SetColor(TColor c)
{
    if (c == m_zcolor) return;
    m_zcolor = c;
    update();
}

void TZShape::SetShape(TShapeType s)
{
    if (s == m_shape) return;
    m_shape = s;
    update();
}

void TZShape::SetOffSetX(int v)
{
    // Cleared before the equality test, so that setting the value CenterText had already computed
    // still ends the centring. The other offset keeps its last value.
    m_centered = false;
    if (v == m_offX) return;
    m_offX = v;
    update();
}

void TZShape::SetOffSetY(int v)
{
    m_centered = false;
    if (v == m_offY) return;
    m_offY = v;
    update();
}

void TZShape::SetCenteredText(bool c)
{
    if (c == m_centered) return;
    m_centered = c;
    if (c) CenterText();
    update();
}

void TZShape::SetFont(const QFont &f, TColor color)
{
    m_font.Assign(f, color);
    update();
}

void TZShape::SetText(const QString &t)
{
    if (t == m_text) return;
    m_text = t;
    update();
}

void TZShape::SetShowText(bool v)
{
    if (v == m_showText) return;
    m_showText = v;
    update();
}

void TZShape::SetShowPoints(bool v)
{
    if (v == m_showPoints) return;
    m_showPoints = v;
    update();
}

void TZShape::SetShowRect(bool v)
{
    if (v == m_showRect) return;
    m_showRect = v;
    update();
}

void TZShape::SetEditDraw(bool v)
{
    if (v == m_editDraw) return;
    m_editDraw = v;
    update();
}

void TZShape::AddPoint(const QPoint &p)
{
    m_points.append(p);
    update();
}

void TZShape::ClearPoints()
{
    if (m_points.isEmpty()) return;
    m_points.clear();
    update();
}

void TZShape::CenterText()
{
    // Assigns the offsets directly, since the setters would end the centring. Text of 21 by 17 in
    // a 65 by 65 control lands at 22, 24; stTriA lowers y to 34 and stTriV raises it to 14,
    // towards the wide part of the triangle. Text that does not fit starts at 1, 1.
    const QFontMetrics fm(m_font.Font());
    const int h = fm.height(), w = fm.horizontalAdvance(m_text);
    if (h >= height() || w >= width()) {
        m_offX = m_offY = 1;
        return;
    }
    m_offX = (width() - w) / 2;
    m_offY = (height() - h) / 2;
    if (m_shape == stTriA) m_offY = ((height() - h) / 3) * 2 + 2;
    else if (m_shape == stTriV) m_offY = (height() - h) / 3 - 2;
}

void TZShape::NormalizePolygon()
{
    // Moves the widget one way and the points the other by the same amount, so the figure stays
    // put in the parent. With minX at 10 the widget goes 8 right and each x drops by 8, leaving
    // the leftmost point at 2.
    if (m_shape != stPolygon || m_editDraw || m_points.isEmpty()) return;
    int minX = m_points[0].x(), minY = m_points[0].y();
    for (const QPoint &p : m_points) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
    }
    if (minX > 2) {
        move(x() + (minX - 2), y());
        for (QPoint &p : m_points) p.rx() -= minX - 2;
    }
    if (minY > 2) {
        move(x(), y() + (minY - 2));
        for (QPoint &p : m_points) p.ry() -= minY - 2;
    }
    // Points below 2 need the opposite move. An x of -3 gives c = 5: the widget goes 5 left and
    // the points 5 right, but only when x() is at least 5, so this move cannot give the widget a
    // negative position. Later points are tested after the shift.
    for (int i = 0; i < m_points.size(); ++i) {
        if (m_points[i].x() < 2) {
            const int c = 2 - m_points[i].x();
            if (x() >= c) {
                move(x() - c, y());
                for (QPoint &p : m_points) p.rx() += c;
            }
        }
        if (m_points[i].y() < 2) {
            const int c = 2 - m_points[i].y();
            if (y() >= c) {
                move(x(), y() - c);
                for (QPoint &p : m_points) p.ry() += c;
            }
        }
    }
    // The least size is 100 by 100 for one or two points and 10 by 10 from three on; beyond it,
    // the furthest point plus 2 decides.
    int w = m_points.size() < 3 ? 100 : 10, h = w;
    for (const QPoint &p : m_points) {
        w = std::max(w, p.x() + 2);
        h = std::max(h, p.y() + 2);
    }
    resize(w, h);
}

void TZShape::Repaint()
{
    NormalizePolygon();
    if (m_centered) CenterText();
    update();
}

void TZShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    TCanvas cv;
    cv.Begin(&p);
    cv.Pen().Assign(m_pen);
    cv.Brush().Assign(m_brush);
    cv.Font().Assign(m_font.Font(), m_font.Color());
    const QRect b = FigureBox();
    const int X = b.x(), Y = b.y(), W = b.width(), H = b.height();
    const int S = std::min(W, H);
    switch (m_shape) {
    case stRectangle:
    case stSquare: cv.Rectangle(X, Y, X + W, Y + H); break;
    case stRoundRect:
    case stRoundSquare: cv.RoundRect(X, Y, X + W, Y + H, S / 4, S / 4); break;
    case stEllipse:
    case stCircle:
        p.setRenderHint(QPainter::Antialiasing, true);
        cv.Ellipse(X, Y, X + W, Y + H);
        break;
    case stTriA: cv.Polygon(QPolygon({QPoint(X, Y + H - 1), QPoint(X + W / 2, Y), QPoint(X + W - 1, Y + H - 1)})); break;
    case stTriV: cv.Polygon(QPolygon({QPoint(X, Y), QPoint(X + W, Y), QPoint(X + W / 2, Y + H - 1)})); break;
    case stPolygon: {
        if (m_showRect) {
            TPen dotted;
            dotted.SetColor(clBtnFace);
            dotted.SetStyle(psDot);
            cv.Pen().Assign(dotted);
            cv.Brush().SetStyle(bsClear);
            cv.Rectangle(X, Y, X + W, Y + H);
            cv.Pen().Assign(m_pen);
            cv.Brush().Assign(m_brush);
        }
        const int n = static_cast<int>(std::min<qsizetype>(m_points.size(), 512));
        const QPolygon pts = m_points.mid(0, n);
        if (n > 0) {
            // While editing, the outline stays open and unfilled, in the brush colour.
            if (m_editDraw) {
                TPen line;
                line.SetColor(m_brush.Color());
                line.SetWidth(2);
                cv.Pen().Assign(line);
                cv.Polyline(pts);
                cv.Pen().Assign(m_pen);
            } else {
                cv.Polygon(pts);
            }
        }
        if (m_showPoints) {
            for (const QPoint &pt : pts) {
                TPen mark;
                mark.SetColor(m_pen.Color());
                cv.Pen().Assign(mark);
                cv.Brush().SetColor(m_pen.Color());
                cv.Brush().SetStyle(bsSolid);
                cv.Rectangle(pt.x() - 2, pt.y() - 2, pt.x() + 2, pt.y() + 2);
            }
            cv.Pen().Assign(m_pen);
            cv.Brush().Assign(m_brush);
        }
        break;
    }
    }
    // With a clear brush TextOut paints no background box over the figure.
    cv.Brush().SetStyle(bsClear);
    if (!m_editDraw && m_showText) {
        // The setters of text and font do not recentre, so it is done here; CenterText calls no
        // update(), so painting does not trigger itself.
        if (m_centered) CenterText();
        cv.TextOut(m_offX, m_offY, m_text);
    }
    cv.End();
}
