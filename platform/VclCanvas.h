// A canvas in the way of the class library: pen, brush and font selected
// into a painter, rectangles as (Left, Top, Right, Bottom) with the right and
// bottom edges outside. Outside painting it only measures texts.
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include "platform/VclGauge.h"

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect From(const QRect &r) { return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    bool operator==(const TRect &o) const = default;
};

class TFont {
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; }
    QFont &Font() { return m_font; }
    const QFont &Font() const { return m_font; }
    void SetBold(bool b) { m_font.setBold(b); }
    void SetName(const QString &n) { m_font.setFamily(n); }
    void SetSize(int pt) { m_font.setPointSize(pt); }
    void Assign(const QFont &f, TColor c) { m_font = f; m_color = c; }

private:
    QFont m_font;
    TColor m_color = clWindowText;
};

class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TPen &Pen() { return m_pen; }
    TBrush &Brush() { return m_brush; }
    TFont &Font() { return m_font; }

    void FillRect(const TRect &r);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int rx, int ry);
    void Polygon(const QPolygon &pts);
    void Polyline(const QPolygon &pts);
    void MoveTo(int x, int y) { m_penPos = QPoint(x, y); }
    void LineTo(int x, int y);
    // Text with its top-left corner at (x, y); an opaque brush fills behind it.
    void TextOut(int x, int y, const QString &s);
    // Text at (x, y), clipped to r, with r filled by the brush first.
    void TextRect(const TRect &r, int x, int y, const QString &s);
    int TextWidth(const QString &s) const;
    int TextHeight(const QString &s) const;
    void DrawFocusRect(const TRect &r);

    // The painter the canvas draws with; none while measuring only.
    void Begin(QPainter *p) { m_painter = p; }
    void End() { m_painter = nullptr; }
    QPainter *Painter() const { return m_painter; }

private:
    void Select();
    QPainter *m_painter = nullptr;
    TPen m_pen;
    TBrush m_brush;
    TFont m_font;
    QPoint m_penPos;
};
