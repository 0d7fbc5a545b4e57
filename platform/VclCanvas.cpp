/*
 * Draws on a borrowed QPainter with the canvas's own pen, brush and font. The figure methods call
 * Select() first, so changes to these take effect at the next call, while the text methods set
 * only font and text colour. Without a painter nothing is drawn.
 */
#include "platform/VclCanvas.h"

void TCanvas::Select()
{
    if (!m_painter) return;
    vcl::SelectPenBrush(*m_painter, m_pen, m_brush);
    m_painter->setFont(m_font.Font());
}

void TCanvas::FillRect(const TRect &r)
{
    if (!m_painter || m_brush.Style() == bsClear) return;
    m_painter->fillRect(r.ToQRect(), ToQColor(m_brush.Color()));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!m_painter) return;
    Select();
    vcl::CanvasRectangle(*m_painter, x1, y1, x2, y2, m_pen.Width());
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!m_painter) return;
    Select();
    vcl::CanvasEllipse(*m_painter, x1, y1, x2, y2, m_pen.Width());
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int rx, int ry)
{
    if (!m_painter) return;
    Select();
    vcl::CanvasRoundRect(*m_painter, x1, y1, x2, y2, rx, ry, m_pen.Width());
}

void TCanvas::Polygon(const QPolygon &pts)
{
    if (!m_painter || pts.isEmpty()) return;
    Select();
    m_painter->drawPolygon(pts);
}

void TCanvas::Polyline(const QPolygon &pts)
{
    if (!m_painter || pts.isEmpty()) return;
    Select();
    m_painter->drawPolyline(pts);
}

void TCanvas::LineTo(int x, int y)
{
    if (m_painter) {
        Select();
        m_painter->drawLine(m_penPos, QPoint(x, y));
    }
    // The pen position advances even without a painter, so the next line starts here.
    m_penPos = QPoint(x, y);
}

// x, y is the top left corner of the text, while drawText wants the baseline, hence the added
// ascent.
void TCanvas::TextOut(int x, int y, const QString &s)
{
    if (!m_painter) return;
    m_painter->setFont(m_font.Font());
    const QFontMetrics fm(m_font.Font());
    if (m_brush.Style() != bsClear)
        m_painter->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(m_brush.Color()));
    m_painter->setPen(ToQColor(m_font.Color()));
    m_painter->drawText(QPoint(x, y + fm.ascent()), s);
}

void TCanvas::TextRect(const TRect &r, int x, int y, const QString &s)
{
    if (!m_painter) return;
    FillRect(r);
    // save() and restore() confine the clip to this call; IntersectClip keeps a clip already set
    // in force.
    m_painter->save();
    m_painter->setClipRect(r.ToQRect(), Qt::IntersectClip);
    m_painter->setFont(m_font.Font());
    m_painter->setPen(ToQColor(m_font.Color()));
    const QFontMetrics fm(m_font.Font());
    m_painter->drawText(QPoint(x, y + fm.ascent()), s);
    m_painter->restore();
}

int TCanvas::TextWidth(const QString &s) const { return QFontMetrics(m_font.Font()).horizontalAdvance(s); }
int TCanvas::TextHeight(const QString &) const { return QFontMetrics(m_font.Font()).height(); }

void TCanvas::DrawFocusRect(const TRect &r)
{
    if (!m_painter) return;
    m_painter->save();
    QPen p(ToQColor(clBlack));
    p.setStyle(Qt::DotLine);
    m_painter->setPen(p);
    m_painter->setBrush(Qt::NoBrush);
    // The half pixel centres the line on the pixels: a width of 10 runs from 0.5 to 9.5 and stays
    // inside the rectangle.
    m_painter->drawRect(QRectF(r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1));
    m_painter->restore();
}
