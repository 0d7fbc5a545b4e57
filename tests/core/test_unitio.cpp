#include <gtest/gtest.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include "core/AccessId.h"
#include "core/CommLog.h"
#include "core/SaveTemps.h"
#include "core/UnitIO.h"
#include "platform/Codepages.h"
#include "core/crcpack.h"
#include "platform/T10Settings.h"

namespace {
using u8 = std::uint8_t;

class DataFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList errors;
    QStringList questions;
    int dings = 0;
    TSaveAnswer answer = TSaveAnswer::No;
    bool saveResult = true;
    int saves = 0;

    void SetUp() override
    {
        ResetSharedData();
        DataDir = dir.path();
        FilePassword = "user1pw";
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        IoUi.ErrorBox = [this](const QString &t) { errors << t; };
        IoUi.Ding = [this] { ++dings; };
        IoUi.SaveQuestion = [this](const QString &t) {
            questions << t;
            return answer;
        };
        IoUi.SaveCurrent = [this] {
            ++saves;
            return saveResult;
        };
        IoUi.BusyCursor = [](bool) {};
    }
    void TearDown() override
    {
        TRegistry reg(RegistryKey);
        for (const char *k : {"DefaultFilePassword", "SecondFilePassword", "RecodePending"}) reg.Remove(k);
        CrcPackErrorHook = nullptr;
    }
    QString Path(const QString &n) const { return QDir(dir.path()).filePath(n); }

    static QByteArray Packed(QByteArray plain, const QString &pw)
    {
        PackRecord(reinterpret_cast<u8 *>(plain.data()), size_t(plain.size()), pw);
        return plain;
    }
    static void Put(const QString &path, const QByteArray &b)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    static QByteArray Get(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void PutField(QByteArray &b, int at, const QByteArray &s)
    {
        b[at] = char(s.size());
        std::memcpy(b.data() + at + 1, s.constData(), size_t(s.size()));
    }
    static QByteArray Info(const TDataFileRecord &r)
    {
        return QByteArray(reinterpret_cast<const char *>(r.data() + DfOfs::Info + 1));
    }
    static std::unique_ptr<TDataFileRecord> SampleRecord(const char *marker)
    {
        auto r = std::make_unique<TDataFileRecord>();
        for (int i = 0; i < DataFileRecordSize; ++i) (*r)[i] = u8(i * 13);
        std::memcpy(r->data() + DfOfs::Image, marker, 6);
        std::memset(r->data() + DfOfs::DeviceString, 0, 8);
        std::memcpy(r->data() + DfOfs::Phone, "\x05" "12345", 6);
        return r;
    }
    // The current data as a load would leave them.
    static void MakeCurrent(const TDataFileRecord &r)
    {
        DataFileRecord = r;
        std::memcpy(PanelImage.data(), r.data() + DfOfs::Image, 1024);
        std::memcpy(PanelImageRef.data(), r.data() + DfOfs::ImageRef, 1024);
        for (int k = 0; k < 4; ++k) std::memcpy(LcdImages[k].data(), r.data() + DfOfs::Lcd + 2048 * k, 2048);
        PanelPhone = Win1250ToQString(QByteArray(reinterpret_cast<const char *>(r.data() + DfOfs::Phone + 1), std::min<int>(r[DfOfs::Phone], 16)));
    }
};

const char *const kBin = "T10_TEST_BIN";
}  // namespace

TEST_F(DataFiles, EveryTemplateLoadsSavesAndReopensByteForByte)
{
    struct T { const char *file; int type; };
    const T templates[] = {{"kv10v2.wzr", 2}, {"kv10v3.wzr", 3}, {"kv10v4.wzr", 4}, {"kv10v5.wzr", 5},
                           {"kv10v6.wzr", 6}, {"Kv5v1.wzr", 80}, {"kv6v2_3.wzr", 98}, {"kv6v4.wzr", 100},
                           {"CMX4.wzr", 244}};
    const QString bin = qEnvironmentVariable(kBin, QDir::currentPath());
    for (const T &t : templates) {
        SCOPED_TRACE(t.file);
        auto rec = std::make_unique<TDataFileRecord>();
        // Templates are packed with the first fall-back password, not the user's.
        ASSERT_TRUE(ReadDataFile(QDir(bin).filePath(t.file), *rec, FilePassword, true));
        EXPECT_EQ(DataFileTypeOf(*rec), t.type);
        EXPECT_EQ(std::memcmp(rec->data() + DfOfs::Image, rec->data() + DfOfs::ImageRef, 1024), 0);
        const QString out = Path(QString("x.K%1").arg(t.type, 2, 16, QChar('0')).toUpper());
        ASSERT_TRUE(WriteDataFile(out, *rec, FilePassword));
        auto back = std::make_unique<TDataFileRecord>();
        ASSERT_TRUE(ReadDataFile(out, *back, FilePassword, true));
        EXPECT_EQ(std::memcmp(back->data() + 4, rec->data() + 4, DataFileRecordSize - 4), 0);
    }
    auto kv5 = std::make_unique<TDataFileRecord>();
    ASSERT_TRUE(ReadDataFile(QDir(bin).filePath("Kv5v1.wzr"), *kv5, FilePassword, false));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(kv5->data() + DfOfs::Kv5Version + 1), 4), "1.01");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DataFiles, OlderLayoutsOpen)
{
    // 9730 bytes: ten info lines, the tenth the telephone number.
    QByteArray l9730(Layout9730Size, '\0');
    for (int i = 0; i < 1024; ++i) l9730[8706 + i] = char(i & 0xFF);
    std::memcpy(l9730.data() + 8706, "VER.04", 6);
    PutField(l9730, 8196, "Obiekt: sklep");
    PutField(l9730, 8196 + 51, "ul. Polna 1   ");
    PutField(l9730, 8196 + 51 * 9, "0221234567890123456");
    l9730[4 + LcdInputNamesAddr] = 'Q';
    Put(Path("a.K04"), Packed(l9730, FilePassword));
    auto rec = std::make_unique<TDataFileRecord>();
    ASSERT_TRUE(ReadDataFile(Path("a.K04"), *rec, FilePassword, true));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(rec->data() + DfOfs::Phone + 1), (*rec)[DfOfs::Phone]),
              "0221234567890123");
    EXPECT_EQ((*rec)[DfOfs::Info], 0);  // free-text form
    EXPECT_EQ(Info(*rec), "Obiekt: sklep\r\nul. Polna 1");
    EXPECT_EQ(std::memcmp(rec->data() + DfOfs::Image, l9730.constData() + 8706, 1024), 0);
    EXPECT_EQ(std::memcmp(rec->data() + DfOfs::ImageRef, l9730.constData() + 8706, 1024), 0);
    EXPECT_EQ((*rec)[DfOfs::Lcd + LcdInputNamesAddr], 'Q');

    // 3124 bytes, packed with the fall-back password: labels become LCD names.
    QByteArray l3124(Layout3124Size, '\0');
    std::memcpy(l3124.data() + 2100, "VER.03", 6);
    PutField(l3124, 4, "Drzwi wejsciowe - kontaktron");  // label 1, cut to 16
    PutField(l3124, 4 + 61 * 16, "Strefa A");              // label 17
    PutField(l3124, 4 + 61 * 25, "Syrena");                // label 26
    PutField(l3124, 1590 + 51 * 2, "linia 3");
    Put(Path("b.K03"), Packed(l3124, DefaultFilePassword()));
    ASSERT_TRUE(ReadDataFile(Path("b.K03"), *rec, FilePassword, true));
    const u8 *lcd = rec->data() + DfOfs::Lcd;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(lcd + LcdInputNamesAddr), 17), QByteArray("Drzwi wejsciowe ") + '\0');
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(lcd + LcdPartitionNamesAddr), 8), "Strefa A");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(lcd + LcdOutputNamesAddr + 16 * 5), 6), "Syrena");
    EXPECT_EQ(Info(*rec), "\r\n\r\nlinia 3");

    // 1536 bytes (older program), with and without its label file.
    QByteArray dos(DosFileSize, '\0');
    std::memcpy(dos.data() + 512, "VER.02", 6);
    PutField(dos, 2, "Dom");
    QByteArray etk(LabelFileSize, '\0');
    etk[0] = 3;
    for (int i = 1; i <= 3; ++i) etk[i] = char(~"Gar"[i - 1]);
    for (const char *name : {"c.vld", "BEZNAZWY.vld"}) {
        SCOPED_TRACE(name);
        Put(Path(name), dos);
        Put(Path(QString(name).replace(".vld", ".ETK")), etk);
        ASSERT_TRUE(ReadDataFile(Path(name), *rec, "zz", true));
        EXPECT_EQ(DataFileTypeOf(*rec), 2);
        EXPECT_EQ(Info(*rec), "Dom");
        const bool named = QString(name) == "c.vld";
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(rec->data() + DfOfs::Lcd + LcdInputNamesAddr), 3),
                  named ? QByteArray("Gar") : QByteArray(3, '\0'));
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DataFiles, PasswordsFallBackInOrder)
{
    const auto plain = SampleRecord("VER.05");
    const QByteArray p(reinterpret_cast<const char *>(plain->data()), DataFileRecordSize);
    auto rec = std::make_unique<TDataFileRecord>();
    for (const QString &pw : {FilePassword, DefaultFilePassword(), SecondFilePassword()}) {
        Put(Path("a.K05"), Packed(p, pw));
        ASSERT_TRUE(ReadDataFile(Path("a.K05"), *rec, FilePassword, true)) << pw.toStdString();
        EXPECT_EQ(std::memcmp(rec->data() + 4, plain->data() + 4, DataFileRecordSize - 4), 0);
    }
    // The older layouts know only the given password and the first fall-back.
    QByteArray l9730(Layout9730Size, '\0');
    Put(Path("b.K04"), Packed(l9730, SecondFilePassword()));
    EXPECT_FALSE(ReadDataFile(Path("b.K04"), *rec, FilePassword, true));
    // The fall-backs are settings.
    TRegistry(RegistryKey).Write("SecondFilePassword", "other");
    Put(Path("a.K05"), Packed(p, "other"));
    EXPECT_TRUE(ReadDataFile(Path("a.K05"), *rec, FilePassword, false));
}

TEST_F(DataFiles, BadFilesAreRefusedWithTheirMessageAndTheRecordStays)
{
    const auto plain = SampleRecord("VER.04");
    QByteArray packed = Packed(QByteArray(reinterpret_cast<const char *>(plain->data()), DataFileRecordSize), FilePassword);
    packed[6000] = char(packed[6000] ^ 1);
    Put(Path("bad.K04"), packed);
    Put(Path("odd.K04"), QByteArray(10000, 'x'));
    Put(Path("big.K04"), QByteArray(65536, 'x'));
    auto rec = std::make_unique<TDataFileRecord>();
    rec->fill(0x55);
    struct C { const char *name; QString text; int dings; };
    const C cases[] = {
        {"bad.K04", QString::fromUtf8("Nie można odczytać danych."), 1},
        {"odd.K04", QString::fromUtf8("Nie można odczytać danych."), 1},
        {"none.K04", "Nie znaleziono pliku \"" + Path("none.K04") + "\".", 0},
        {"big.K04", "Nie otwarto pliku \"" + Path("big.K04") + "\".", 0},
    };
    for (const C &c : cases) {
        errors.clear();
        dings = 0;
        EXPECT_FALSE(ReadDataFile(Path(c.name), *rec, FilePassword, true));
        EXPECT_EQ(errors, QStringList{c.text}) << c.name;
        EXPECT_EQ(dings, c.dings) << c.name;
        EXPECT_FALSE(ReadDataFile(Path(c.name), *rec, FilePassword, false));
        EXPECT_EQ(errors.size(), 1);
    }
    for (int i = 0; i < DataFileRecordSize; ++i) ASSERT_EQ((*rec)[i], 0x55) << i;
}

TEST_F(DataFiles, SavingKeepsABackupAndFailuresKeepTheOldFile)
{
    auto first = SampleRecord("VER.04");
    auto second = SampleRecord("VER.04");
    (*second)[DfOfs::Image + 100] = 0x42;
    ASSERT_TRUE(WriteDataFile(Path("x.K04"), *first, FilePassword));
    ASSERT_TRUE(WriteDataFile(Path("x.K04"), *second, FilePassword));
    auto rec = std::make_unique<TDataFileRecord>();
    ASSERT_TRUE(ReadDataFile(Path("x.K04.BAK"), *rec, FilePassword, false));
    EXPECT_EQ((*rec)[DfOfs::Image + 100], (*first)[DfOfs::Image + 100]);
    ASSERT_TRUE(ReadDataFile(Path("x.K04"), *rec, FilePassword, false));
    EXPECT_EQ((*rec)[DfOfs::Image + 100], 0x42);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary left
    // A backup left as a second link of the file by a save cut short.
    ASSERT_TRUE(QFile::remove(Path("x.K04.BAK")));
    ASSERT_EQ(::link(QFile::encodeName(Path("x.K04")).constData(), QFile::encodeName(Path("x.K04.BAK")).constData()), 0);
    ASSERT_TRUE(WriteDataFile(Path("x.K04"), *first, FilePassword));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"x.K04", "x.K04.BAK"}));
    ASSERT_TRUE(ReadDataFile(Path("x.K04.BAK"), *rec, FilePassword, false));
    EXPECT_EQ((*rec)[DfOfs::Image + 100], 0x42);

    // No save right: nothing written, and the reason is given.
    ProgUsers[1].Rights = 0xFFFF & ~(1 << urSaveFiles);
    QString why;
    const QByteArray before = Get(Path("x.K04"));
    EXPECT_FALSE(WriteDataFile(Path("x.K04"), *first, FilePassword, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(Get(Path("x.K04")), before);
    CurrentUser = -1;
    ProgUsers[1].Rights = 0xFFFF;
    EXPECT_FALSE(WriteDataFile(Path("y.K04"), *first, FilePassword));
    EXPECT_FALSE(QFile::exists(Path("y.K04")));

    // A folder that cannot be written: false with the reason, the old file whole.
    CurrentUser = 1;
    QDir(dir.path()).mkdir("ro");
    ASSERT_TRUE(WriteDataFile(Path("ro/z.K04"), *first, FilePassword));
    const QByteArray old = Get(Path("ro/z.K04"));
    QFile::setPermissions(Path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    why.clear();
    const bool wrote = WriteDataFile(Path("ro/z.K04"), *second, FilePassword, &why);
    QFile::setPermissions(Path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {  // root writes anyway
        EXPECT_FALSE(wrote);
        EXPECT_TRUE(why.startsWith("Nie zapisano pliku")) << why.toStdString();
        EXPECT_EQ(Get(Path("ro/z.K04")), old);
    }
    EXPECT_FALSE(WriteDataFile(Path("missing/z.K04"), *second, FilePassword, &why));
    EXPECT_TRUE(why.startsWith("Nie zapisano pliku"));
}

// A save starts the index build, whose clean-up of killed saves' temporaries
// runs while the next save writes: that save's own temporaries stay its own.
TEST_F(DataFiles, SavesInARowWhileTheFolderIsCleanedAllSucceed)
{
    auto first = SampleRecord("VER.04");
    auto second = SampleRecord("VER.04");
    (*second)[DfOfs::Image + 100] = 0x42;
    ASSERT_TRUE(WriteDataFile(Path("x.K04"), *first, FilePassword));
    std::atomic<bool> stop{false};
    std::atomic<int> removed{0};
    std::thread cleaner([&] {
        while (!stop) removed += RemoveStaleSaveTemps(dir.path());
    });
    QStringList failed;
    for (int i = 0; i < 200; ++i) {
        QString why;
        if (!WriteDataFile(Path("x.K04"), i % 2 ? *first : *second, FilePassword, &why)) failed << why;
    }
    stop = true;
    cleaner.join();
    EXPECT_TRUE(failed.isEmpty()) << failed.size() << ": " << failed.value(0).toStdString();
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"x.K04", "x.K04.BAK"}));
    auto rec = std::make_unique<TDataFileRecord>();
    ASSERT_TRUE(ReadDataFile(Path("x.K04"), *rec, FilePassword, false));
    EXPECT_EQ((*rec)[DfOfs::Image + 100], (*first)[DfOfs::Image + 100]);
    ASSERT_TRUE(ReadDataFile(Path("x.K04.BAK"), *rec, FilePassword, false));
    EXPECT_EQ((*rec)[DfOfs::Image + 100], 0x42);
}

TEST_F(DataFiles, ChangeTestCoversTheWholeImageInfoAndLcd)
{
    auto r = SampleRecord("VER.04");
    ASSERT_TRUE(WriteDataFile(Path("x.K04"), *r, FilePassword));
    MakeCurrent(*r);
    EXPECT_FALSE(DataFileChanged(Path("x.K04")));
    struct Edit { const char *what; std::function<void()> apply, undo; };
    const Edit edits[] = {
        {"image byte 800", [] { PanelImage[800] ^= 1; }, [] { PanelImage[800] ^= 1; }},
        {"reference byte 1023", [] { PanelImageRef[1023] ^= 1; }, [] { PanelImageRef[1023] ^= 1; }},
        {"LCD keypad 4", [] { LcdImages[3][2047] ^= 1; }, [] { LcdImages[3][2047] ^= 1; }},
        {"info text", [] { DataFileRecord[DfOfs::Info + 400] ^= 1; }, [] { DataFileRecord[DfOfs::Info + 400] ^= 1; }},
        {"telephone", [] { PanelPhone += "9"; }, [] { PanelPhone.chop(1); }},
    };
    for (const Edit &e : edits) {
        e.apply();
        EXPECT_TRUE(DataFileChanged(Path("x.K04"))) << e.what;
        e.undo();
        EXPECT_FALSE(DataFileChanged(Path("x.K04"))) << e.what;
    }
    EXPECT_TRUE(DataFileChanged(Path("gone.K04")));
}

TEST_F(DataFiles, SaveQuestionForNamedAndUnnamedData)
{
    auto r = SampleRecord("VER.04");
    ASSERT_TRUE(WriteDataFile(Path("x.K04"), *r, FilePassword));
    MakeCurrent(*r);
    int commits = 0;
    IoUi.CommitEditorInfo = [&] { ++commits; };
    EXPECT_EQ(AskSaveChanges("x.K04"), TSaveAnswer::Yes);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(commits, 1);

    PanelImage[5] ^= 1;
    answer = TSaveAnswer::No;
    EXPECT_EQ(AskSaveChanges("x.K04"), TSaveAnswer::No);
    EXPECT_EQ(questions.value(0), QString::fromUtf8("Zapisać zmiany do pliku \"x.K04\"?"));
    answer = TSaveAnswer::Yes;
    EXPECT_EQ(AskSaveChanges("x.K04"), TSaveAnswer::Yes);
    saveResult = false;  // a save that fails keeps the data: the command stops
    EXPECT_EQ(AskSaveChanges("x.K04"), TSaveAnswer::Cancel);
    EXPECT_EQ(saves, 2);

    // Unnamed data: compared with the state noted after New, and read data always count.
    NoteDataUnchanged();
    questions.clear();
    EXPECT_EQ(AskSaveChanges(""), TSaveAnswer::Yes);
    EXPECT_TRUE(questions.isEmpty());
    LcdImages[0][0] ^= 1;
    answer = TSaveAnswer::Cancel;
    EXPECT_EQ(AskSaveChanges(""), TSaveAnswer::Cancel);
    EXPECT_EQ(questions.size(), 1);
    NoteDataUnchanged();
    DataReadDone = true;
    EXPECT_EQ(AskSaveChanges(""), TSaveAnswer::Cancel);
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(DataFiles, IndexEntries)
{
    auto kv6 = SampleRecord("VER.64");
    for (int i = 0; i < 8; ++i) (*kv6)[DfOfs::Image + 120 + i] = u8(0x10 + i);
    for (int i = 0; i < 8; ++i) (*kv6)[DfOfs::Image + 123 + i] = u8(0xA0 + i);
    ASSERT_TRUE(WriteDataFile(Path("szesc.K64"), *kv6, FilePassword));
    auto cmx = SampleRecord("xxxxxx");
    std::memcpy(cmx->data() + DfOfs::DeviceString, "\x07" "CMX4.09", 8);
    ASSERT_TRUE(WriteDataFile(Path("gsm.KF4"), *cmx, FilePassword));
    auto tru = SampleRecord("xxxxxx");
    std::memcpy(tru->data() + DfOfs::DeviceString, "\x07" "RBZ1.01", 8);
    ASSERT_TRUE(WriteDataFile(Path("radio.KE1"), *tru, FilePassword));
    auto kv5 = SampleRecord("Kv5v00");
    ASSERT_TRUE(WriteDataFile(Path("piec.k50"), *kv5, FilePassword));
    auto foreign = SampleRecord("VER.04");
    FilePassword = "another";
    ASSERT_TRUE(WriteDataFile(Path("obcy.K04"), *foreign, "elsewise"));
    FilePassword = "user1pw";
    QStringList index{"stale"};
    BuildDataFileIndex(index);
    ASSERT_EQ(index.size(), 3) << index.join(",").toStdString();
    const QString kv6Entry = "64" "101112A0A1A2A3A4" "A0A1A2A3A4A5A6A7" "szesc.K64";
    EXPECT_TRUE(index.contains(kv6Entry));
    EXPECT_EQ(index.filter("radio.KE1").value(0).left(2), "E1");
    EXPECT_EQ(index.filter("piec.k50").value(0).left(2), "50");
    EXPECT_EQ(kv6Entry.mid(34), "szesc.K64");
}

// The index built in the background holds what the index built at once
// holds; the caller goes on meanwhile, and whatever uses the index waits.
TEST_F(DataFiles, TheIndexBuiltInTheBackgroundIsTheIndexBuiltAtOnce)
{
    struct File { const char *name, *marker, *device; };
    const File files[] = {
        {"szesc.K64", "VER.64", nullptr}, {"gsm.KF4", "xxxxxx", "\x07" "CMX4.09"}, {"radio.KE1", "xxxxxx", "\x07" "RBZ1.01"},
        {"piec.k50", "Kv5v00", nullptr},  {"dziesiec.K04", "VER.04", nullptr},  {"inny.K11", "VER.11", nullptr},
    };
    for (const File &f : files) {
        auto r = SampleRecord(f.marker);
        for (int i = 0; i < 8; ++i) (*r)[DfOfs::Image + 120 + i] = u8(0x10 + i);
        if (f.device) std::memcpy(r->data() + DfOfs::DeviceString, f.device, 8);
        ASSERT_TRUE(WriteDataFile(Path(f.name), *r, FilePassword));
    }
    ASSERT_TRUE(WriteDataFile(Path("obcy.K04"), *SampleRecord("VER.04"), "elsewise"));
    Put(Path("zepsuty.K04"), QByteArray(100, 'x'));
    QStringList atOnce;
    BuildDataFileIndex(atOnce);
    ASSERT_EQ(atOnce.size(), 4) << atOnce.join(",").toStdString();

    DataFileIndex.clear();
    StartDataFileIndex();
    EXPECT_TRUE(DataFileIndexBuilding());
    EXPECT_TRUE(DataFileIndex.isEmpty());
    WaitDataFileIndex();
    EXPECT_FALSE(DataFileIndexBuilding());
    EXPECT_EQ(DataFileIndex, atOnce);

    // Taken at a later turn of the event loop without anyone waiting.
    DataFileIndex.clear();
    StartDataFileIndex();
    QElapsedTimer t;
    t.start();
    while (DataFileIndexBuilding() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(DataFileIndex, atOnce);

    // A user of the index waits for it: the KV-6 file's identifier is taken.
    DataFileIndex.clear();
    DataFileName.clear();
    StartDataFileIndex();
    EXPECT_FALSE(IdentifierAllowed(QStringLiteral("101112"), QStringLiteral("KV")));

    // An index set otherwise meanwhile (a build at once included) is kept.
    StartDataFileIndex();
    DataFileIndex = QStringList{"set meanwhile"};
    WaitDataFileIndex();
    EXPECT_EQ(DataFileIndex, QStringList{"set meanwhile"});
    StartDataFileIndex();
    QFile::remove(Path("szesc.K64"));
    BuildDataFileIndex(DataFileIndex);
    const QStringList rebuilt = DataFileIndex;
    WaitDataFileIndex();
    EXPECT_EQ(DataFileIndex, rebuilt);
    EXPECT_EQ(rebuilt.size(), 3);
}

// The disk work of a save runs on another thread while the calling thread's
// event loop goes on (painting, timers), with the link held for the time.
TEST_F(DataFiles, TheDiskWorkRunsOffTheCallingThreadWhileItsLoopGoesOn)
{
    QStringList holds;
    IoUi.HoldLink = [&](bool on) { holds << (on ? "on" : "off"); };
    std::promise<void> turned;
    QTimer::singleShot(0, [&] { turned.set_value(); });
    QThread *ran = nullptr;
    RunWhileResponsive([&] {
        ran = QThread::currentThread();
        EXPECT_TRUE(WaitingForDisk());
        // Done only once the caller's loop has turned.
        turned.get_future().wait();
    });
    EXPECT_NE(ran, QThread::currentThread());
    EXPECT_FALSE(WaitingForDisk());
    EXPECT_EQ(holds, (QStringList{"on", "off"}));

    // A save goes the same way.
    holds.clear();
    ASSERT_TRUE(WriteDataFile(Path("x.K04"), *SampleRecord("VER.04"), FilePassword));
    EXPECT_EQ(holds, (QStringList{"on", "off"}));
    IoUi.HoldLink = nullptr;
}

// A save started from the loop of one that is still on the disk (F2 twice at
// once) waits for it, on a thread of its own as well: the UI thread touches
// no file, and the link is held once for both.
TEST_F(DataFiles, ASaveStartedWhileAnotherIsOnTheDiskWaitsForItOffTheCallingThread)
{
    QStringList holds;
    IoUi.HoldLink = [&](bool on) { holds << (on ? "on" : "off"); };
    std::mutex m;
    QStringList order;
    std::promise<void> secondStarted;
    QThread *secondRan = nullptr;
    bool secondSawWaiting = false;
    QTimer::singleShot(0, [&] {
        secondStarted.set_value();
        RunWhileResponsive([&] {
            secondRan = QThread::currentThread();
            secondSawWaiting = WaitingForDisk();
            const std::lock_guard lock(m);
            order << "second";
        });
    });
    RunWhileResponsive([&] {
        // Still on the disk when the second save starts.
        EXPECT_EQ(secondStarted.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
        const std::lock_guard lock(m);
        order << "first";
    });
    EXPECT_EQ(order, (QStringList{"first", "second"}));
    EXPECT_NE(secondRan, nullptr);
    EXPECT_NE(secondRan, QThread::currentThread());
    EXPECT_TRUE(secondSawWaiting);
    EXPECT_FALSE(WaitingForDisk());
    EXPECT_EQ(holds, (QStringList{"on", "off"}));
    IoUi.HoldLink = nullptr;
}

// A save that fails after its new file was written leaves the old file and
// its backup as they were, no temporary beside them, and gives the reason.
TEST_F(DataFiles, ASaveThatFailsLeavesTheFileAndItsBackupAsTheyWere)
{
    auto first = SampleRecord("VER.04"), second = SampleRecord("VER.04"), third = SampleRecord("VER.04");
    (*second)[DfOfs::Image + 100] = 0x42;
    (*third)[DfOfs::Image + 100] = 0x43;
    ASSERT_TRUE(WriteDataFile(Path("x.K04"), *first, FilePassword));
    ASSERT_TRUE(WriteDataFile(Path("x.K04"), *second, FilePassword));
    const QByteArray file = Get(Path("x.K04")), backup = Get(Path("x.K04.BAK"));
    // The backup cannot be renewed: its place is taken by a folder that is not empty.
    ASSERT_TRUE(QFile::rename(Path("x.K04.BAK"), Path("keep.BAK")));
    ASSERT_TRUE(QDir(dir.path()).mkpath("x.K04.BAK/inside"));
    QString why;
    EXPECT_FALSE(WriteDataFile(Path("x.K04"), *third, FilePassword, &why));
    EXPECT_EQ(why, QStringLiteral("Nie zapisano pliku \"") + Path("x.K04") + QStringLiteral("\".\r") +
                       QString::fromLocal8Bit(std::strerror(EISDIR)));
    EXPECT_EQ(Get(Path("x.K04")), file);
    EXPECT_TRUE(QFileInfo(Path("x.K04.BAK/inside")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"keep.BAK", "x.K04"}));
    EXPECT_EQ(Get(Path("keep.BAK")), backup);
}

TEST_F(DataFiles, RecodeCoversEveryLayoutAndSurvivesACrash)
{
    LogClear();
    auto r = SampleRecord("VER.04");
    const QByteArray plain(reinterpret_cast<const char *>(r->data()), DataFileRecordSize);
    Put(Path("a.K04"), Packed(plain, "old1"));
    Put(Path("b.K04"), Packed(plain, "unknown"));
    Put(Path("c.K03"), Packed(QByteArray(Layout9730Size, '\0'), "old1"));
    Put(Path("a.K04.BAK"), Packed(plain, "old1"));
    RecodeDataFiles("old1", "new22");
    EXPECT_TRUE(LogLines().contains("Re-code: 2/3")) << LogLines().join("|").toStdString();
    auto rec = std::make_unique<TDataFileRecord>();
    for (const char *n : {"a.K04", "c.K03", "a.K04.BAK"})
        EXPECT_TRUE(ReadDataFile(Path(n), *rec, "new22", false)) << n;
    EXPECT_EQ(Get(Path("b.K04")), Packed(plain, "unknown"));
    for (const QString &f : QDir(dir.path()).entryList(QDir::Files)) EXPECT_FALSE(f.contains(".tmp")) << f.toStdString();

    // A crash before the users block took the new password: the next start
    // (FilePassword still old) packs the files back with it.
    FilePassword = "old1";
    ResumeRecodeDataFiles();
    for (const char *n : {"a.K04", "c.K03"}) EXPECT_TRUE(ReadDataFile(Path(n), *rec, "old1", false)) << n;
    EXPECT_TRUE(TRegistry(RegistryKey).ReadBinary("RecodePending").isEmpty());
    ResumeRecodeDataFiles();  // nothing pending: nothing changes
    EXPECT_TRUE(ReadDataFile(Path("a.K04"), *rec, "old1", false));
}

TEST_F(DataFiles, APasswordTooShortToProtectWritesNothing)
{
    QStringList reports;
    CrcPackErrorHook = [&](const QString &t) { reports << t; };
    auto r = SampleRecord("VER.04");
    ASSERT_TRUE(WriteDataFile(Path("x.K04"), *r, FilePassword));
    const QByteArray before = Get(Path("x.K04"));
    QString why;
    EXPECT_FALSE(WriteDataFile(Path("x.K04"), *r, "7", &why));
    EXPECT_EQ(why, "Nie zapisano pliku \"" + Path("x.K04") + "\".");
    EXPECT_EQ(reports, QStringList{"CRCpack call error: Password length is not greater then 2 !"});
    EXPECT_EQ(Get(Path("x.K04")), before);
    EXPECT_FALSE(QFile::exists(Path("x.K04.BAK")));

    // A fall-back password set too short: the re-packing marker cannot be
    // protected, is not kept in the clear, and without it nothing is re-packed.
    TRegistry(RegistryKey).Write("DefaultFilePassword", "7");
    EXPECT_FALSE(RecodeDataFiles(FilePassword, "new22"));
    const QByteArray marker = TRegistry(RegistryKey).ReadBinary("RecodePending");
    EXPECT_FALSE(marker.contains("new22"));
    EXPECT_FALSE(marker.contains(FilePassword.toLatin1()));
    EXPECT_EQ(Get(Path("x.K04")), before);
    // Nor is a file replaced by one packed with a password too short to protect it.
    TRegistry(RegistryKey).Remove("DefaultFilePassword");
    LogClear();
    EXPECT_TRUE(RecodeDataFiles(FilePassword, "7"));
    EXPECT_TRUE(LogLines().contains("Re-code: 0/1")) << LogLines().join("|").toStdString();
    EXPECT_EQ(Get(Path("x.K04")), before);
}

TEST_F(DataFiles, RecodeCountsEveryMatchAndKeepsItsMarkerUntilEveryFileIsDone)
{
    LogClear();
    auto r = SampleRecord("VER.04");
    const QByteArray plain(reinterpret_cast<const char *>(r->data()), DataFileRecordSize);
    // Back to the delivered password: a file packed with it already counts.
    Put(Path("a.K04"), Packed(plain, "old1"));
    Put(Path("t.K04"), Packed(plain, DefaultFilePassword()));
    RecodeDataFiles("old1", DefaultFilePassword());
    EXPECT_TRUE(LogLines().contains("Re-code: 2/2")) << LogLines().join("|").toStdString();
    FilePassword = DefaultFilePassword();
    ResumeRecodeDataFiles();
    ASSERT_TRUE(TRegistry(RegistryKey).ReadBinary("RecodePending").isEmpty());

    // A crash left a file under the new password while the users block kept
    // the old one, and the file cannot be rewritten (its temporary name is too
    // long): the marker stays until a later start has re-packed it.
    RecodeDataFiles("old1", "new22");
    const QString longName = QString(247, 'd') + ".K04";
    Put(Path(longName), Packed(plain, "new22"));
    ASSERT_EQ(Get(Path(longName)).size(), DataFileRecordSize);
    FilePassword = "old1";
    ResumeRecodeDataFiles();
    EXPECT_FALSE(TRegistry(RegistryKey).ReadBinary("RecodePending").isEmpty());
    EXPECT_EQ(Get(Path(longName)), Packed(plain, "new22"));
    ASSERT_TRUE(QFile::rename(Path(longName), Path("d.K04")));
    ResumeRecodeDataFiles();
    EXPECT_TRUE(TRegistry(RegistryKey).ReadBinary("RecodePending").isEmpty());
    auto rec = std::make_unique<TDataFileRecord>();
    for (const char *n : {"a.K04", "t.K04", "d.K04"}) {
        QByteArray b = Get(Path(n));
        EXPECT_TRUE(UnpackRecord(reinterpret_cast<u8 *>(b.data()), size_t(b.size()), "old1")) << n;
    }
}

// exit() (Qt calls it when the display is lost) runs no application post
// routine and leaves the frames under it as they are: the process still ends
// only after a save's job under way finished, and with the settings changed
// just before written. The child parts run in a process of their own (this
// program, started by the test below).
namespace {
void ExitSoon()
{
    QTimer::singleShot(0, [] { std::exit(qEnvironmentVariableIntValue("T10_EXIT_CHILD_CODE")); });
}
}  // namespace

TEST(ExitDuringDiskWork, ChildProcess)
{
    const QString marker = qEnvironmentVariable("T10_EXIT_CHILD_MARKER");
    if (marker.isEmpty()) GTEST_SKIP() << "the child of ExitDuringDiskWork.WorkUnderWayIsDoneBeforeTheProcessEnds";
    if (qEnvironmentVariable("T10_EXIT_CHILD_MODE") == QLatin1String("settings")) {
        T10Settings::SetWriteDelayMs(60000);  // pending at the end
        TRegistry reg(QStringLiteral("Software\\Velmo\\Tovra10"));
        QFile where(marker + QStringLiteral(".where"));
        if (!where.open(QIODevice::WriteOnly) || where.write(reg.FileName().toUtf8()) <= 0) return;
        where.close();
        reg.Write(QStringLiteral("ExitMarker"), marker);
        ExitSoon();
        QEventLoop().exec();
        return;
    }
    static std::atomic<bool> exiting{false};
    // From inside the wait's loop: registered after the wait's own end hook, this one runs first.
    QTimer::singleShot(0, [] { std::atexit([] { exiting = true; }); });
    ExitSoon();
    RunWhileResponsive([&] {
        // Runs on until the process's end has begun.
        while (!exiting) std::this_thread::yield();
        QFile f(marker);
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(1 << 20, 'x'));
    });
    ADD_FAILURE() << "the job was not waited for in a loop of its own";
}

TEST(ExitDuringDiskWork, WorkUnderWayIsDoneBeforeTheProcessEnds)
{
    struct TCase {
        const char *mode;
        std::function<bool(const QString &marker)> done;
    };
    const TCase cases[] = {
        {"save", [](const QString &marker) { return QFileInfo(marker).size() == 1 << 20; }},
        {"settings",
         [](const QString &marker) {
             QFile where(marker + QStringLiteral(".where"));
             if (!where.open(QIODevice::ReadOnly)) return false;
             QFile f(QString::fromUtf8(where.readAll()));
             return f.open(QIODevice::ReadOnly) && f.readAll().contains(("ExitMarker=" + marker).toUtf8());
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString marker = dir.filePath(QStringLiteral("done"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("T10_EXIT_CHILD_MARKER"), marker);
        env.insert(QStringLiteral("T10_EXIT_CHILD_MODE"), QString::fromLatin1(c.mode));
        env.insert(QStringLiteral("T10_EXIT_CHILD_CODE"), QStringLiteral("3"));
        // The child's own folders (which exit() leaves behind) go into this test's.
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));  // the child runs its one test whatever shard this is
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ExitDuringDiskWork.ChildProcess")});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(p.waitForFinished(60000)) << "the child lingers";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 3) << p.readAllStandardOutput().toStdString();
        EXPECT_TRUE(c.done(marker)) << "the process ended before the work was done";
    }
}
