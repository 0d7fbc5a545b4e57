#include "platform/Icons.h"
#include <memory>
#include <QCoreApplication>
#include <QIconEngine>

namespace {
QIcon FileIcon(const QString &file)
{
    return QIcon(QCoreApplication::applicationDirPath() + QLatin1Char('/') + file);
}

// The theme's look-up (a walk through the theme's folders) costs a few
// milliseconds an icon: it is made when the icon is first drawn or measured,
// not when the window holding it is made. Copies share the one look-up.
class TThemeIconEngine : public QIconEngine {
public:
    TThemeIconEngine(const QString &themeName, const QString &fallbackFile)
        : m_icon(std::make_shared<TLookup>(TLookup{themeName, fallbackFile, {}, false}))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    // Sizes here are in device pixels: the inner icon is asked at the same size and scale.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(scale > 0 ? size / scale : size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return Icon().availableSizes(mode, state); }
    QString iconName() override { return Icon().name(); }
    // Asked by every widget that shows an icon (a tool button's size, say): answered without the look-up.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("t10theme"); }
    QIconEngine *clone() const override { return new TThemeIconEngine(*this); }

private:
    struct TLookup {
        QString themeName, fallbackFile;
        QIcon icon;
        bool done;
    };
    const QIcon &Icon()
    {
        if (!m_icon->done) {
            m_icon->icon = QIcon::fromTheme(m_icon->themeName, FileIcon(m_icon->fallbackFile));
            m_icon->done = true;
        }
        return m_icon->icon;
    }
    std::shared_ptr<TLookup> m_icon;
};
}  // namespace

QIcon ProgramIcon() { return FileIcon(QStringLiteral("Tovra10.png")); }

QIcon ThemeIcon(const QString &themeName, const QString &fallbackFile)
{
    return QIcon(new TThemeIconEngine(themeName, fallbackFile));
}
