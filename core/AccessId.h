// Access identifiers of the computer ("PC"), the panel ("KV") and the
// wireless controller ("TRU"): reading, writing, display order, refusals and
// new random values.
#pragma once
#include <cstdint>
#include <functional>
#include <QString>
#include "core/UnitConst.h"

// Image address and byte count of a kind for the current DeviceType (from the
// variable table; a variable the panel lacks reads empty and writes nothing).
struct TIdentifierField {
    int Addr;
    int Bytes;
};
TIdentifierField IdentifierField(const QString &kind);

QString ReadIdentifier(const TPanelImage &image, const QString &kind);
QString ReadIdentifierDisplay(const TPanelImage &image, const QString &kind);
void WriteIdentifier(const QString &kind, const QString &identifier);
QString IdentifierDisplayOrder(const QString &identifier);
bool IdentifierAllowed(const QString &identifier, const QString &kind);
QString NewIdentifier(int digits);

// The random source of NewIdentifier: a value in 0..bound-1. Defaults to the
// operating system's random source; tests may replace it.
extern std::function<std::uint32_t(std::uint32_t bound)> IdentifierRandom;
