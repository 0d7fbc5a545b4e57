// The keypads' shape control: figure boxes, text placement, polygon rules.
#include <gtest/gtest.h>
#include "platform/TZShape.h"

TEST(ZShape, FigureBoxesFollowThePenAndSquareRules)
{
    TZShape s;
    s.SetShape(stCircle);
    EXPECT_EQ(s.FigureBox(), QRect(0, 0, 65, 65));  // diameter 65 at (0, 0)
    TZShape key;
    key.resize(41, 26);
    key.SetShape(stEllipse);
    key.Pen().SetWidth(3);
    // A 3-pixel pen moves the box in by 1 and leaves 41 - 3 + 1 = 39 by 26 - 3 + 1 = 24.
    EXPECT_EQ(key.FigureBox(), QRect(1, 1, 39, 24));  // (1, 1) to (40, 25)
    TZShape sq;
    sq.resize(80, 40);
    sq.SetShape(stSquare);
    sq.Pen().SetWidth(0);
    // The square takes the shorter side, 40, and is centred along the longer one: (80 - 40) / 2 =
    // 20.
    EXPECT_EQ(sq.FigureBox(), QRect(20, 0, 40, 40));
    EXPECT_EQ(s.PointCnt(), 0);
}

TEST(ZShape, TextCentringAndOffsets)
{
    TZShape s;
    s.SetShowText(true);
    s.SetText("W");
    s.SetCenteredText(true);
    const QFontMetrics fm(s.Font().Font());
    EXPECT_EQ(s.OffSetX(), (65 - fm.horizontalAdvance("W")) / 2);
    EXPECT_EQ(s.OffSetY(), (65 - fm.height()) / 2);
    s.SetShape(stTriA);
    s.CenterText();
    // A triangle's text sits off the middle, where the figure is wide: here two thirds of the free
    // height plus 2, for stTriV one third less 2.
    EXPECT_EQ(s.OffSetY(), ((65 - fm.height()) / 3) * 2 + 2);
    s.SetShape(stTriV);
    s.CenterText();
    EXPECT_EQ(s.OffSetY(), (65 - fm.height()) / 3 - 2);
    s.SetText("a text much wider than the control");
    s.CenterText();
    // Text that does not fit starts at 1 and not at a negative offset.
    EXPECT_EQ(s.OffSetX(), 1);
    EXPECT_EQ(s.OffSetY(), 1);
    s.SetOffSetX(7);  // an offset switches centring off
    EXPECT_FALSE(s.CenteredText());
    (void)s.grab();
    // grab() paints the control, and painting must not centre the text again.
    EXPECT_EQ(s.OffSetX(), 7);
}

TEST(ZShape, PaintsWithTheBrushNotTheColourAndEmptyPolygonDrawsNothing)
{
    TZShape s;
    s.SetShape(stEllipse);
    s.SetColor(clRed);  // stored only
    s.Brush().SetColor(clLime);
    QImage img = s.grab().toImage();
    EXPECT_EQ(img.pixelColor(32, 32), ToQColor(clLime));
    TZShape p;
    p.SetShape(stPolygon);
    p.Brush().SetColor(clLime);
    img = p.grab().toImage();
    EXPECT_NE(img.pixelColor(32, 32), ToQColor(clLime));
    // Normalising: points moved to start at 2, control sized around them.
    p.move(100, 100);
    p.AddPoint({12, 22});
    p.AddPoint({40, 30});
    p.AddPoint({20, 60});
    p.Repaint();
    // The smallest coordinates, 12 and 22, become 2, so the points shift by (-10, -20) and the
    // control moves by (10, 20) to keep the figure in place. The largest, 40 and 60, become 30 and
    // 40, and a margin of 2 gives 32 by 42.
    EXPECT_EQ(p.pos(), QPoint(110, 120));
    EXPECT_EQ(p.Points()[0], QPoint(2, 2));
    EXPECT_EQ(p.size(), QSize(32, 42));
}
