#include "core/UnitIO.h"
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <atomic>
#include <thread>
#include <vector>
#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRandomGenerator>
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/SaveTemps.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "platform/Codepages.h"
#include "platform/ExitHold.h"
#include "platform/QueuedCall.h"
#include "platform/SysFile.h"
#include "core/crcpack.h"
#include "platform/T10Settings.h"

using u8 = std::uint8_t;

namespace {

void DefaultErrorBox(const QString &text)
{
    QMessageBox::critical(QApplication::activeWindow(), QString(), text, QMessageBox::Ok);
}

TSaveAnswer DefaultSaveQuestion(const QString &text)
{
    const auto b = QMessageBox::warning(QApplication::activeWindow(), QString(), text,
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return b == QMessageBox::Yes ? TSaveAnswer::Yes : b == QMessageBox::No ? TSaveAnswer::No
                                                                           : TSaveAnswer::Cancel;
}

void DefaultBusyCursor(bool on)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QString Quoted(const QString &path) { return QStringLiteral(" \"") + path + QStringLiteral("\"."); }

void Busy(bool on)
{
    if (IoUi.BusyCursor) IoUi.BusyCursor(on);
}

// A string field: length byte and characters, the length capped at maxLen.
QByteArray StringField(const u8 *p, int maxLen)
{
    const int n = std::min<int>(p[0], maxLen);
    return QByteArray(reinterpret_cast<const char *>(p + 1), n);
}

void PutStringField(u8 *p, const QByteArray &s, int maxLen)
{
    const int n = std::min<int>(int(s.size()), maxLen);
    p[0] = u8(n);
    std::memcpy(p + 1, s.constData(), size_t(n));
}


QByteArray CurrentState()
{
    QByteArray s;
    for (const auto &img : LcdImages) s.append(reinterpret_cast<const char *>(img.data()), 2048);
    s.append(reinterpret_cast<const char *>(PanelImage.data()), 1024);
    s.append(reinterpret_cast<const char *>(PanelImageRef.data()), 1024);
    s.append(reinterpret_cast<const char *>(DataFileRecord.data() + DfOfs::Info), DfOfs::InfoSize);
    s.append(reinterpret_cast<const char *>(DataFileRecord.data() + DfOfs::Kv5Version), 5);
    s.append(QStringToWin1250(PanelPhone.left(16)));
    return s;
}
QByteArray Snapshot;

// Names in a folder matching a pattern, without regard to case.
QStringList FilesMatching(const QString &dir, const QStringList &patterns)
{
    QDir d(dir);
    d.setNameFilters(patterns);
    d.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    d.setSorting(QDir::Name);
    return d.entryList();
}

QString FindCaseInsensitive(const QString &path)
{
    if (QFileInfo::exists(path)) return path;
    const QFileInfo fi(path);
    const QDir d = fi.absoluteDir();
    const QStringList all = d.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : all)
        if (n.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return d.filePath(n);
    return QString();
}

bool IsProtectedSize(qint64 n) { return n == DataFileRecordSize || n == Layout9730Size || n == Layout3124Size; }

const QString kRecodeValue = QStringLiteral("RecodePending");
constexpr int kMarkerSize = 4 + 2 * 33;

enum class TRepack { NoMatch, Done, Failed };

// Re-packs one stored file that unpacks with one of the passwords. Done also
// when it was packed with the new password already; Failed when it matched
// but could not be rewritten (it then stays as it was).
TRepack RepackFile(const QString &path, const QStringList &tryPasswords, const QString &newPassword)
{
    // A password that cannot protect a file never replaces a readable one.
    if (PasswordBytes(newPassword).size() < 2) return TRepack::Failed;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return TRepack::NoMatch;
    const qint64 size = f.size();
    if (!IsProtectedSize(size)) return TRepack::NoMatch;
    const QByteArray raw = f.readAll();
    f.close();
    if (raw.size() != size) return TRepack::NoMatch;
    for (const QString &pw : tryPasswords) {
        if (pw.size() < 2) continue;
        QByteArray b = raw;
        if (!UnpackRecord(reinterpret_cast<u8 *>(b.data()), size_t(b.size()), pw)) continue;
        if (pw == newPassword) return TRepack::Done;
        if (!PackRecord(reinterpret_cast<u8 *>(b.data()), size_t(b.size()), newPassword)) return TRepack::Failed;
        return WriteFileSafely(path, b) ? TRepack::Done : TRepack::Failed;
    }
    return TRepack::NoMatch;
}

QStringList ProtectedFiles(bool withBackups)
{
    QStringList p{QStringLiteral("*.K??")};
    if (withBackups) p << QStringLiteral("*.K??.BAK");
    return FilesMatching(DataDir, p);
}

}  // namespace

TIoUi IoUi{DefaultErrorBox, DefaultSaveQuestion, [] { PlayWave(QStringLiteral("DING")); }, DefaultBusyCursor,
           nullptr, nullptr, nullptr};

QString DefaultFilePassword()
{
    return TRegistry(RegistryKey).ReadString(QStringLiteral("DefaultFilePassword"), QStringLiteral("7395"));
}

QString SecondFilePassword()
{
    return TRegistry(RegistryKey).ReadString(QStringLiteral("SecondFilePassword"), QStringLiteral("8062"));
}

QString UsersBlockKey()
{
    TRegistry r(RegistryKey);
    const QString k = r.ReadString(QStringLiteral("UsersBlockKey"));
    return k.isEmpty() ? QStringLiteral("keep:Wander") : k;
}

void SetDataFileName(const QString &name)
{
    DataFileName = name;
    EventFileName = name.isEmpty() ? QStringLiteral("tmp.ev")
                                   : FileNameNoExt(name) + QStringLiteral(".E") + IntToHexEven(DeviceType & 0xFF);
}

bool HasSaveRight()
{
    return CurrentUserHas(urSaveFiles);
}

// ---- reading -------------------------------------------------------------

TLabels DecodeLabels(const u8 *bytes, int n)
{
    TLabels labels;
    for (int i = 0; i < 26; ++i) {
        const int at = i * 61;
        if (at >= n) break;
        const int len = std::min<int>(bytes[at], 60);
        QByteArray s;
        for (int k = 1; k <= len && at + k < n; ++k) s.append(char(u8(~bytes[at + k])));
        labels[size_t(i)] = s;
    }
    return labels;
}

TLabels ReadLabelFile(const QString &dataPath)
{
    if (dataPath.contains(QStringLiteral("BEZNAZWY."))) return {};
    const int slash = int(dataPath.lastIndexOf('/'));
    const int dot = int(dataPath.lastIndexOf('.'));
    const QString base = dot > slash ? dataPath.left(dot) : dataPath;
    const QString path = FindCaseInsensitive(base + QStringLiteral(".etk"));
    if (path.isEmpty()) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() != LabelFileSize) return {};
    const QByteArray b = f.readAll();
    if (b.size() != LabelFileSize) return {};
    return DecodeLabels(reinterpret_cast<const u8 *>(b.constData()), int(b.size()));
}

void Convert3124To9730(const TLayout3124 &src, TLayout9730 &dst)
{
    dst.fill(0);
    std::memcpy(dst.data() + 8706, src.data() + 2100, 1024);
    for (int i = 0; i < 10; ++i)
        PutStringField(dst.data() + 8196 + 51 * i, StringField(src.data() + 1590 + 51 * i, 50), 50);
    u8 *lcd = dst.data() + 4;
    for (int n = 1; n <= 26; ++n) {
        const QByteArray label = StringField(src.data() + 4 + 61 * (n - 1), 60).left(16);
        int at;
        if (n <= 16)
            at = LcdInputNamesAddr + 16 * (n - 1);
        else if (n <= 20)
            at = LcdPartitionNamesAddr + 16 * (n - 17);
        else
            at = LcdOutputNamesAddr + 16 * (n - 21);
        std::memcpy(lcd + at, label.constData(), size_t(label.size()));
    }
}

void Convert9730To11754(const TLayout9730 &src, TDataFileRecord &rec)
{
    rec.fill(0);
    std::memcpy(rec.data() + DfOfs::Image, src.data() + 8706, 1024);
    std::memcpy(rec.data() + DfOfs::ImageRef, src.data() + 8706, 1024);
    for (int i = 0; i < 9; ++i)
        PutStringField(rec.data() + DfOfs::Info + 51 * i, StringField(src.data() + 8196 + 51 * i, 50), 50);
    PutStringField(rec.data() + DfOfs::Phone, StringField(src.data() + 8196 + 51 * 9, 50), 16);
    std::memcpy(rec.data() + DfOfs::Lcd, src.data() + 4, 8192);
}

void InfoLinesToFreeText(TDataFileRecord &rec)
{
    QList<QByteArray> lines;
    for (int i = 0; i < 10; ++i) {
        QByteArray s = StringField(rec.data() + DfOfs::Info + 51 * i, 50);
        while (!s.isEmpty() && (s.back() == ' ' || s.back() == '\0')) s.chop(1);
        lines.append(s);
    }
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    const QByteArray text = lines.join("\r\n").left(500);
    std::memset(rec.data() + DfOfs::Info, 0, DfOfs::InfoSize);
    std::memcpy(rec.data() + DfOfs::Info + 1, text.constData(), size_t(text.size()));
}

namespace {
struct TFilePasswords {
    QString given, first, second;  // the caller's, the default and the second file password
};

bool ReadDataFileWith(const QString &path, TDataFileRecord &rec, const TFilePasswords &pw, bool showErrors);
}  // namespace

bool ReadDataFile(const QString &path, TDataFileRecord &rec, const QString &password, bool showErrors)
{
    return ReadDataFileWith(path, rec, {password, DefaultFilePassword(), SecondFilePassword()}, showErrors);
}

namespace {
bool ReadDataFileWith(const QString &path, TDataFileRecord &rec, const TFilePasswords &pw, bool showErrors)
{
    const auto fail = [&](int textId, bool quoted) {
        if (showErrors) {
            if (!quoted && IoUi.Ding) IoUi.Ding();
            if (IoUi.ErrorBox) IoUi.ErrorBox(quoted ? Tekst(textId) + Quoted(path) : Tekst(textId));
        }
        return false;
    };
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) return fail(txt::txNieZnalezionoPliku, true);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(txt::txNieOtwartoPliku, true);
    const qint64 size = f.size();
    if (size >= 65536) return fail(txt::txNieOtwartoPliku, true);
    if (size != DosFileSize && !IsProtectedSize(size)) return fail(txt::txNieMoznaOdczytacDanych, false);
    const QByteArray raw = f.readAll();
    if (raw.size() != size || f.error() != QFileDevice::NoError) return fail(txt::txBladOdczytuPliku, true);
    f.close();

    // Every try works on a fresh copy of the file's bytes.
    const auto unpacked = [&](const QStringList &passwords, QByteArray &out) {
        for (const QString &pw : passwords) {
            if (pw.size() < 2) continue;
            out = raw;
            if (UnpackRecord(reinterpret_cast<u8 *>(out.data()), size_t(out.size()), pw)) return true;
        }
        return false;
    };
    const QStringList older{pw.given, pw.first};
    auto result = std::make_unique<TDataFileRecord>();
    QByteArray plain;
    switch (size) {
    case DosFileSize: {
        auto l3124 = std::make_unique<TLayout3124>();
        l3124->fill(0);
        const u8 *b = reinterpret_cast<const u8 *>(raw.constData());
        std::memcpy(l3124->data() + 2100, b + 512, 1024);
        for (int i = 0; i < 10; ++i)
            PutStringField(l3124->data() + 1590 + 51 * i, StringField(b + 2 + 51 * i, 50), 50);
        const TLabels labels = ReadLabelFile(path);
        for (int i = 0; i < 26; ++i) PutStringField(l3124->data() + 4 + 61 * i, labels[size_t(i)], 60);
        auto l9730 = std::make_unique<TLayout9730>();
        Convert3124To9730(*l3124, *l9730);
        Convert9730To11754(*l9730, *result);
        InfoLinesToFreeText(*result);
        break;
    }
    case Layout3124Size: {
        if (!unpacked(older, plain)) return fail(txt::txNieMoznaOdczytacDanych, false);
        auto l3124 = std::make_unique<TLayout3124>();
        std::memcpy(l3124->data(), plain.constData(), Layout3124Size);
        auto l9730 = std::make_unique<TLayout9730>();
        Convert3124To9730(*l3124, *l9730);
        Convert9730To11754(*l9730, *result);
        InfoLinesToFreeText(*result);
        break;
    }
    case Layout9730Size: {
        if (!unpacked(older, plain)) return fail(txt::txNieMoznaOdczytacDanych, false);
        auto l9730 = std::make_unique<TLayout9730>();
        std::memcpy(l9730->data(), plain.constData(), Layout9730Size);
        Convert9730To11754(*l9730, *result);
        InfoLinesToFreeText(*result);
        break;
    }
    default:
        if (!unpacked({pw.given, pw.first, pw.second}, plain))
            return fail(txt::txNieMoznaOdczytacDanych, false);
        std::memcpy(result->data(), plain.constData(), DataFileRecordSize);
        break;
    }
    rec = *result;
    return true;
}
}  // namespace

// ---- writing -------------------------------------------------------------

namespace {

// A temporary's descriptor, held open (and so left alone by the clean-up of
// killed saves' temporaries) until its save has renamed it into place.
class THeldTemp {
public:
    THeldTemp() = default;
    THeldTemp(const THeldTemp &) = delete;
    THeldTemp &operator=(const THeldTemp &) = delete;
    ~THeldTemp() { Release(); }
    void Hold(int fd)
    {
        Release();
        m_fd = fd;
    }
    int fd() const { return m_fd; }
    void Release()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Writes bytes as a new file beside path, complete on disk; tmp names it and
// held holds it.
bool WriteTempBeside(const QString &path, const QByteArray &bytes, QString &tmp, THeldTemp &held, QString &why)
{
    tmp = SaveTempName(path);
    held.Hold(CreateSaveTemp(tmp));
    if (held.fd() < 0) {
        why = SysError(errno);
        tmp.clear();
        return false;
    }
    // Written unbuffered, so that the reason is the system's own.
    const int err = WriteAllSynced(held.fd(), bytes.constData(), bytes.size());
    if (err != 0) {
        why = SysError(err);
        held.Release();
        QFile::remove(tmp);
        tmp.clear();
        return false;
    }
    return true;
}

// Renames tmp over path; the rename reaches the disk with the folder.
bool PutInPlace(const QString &tmp, const QString &path, QString &why)
{
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        why = SysError(errno);
        QFile::remove(tmp);
        return false;
    }
    const int dfd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// The file at path becomes path + ".BAK" (a second link, or a copy, renamed
// over the old backup); the file itself stays where it is.
bool RenewBackup(const QString &path, QString &why)
{
    const QString bak = path + QStringLiteral(".BAK");
    const QString bakTmp = SaveTempName(bak);
    THeldTemp held;
    held.Hold(LinkSaveTemp(path, bakTmp));
    if (held.fd() < 0) {
        const int linkErr = errno;
        // The link's reason unless only linking is not supported here.
        const bool unsupported = linkErr == EPERM || linkErr == EXDEV || linkErr == EMLINK;
        QFile src(path);
        const QByteArray bytes = src.open(QIODevice::ReadOnly) ? src.readAll() : QByteArray();
        if (!src.isOpen() || src.error() != QFileDevice::NoError) {
            why = unsupported ? src.errorString() : SysError(linkErr);
            return false;
        }
        held.Hold(CreateSaveTemp(bakTmp));
        const int err = held.fd() < 0 ? errno : WriteAllSynced(held.fd(), bytes.constData(), bytes.size());
        if (err != 0) {
            why = unsupported ? SysError(err) : SysError(linkErr);
            if (held.fd() >= 0) {
                held.Release();
                QFile::remove(bakTmp);
            }
            return false;
        }
    }
    const QByteArray to = QFile::encodeName(bakTmp);
    if (::rename(to.constData(), QFile::encodeName(bak).constData()) != 0) {
        why = SysError(errno);
        QFile::remove(bakTmp);
        return false;
    }
    // A backup that already is the old file makes the rename a no-op that leaves the link behind.
    ::unlink(to.constData());
    return true;
}

}  // namespace

namespace {
int g_diskWaits = 0;  // RunWhileResponsive calls under way on the UI thread
// The UI thread's jobs reach the disk one at a time, in the order they were started.
struct TDiskTurns {
    std::mutex mutex;
    std::condition_variable next;
    quint64 given = 0, serving = 0;
};
TDiskTurns &DiskTurns()
{
    static TDiskTurns turns;
    return turns;
}
}

bool WaitingForDisk() { return g_diskWaits > 0; }

void RunWhileResponsive(const std::function<void()> &job)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        job();
        return;
    }
    // A call made while another one's job is on the disk (from its loop) waits for that job in
    // a loop of its own, and its job too runs on a thread of its own.
    TDiskTurns &turns = DiskTurns();
    quint64 turn;
    {
        const std::lock_guard lock(turns.mutex);
        turn = turns.given++;
    }
    if (g_diskWaits++ == 0 && IoUi.HoldLink) IoUi.HoldLink(true);
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        {
            std::unique_lock lock(turns.mutex);
            turns.next.wait(lock, [&] { return turns.serving == turn; });
        }
        job();
        {
            const std::lock_guard lock(turns.mutex);
            ++turns.serving;
        }
        turns.next.notify_all();
        done = true;
        PostToThreadOf(&loop, [&loop] { loop.quit(); });
    });
    // exit() (a lost display) leaves this frame as it is; the process's end then joins the job.
    const TExitJoin joinAtExit(worker);
    // An end of the program ends the loop early: the job is then waited for.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (--g_diskWaits == 0 && IoUi.HoldLink) IoUi.HoldLink(false);
}

bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *errorText)
{
    QString tmp, why;
    bool ok = false;
    RunWhileResponsive([&] {
        THeldTemp held;
        ok = WriteTempBeside(path, bytes, tmp, held, why) && PutInPlace(tmp, path, why);
    });
    if (ok) return true;
    if (errorText) *errorText = Tekst(txt::txNieZapisanoPliku) + Quoted(path) + QStringLiteral("\r") + why;
    return false;
}

bool WriteDataFile(const QString &path, const TDataFileRecord &rec, const QString &password, QString *errorText)
{
    if (!HasSaveRight()) {
        if (errorText) *errorText = Tekst(txt::txBrakPrawaZapisu);
        return false;
    }
    auto packed = std::make_unique<TDataFileRecord>(rec);
    // A password too short to protect it (reported by the packing) writes nothing.
    if (!PackRecord(packed->data(), DataFileRecordSize, password)) {
        if (errorText) *errorText = Tekst(txt::txNieZapisanoPliku) + Quoted(path);
        return false;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(packed->data()), DataFileRecordSize);

    // The new file is complete before the backup changes; the old file stays
    // in place until the new one replaces it.
    QString tmp, why;
    bool ok = false;
    RunWhileResponsive([&] {
        THeldTemp held;
        ok = WriteTempBeside(path, bytes, tmp, held, why);
        if (ok && QFileInfo::exists(path) && !RenewBackup(path, why)) {
            held.Release();
            QFile::remove(tmp);
            ok = false;
        }
        ok = ok && PutInPlace(tmp, path, why);
    });
    if (!ok && errorText) *errorText = Tekst(txt::txNieZapisanoPliku) + Quoted(path) + QStringLiteral("\r") + why;
    return ok;
}

// ---- the data-file index -------------------------------------------------

int DataFileTypeOf(const TDataFileRecord &rec)
{
    const u8 *img = rec.data() + DfOfs::Image;
    const QByteArray marker(reinterpret_cast<const char *>(img), 4);
    if (marker == "VER.") return int(HexToInt(QString(QChar(img[4])) + QChar(img[5])));
    if (marker == "Kv5v") return int(HexToInt(QString(QChar('5')) + QChar(img[5])));
    const QByteArray dev = StringField(rec.data() + DfOfs::DeviceString, 7);
    if (dev == "RBZ1.01") return 225;
    if (dev.startsWith("CMX")) return 244;
    return -1;
}

QString DataFileIndexEntry(const TDataFileRecord &rec, const QString &fileName, bool *qualifies)
{
    const int type = DataFileTypeOf(rec);
    int idAddr = -1, pcAddr = -1;
    if (type >= 1 && type <= 15) {
        idAddr = 216;
        pcAddr = 219;
    } else if (type == 80) {
        idAddr = 152;
        pcAddr = 144;
    } else if (type == 98 || type == 100 || type == 102) {
        idAddr = 120;
        pcAddr = 123;
    } else if (type == 225) {
        idAddr = pcAddr = 224;
    }
    if (qualifies) *qualifies = idAddr >= 0;
    if (idAddr < 0) return QString();
    const u8 *img = rec.data() + DfOfs::Image;
    QString e = Hex2(unsigned(type));
    for (int i = 0; i < 8; ++i) e += Hex2(img[idAddr + i]);
    for (int i = 0; i < 8; ++i) e += Hex2(img[pcAddr + i]);
    return e + fileName;
}

namespace {
void AddIndexEntry(QStringList &index, const QString &path, const TFilePasswords &pw)
{
    auto rec = std::make_unique<TDataFileRecord>();
    if (!ReadDataFileWith(path, *rec, pw, false)) return;
    bool ok = false;
    const QString e = DataFileIndexEntry(*rec, QFileInfo(path).fileName(), &ok);
    if (ok) index.append(e);
}

// The entries of the folder's data files; a set stop flag ends the walk early.
QStringList IndexOfFolder(const QString &dir, const TFilePasswords &pw, const std::atomic<bool> *stop = nullptr)
{
    QStringList index;
    for (const QString &name : FilesMatching(dir, {QStringLiteral("*.K??")})) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        AddIndexEntry(index, QDir(dir).filePath(name), pw);
    }
    return index;
}

TFilePasswords CurrentFilePasswords() { return {FilePassword, DefaultFilePassword(), SecondFilePassword()}; }

// The index built in the background: its result goes into DataFileIndex
// unless the index was set otherwise meanwhile. UI thread only.
struct TIndexJob {
    std::thread worker;
    std::shared_ptr<QStringList> result;
    std::shared_ptr<std::atomic<bool>> done;
    std::shared_ptr<std::atomic<bool>> stop;  // set: the walk ends early, its result unwanted
    QStringList before;  // DataFileIndex when the job started
    bool pending = false;
};
TIndexJob g_index;
std::vector<TIndexJob> g_superseded;  // still running, their results unwanted

void ReapSuperseded(bool all)
{
    for (auto it = g_superseded.begin(); it != g_superseded.end();) {
        if (all || *it->done) {
            it->worker.join();
            it = g_superseded.erase(it);
        } else {
            ++it;
        }
    }
}

// At the program's end, however it ends (a return from main, exit() after a
// lost display): no build goes on, and no thread object is left joinable.
void StopAllIndexJobs()
{
    DropDataFileIndexBuild();
    ReapSuperseded(true);
}

bool g_endHookSet = false;
}  // namespace

void AddDataFileIndexEntry(QStringList &index, const QString &path)
{
    AddIndexEntry(index, path, CurrentFilePasswords());
}

void BuildDataFileIndex(QStringList &index)
{
    if (&index == &DataFileIndex) DropDataFileIndexBuild();
    Busy(true);
    index = IndexOfFolder(DataDir, CurrentFilePasswords());
    Busy(false);
}

void StartDataFileIndex()
{
    DropDataFileIndexBuild();
    g_index.result = std::make_shared<QStringList>();
    g_index.done = std::make_shared<std::atomic<bool>>(false);
    g_index.stop = std::make_shared<std::atomic<bool>>(false);
    g_index.before = DataFileIndex;
    g_index.pending = true;
    if (!g_endHookSet) {
        g_endHookSet = true;
        // exit() runs no post routine; registered after g_index was made, this runs before its destruction.
        std::atexit(StopAllIndexJobs);
        if (QCoreApplication::instance()) qAddPostRoutine(StopAllIndexJobs);
    }
    QCoreApplication *app = QCoreApplication::instance();  // outlives the worker (joined at its end)
    g_index.worker = std::thread([dir = DataDir, pw = CurrentFilePasswords(), out = g_index.result, done = g_index.done,
                                  stop = g_index.stop, app] {
        pthread_setname_np(pthread_self(), "t10-index");
        // What a killed save left goes first (a save in progress holds its own).
        RemoveStaleSaveTemps(dir);
        *out = IndexOfFolder(dir, pw, stop.get());
        *done = true;
        // Taken at the next turn of the event loop, unless someone waits for it first.
        if (app && !*stop)
            PostToThreadOf(app, [out] { if (out == g_index.result) WaitDataFileIndex(); });
    });
}

bool DataFileIndexBuilding() { return g_index.pending; }

void WaitDataFileIndex()
{
    ReapSuperseded(false);
    if (!g_index.pending) return;
    g_index.worker.join();
    g_index.pending = false;
    if (DataFileIndex == g_index.before) DataFileIndex = *g_index.result;
    g_index = TIndexJob{};
}

void DropDataFileIndexBuild()
{
    ReapSuperseded(false);
    // A build still running stops early; nothing waits for it here.
    if (g_index.worker.joinable()) {
        *g_index.stop = true;
        g_superseded.push_back(std::move(g_index));
    }
    g_index = TIndexJob{};
}

// ---- the change test and the save question --------------------------------

bool DataFileChanged(const QString &path)
{
    auto file = std::make_unique<TDataFileRecord>();
    if (!ReadDataFile(path, *file, FilePassword, false)) return true;
    const u8 *f = file->data();
    for (int k = 0; k < 4; ++k)
        if (std::memcmp(f + DfOfs::Lcd + 2048 * k, LcdImages[k].data(), 2048) != 0) return true;
    if (std::memcmp(f + DfOfs::Image, PanelImage.data(), 1024) != 0) return true;
    if (std::memcmp(f + DfOfs::ImageRef, PanelImageRef.data(), 1024) != 0) return true;
    if (std::memcmp(f + DfOfs::Info, DataFileRecord.data() + DfOfs::Info, DfOfs::InfoSize) != 0) return true;
    if (std::memcmp(f + DfOfs::Kv5Version, DataFileRecord.data() + DfOfs::Kv5Version, 5) != 0) return true;
    return StringField(f + DfOfs::Phone, 16) != QStringToWin1250(PanelPhone.left(16));
}

void NoteDataUnchanged() { Snapshot = CurrentState(); }

bool CurrentDataChangedSinceNote() { return CurrentState() != Snapshot; }

QString CurrentDataFolder() { return FileDir.isEmpty() ? DataDir : FileDir; }

TSaveAnswer AskSaveChanges(const QString &name)
{
    if (IoUi.CommitEditorInfo) IoUi.CommitEditorInfo();
    const bool changed = name.isEmpty() ? (DataReadDone || CurrentDataChangedSinceNote())
                                        : DataFileChanged(QDir(CurrentDataFolder()).filePath(name));
    if (!changed) return TSaveAnswer::Yes;
    const QString text = name.isEmpty()
                             ? Tekst(txt::txZapisacNoweDane)
                             : Tekst(txt::txZapisacZmianyDoPliku) + QStringLiteral(" \"") + name + QStringLiteral("\"?");
    const TSaveAnswer a = IoUi.SaveQuestion ? IoUi.SaveQuestion(text) : TSaveAnswer::Cancel;
    if (a != TSaveAnswer::Yes) return a;
    // A save that did not happen keeps the data: the caller's command stops.
    if (!IoUi.SaveCurrent || !IoUi.SaveCurrent()) return TSaveAnswer::Cancel;
    return TSaveAnswer::Yes;
}

// ---- re-packing -----------------------------------------------------------

bool NoteRecodePending(const QString &oldPassword, const QString &newPassword)
{
    QByteArray m(kMarkerSize, '\0');
    const QByteArray o = PasswordBytes(oldPassword).left(32), n = PasswordBytes(newPassword).left(32);
    m[4] = char(o.size());
    std::memcpy(m.data() + 5, o.constData(), size_t(o.size()));
    m[4 + 33] = char(n.size());
    std::memcpy(m.data() + 4 + 34, n.constData(), size_t(n.size()));
    // The passwords are never stored in the clear.
    if (!PackRecord(reinterpret_cast<u8 *>(m.data()), size_t(m.size()), DefaultFilePassword())) return false;
    TRegistry reg(RegistryKey);
    reg.WriteBinary(kRecodeValue, m);
    return reg.Sync();
}

bool RecodeDataFiles(const QString &oldPassword, const QString &newPassword)
{
    // Without the marker on disk a crash could leave files nobody can open.
    if (!NoteRecodePending(oldPassword, newPassword)) return false;
    Busy(true);
    int found = 0, recoded = 0;
    const QStringList passwords{oldPassword, DefaultFilePassword()};
    for (const QString &name : ProtectedFiles(true)) {
        const bool counted = !name.endsWith(QStringLiteral(".BAK"), Qt::CaseInsensitive);
        if (counted) ++found;
        if (RepackFile(QDir(DataDir).filePath(name), passwords, newPassword) == TRepack::Done && counted) ++recoded;
    }
    LogLine(Tekst(txt::txRecode) + QString::number(recoded) + QStringLiteral("/") + QString::number(found));
    Busy(false);
    return true;
}

void ResumeRecodeDataFiles()
{
    TRegistry reg(RegistryKey);
    QByteArray m = reg.ReadBinary(kRecodeValue);
    if (m.isEmpty()) return;
    bool pending = false;
    if (m.size() == kMarkerSize &&
        UnpackRecord(reinterpret_cast<u8 *>(m.data()), size_t(m.size()), DefaultFilePassword())) {
        const u8 *p = reinterpret_cast<const u8 *>(m.constData());
        const QString o = Win1250ToQString(QByteArray(reinterpret_cast<const char *>(p + 5), std::min<int>(p[4], 32)));
        const QString n = Win1250ToQString(QByteArray(reinterpret_cast<const char *>(p + 4 + 34), std::min<int>(p[4 + 33], 32)));
        Busy(true);
        for (const QString &name : ProtectedFiles(true))
            if (RepackFile(QDir(DataDir).filePath(name), {FilePassword, o, n}, FilePassword) == TRepack::Failed)
                pending = true;
        Busy(false);
    }
    // A file that could not be rewritten keeps the marker for the next start.
    if (pending) return;
    reg.Remove(kRecodeValue);
    reg.Sync();
}
