// The system's file calls where a write must be whole and on disk, with the
// system's own reason when it is not.
#pragma once
#include <QString>
#include <QtGlobal>

// The system's text for an errno value, in the user's language.
QString SysError(int err);

// Writes every byte to the descriptor (again after an interruption), then
// syncs it to disk: 0, or the errno of the first failure.
int WriteAllSynced(int fd, const char *data, qsizetype size);
