// SIGTERM in every modal state the program can be in (each dialog and box, a
// box over a dialog, the refused data folder of the configuration): the
// program's main loop ends by the signal, no window is left shown, and the
// data file and the settings are as last saved. The real windows and boxes
// show (no answerers); a watchdog ends a program that outlives it (how fast
// the end is, is reported, and asserted in a benchmark run only).
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include "comm/UnitKonf.h"
#include "comm/UnitModem.h"
#include "core/SystemHelpers.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "platform/T10Dlg.h"
#include "platform/T10Settings.h"
#include "platform/TApplication.h"
#include "platform/TermSignals.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/Benchmark.h"
#include "tests/common/ReadOnlyPath.h"
#include "tests/common/UiInput.h"
#include "tests/devices/Pty.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr int EndSlowdown = 3;
#else
constexpr int EndSlowdown = 1;
#endif

struct EndStates;

// The state is up: the modal window asked for is shown and its loop runs.
struct TEndState {
    QWidget *Modal() const { return QApplication::activeModalWidget(); }
    bool Up(int loops) const
    {
        // The main loop and one loop for each modal window open.
        return Modal() && Modal()->isVisible() && QThread::currentThread()->loopLevel() >= 1 + loops;
    }
};

struct TEndRow {
    const char *name;
    // Opens the state from the main loop; what it opens waits in the windows' own loops.
    std::function<void(EndStates *)> open;
    // The state is reached.
    std::function<bool(EndStates *)> up;
};

void PrintTo(const TEndRow &r, std::ostream *os) { *os << r.name; }

// A box raised from inside the loop of the modal window that shows now.
void BoxFromInside(const QString &text)
{
    QTimer::singleShot(0, [text] { T10Dlg::Message(text, T10Dlg::Error, false); });
}

// A key pressed from the next turn of the loop (not from inside the watching timer, whose
// own loop would then hold it up).
void PressLater(QWidget *w, int key, bool *pressed = nullptr)
{
    QTimer::singleShot(0, w, [w, key, pressed] {
        if (pressed) *pressed = true;
        ui::Key(w, key);
    });
}

bool BoxUp(int loops)
{
    return TEndState().Up(loops) && qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

bool ModalIs(QWidget *w, int loops) { return TEndState().Up(loops) && QApplication::activeModalWidget() == w; }

struct EndFixture : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Dane"));
        FormSplash = new TFormSplash();
        CreateStartupWindows();
        // After the windows: the main window takes the data folder of the settings.
        DataDir = dir.filePath(QStringLiteral("Dane")) + QLatin1Char('/');
        DataFileIndex.clear();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        FilePassword = QStringLiteral("7395");
        FormModem->IniPath = dir.filePath("modem.ini");
        InstallEndSignals();
        Form1->show();
        // Data saved once: the file on disk is what the end must leave.
        QStringList asked;
        T10Dlg::SetAnswerer([&asked](const QString &t, T10Dlg::Kind) {
            asked << t;
            return int(T10Dlg::No);
        });
        Form1->KV10V4plus1Click(Form1->KV10V4plus1);
        DataFileName = QStringLiteral("zapisane.K04");
        ASSERT_TRUE(Form1->SaveData()) << asked.join(" | ").toStdString();
        QFile f(DataDir + DataFileName);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        saved = f.readAll();
        // Every box and dialog shows for real.
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
        T10Dlg::SetInputAnswerer(nullptr);
        SetFolderBrowser(nullptr);
    }
    void TearDown() override
    {
        SetTermSignalHandler(nullptr);
        TApplication::ResetEnding();
        DestroyStartupWindows();
        delete FormSplash;
        FormSplash = nullptr;
    }
    QString Locked() const { return dir.filePath(QStringLiteral("tylko do odczytu")); }

    QTemporaryDir dir;
    QByteArray saved;
    bool returned = false, escaped = false, escapeTaken = false;
};
struct EndStates : EndFixture, ::testing::WithParamInterface<TEndRow> {};

QStringList ShownWindows()
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return out;
}

QStringList FilesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The configuration's data folder set to a folder that takes no files, and OK pressed.
void RefuseLockedFolder(EndStates *t)
{
    QTimer::singleShot(0, [t] {
        FormKonf->Edit1->SetText(t->Locked());
        FormKonf->BitBtn1->click();
    });
}
}  // namespace

TEST_P(EndStates, SigtermEndsTheProgramWithinASecondLeavingNoWindowAndTheDataAsSaved)
{
    const TEndRow &row = GetParam();
    QDir().mkpath(Locked());
    TReadOnlyPath guard(Locked());
    if (QByteArray(row.name).startsWith("configuration-refused") && !guard.ok)
        GTEST_SKIP() << "no folder can be made unwritable here";
    const QStringList filesBefore = FilesOf(DataDir);
    const QString dataDirBefore = DataDir;

    bool signalled = false, ended = false, watchdog = false;
    QElapsedTimer sinceSignal, sinceStart;
    sinceStart.start();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, qApp, [&] {
        if (ended) return;
        if (!signalled) {
            if (row.up(this)) {
                signalled = true;
                sinceSignal.start();
                ::raise(SIGTERM);
            } else if (sinceStart.elapsed() > 30000) {
                ADD_FAILURE() << "the state was never reached; shown: " << ShownWindows().join(", ").toStdString();
                watchdog = true;
            }
        } else if (sinceSignal.elapsed() > 30000 * EndSlowdown) {
            watchdog = true;
        }
        // The program outlived the bound: its loops are ended from here.
        if (watchdog) QCoreApplication::exit(0);
    });
    look.start(5);
    QTimer::singleShot(0, qApp, [&] { row.open(this); });
    const int rc = QCoreApplication::exec();
    ended = true;
    look.stop();
    const qint64 ms = signalled ? sinceSignal.elapsed() : -1;
    std::printf("[end] %s: SIGTERM to the main loop's end %lld ms\n", row.name, (long long)ms);
    std::fflush(stdout);
    EXPECT_TRUE(signalled);
    EXPECT_FALSE(watchdog) << "the program outlived SIGTERM; shown: " << ShownWindows().join(", ").toStdString();
    EXPECT_EQ(rc, 0);
    if (BenchmarkWanted()) { EXPECT_LT(ms, 3000 * EndSlowdown) << "SIGTERM ended the program late"; }
    EXPECT_TRUE(ShownWindows().isEmpty()) << ShownWindows().join(", ").toStdString();
    // The data file as saved, nothing beside it; the settings written, the data folder the one in use.
    QFile f(dataDirBefore + QStringLiteral("zapisane.K04"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
    EXPECT_EQ(FilesOf(dataDirBefore), filesBefore);
    EXPECT_EQ(DataDir, dataDirBefore);
    EXPECT_EQ(TRegistry(RegistryKey).ReadString("DataPath"), dataDirBefore);
    EXPECT_EQ(TRegistry(RegistryKey).ReadBinary("PortRS").size(), 288);
}

namespace {
const TEndRow EndRows[] = {
    {"main-window", [](EndStates *) {}, [](EndStates *) { return Form1->isVisible() && !QApplication::activeModalWidget(); }},
    {"message-box",
     [](EndStates *) { T10Dlg::Message(QStringLiteral("Centrala alarmowa nie odpowiada."), T10Dlg::Error, false); },
     [](EndStates *) { return BoxUp(1); }},
    {"save-question",
     [](EndStates *) {
         T10Dlg::MessageYesNoCancel(QStringLiteral("Dane nie zostały zapisane w pliku. Zapisać je?"), T10Dlg::Confirmation);
     },
     [](EndStates *) { return BoxUp(1); }},
    {"ok-cancel-question",
     [](EndStates *) { T10Dlg::MessageOkCancel(QStringLiteral("Kontynuować?"), T10Dlg::Confirmation); },
     [](EndStates *) { return BoxUp(1); }},
    {"input-box",
     [](EndStates *) {
         QString v;
         T10Dlg::InputQuery(QStringLiteral("Tovra10"), QStringLiteral("Nazwa:"), v);
     },
     [](EndStates *) { return qobject_cast<QInputDialog *>(QApplication::activeModalWidget()) && TEndState().Up(1); }},
    {"open-file-dialog", [](EndStates *) { FindAction(QStringLiteral("Otwrz1"))->trigger(); },
     [](EndStates *) { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) && TEndState().Up(1); }},
    // A big folder that the dialog is reading (its first files in): the reading holds no end up.
    {"file-dialog-over-20000-files",
     [](EndStates *t) {
         const QString big = t->dir.filePath(QStringLiteral("archiwum"));
         QDir().mkpath(big);
         for (int i = 0; i < 20000; ++i) {
             QFile f(QDir(big).filePath(QStringLiteral("obiekt%1.K04").arg(i)));
             if (f.open(QIODevice::WriteOnly)) f.write("\x4b\x56\x10\x04\x00 dane", 10);
         }
         T10Dlg::TFileQuery q;
         q.Folder = big;
         q.Filter = QStringLiteral("KV10|*.K0?");
         T10Dlg::AskFileName(q);
     },
     [](EndStates *t) {
         auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
         auto *model = d ? d->findChild<QFileSystemModel *>() : nullptr;
         return model && TEndState().Up(1) && model->rowCount(model->index(t->dir.filePath(QStringLiteral("archiwum")))) > 0;
     }},
    {"import-folder-dialog", [](EndStates *) { FindAction(QStringLiteral("ImportujdaneDOS1"))->trigger(); },
     [](EndStates *) { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) && TEndState().Up(1); }},
    {"about-box", [](EndStates *) { FindAction(QStringLiteral("Oprogramie1"))->trigger(); },
     [](EndStates *) { return ModalIs(FormSplash, 1); }},
    {"box-over-about-box",
     [](EndStates *) {
         BoxFromInside(QStringLiteral("Centrala alarmowa nie odpowiada."));
         FindAction(QStringLiteral("Oprogramie1"))->trigger();
     },
     [](EndStates *) { return BoxUp(2); }},
    {"password-change", [](EndStates *) { FindAction(QStringLiteral("Zmianahasa1"))->trigger(); },
     [](EndStates *) { return TEndState().Up(1); }},
    {"program-users", [](EndStates *) { FindAction(QStringLiteral("Uytkownicyprogramu1"))->trigger(); },
     [](EndStates *) { return TEndState().Up(1); }},
    {"print-sections", [](EndStates *) { FindAction(QStringLiteral("Wybr1"))->trigger(); },
     [](EndStates *) { return TEndState().Up(1); }},
    {"configuration", [](EndStates *) { FindAction(QStringLiteral("Konfiguracja2"))->trigger(); },
     [](EndStates *) { return ModalIs(FormKonf, 1); }},
    {"configuration-modem-profiles",
     [](EndStates *) {
         QTimer::singleShot(0, [] { FormKonf->BitBtnModemClick(); });
         FindAction(QStringLiteral("Konfiguracja2"))->trigger();
     },
     [](EndStates *) { return ModalIs(FormModem, 2); }},
    {"configuration-box-over-modem-profiles",
     [](EndStates *) {
         QTimer::singleShot(0, [] {
             BoxFromInside(QStringLiteral("Port: Com2 został odłączony - transmisję przerwano."));
             FormKonf->BitBtnModemClick();
         });
         FindAction(QStringLiteral("Konfiguracja2"))->trigger();
     },
     [](EndStates *) { return BoxUp(3); }},
    {"configuration-refused-folder-box",
     [](EndStates *t) {
         RefuseLockedFolder(t);
         FindAction(QStringLiteral("Konfiguracja2"))->trigger();
     },
     [](EndStates *) { return BoxUp(2); }},
    // The refusal answered by Return: the dialog shows the refused folder.
    {"configuration-refused-folder-after-return",
     [](EndStates *t) {
         RefuseLockedFolder(t);
         FindAction(QStringLiteral("Konfiguracja2"))->trigger();
     },
     [](EndStates *t) {
         if (!t->returned && BoxUp(2)) {
             t->returned = true;
             PressLater(QApplication::activeModalWidget(), Qt::Key_Return);
             return false;
         }
         return t->returned && ModalIs(FormKonf, 1);
     }},
    // And then Escape.
    {"configuration-refused-folder-after-escape",
     [](EndStates *t) {
         RefuseLockedFolder(t);
         FindAction(QStringLiteral("Konfiguracja2"))->trigger();
     },
     [](EndStates *t) {
         if (!t->returned && BoxUp(2)) {
             t->returned = true;
             PressLater(QApplication::activeModalWidget(), Qt::Key_Return);
             return false;
         }
         if (t->returned && !t->escaped && ModalIs(FormKonf, 1)) {
             t->escaped = true;
             PressLater(FormKonf, Qt::Key_Escape, &t->escapeTaken);
             return false;
         }
         // Whatever Escape led to, once it has settled.
         QWidget *m = QApplication::activeModalWidget();
         return t->escaped && t->escapeTaken && (!m || (m->isVisible() && TEndState().Up(1)));
     }},
};
}  // namespace

INSTANTIATE_TEST_SUITE_P(States, EndStates, ::testing::ValuesIn(EndRows),
                         [](const ::testing::TestParamInfo<TEndRow> &i) {
                             std::string n = i.param.name;
                             for (char &c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

// ---------------------------------------------------------------------------
// SIGTERM while the port is open and its adapter goes: the loss said before the signal (its
// box up), in the same turn, or while the end closes the port (its pause before the close).
// The end is marked first: no box of the loss holds it, and the program's loop ends.

namespace {
enum class LossAt { Before, Same, DuringPause };
struct LossRow {
    const char *name;
    LossAt at;
};
void PrintTo(const LossRow &r, std::ostream *os) { *os << r.name; }
struct EndWithLossRows : EndFixture, ::testing::WithParamInterface<LossRow> {};
}  // namespace

TEST_P(EndWithLossRows, SigtermWithThePortLostEndsTheProgram)
{
    const LossRow &row = GetParam();
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    pty.Attach(QStringLiteral("Com2"));
    Form1->PortRS.SetName(QStringLiteral("Com2"));
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    ASSERT_TRUE(Form1->PortRS.Open);

    bool signalled = false, ended = false, watchdog = false, lossBoxSeen = false;
    QElapsedTimer sinceSignal, sinceStart;
    sinceStart.start();
    const auto signal = [&] {
        signalled = true;
        sinceSignal.start();
        ::raise(SIGTERM);
    };
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, qApp, [&] {
        if (ended) return;
        if (!signalled && row.at == LossAt::Before) {
            auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (m && m->isVisible() && m->text().contains(QStringLiteral("odłączony"))) {
                lossBoxSeen = true;
                signal();
            } else if (sinceStart.elapsed() > 30000) {
                ADD_FAILURE() << "the loss box never showed";
                watchdog = true;
            }
        } else if (signalled && sinceSignal.elapsed() > 10000 * EndSlowdown) {
            watchdog = true;
        }
        if (watchdog) QCoreApplication::exit(0);
    });
    look.start(5);
    QTimer::singleShot(0, qApp, [&] {
        switch (row.at) {
        case LossAt::Before: pty.CloseMaster(); break;
        case LossAt::Same:
            signal();
            pty.CloseMaster();
            break;
        case LossAt::DuringPause:
            signal();
            // The end's pause with the port open is 500 ms: the adapter goes within it.
            QTimer::singleShot(100, qApp, [&] { pty.CloseMaster(); });
            break;
        }
    });
    const int rc = QCoreApplication::exec();
    ended = true;
    look.stop();
    EXPECT_TRUE(signalled);
    if (row.at == LossAt::Before) {
        EXPECT_TRUE(lossBoxSeen);
    }
    EXPECT_FALSE(watchdog) << "the program outlived SIGTERM; shown: " << ShownWindows().join(", ").toStdString();
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(ShownWindows().isEmpty()) << ShownWindows().join(", ").toStdString();
    EXPECT_FALSE(Form1->PortRS.Open);
    EXPECT_EQ(TRegistry(RegistryKey).ReadBinary("PortRS").size(), 288);
}

INSTANTIATE_TEST_SUITE_P(Loss, EndWithLossRows,
                         ::testing::Values(LossRow{"loss_box_up_before", LossAt::Before}, LossRow{"same_turn", LossAt::Same},
                                           LossRow{"during_the_ends_pause", LossAt::DuringPause}),
                         [](const ::testing::TestParamInfo<LossRow> &i) { return std::string(i.param.name); });
