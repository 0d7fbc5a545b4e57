/*
 * Does the work behind the setup window: unpacks the payload from Qt resources, fits the result to
 * the chosen language, writes settings and desktop entries, and supplies the window's texts and
 * dialogs. ExtractFiles reads the list through LoadFileList, turns an entry into a resource name
 * and hands it to ExtractResourceFile. ApplyLanguage then deletes and renames among the files just
 * written, so it has to run afterwards. Failures come back as false or as a status value, often
 * with a line on stderr. The payload root and the two dialog answerers are kept between calls, so
 * they must be set before the calls that use them.
 */
#include "setup/SetupTools.h"
#include <algorithm>
#include <cstdio>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include "platform/T10Dlg.h"
#include "platform/T10Settings.h"
#include "platform/VclGauge.h"

namespace T10setup {

namespace {
// ResourcePath builds its path from this at each call, so a new root takes effect with the next
// load.
QString g_root = QStringLiteral(":/payload");
// While these two are empty, ShowError and ChooseFolder open real dialogs; a function set here
// answers in their place.
std::function<void(const QString &)> g_message;
std::function<QString(const QString &)> g_folder;

void Complain(const QString &text) { std::fprintf(stderr, "setup: %s\n", qPrintable(text)); }

const QString kDesktopName = QStringLiteral("Tovra10");
}

QString PayloadRoot() { return g_root; }
void SetPayloadRoot(const QString &root) { g_root = root; }

// "Dane\a-b.txt" gives "DANE_A_B_TXT". Entries that differ just in case or in these separators
// share one resource name, so the list must not hold such pairs.
QString ResourceName(const QString &entry)
{
    QString n = entry;
    for (QChar &c : n)
        if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('\\') ||
            c == QLatin1Char('/'))
            c = QLatin1Char('_');
    return n.toUpper();
}

namespace {
QString ResourcePath(const QString &resourceName) { return g_root + QLatin1Char('/') + resourceName.toUpper(); }
}

// Accepts LF and CRLF line ends. Trailing empty lines are dropped because callers take the last
// line as the version; an empty line in the middle stays and later makes ExtractResourceFile fail.
QStringList LoadFileList(const QString &resourceName)
{
    QFile f(ResourcePath(resourceName));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The data goes through QSaveFile, so the final name changes at commit() and not before; each
// earlier return leaves an existing file as it was.
bool ExtractResourceFile(const QString &folder, const QString &resourceName, const QString &entry)
{
    // Separators are unified before the check, so "..\x" is refused just like "../x". Whole
    // segments are compared: "a..b/c" passes.
    QString rel = entry;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An entry never leaves the target folder.
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return false;
    QFile res(ResourcePath(resourceName));
    if (!res.open(QIODevice::ReadOnly)) {
        Complain(QStringLiteral("no resource %1").arg(resourceName));
        return false;
    }
    const QString path = folder + rel;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile out(path);
    // Without a direct-write fallback, open() fails when no temporary file can be made in the
    // folder, rather than overwriting the old file in place.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) return false;
    while (!res.atEnd()) {
        // Copies in pieces of 1 MiB (1 << 20 bytes), so a large resource is not held in memory
        // whole. An empty piece before the end means a read error, and a short write counts as a
        // failure too.
        const QByteArray chunk = res.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    // Readable by every user (a shared folder); the program and its helper runnable.
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                    QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The comparison is exact and covers the whole relative path, so a file of the same name in a
    // subfolder does not become executable.
    if (rel == ProgramEntry || rel == PrintHelperEntry) mode |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Set before commit(), so the file appears under its final name with its final permissions.
    out.setPermissions(mode);
    return out.commit();
}

namespace {
const QString kPayloadDataFolder = QStringLiteral("Dane");

QString WithSlash(const QString &folder) { return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'); }
}

// The payload keeps its data under the Polish name in both editions; ExtractFiles maps that name
// to the folder chosen here.
QString EditionDataFolderName(int language)
{
    return language == LangEnglish ? QStringLiteral("Data") : kPayloadDataFolder;
}

// A stored path counts when it is absolute and free of control characters; otherwise the default
// beside the program is used. Respecting it keeps a reinstallation writing data where the existing
// settings point.
QString InstallDataFolder(const QString &target, int language)
{
    const QString stored = TRegistry(ProgramKey).ReadString(QStringLiteral("DataPath")).trimmed();
    if (!stored.isEmpty() && QDir::isAbsolutePath(stored) && !HasControlChar(stored)) return QDir::cleanPath(stored);
    return QDir(target).filePath(EditionDataFolderName(language));
}

// Stops at the first entry that fails and leaves the files already written in place. A missing or
// empty list is a failure as well.
bool ExtractFiles(const QString &target, const QString &dataFolder, TGauge *gauge)
{
    const QString folder = WithSlash(target);
    const QStringList list = LoadFileList(ListResource);
    if (gauge) {
        gauge->SetProgress(0);
        // The last line is the version, so a list of 12 lines gives 11 steps; std::max keeps an
        // empty list from giving -1.
        gauge->SetMaxValue(std::max<int>(0, int(list.size()) - 1));
    }
    bool ok = !list.isEmpty();
    for (int i = 0; ok && i + 1 < list.size(); ++i) {
        QString to = folder, entry = list[i];
        entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // "Dane\kv\x.dat" becomes "kv/x.dat" under dataFolder. The slash is required, so a plain
        // file named "Dane" still goes to the target folder.
        if (entry.section(QLatin1Char('/'), 0, 0).compare(kPayloadDataFolder, Qt::CaseInsensitive) == 0 &&
            entry.contains(QLatin1Char('/'))) {
            to = WithSlash(dataFolder);
            entry = entry.section(QLatin1Char('/'), 1);
        }
        // The resource name comes from the untouched list line, since the payload is stored under
        // the full entry, "Dane" included.
        ok = ExtractResourceFile(to, ResourceName(list[i]), entry);
        if (!ok) Complain(QStringLiteral("could not write %1").arg(to + entry));
        else if (gauge) {
            gauge->AddProgress(1);
            // The loop does not return to the event loop between files, so the gauge has to be
            // repainted here to show progress.
            gauge->Repaint();
        }
    }
    DeleteNoCase(folder, QStringLiteral("file.lst"));
    return ok;
}

// Hidden and system files are searched too. When several names differ just in case, the first in
// QDir's sort order is returned, with its case as on disk.
QString FindNoCase(const QString &folder, const QString &name)
{
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0) return f;
    return QString();
}

// Linux file names are case-sensitive, so one folder can hold several matches; the loop goes on
// after the first to remove them all. A failed removal is not reported.
void DeleteNoCase(const QString &folder, const QString &name)
{
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0) QFile::remove(QDir(folder).filePath(f));
}

// The extension after the last dot is replaced: "KV6V4.wze" with "wzr" becomes "KV6V4.wzr",
// keeping the case found on disk. newExt must differ from the present extension, because files
// with the new name are deleted first.
bool RenameExtNoCase(const QString &folder, const QString &from, const QString &newExt)
{
    const QString found = FindNoCase(folder, from);
    if (found.isEmpty()) return false;
    const qsizetype dot = found.lastIndexOf(QLatin1Char('.'));
    const QString to = (dot < 0 ? found : found.left(dot)) + QLatin1Char('.') + newExt;
    const QDir d(folder);
    // QFile::rename does not overwrite, so a file left by an earlier installation would make the
    // rename fail.
    DeleteNoCase(folder, to);
    return QFile::rename(d.filePath(found), d.filePath(to));
}

namespace {
const QStringList kTemplates = {QStringLiteral("kv6v4"), QStringLiteral("kv10v4"), QStringLiteral("kv10v5"),
                                QStringLiteral("kv10v6"), QStringLiteral("kv5v1"), QStringLiteral("CMX4")};
}

// Expects a complete extraction, which has put the files of both languages into target. Polish
// keeps the plain files and drops the English ones; English drops the Polish ones and renames its
// own into their place. A failure does not stop the later steps, and the last one decides the
// status, so a registry failure replaces a rename failure.
int ApplyLanguage(const QString &target, int language, int status)
{
    const QString module = ProgramEntry + QLatin1Char('.') + ModuleExt;
    // Removes "Tovra10.qm" from an earlier English installation; the English branch makes it anew
    // from "Tovra10.e".
    DeleteNoCase(target, module);
    if (language == LangPolish) {
        for (const QString &n : {ProgramEntry + QStringLiteral(".e"), QStringLiteral("Tovra10e.html")})
            DeleteNoCase(target, n);
        for (const QString &t : kTemplates) DeleteNoCase(target, t + QStringLiteral(".wze"));
        return status;
    }
    DeleteNoCase(target, QStringLiteral("Tovra10.html"));
    for (const QString &t : kTemplates) DeleteNoCase(target, t + QStringLiteral(".wzr"));
    if (!RenameExtNoCase(target, ProgramEntry + QStringLiteral(".e"), ModuleExt)) status = StatusRenameFailed;
    for (const QString &t : kTemplates)
        if (!RenameExtNoCase(target, t + QStringLiteral(".wze"), QStringLiteral("wzr"))) status = StatusRenameFailed;
    // The value is named by the installed program's full path, as the program finds itself.
    const QFileInfo program(QDir(target).filePath(ProgramEntry));
    // canonicalFilePath() resolves symbolic links but returns an empty string for a missing file,
    // hence the absolute path as the other choice.
    const QString name = program.exists() ? program.canonicalFilePath() : program.absoluteFilePath();
    if (!WriteRegistryString(LocalesKey, name, ModuleExt)) status = StatusRegistryFailed;
    return status;
}

bool WriteRegistryString(const QString &key, const QString &name, const QString &text)
{
    TRegistry r(key);
    r.Write(name, text);
    // Write() gives no result here, so the outcome is taken from Sync().
    return r.Sync();
}

// A relative XDG_DATA_HOME is treated like an unset one and gives way to ~/.local/share.
QString DefaultTarget()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Velmo/Tovra10"));
}

QString TargetFromIni(const QString &path)
{
    const QString p = path.trimmed();
    if (!p.isEmpty() && QDir::isAbsolutePath(p)) return QDir::cleanPath(p);
    return DefaultTarget();
}

// An empty variable counts as unset. "pl_PL.UTF-8", "pl.UTF-8" and "pl@euro" are all cut down to
// "pl"; "C.UTF-8" gives "C" and so English, as does having none of the three set.
int LanguageForLocale(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    QString v;
    for (const QString &s : {lcAll, lcMessages, lang})
        if (!s.isEmpty()) {
            v = s;
            break;
        }
    const QString language = v.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    return language.compare(QStringLiteral("pl"), Qt::CaseInsensitive) == 0 ? LangPolish : LangEnglish;
}

int LanguageFromEnvironment()
{
    return LanguageForLocale(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
                             qEnvironmentVariable("LANG"));
}

// Tests the Unicode control category, so DEL and U+0080 to U+009F count besides the characters
// below the blank.
bool HasControlChar(const QString &s)
{
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

// Only a blank at the very start needs "\s", because readers of the file skip blanks after the
// "=". Line breaks must be escaped, or the rest of the value would be read as a new line of the
// entry.
QString DesktopString(const QString &s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t')) out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r')) out += QStringLiteral("\\r");
        else if (c == QLatin1Char(' ') && i == 0) out += QStringLiteral("\\s");
        else out += c;
    }
    return out;
}

QString DesktopExecArg(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = arg.isEmpty();
    for (QChar c : arg)
        if (reserved.contains(c)) quote = true;
    QString out;
    if (quote) {
        out += QLatin1Char('"');
        for (QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    } else {
        out = arg;
    }
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return out;
}

// args is split at blanks, so a single argument in it cannot contain one; program may, as it is
// quoted whole.
QString DesktopEntry(const QString &program, const QString &args, const QString &workDir, const QString &icon)
{
    QString exec = DesktopExecArg(program);
    const QStringList words = args.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &w : words) exec += QLatin1Char(' ') + DesktopExecArg(w);
    QString t;
    t += QStringLiteral("[Desktop Entry]\n");
    t += QStringLiteral("Type=Application\n");
    t += QStringLiteral("Version=1.0\n");
    t += QStringLiteral("Name=") + kDesktopName + QLatin1Char('\n');
    t += QStringLiteral("Comment=Velmo KV5, KV6, KV10\n");
    // Exec takes two layers of escaping, in this order: the argument a$b first becomes "a\$b" in
    // quotes, then DesktopString doubles the backslash to give "a\\$b". A reader undoes them in
    // reverse.
    t += QStringLiteral("Exec=") + DesktopString(exec) + QLatin1Char('\n');
    t += QStringLiteral("Path=") + DesktopString(workDir) + QLatin1Char('\n');
    if (!icon.isEmpty()) t += QStringLiteral("Icon=") + DesktopString(icon) + QLatin1Char('\n');
    t += QStringLiteral("Terminal=false\n");
    t += QStringLiteral("Categories=Utility;\n");
    return t;
}

bool CreateShortcut(const QString &program, const QString &args, const QString &workDir, bool onDesktop,
                    const QString &group)
{
    // For a program named "Tovra10" and the group "Velmo" the files are "Tovra10.desktop" and
    // "Velmo-Tovra10.desktop".
    const QString base = QFileInfo(program).completeBaseName();
    QString folder, file;
    if (onDesktop) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        file = base + QStringLiteral(".desktop");
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        file = group + QLatin1Char('-') + base + QStringLiteral(".desktop");
    }
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        Complain(QStringLiteral("no folder for the shortcut %1").arg(file));
        return false;
    }
    const QString icon = QDir(workDir).filePath(ProgramEntry + QStringLiteral(".png"));
    QSaveFile out(QDir(folder).filePath(file));
    // Without an icon file in workDir an empty string is passed, and DesktopEntry leaves the Icon
    // line out.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(DesktopEntry(program, args, workDir, QFileInfo::exists(icon) ? icon : QString()).toUtf8()) < 0) {
        Complain(QStringLiteral("could not write %1").arg(out.fileName()));
        return false;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    if (!out.commit()) {
        Complain(QStringLiteral("could not write %1").arg(QDir(folder).filePath(file)));
        return false;
    }
    return true;
}

// An empty name means no import was asked for and counts as success. All checks come before the
// first Write(), so a refused file changes no setting.
bool ImportRegFile(const QString &installerDir, const QString &name)
{
    if (name.isEmpty()) return true;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QStringLiteral(".") ||
        name == QStringLiteral("..") || HasControlChar(name)) {
        Complain(QStringLiteral("regfile \"%1\" refused: only a file name in the installer's folder").arg(name));
        return false;
    }
    const QString path = QDir(installerDir).filePath(name);
    // QSettings reports no error for a file that does not exist, so reading is tried here first to
    // give a clear message.
    QFile probe(path);
    if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly)) {
        Complain(QStringLiteral("regfile %1 cannot be read").arg(path));
        return false;
    }
    const QByteArray raw = probe.readAll();
    probe.close();
    // Text only: a binary file is no settings file.
    if (raw.contains('\0') || QString::fromUtf8(raw).contains(QChar::ReplacementCharacter)) {
        Complain(QStringLiteral("regfile %1 is not an INI file").arg(path));
        return false;
    }
    QSettings in(path, QSettings::IniFormat);
    const QStringList keys = in.allKeys();
    if (in.status() != QSettings::NoError || keys.isEmpty()) {
        Complain(QStringLiteral("regfile %1 is not an INI file").arg(path));
        return false;
    }
    TRegistry out(ProgramKey);
    // Keys keep their INI section as a prefix, such as "Section/Key". Settings the file does not
    // name are not written.
    for (const QString &k : keys) out.Write(k, in.value(k));
    if (!out.Sync()) {
        Complain(QStringLiteral("settings could not be written from %1").arg(path));
        return false;
    }
    return true;
}

QStringList WelcomeLines(int language, const QString &version)
{
    if (language == LangPolish)
        return {QStringLiteral("Witamy w programie instalacyjnym"), QStringLiteral("oprogramowania serwisowego"),
                QStringLiteral("central alarmowych  "), QStringLiteral("Velmo KV5, KV6, KV10"),
                QStringLiteral("TOVRA10.EXE"), QStringLiteral("wersja ") + version};
    return {QStringLiteral(" "),
            QStringLiteral("This will install service software"),
            QStringLiteral("of security system control panels"),
            QStringLiteral("Velmo KV5, KV6, KV10"),
            QStringLiteral("TOVRA10.EXE"),
            QStringLiteral(" "),
            QStringLiteral("version ") + version};
}

// Success gives exactly one line, which the window takes with first(). Polish uses the same two
// lines for each failure; English names the failed step first, and an unknown status leaves just
// the closing line.
QStringList StatusLines(int status, int language)
{
    if (status == StatusOk)
        return {language == LangPolish ? QStringLiteral("Program zainstalowano pomyślnie.")
                                       : QStringLiteral("TOVRA10 installed successfully.")};
    if (language == LangPolish)
        return {QStringLiteral("Wystąpił błąd podczas kopiowania."), QStringLiteral("Instalacja nie powiodła się.")};
    QStringList l;
    if (status == StatusRenameFailed) l << QStringLiteral("Errors encountered during installing English language version.");
    else if (status == StatusCopyFailed) l << QStringLiteral("Errors encountered during copying.");
    else if (status == StatusRegistryFailed) l << QStringLiteral("Errors encountered during creating registry keys.");
    l << QStringLiteral("Setup failed.");
    return l;
}

// The minimum size is limited to the screen as well, so it cannot push the dialog past the edge. A
// screen area of 1920x1080 leaves 1904x1032; a 400x300 dialog may then start at most 1504 to the
// right and 732 down from the area's corner.
void PlaceOverOwner(QWidget *dialog)
{
    QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen *screen = owner ? owner->screen() : dialog->screen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    // Room for the frame a window manager adds.
    const QSize room = avail.size() - QSize(16, 48);
    QRect r(QPoint(0, 0), dialog->size().boundedTo(room).expandedTo(dialog->minimumSize().boundedTo(room)));
    dialog->resize(r.size());
    r.moveCenter(owner ? owner->frameGeometry().center() : avail.center());
    // The size was limited to the room above, which keeps the lower bound from passing the upper
    // one, as std::clamp requires.
    r.moveLeft(std::clamp(r.left(), avail.left(), avail.left() + room.width() - r.width()));
    r.moveTop(std::clamp(r.top(), avail.top(), avail.top() + room.height() - r.height()));
    dialog->move(r.topLeft());
}

// An empty function brings the real dialog back.
void SetMessageAnswerer(std::function<void(const QString &)> answerer) { g_message = std::move(answerer); }
void SetFolderAnswerer(std::function<QString(const QString &)> answerer) { g_folder = std::move(answerer); }

// Callers break lines with "\r", which is turned into "\n" for the message box; an answerer gets
// the text unchanged.
void ShowError(QWidget *owner, const QString &text)
{
    if (g_message) {
        g_message(text);
        return;
    }
    QMessageBox::critical(owner, owner ? owner->windowTitle() : QString(), QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

QString ChooseFolder(QWidget *owner, const QString &start)
{
    if (g_folder) return g_folder(start);
    return T10Dlg::AskFolder(owner, QString(), start);
}

}  // namespace T10setup
