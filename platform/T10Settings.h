// The settings store in place of the per-user registry: a registry key such as
// "Software\Velmo\Tovra10\pos" maps to QSettings(organisation "Velmo",
// application "Tovra10") and the group "pos". The file is kept at mode 0600.
#pragma once
#include <memory>
#include <QHash>
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

class TRegistry {
public:
    // key: "Software\<maker>\<program>[\<sub>...]" (backslashes or slashes).
    explicit TRegistry(const QString &key);
    ~TRegistry();

    bool ValueExists(const QString &name) const;
    QVariant Read(const QString &name, const QVariant &def = QVariant()) const;
    QString ReadString(const QString &name, const QString &def = QString()) const;
    QByteArray ReadBinary(const QString &name) const;  // empty when absent or not binary
    void Write(const QString &name, const QVariant &value);
    void WriteBinary(const QString &name, const QByteArray &value) { Write(name, QVariant(value)); }
    void Remove(const QString &name);
    // Writes the file and restricts it to its owner. False when the file could
    // not be written (read-only, immutable, disk full): the values written or
    // removed through this object are then as they were, in memory too, so
    // that no later write of another object puts them on disk.
    bool Sync();

    QSettings &Raw() { return *m_settings; }
    QString FileName() const { return m_settings->fileName(); }

private:
    std::unique_ptr<QSettings> m_settings;
    QString m_group;
    QHash<QString, QVariant> m_original;  // values before this object changed them (invalid: absent)
    void NoteOriginal(const QString &name);
};
