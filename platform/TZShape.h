// Shape control with text: the lamps, LEDs and keys of the on-line keypads
// and the radio receiver window. Besides the shapes of TShape it draws a
// free polygon and two triangles, and a text centred or at an offset.
#pragma once
#include <QPolygon>
#include "platform/VclCanvas.h"

class TZShape : public TShape {
public:
    explicit TZShape(QWidget *parent = nullptr);

    quint16 PointCnt() const { return static_cast<quint16>(std::min<qsizetype>(m_points.size(), 65535)); }
    // Stored only; the fill comes from Brush.
    TColor Color() const { return m_zcolor; }
    void SetColor(TColor c);
    void SetShape(TShapeType s) override;
    int OffSetX() const { return m_offX; }
    int OffSetY() const { return m_offY; }
    void SetOffSetX(int v);  // clears CenteredText
    void SetOffSetY(int v);  // clears CenteredText
    bool CenteredText() const { return m_centered; }
    void SetCenteredText(bool c);  // true centres at once
    TFont &Font() { return m_font; }
    void SetFont(const QFont &f, TColor color);
    QString Text() const { return m_text; }
    void SetText(const QString &t);
    bool ShowText() const { return m_showText; }
    void SetShowText(bool v);
    bool ShowPoints() const { return m_showPoints; }
    void SetShowPoints(bool v);
    bool ShowRect() const { return m_showRect; }
    void SetShowRect(bool v);
    bool EditDraw() const { return m_editDraw; }
    void SetEditDraw(bool v);

    // The point list (control coordinates); the program adds none itself.
    const QPolygon &Points() const { return m_points; }
    void AddPoint(const QPoint &p);
    void ClearPoints();

    // Normalises the polygon, then paints again.
    void Repaint();
    // Centres the text by the font's metrics (Text, Shape, size).
    void CenterText();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void NormalizePolygon();
    TColor m_zcolor = clBtnFace;
    int m_offX = 10, m_offY = 10;
    bool m_centered = false;
    TFont m_font;
    QString m_text;
    bool m_showText = false, m_showPoints = false, m_showRect = false, m_editDraw = false;
    QPolygon m_points;
};
