/*
 * Saves a test's image under the folder ShotsDir() gives, or reports success without writing when
 * that is empty.
 */
#include "tests/common/Shots.h"
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

QString ShotsDir() { return qEnvironmentVariable("T10_SHOTS_DIR"); }

bool KeepShot(const QImage &img, const QString &name)
{
    if (img.isNull()) return false;
    const QString dir = ShotsDir();
    if (dir.isEmpty()) return true;
    const QString file = QDir(dir).filePath(name);
    // name may hold subfolders, which QImage::save does not create.
    QDir().mkpath(QFileInfo(file).path());
    return img.save(file);
}

bool KeepShot(QWidget *w, const QString &name) { return w && KeepShot(w->grab().toImage(), name); }
