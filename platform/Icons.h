// The program's icons: its own icon and the tool buttons' images, taken from
// the desktop's icon theme by their freedesktop names, with our own images
// beside the program where the theme has none.
#pragma once
#include <QIcon>
#include <QString>

// Tovra10.png beside the program.
QIcon ProgramIcon();
// The theme's icon of that name, else the image file beside the program; looked up
// when it is first drawn or measured. GUI thread only.
QIcon ThemeIcon(const QString &themeName, const QString &fallbackFile);
