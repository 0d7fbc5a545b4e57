// The program's file dialogs over a data folder: listing it opens none of its files (each
// dialog of the program), the PDF dialog's start folder, a name typed without its extension,
// one click on the dialog's button while the name's completion list shows; a benchmark over
// 20,000 files. The real dialogs show (no file answerer).
#include <gtest/gtest.h>
#include <functional>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include "core/PrintTarget.h"
#include "core/SystemHelpers.h"
#include "core/UnitConst.h"
#include "platform/T10Dlg.h"
#include "platform/T10Settings.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/Benchmark.h"
#include "tests/common/FileDialogWatch.h"
#include "tests/common/UiInput.h"
#include "tests/common/LoopGaps.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
bool DialogWaitFor(const std::function<bool()> &state, int boundMs = 30000) { return RunUntil(state, boundMs); }

struct DialogTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        ASSERT_TRUE(tmp.isValid());
        // The main window's dialogs are made over an empty folder: each row's folder is read
        // when its dialog asks for it.
        DataDir = Path(QStringLiteral("pusty")) + QLatin1Char('/');
        QDir().mkpath(DataDir);
        Form1->FileDialog(false);
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        FilePassword = QStringLiteral("7395");
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            asked << t;
            return int(T10Dlg::No);
        });
        T10Dlg::SetFileAnswerer(nullptr);
        SetFolderBrowser(nullptr);
        TPrintCanvas::SetPdfOverride(QString());
        Printer().SetPdfFile(QString());
        Form1->show();
    }
    void TearDown() override
    {
        Printer().SetPdfFile(QString());
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    QString Path(const QString &name) const { return QDir(tmp.path()).filePath(name); }
    // Runs open() from the loop; once the file dialog it shows stands, check(dialog) runs in
    // the dialog's loop, and the dialog is then cancelled unless check closed it.
    void WithDialog(const std::function<void()> &open, const std::function<void(QFileDialog *)> &check)
    {
        bool checked = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (checked) return;
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            checked = true;
            look.stop();
            check(d);
            if (d->isVisible()) d->reject();
        });
        look.start(5);
        open();
        EXPECT_TRUE(checked) << "no file dialog showed";
    }
    QTemporaryDir tmp;
    QStringList asked;
};

// ---------------------------------------------------------------------------
// Listing a folder opens no file, in each file dialog of the program.

struct ListingRow {
    const char *name;
    // Opens the dialog over folder (from the main loop; the dialog waits in its own).
    std::function<void(DialogTest *, const QString &folder)> open;
};
void PrintTo(const ListingRow &r, std::ostream *os) { *os << r.name; }

struct ListingTest : DialogTest, ::testing::WithParamInterface<ListingRow> {};

const ListingRow ListingRows[] = {
    {"open-command",
     [](DialogTest *, const QString &folder) {
         DataDir = folder + QLatin1Char('/');
         Form1->Otwrz1Click(nullptr);
     }},
    {"save-as-command",
     [](DialogTest *, const QString &folder) {
         DataDir = folder + QLatin1Char('/');
         Form1->Zapiszjako1Click(nullptr);
     }},
    // A print without a printer: the PDF dialog, in the folder a PDF was last saved in.
    {"pdf-of-a-print",
     [](DialogTest *, const QString &folder) {
         TRegistry(RegistryKey).Write(QStringLiteral("PdfFolder"), folder);
         Printer().SetupDialog(Form1, QStringLiteral("Raport"));
     }},
    // A dialog of its own, where the window has none to lend.
    {"dialog-of-its-own",
     [](DialogTest *, const QString &folder) {
         const auto host = T10Dlg::DlgHost().FileDialog;
         T10Dlg::DlgHost().FileDialog = nullptr;
         T10Dlg::TFileQuery q;
         q.Folder = folder;
         q.Filter = QStringLiteral("log|*.log");
         T10Dlg::AskFileName(q);
         T10Dlg::DlgHost().FileDialog = host;
     }},
    // The folder dialogs read the files too (then hide them).
    {"folder-dialog",
     [](DialogTest *, const QString &folder) { T10Dlg::AskFolder(Form1, QStringLiteral("Katalog"), folder); }},
};

TEST_P(ListingTest, ListingTheDataFolderOpensNoFileInIt)
{
    const QString folder = Path(QStringLiteral("Dane"));
    FillDataFolder(folder, 400);
    TOpenWatch watch(folder);
    ASSERT_TRUE(watch.Ok()) << "no inotify watch";
    TLoadedFolders loaded;
    QString shownFolder;
    WithDialog([&] { GetParam().open(this, folder); },
               [&](QFileDialog *d) {
                   shownFolder = d->directory().absolutePath();
                   // Read whole, and shown: the view has asked for its icons.
                   EXPECT_TRUE(DialogWaitFor([&] { return loaded.Loaded(folder); })) << "the folder was never read whole";
                   QCoreApplication::processEvents();
               });
    EXPECT_EQ(shownFolder, QDir(folder).absolutePath());
    const QStringList opened = watch.Opened();
    EXPECT_TRUE(opened.isEmpty()) << opened.size() << " files opened, e.g. " << opened.mid(0, 5).join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ListingTest, ::testing::ValuesIn(ListingRows),
                         [](const ::testing::TestParamInfo<ListingRow> &i) {
                             std::string n = i.param.name;
                             for (char &c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

// ---------------------------------------------------------------------------
// The PDF dialog's start folder: where a PDF was last saved (kept in the settings), else the
// documents folder; never the data folder.
TEST_F(DialogTest, PdfDialogStartsWhereAPdfWasLastSavedElseInTheDocuments)
{
    QStringList folders;
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &q) {
        folders << q.Folder;
        return QString();
    });
    DataDir = Path(QStringLiteral("Dane")) + QLatin1Char('/');
    QDir().mkpath(DataDir);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString first = QFileInfo(docs).isDir() ? docs : QDir::homePath();
    EXPECT_FALSE(Printer().SetupDialog(Form1, QStringLiteral("Raport")));

    // Saved in a folder of the user's: the next print's dialog starts there, after the
    // program forgot its choice (a new session: the setting only).
    const QString reports = Path(QStringLiteral("raporty"));
    QDir().mkpath(reports);
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &q) {
        folders << q.Folder;
        return QDir(reports).filePath(QStringLiteral("raport.pdf"));
    });
    EXPECT_TRUE(Printer().SetupDialog(Form1, QStringLiteral("Raport")));
    Printer().SetPdfFile(QString());
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &q) {
        folders << q.Folder;
        return QString();
    });
    EXPECT_FALSE(Printer().SetupDialog(Form1, QStringLiteral("Raport")));
    EXPECT_EQ(TRegistry(RegistryKey).ReadString(QStringLiteral("PdfFolder")), reports);

    // That folder gone: the documents folder again.
    QDir(reports).removeRecursively();
    EXPECT_FALSE(Printer().SetupDialog(Form1, QStringLiteral("Raport")));
    ASSERT_EQ(folders.size(), 4);
    EXPECT_EQ(folders[0], first);
    EXPECT_EQ(folders[1], first);
    EXPECT_EQ(folders[2], reports);
    EXPECT_EQ(folders[3], first);
    EXPECT_FALSE(folders.contains(DataDir));
    T10Dlg::SetFileAnswerer(nullptr);
}

// ---------------------------------------------------------------------------
// A name typed without its extension in the open dialog: the one file of the chosen filter
// with that name, whatever the letter case; none or several: the dialog's own refusal.

struct TypedRow {
    const char *name;
    QStringList files;   // in the folder
    int filter;          // the filter chosen (of the query below)
    const char *typed;
    const char *chosen;  // the file the dialog gives; empty: refused, the dialog stays
};
void PrintTo(const TypedRow &r, std::ostream *os) { *os << r.name; }

struct TypedNameTest : DialogTest, ::testing::WithParamInterface<TypedRow> {};

const TypedRow TypedRows[] = {
    {"kv10-filter", {"alfa.K04", "alfa.K5A", "beta.K04"}, 1, "alfa", "alfa.K04"},
    {"other-letter-case", {"alfa.k04"}, 1, "alfa", "alfa.k04"},
    {"typed-in-capitals", {"alfa.K04"}, 1, "ALFA", ""},  // the name itself keeps its case
    {"first-filter-of-several-patterns", {"alfa.K5A", "gamma.txt"}, 0, "alfa", "alfa.K5A"},
    {"backup-pattern", {"alfa.K04.BAK"}, 0, "alfa", "alfa.K04.BAK"},
    {"filter-of-other-files", {"alfa.K5A"}, 1, "alfa", ""},
    {"two-files-of-the-filter", {"alfa.K04", "alfa.K05"}, 1, "alfa", ""},
    {"extension-typed", {"alfa.K04"}, 1, "alfa.K04", "alfa.K04"},
    {"no-such-file", {"alfa.K04"}, 1, "omega", ""},
};

TEST_P(TypedNameTest, OpenDialogAddsTheExtensionOfTheChosenFilter)
{
    const TypedRow &row = GetParam();
    const QString folder = Path(QStringLiteral("Dane"));
    QDir().mkpath(folder);
    for (const QString &n : row.files) {
        QFile f(QDir(folder).filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString refusal, result;
    bool dialogStayed = false;
    T10Dlg::TFileQuery q;
    q.Folder = folder;
    q.Filter = QStringLiteral("Dane KV5/6/10|*.vld;*.k??;*.k??.BAK|Dane KV10|*.K0?");
    WithDialog([&] { result = T10Dlg::AskFileName(q); },
               [&](QFileDialog *d) {
                   d->selectNameFilter(d->nameFilters().at(row.filter));
                   auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                   ASSERT_TRUE(edit);
                   edit->setText(QString::fromLatin1(row.typed));
                   // The dialog's refusal is a box of its own: its text taken, then closed.
                   QTimer box;
                   QObject::connect(&box, &QTimer::timeout, [&] {
                       if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                           refusal = m->text();
                           m->reject();
                       }
                   });
                   box.start(5);
                   QPushButton *open = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
                   // The button is on for a name that stands for a file, off for one that does not.
                   EXPECT_EQ(open->isEnabled(), *row.chosen != 0);
                   // Return in the name, as the user gives it.
                   ui::ShortcutKey(edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                   dialogStayed = d->isVisible();
               });
    if (*row.chosen) {
        EXPECT_EQ(result, QDir(folder).filePath(QString::fromLatin1(row.chosen)));
        EXPECT_FALSE(dialogStayed);
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    } else {
        EXPECT_TRUE(result.isEmpty()) << result.toStdString();
        EXPECT_TRUE(dialogStayed);
        EXPECT_FALSE(refusal.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Names, TypedNameTest, ::testing::ValuesIn(TypedRows),
                         [](const ::testing::TestParamInfo<TypedRow> &i) {
                             std::string n = i.param.name;
                             for (char &c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

// ---------------------------------------------------------------------------
// Save As adds the data's own extension to the name typed: the replace question is asked
// (once, ours) for the file that will be written, whatever form of the name was typed; the
// dialog's own question for the typed name never comes. The receivers' Save As (".WR2"/".WR4",
// the name cut at its first dot) has its rows in the receivers' file tests.

struct SaveNameRow {
    const char *name;
    const char *typed;
    bool exists;   // alfa.K04 in the folder before
    int answer;    // to our replace question
};
void PrintTo(const SaveNameRow &r, std::ostream *os) { *os << r.name; }

struct SaveNameTest : DialogTest, ::testing::WithParamInterface<SaveNameRow> {};

const SaveNameRow SaveNameRows[] = {
    {"bare-name-over-file-yes", "alfa", true, T10Dlg::Yes},
    {"bare-name-over-file-no", "alfa", true, T10Dlg::No},
    {"lower-case-extension-yes", "alfa.k04", true, T10Dlg::Yes},
    {"lower-case-extension-no", "alfa.k04", true, T10Dlg::No},
    {"other-type-extension-yes", "alfa.K06", true, T10Dlg::Yes},
    {"other-type-extension-no", "alfa.K06", true, T10Dlg::No},
    {"own-extension-yes", "alfa.K04", true, T10Dlg::Yes},
    {"own-extension-no", "alfa.K04", true, T10Dlg::No},
    {"bare-name-new-file", "alfa", false, T10Dlg::No},
    {"other-type-extension-new-file", "alfa.K06", false, T10Dlg::No},
};

TEST_P(SaveNameTest, ReplaceQuestionIsAskedForTheFileWritten)
{
    const SaveNameRow &row = GetParam();
    const QString folder = Path(QStringLiteral("Dane"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("alfa.K04"));
    const QByteArray old("stary plik");
    if (row.exists) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // Another file under the name typed: the dialog would have asked for it.
    if (QString::fromLatin1(row.typed) != QStringLiteral("alfa.K04") && QString::fromLatin1(row.typed).contains('.')) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(row.typed)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Form1->KV10V4plus1Click(Form1->KV10V4plus1);
    DataDir = folder + QLatin1Char('/');
    QStringList questions;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind k) {
        asked << t;
        if (k == T10Dlg::Confirmation) questions << t;
        return row.answer;
    });
    QString dialogsOwn;
    WithDialog([&] { Form1->Zapiszjako1Click(nullptr); },
               [&](QFileDialog *d) {
                   auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                   ASSERT_TRUE(edit);
                   edit->setText(QString::fromLatin1(row.typed));
                   QTimer box;
                   QObject::connect(&box, &QTimer::timeout, [&] {
                       if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                           dialogsOwn = m->text();
                           m->reject();
                       }
                   });
                   box.start(5);
                   ui::ShortcutKey(edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
               });
    EXPECT_TRUE(dialogsOwn.isEmpty()) << dialogsOwn.toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const bool replaced = f.readAll() != old;
    if (row.exists) {
        ASSERT_EQ(questions.size(), 1) << asked.join('|').toStdString();
        EXPECT_EQ(questions.first(), QStringLiteral("Zastąpić istniejący plik \"") + target + QStringLiteral("\"?"));
        EXPECT_EQ(replaced, row.answer == T10Dlg::Yes);
        EXPECT_EQ(DataFileName, row.answer == T10Dlg::Yes ? QStringLiteral("alfa.K04") : QString());
    } else {
        EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
        EXPECT_EQ(DataFileName, QStringLiteral("alfa.K04"));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SaveNameTest, ::testing::ValuesIn(SaveNameRows),
                         [](const ::testing::TestParamInfo<SaveNameRow> &i) {
                             std::string n = i.param.name;
                             for (char &c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

// ---------------------------------------------------------------------------
// While the name's completion list shows, one click on the dialog's own button does its work:
// the list closes and the click reaches the button. Both dialogs of the main window.
TEST_F(DialogTest, OneClickOnTheButtonWhileTheCompletionListShows)
{
    const QString folder = Path(QStringLiteral("Dane"));
    QDir().mkpath(folder);
    for (const char *n : {"b64.K64", "b65.K64", "a.K10"}) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        QString result;
        bool listShown = false, closedByOneClick = false;
        T10Dlg::TFileQuery q;
        q.Save = save;
        q.Folder = folder;
        q.Filter = QStringLiteral("KV|*.K64;*.K10");
        // The open dialog's name is a file's; the save's a new one.
        const QString typed = save ? QStringLiteral("b6") : QStringLiteral("b64.K64");
        WithDialog([&] { result = T10Dlg::AskFileName(q); },
                   [&](QFileDialog *d) {
                       auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                       ASSERT_TRUE(edit && edit->completer());
                       QAbstractItemView *popup = edit->completer()->popup();
                       d->activateWindow();
                       edit->setFocus();
                       ASSERT_TRUE(DialogWaitFor([&] { return QApplication::focusWidget() == edit; }));
                       edit->clear();
                       for (const QChar c : typed) {
                           QKeyEvent press(QEvent::KeyPress, ui::KeyOf(c), Qt::NoModifier, QString(c));
                           QApplication::sendEvent(d->windowHandle(), &press);
                           QKeyEvent release(QEvent::KeyRelease, ui::KeyOf(c), Qt::NoModifier, QString(c));
                           QApplication::sendEvent(d->windowHandle(), &release);
                       }
                       listShown = DialogWaitFor([&] { return popup->isVisible(); }, 10000);
                       if (!listShown) return;
                       QPushButton *button = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                                                 ->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open);
                       ASSERT_TRUE(button && button->isEnabled());
                       // A click as the window system delivers it: to the dialog's window, which
                       // gives it to the open list.
                       const QPoint at = button->mapTo(d, button->rect().center());
                       const QPointF global = d->mapToGlobal(QPointF(at));
                       QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                       QApplication::sendEvent(d->windowHandle(), &press);
                       QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                       QApplication::sendEvent(d->windowHandle(), &release);
                       closedByOneClick = DialogWaitFor([&] { return !d->isVisible(); }, 10000);
                   });
        ASSERT_TRUE(listShown);
        EXPECT_TRUE(closedByOneClick);
        EXPECT_EQ(result, QDir(folder).filePath(typed));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Benchmark: the open command over a data folder of 20,000 files; the longest time the event
// loop stood still from the command to the folder read whole and shown.
TEST_F(DialogTest, BenchmarkOpenDialogOverTwentyThousandFiles)
{
    T10_BENCHMARK_ONLY();
    const QString folder = Path(QStringLiteral("Dane"));
    FillDataFolder(folder, 20000);
    TLoadedFolders loaded;
    qint64 longest = -1, toLoaded = -1;
    QElapsedTimer since;
    std::unique_ptr<TLoopGaps> gaps;
    WithDialog(
        [&] {
            DataDir = folder + QLatin1Char('/');
            gaps = std::make_unique<TLoopGaps>();
            since.start();
            Form1->Otwrz1Click(nullptr);
        },
        [&](QFileDialog *) {
            DialogWaitFor([&] { return loaded.Loaded(folder); }, 120000);
            QCoreApplication::processEvents();
            toLoaded = since.elapsed();
            longest = gaps->LongestMs();
        });
    std::printf("[benchmark] open dialog over 20,000 files: longest loop stall %lld ms, folder read whole after %lld ms\n",
                (long long)longest, (long long)toLoaded);
    std::fflush(stdout);
    EXPECT_TRUE(loaded.Loaded(folder));
}
}  // namespace
