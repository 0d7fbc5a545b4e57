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
    if (!form || form->isMaximized()) return;
    TRegistry r(key);
    QByteArray b(16, 0);
    const qint32 v[4] = {form->x(), form->y(), form->width(), form->height()};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) b[i * 4 + k] = char((quint32(v[i]) >> (8 * k)) & 0xFF);
    r.WriteBinary(form->windowTitle(), b);
}

void RestoreFormPos(QWidget *form, const QString &key)
{
    if (!form) return;
    TRegistry r(key);
    const QByteArray b = r.ReadBinary(form->windowTitle());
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


void PackRecord(std::uint8_t *rec, int size, const QString &password)
{
    const QByteArray k = password.toUtf8();
    std::uint32_t sum = 0;
    for (int i = 4; i < size; ++i) sum = sum * 31 + rec[i];
    for (int i = 0; i < 4; ++i) rec[i] = std::uint8_t(sum >> (8 * i));
    for (int i = 0; i < size; ++i) rec[i] ^= std::uint8_t(k.isEmpty() ? 0 : k[i % k.size()]) ^ std::uint8_t(i * 7);
}

bool UnpackRecord(std::uint8_t *rec, int size, const QString &password)
{
    const QByteArray k = password.toUtf8();
    for (int i = 0; i < size; ++i) rec[i] ^= std::uint8_t(k.isEmpty() ? 0 : k[i % k.size()]) ^ std::uint8_t(i * 7);
    std::uint32_t sum = 0;
    for (int i = 4; i < size; ++i) sum = sum * 31 + rec[i];
    for (int i = 0; i < 4; ++i)
        if (rec[i] != std::uint8_t(sum >> (8 * i))) return false;
    return true;
}

bool HasVisibleChars(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 32) return true;
    return false;
}

void BuildKv5VarTable() {}

QString TransferStateName(int state) { return QString::number(state); }
QString Kv5LinkVersion() { return QString(); }
}
