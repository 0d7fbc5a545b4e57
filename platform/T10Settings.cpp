#include "platform/T10Settings.h"
#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {
void Restrict(const QString &file)
{
    if (QFileInfo::exists(file))
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Creates the file empty with mode 0600 before the first write, so that it is
// never readable by others, even for a moment.
void CreatePrivate(const QString &file)
{
    if (QFileInfo::exists(file)) {
        Restrict(file);
        return;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    const int fd = ::open(QFile::encodeName(file).constData(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    if (fd >= 0) ::close(fd);
}
}

TRegistry::TRegistry(const QString &key)
{
    QString k = key;
    k.replace('\\', '/');
    QStringList parts = k.split('/', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare("Software", Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    const QString org = parts.value(0, QStringLiteral("Velmo"));
    const QString app = parts.value(1, QStringLiteral("Tovra10"));
    m_group = parts.mid(2).join('/');
    m_settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, org, app);
    CreatePrivate(m_settings->fileName());
    if (!m_group.isEmpty()) m_settings->beginGroup(m_group);
}

TRegistry::~TRegistry() { Sync(); }

bool TRegistry::ValueExists(const QString &name) const { return m_settings->contains(name); }

QVariant TRegistry::Read(const QString &name, const QVariant &def) const
{
    return m_settings->value(name, def);
}

QString TRegistry::ReadString(const QString &name, const QString &def) const
{
    const QVariant v = m_settings->value(name);
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return def;
    return v.toString();
}

QByteArray TRegistry::ReadBinary(const QString &name) const
{
    const QVariant v = m_settings->value(name);
    if (v.typeId() != QMetaType::QByteArray) return QByteArray();
    return v.toByteArray();
}

void TRegistry::NoteOriginal(const QString &name)
{
    if (!m_original.contains(name))
        m_original.insert(name, m_settings->contains(name) ? m_settings->value(name) : QVariant());
}

void TRegistry::Write(const QString &name, const QVariant &value)
{
    NoteOriginal(name);
    m_settings->setValue(name, value);
}

void TRegistry::Remove(const QString &name)
{
    NoteOriginal(name);
    m_settings->remove(name);
}

bool TRegistry::Sync()
{
    m_settings->sync();
    const bool ok = m_settings->status() == QSettings::NoError;
    if (!ok) {
        for (auto it = m_original.cbegin(); it != m_original.cend(); ++it) {
            if (it.value().isValid())
                m_settings->setValue(it.key(), it.value());
            else
                m_settings->remove(it.key());
        }
    }
    m_original.clear();
    Restrict(m_settings->fileName());
    return ok;
}
