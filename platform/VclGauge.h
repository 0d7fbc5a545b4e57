// Gauges (bar and pie) and the shape control with its pen and brush.
#pragma once
#include <QPainter>
#include "platform/VclControls.h"

enum TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

// Progress display. Progress stays within MinValue..MaxValue; Tag is free for
// callers (the serial status refresh keeps its ceiling there).
class TGauge : public TControlT<QWidget> {
public:
    explicit TGauge(QWidget *parent = nullptr, TGaugeKind kind = gkHorizontalBar);
    TGaugeKind Kind() const { return m_kind; }
    void SetKind(TGaugeKind k);
    int MinValue() const { return m_min; }
    int MaxValue() const { return m_max; }
    void SetMinValue(int v);
    void SetMaxValue(int v);
    int Progress() const { return m_progress; }
    void SetProgress(int v);
    void AddProgress(int v) { SetProgress(m_progress + v); }
    int PercentDone() const;
    bool ShowText() const { return m_showText; }
    void SetShowText(bool s);
    TColor ForeColor() const { return m_fore; }
    TColor BackColor() const { return m_back; }
    void SetForeColor(TColor c);
    void SetBackColor(TColor c);
    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    TGaugeKind m_kind;
    int m_min = 0, m_max = 100, m_progress = 0;
    bool m_showText = true;
    TColor m_fore = clBlack, m_back = clWhite;
};

// The round gauge of the status bar (receive ring and buffer fill).
class TPieGauge : public TGauge {
public:
    explicit TPieGauge(QWidget *parent = nullptr);
};

// ---- pen and brush ---------------------------------------------------------------------
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TPenMode { pmCopy, pmNot, pmXor };
enum TBrushStyle { bsSolid, bsClear };

class TPen {
public:
    TColor Color() const { return m_color; }
    int Width() const { return m_width; }
    TPenStyle Style() const { return m_style; }
    TPenMode Mode() const { return m_mode; }
    void SetColor(TColor c) { if (c != m_color) { m_color = c; Changed(); } }
    void SetWidth(int w) { if (w != m_width) { m_width = w < 0 ? 0 : w; Changed(); } }
    void SetStyle(TPenStyle s) { if (s != m_style) { m_style = s; Changed(); } }
    void SetMode(TPenMode m) { if (m != m_mode) { m_mode = m; Changed(); } }
    void Assign(const TPen &o);
    QPen ToQPen() const;
    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    TColor m_color = clBlack;
    int m_width = 1;
    TPenStyle m_style = psSolid;
    TPenMode m_mode = pmCopy;
};

class TBrush {
public:
    TColor Color() const { return m_color; }
    TBrushStyle Style() const { return m_style; }
    void SetColor(TColor c) { if (c != m_color) { m_color = c; Changed(); } }
    void SetStyle(TBrushStyle s) { if (s != m_style) { m_style = s; Changed(); } }
    void Assign(const TBrush &o);
    QBrush ToQBrush() const;
    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    TColor m_color = clWhite;
    TBrushStyle m_style = bsSolid;
};

// Drawing in the way of the class library's canvas: a rectangle (x1, y1,
// x2, y2) covers the pixels x1..x2-1 and y1..y2-1, outline included.
namespace vcl {
void CanvasRectangle(QPainter &p, int x1, int y1, int x2, int y2, int penWidth);
void CanvasEllipse(QPainter &p, int x1, int y1, int x2, int y2, int penWidth);
void CanvasRoundRect(QPainter &p, int x1, int y1, int x2, int y2, int rx, int ry, int penWidth);
void SelectPenBrush(QPainter &p, const TPen &pen, const TBrush &brush);
}

// ---- shape ---------------------------------------------------------------------------
enum TShapeType : unsigned char {
    stRectangle = 0, stSquare = 1, stRoundRect = 2, stRoundSquare = 3, stEllipse = 4, stCircle = 5,
    stPolygon = 6, stTriA = 7, stTriV = 8
};

class TShape : public TControlT<QWidget> {
public:
    explicit TShape(QWidget *parent = nullptr);
    TShapeType Shape() const { return m_shape; }
    virtual void SetShape(TShapeType s);
    TPen &Pen() { return m_pen; }
    TBrush &Brush() { return m_brush; }
    void SetPen(const TPen &p) { m_pen.Assign(p); }
    void SetBrush(const TBrush &b) { m_brush.Assign(b); }
    // The figure's box (X, Y, W, H) after the pen and square rules.
    QRect FigureBox() const;
    TNotifyEvent OnClick;

protected:
    void StyleChanged() { update(); }
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    TShapeType m_shape = stRectangle;
    TPen m_pen;
    TBrush m_brush;
};
