// The temporary files a save writes beside its target before renaming them
// over it: their names, the lock a save holds on one while it writes, and the
// clean-up of those a killed program left behind.
#pragma once
#include <QString>

// path + ".tmp-t10-" + 8 random hexadecimal digits.
QString SaveTempName(const QString &path);
// True for a file name of that form (the name only, no folder).
bool IsSaveTempName(const QString &fileName);
// Creates tmp as a new file for writing and holds it: while the returned
// descriptor is open, the clean-up leaves the file alone. -1 (errno set) on failure.
int CreateSaveTemp(const QString &tmp);
// Makes tmp a second name of the file at `from` and holds it as above.
int LinkSaveTemp(const QString &from, const QString &tmp);
// Removes the temporaries of the folder that no save holds: regular files of
// our naming, owned by this user, not locked. Any other file stays. Returns
// how many were removed.
int RemoveStaleSaveTemps(const QString &folder);
