/*
 * Keeps a window's position and size as a 16-byte settings value named by the window title, so
 * saving and restoring need the same key and title.
 */
#include "shell/ShellStubs.h"
#include <memory>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>
#include "platform/T10Settings.h"

namespace t10stub {

void SaveFormPos(QWidget *form, const QString &key)
{
    // A maximized window is not stored, which leaves the last normal position in place.
    if (!form || form->isMaximized()) return;
    TRegistry r(key);
    QByteArray b(16, 0);
    const qint32 v[4] = {form->x(), form->y(), form->width(), form->height()};
    // Lowest byte first: 300 (0x12C) becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) b[i * 4 + k] = char((quint32(v[i]) >> (8 * k)) & 0xFF);
    r.WriteBinary(form->windowTitle(), b);
}

void RestoreFormPos(QWidget *form, const QString &key)
{
    if (!form) return;
    TRegistry r(key);
    const QByteArray b = r.ReadBinary(form->windowTitle());
    // A missing value is not 16 bytes long either, so the window stays as it is.
    if (b.size() != 16) return;
    qint32 v[4];
    for (int i = 0; i < 4; ++i) {
        quint32 x = 0;
        for (int k = 0; k < 4; ++k) x |= quint32(quint8(b[i * 4 + k])) << (8 * k);
        v[i] = qint32(x);
    }
    if (v[0] + v[1] + v[2] + v[3] == 0) return;
    form->move(v[0], v[1]);
    if (v[2] > 0 && v[3] > 0) form->resize(v[2], v[3]);
}


QString Kv5LinkVersion() { return QString(); }
}
