// Pictures of windows for a person to look at. A test writes none unless the
// environment variable T10_SHOTS_DIR names a folder; the window is painted
// either way, so a fault in its painting still shows.
#pragma once
#include <QImage>
#include <QString>

class QWidget;

// The folder pictures are kept in; empty when none is asked for.
QString ShotsDir();
// Paints the widget and keeps the picture under name (e.g. "kv10_keypad.png")
// when pictures are asked for. False when the picture is empty or a picture
// asked for could not be written.
bool KeepShot(QWidget *w, const QString &name);
bool KeepShot(const QImage &img, const QString &name);
