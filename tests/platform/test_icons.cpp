// Tool-button images: the theme's icon, else the image beside the program,
// drawn at the size and scale asked for, as the image itself would be.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include "platform/Icons.h"

// ThemeIcon is given a made-up theme name, so it must fall back to the file, and its pixmaps are
// compared with those of a QIcon built directly from that file. Skipped where the image is absent.
TEST(ThemeIcons, FallBackToTheImageAtEverySizeAndScale)
{
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/Tovra10.png");
    if (!QFile::exists(file)) GTEST_SKIP() << "no image beside the program";
    const QIcon direct(file);
    const QIcon icon = ThemeIcon(QStringLiteral("t10-no-such-theme-icon"), QStringLiteral("Tovra10.png"));
    EXPECT_FALSE(icon.isNull());
    struct TCase {
        int side;
        qreal scale;
    };
    // The side is in logical pixels: 24 at scale 1.5 asks for 36 device pixels.
    for (const TCase &c : {TCase{24, 1.0}, TCase{16, 1.0}, TCase{24, 2.0}, TCase{24, 1.5}, TCase{20, 3.0}}) {
        SCOPED_TRACE(testing::Message() << c.side << " at " << c.scale);
        const QPixmap want = direct.pixmap(QSize(c.side, c.side), c.scale);
        const QPixmap got = icon.pixmap(QSize(c.side, c.side), c.scale);
        ASSERT_FALSE(got.isNull());
        EXPECT_EQ(got.size(), want.size());
        EXPECT_DOUBLE_EQ(got.devicePixelRatio(), want.devicePixelRatio());
        // QImage compares unequal when the formats differ, so both are converted to one before the
        // pixels are compared.
        EXPECT_EQ(got.toImage().convertToFormat(QImage::Format_ARGB32), want.toImage().convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_EQ(icon.actualSize(QSize(24, 24)), direct.actualSize(QSize(24, 24)));
}
