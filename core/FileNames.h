// File names built from outside texts (panel names, report titles).
#pragma once
#include <QString>

// Only printable characters, no folder separators, no leading dots or blanks, at most 64 characters.
QString SafeFileBase(const QString &text);
