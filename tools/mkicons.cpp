// Draws the program's icons from their readable source:
//   mkicons <source.icons> <output folder>
// Source lines (a line starting with '#' is a comment); coordinates are on a 24 x 24 grid,
// scaled to the icon's size:
//   icon <file name> <size in pixels>   starts an icon (a transparent square)
//   pen <#rrggbb|none> <width>           outline of the following shapes
//   brush <#rrggbb|none>                 fill of the following shapes
//   rect <x> <y> <w> <h> [<corner radius>]
//   ellipse <x> <y> <w> <h>
//   line <x1> <y1> <x2> <y2>
//   poly <x1> <y1> <x2> <y2> ...         a closed polygon
//   path <x1> <y1> <x2> <y2> ...         an open line through the points
// Every icon is written as a PNG file of that name into the output folder.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

namespace {
[[noreturn]] void Fail(const QString &where, const QString &why)
{
    std::fprintf(stderr, "mkicons: %s: %s\n", qPrintable(where), qPrintable(why));
    std::exit(1);
}

double Num(const QStringList &t, int i, const QString &where)
{
    bool ok = false;
    const double v = t.value(i).toDouble(&ok);
    if (!ok) Fail(where, "bad number " + t.value(i));
    return v;
}

QColor Colour(const QString &s, const QString &where)
{
    if (s == QLatin1String("none")) return QColor();
    const QColor c = QColor::fromString(s);
    if (!c.isValid()) Fail(where, "bad colour " + s);
    return c;
}
}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) Fail("usage", "mkicons <source.icons> <output folder>");
    QFile src(QString::fromLocal8Bit(argv[1]));
    if (!src.open(QIODevice::ReadOnly | QIODevice::Text)) Fail(src.fileName(), "cannot open");
    const QString outDir = QString::fromLocal8Bit(argv[2]);

    QImage img;
    QString name;
    std::unique_ptr<QPainter> p;
    auto finish = [&] {
        if (!p) return;
        p->end();
        p.reset();
        if (!img.save(outDir + QLatin1Char('/') + name, "PNG")) Fail(name, "cannot write");
    };
    int lineNo = 0;
    while (!src.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(src.readLine()).trimmed();
        const QString where = src.fileName() + ":" + QString::number(lineNo);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList t = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString kw = t.first();
        if (kw == QLatin1String("icon")) {
            finish();
            name = t.value(1);
            const int size = int(Num(t, 2, where));
            if (name.isEmpty() || size < 8 || size > 512) Fail(where, "icon needs a name and a size of 8 to 512");
            img = QImage(size, size, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            p = std::make_unique<QPainter>(&img);
            p->setRenderHint(QPainter::Antialiasing);
            p->scale(size / 24.0, size / 24.0);
            continue;
        }
        if (!p) Fail(where, "drawing before the first icon line");
        if (kw == QLatin1String("pen")) {
            const QColor c = Colour(t.value(1), where);
            if (!c.isValid()) {
                p->setPen(Qt::NoPen);
            } else {
                QPen pen(c, Num(t, 2, where));
                pen.setJoinStyle(Qt::RoundJoin);
                pen.setCapStyle(Qt::RoundCap);
                p->setPen(pen);
            }
        } else if (kw == QLatin1String("brush")) {
            const QColor c = Colour(t.value(1), where);
            p->setBrush(c.isValid() ? QBrush(c) : QBrush(Qt::NoBrush));
        } else if (kw == QLatin1String("rect")) {
            const QRectF r(Num(t, 1, where), Num(t, 2, where), Num(t, 3, where), Num(t, 4, where));
            const double radius = t.size() > 5 ? Num(t, 5, where) : 0;
            p->drawRoundedRect(r, radius, radius);
        } else if (kw == QLatin1String("ellipse")) {
            p->drawEllipse(QRectF(Num(t, 1, where), Num(t, 2, where), Num(t, 3, where), Num(t, 4, where)));
        } else if (kw == QLatin1String("line")) {
            p->drawLine(QPointF(Num(t, 1, where), Num(t, 2, where)), QPointF(Num(t, 3, where), Num(t, 4, where)));
        } else if (kw == QLatin1String("poly") || kw == QLatin1String("path")) {
            if (t.size() < 5 || t.size() % 2 == 0) Fail(where, "points come in pairs, at least two");
            QPolygonF pts;
            for (int i = 1; i + 1 < t.size(); i += 2) pts << QPointF(Num(t, i, where), Num(t, i + 1, where));
            if (kw == QLatin1String("poly"))
                p->drawPolygon(pts);
            else
                p->drawPolyline(pts);
        } else {
            Fail(where, "unknown keyword " + kw);
        }
    }
    finish();
    return 0;
}
