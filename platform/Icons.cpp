#include "platform/Icons.h"
#include <QCoreApplication>

namespace {
QIcon FileIcon(const QString &file)
{
    return QIcon(QCoreApplication::applicationDirPath() + QLatin1Char('/') + file);
}
}

QIcon ProgramIcon() { return FileIcon(QStringLiteral("Tovra10.png")); }

QIcon ThemeIcon(const QString &themeName, const QString &fallbackFile)
{
    return QIcon::fromTheme(themeName, FileIcon(fallbackFile));
}
