// Data files made for tests: a KV-10 record packed with a password.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <QFile>
#include <QString>
#include "core/UnitConst.h"
#include "core/crcpack.h"

// Writes a KV-10 data file (its identifier bytes from id); false when it cannot be written.
inline bool PutDataFile(const QString &path, const QString &password, std::uint8_t id)
{
    auto rec = std::make_unique<TDataFileRecord>();
    rec->fill(0);
    std::memcpy(rec->data() + DfOfs::Image, "VER.06", 6);
    for (int i = 6; i < 1024; ++i) (*rec)[DfOfs::Image + i] = std::uint8_t(i * 7);
    for (int i = 0; i < 8; ++i) (*rec)[DfOfs::Image + 216 + i] = std::uint8_t(id + i);
    PackRecord(rec->data(), DataFileRecordSize, password);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char *>(rec->data()), DataFileRecordSize) == DataFileRecordSize;
}
