/*
 * Paints progress gauges and simple shapes and holds the pen and brush values the shapes are drawn
 * with. The gauge setters store a value and ask for a repaint; the paint handler then turns range
 * and progress into one fraction that sizes the bar, the pie and the needle. A pen or brush
 * reports a change through OnChange, which the shape uses to repaint itself. The canvas helpers
 * draw with whatever the painter holds, so SelectPenBrush has to run before them.
 */
#include "platform/VclGauge.h"
#include <QPaintEvent>

// ---- TGauge -------------------------------------------------------------------------------
TGauge::TGauge(QWidget *parent, TGaugeKind kind) : TControlT<QWidget>(parent), m_kind(kind)
{
    InitColor(clBtnFace, QPalette::Window, false);
    resize(100, 20);
}

void TGauge::SetKind(TGaugeKind k)
{
    if (k == m_kind) return;
    m_kind = k;
    update();
}

// A minimum above the maximum pulls the maximum up with it, because std::clamp in SetProgress
// needs low <= high. The progress is clamped again: with 0..100 and progress 30, a minimum of 50
// lifts the progress to 50.
void TGauge::SetMinValue(int v)
{
    m_min = v;
    if (m_max < m_min) m_max = m_min;
    SetProgress(m_progress);
    update();
}

void TGauge::SetMaxValue(int v)
{
    if (m_max == v) return;
    m_max = v;
    if (m_min > m_max) m_min = m_max;
    SetProgress(m_progress);
    update();
}

void TGauge::SetProgress(int v)
{
    v = std::clamp(v, m_min, m_max);
    if (v == m_progress) return;
    m_progress = v;
    update();
}

int TGauge::PercentDone() const
{
    // 64-bit, so that neither the span of extreme limits nor the product with 100 overflows. An
    // empty range gives 0, and the division cuts off: 2 of 3 is 66.
    const long long span = static_cast<long long>(m_max) - m_min;
    if (span <= 0) return 0;
    return static_cast<int>((static_cast<long long>(m_progress) - m_min) * 100 / span);
}

void TGauge::SetShowText(bool s)
{
    if (s == m_showText) return;
    m_showText = s;
    update();
}

// Repaints only on a change: the idle handler sets the colours on every run.
void TGauge::SetForeColor(TColor c)
{
    if (m_fore == c) return;
    m_fore = c;
    update();
}

void TGauge::SetBackColor(TColor c)
{
    if (m_back == c) return;
    m_back = c;
    update();
}

void TGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    const long long span = static_cast<long long>(m_max) - m_min;
    const double frac = span > 0 ? static_cast<double>(m_progress - m_min) / static_cast<double>(span) : 0.0;
    switch (m_kind) {
    case gkHorizontalBar:
    case gkVerticalBar: {
        p.fillRect(r, ToQColor(m_back));
        // The vertical bar grows from the bottom. With height 100 and frac 0.25 its top is 99 - 25
        // + 1 = 75, which leaves rows 75..99; at frac 0 the top lies below the bottom and nothing
        // is filled.
        QRect done = r;
        if (m_kind == gkHorizontalBar)
            done.setWidth(static_cast<int>(r.width() * frac));
        else
            done.setTop(r.bottom() - static_cast<int>(r.height() * frac) + 1);
        p.fillRect(done, ToQColor(m_fore));
        p.setPen(ToQColor(clBtnShadow));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }
    case gkPie: {
        p.fillRect(r, ToQColor(Color()));  // the control's colour around the circle
        p.setRenderHint(QPainter::Antialiasing, true);
        // One pixel less than the shorter side leaves room for half the pen's width all round: 30
        // x 20 gives s = 19 and a box at (5.5, 0.5).
        const int s = std::min(r.width(), r.height()) - 1;
        const QRectF box((r.width() - s) / 2.0, (r.height() - s) / 2.0, s, s);
        p.setPen(ToQColor(clBlack));
        p.setBrush(ToQColor(m_back));
        p.drawEllipse(box);
        if (frac > 0) {
            p.setBrush(ToQColor(m_fore));
            // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock, so
            // a quarter done is a span of -1440 starting at 1440.
            p.drawPie(box, 90 * 16, -static_cast<int>(frac * 360 * 16));  // clockwise from the top
        }
        break;
    }
    case gkNeedle: {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillRect(r, ToQColor(m_back));
        const QPointF c(r.width() / 2.0, r.height() - 1.0);
        // The needle swings from left (pi) over straight up to right (0); the sine is negated
        // below because y grows downwards.
        const double a = 3.14159265358979 * (1.0 - frac);
        const double len = std::min(r.width() / 2.0, static_cast<double>(r.height())) - 2;
        p.setPen(QPen(ToQColor(m_fore), 2));
        p.drawLine(c, c + QPointF(std::cos(a) * len, -std::sin(a) * len));
        break;
    }
    case gkText:
        p.fillRect(r, ToQColor(m_back));
        break;
    }
    if (m_showText) {
        const QString t = QString::number(PercentDone()) + '%';
        p.setPen(ToQColor(m_fontColor));
        p.drawText(r, Qt::AlignCenter, t);
        if (m_kind == gkHorizontalBar && frac > 0) {
            // Over the filled part the text takes the background colour.
            p.save();
            // The same cut-off width as the filled bar, so the text changes colour exactly at the
            // bar's edge.
            p.setClipRect(QRect(0, 0, static_cast<int>(r.width() * frac), r.height()));
            p.setPen(ToQColor(m_back));
            p.drawText(r, Qt::AlignCenter, t);
            p.restore();
        }
    }
}

void TGauge::mouseReleaseEvent(QMouseEvent *e)
{
    TControlT<QWidget>::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick(this);
}

TPieGauge::TPieGauge(QWidget *parent) : TGauge(parent, gkPie)
{
    SetShowText(false);
    SetForeColor(clBlue);
    resize(20, 20);
}

// ---- pen and brush ----------------------------------------------------------------------------
void TPen::Assign(const TPen &o)
{
    // Compared before copying, so that one Changed covers all four values. OnChange is not copied:
    // the pen keeps its own listener.
    const bool diff = m_color != o.m_color || m_width != o.m_width || m_style != o.m_style || m_mode != o.m_mode;
    m_color = o.m_color;
    m_width = o.m_width;
    m_style = o.m_style;
    m_mode = o.m_mode;
    if (diff) Changed();
}

QPen TPen::ToQPen() const
{
    if (m_style == psClear) return QPen(Qt::NoPen);
    QPen p(ToQColor(m_color));
    p.setWidth(m_width);
    p.setJoinStyle(Qt::MiterJoin);
    switch (m_style) {
    case psDash: p.setStyle(Qt::DashLine); break;
    case psDot: p.setStyle(Qt::DotLine); break;
    case psDashDot: p.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    return p;
}

void TBrush::Assign(const TBrush &o)
{
    const bool diff = m_color != o.m_color || m_style != o.m_style;
    m_color = o.m_color;
    m_style = o.m_style;
    if (diff) Changed();
}

QBrush TBrush::ToQBrush() const
{
    if (m_style == bsClear) return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(m_color));
}

namespace vcl {
namespace {
// The outline path: pixel centres of the box's border, so that a pen of
// width w stays inside (x1, y1)..(x2 - 1, y2 - 1) for odd widths.
QRectF OutlineBox(int x1, int y1, int x2, int y2)
{
    return QRectF(x1 + 0.5, y1 + 0.5, std::max(0, x2 - x1 - 1), std::max(0, y2 - y1 - 1));
}
}

void CanvasRectangle(QPainter &p, int x1, int y1, int x2, int y2, int)
{
    // The fill takes whole pixels; filling the half-pixel outline box instead would leave a
    // blurred rim under antialiasing when there is no pen.
    if (p.brush().style() != Qt::NoBrush) p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), p.brush());
    const QBrush b = p.brush();
    p.setBrush(Qt::NoBrush);
    p.drawRect(OutlineBox(x1, y1, x2, y2));
    p.setBrush(b);
}

void CanvasEllipse(QPainter &p, int x1, int y1, int x2, int y2, int) { p.drawEllipse(OutlineBox(x1, y1, x2, y2)); }

void CanvasRoundRect(QPainter &p, int x1, int y1, int x2, int y2, int rx, int ry, int)
{
    p.drawRoundedRect(OutlineBox(x1, y1, x2, y2), rx / 2.0, ry / 2.0);
}

void SelectPenBrush(QPainter &p, const TPen &pen, const TBrush &brush)
{
    // Qt draws a pen of width 0 as a one-pixel line; here it means no outline. The composition
    // mode is set in every case, so that an earlier pen's xor does not linger on the painter.
    p.setPen(pen.Width() == 0 ? QPen(Qt::NoPen) : pen.ToQPen());
    p.setBrush(brush.ToQBrush());
    if (pen.Mode() == pmXor) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    else if (pen.Mode() == pmNot) p.setCompositionMode(QPainter::RasterOp_NotDestination);
    else p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}
}

// ---- TShape -----------------------------------------------------------------------------------
TShape::TShape(QWidget *parent) : TControlT<QWidget>(parent)
{
    InitColor(clBtnFace, QPalette::Window, false);
    resize(65, 65);
    // Assign leaves these callbacks in place; a plain copy assignment to Pen() or Brush() would
    // overwrite them with the source's.
    m_pen.OnChange = [this] { StyleChanged(); };
    m_brush.OnChange = [this] { StyleChanged(); };
}

void TShape::SetShape(TShapeType s)
{
    if (s == m_shape) return;
    m_shape = s;
    update();
}

// The box is inset by half the pen and shrunk by its width less one: 65 x 65 with pen 3 gives 63 x
// 63 at (1, 1). Square kinds take the shorter side and are centred, so 100 x 60 with pen 1 gives
// 60 x 60 at (20, 0).
QRect TShape::FigureBox() const
{
    const int pw = m_pen.Width();
    int x = pw / 2, y = pw / 2;
    int w = width() - pw + 1, h = height() - pw + 1;
    if (pw == 0) {
        --w;
        --h;
    }
    const int s = std::min(w, h);
    if (m_shape == stSquare || m_shape == stRoundSquare || m_shape == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    return QRect(x, y, w, h);
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    vcl::SelectPenBrush(p, m_pen, m_brush);
    const QRect b = FigureBox();
    const int s = std::min(b.width(), b.height());
    const int pw = m_pen.Width();
    switch (m_shape) {
    case stRectangle:
    case stSquare: vcl::CanvasRectangle(p, b.x(), b.y(), b.x() + b.width(), b.y() + b.height(), pw); break;
    case stRoundRect:
    case stRoundSquare:
        vcl::CanvasRoundRect(p, b.x(), b.y(), b.x() + b.width(), b.y() + b.height(), s / 4, s / 4, pw);
        break;
    case stEllipse:
    case stCircle: vcl::CanvasEllipse(p, b.x(), b.y(), b.x() + b.width(), b.y() + b.height(), pw); break;
    default: break;
    }
}

void TShape::mouseReleaseEvent(QMouseEvent *e)
{
    TControlT<QWidget>::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick(this);
}
