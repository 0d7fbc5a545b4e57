/*
 * Takes the program from its start checks through splash, windows and message loop to the
 * clean-up. RunProgram builds only the main window and the password dialog before the loop; a
 * TAfterLoginPaint object then makes the others, unless EnsureStartupWindows was called earlier.
 * g_allMade keeps them from being made twice, and g_created lists them so that
 * DestroyStartupWindows can free them. The hosts and the language are set up before the first
 * window, because windows use both while they are built.
 */
#include "shell/Startup.h"
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include "core/MyTools.h"
#include "core/PrintTarget.h"
#include "core/UnitConst.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "platform/Icons.h"
#include "platform/T10Settings.h"
#include "platform/TApplication.h"
#include "platform/TermSignals.h"
#include "shell/Splash.h"
#include "cmx/UnitCID.h"
#include "comm/ModemProc.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitIdList.h"
#include "comm/UnitKPD.h"
#include "comm/UnitKeypad5.h"
#include "comm/UnitKeypad6.h"
#include "comm/UnitKonf.h"
#include "comm/UnitModem.h"
#include "comm/UnitNewPswd.h"
#include "comm/UnitOnLnOff.h"
#include "comm/UnitRsCon.h"
#include "comm/UnitZegar.h"
#include "kv10/UnitLcdWe.h"
#include "kv10/UnitPager.h"
#include "core/DrukSG3.h"
#include "shell/Drukuj.h"
#include "shell/Hosts.h"
#include "shell/Unit1.h"
#include "shell/UnitEventSort.h"
#include "shell/UnitHaslo.h"
#include "core/UnitPrn.h"
#include "shell/UnitProgUser.h"
#include "shell/UnitTesty.h"
#include "wireless/UnitLVLST.h"
#include "wireless/UnitNewPlt.h"
#include "wireless/UnitNowaCz.h"

namespace {
// Holds the addresses of the global window pointers, newest first, so that each pointer can be
// cleared along with its window. Form1 is not in the list and is freed on its own.
QList<QWidget **> g_created;
bool g_allMade = false;

// Runs a job at the first turn of the event loop after the login box (or,
// logged in without it, the main window) was painted: the start-up shows its
// windows first.
class TAfterLoginPaint : public QObject {
public:
    // A filter on qApp sees the events of every object in the program, which is why it is removed
    // as soon as the wanted paint has come.
    explicit TAfterLoginPaint(std::function<void()> job) : m_job(std::move(job)) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType() && !m_due) {
            // Taking the top-level window lets the paint of a child control count as well.
            const QWidget *w = static_cast<QWidget *>(o)->window();
            if ((FormHaslo && w == FormHaslo) || (CurrentUser >= 0 && w == Form1)) {
                m_due = true;
                qApp->removeEventFilter(this);
                // The filter runs before the widget has handled its paint, so the job is put off
                // to the event loop. With this object as context, the job is dropped if the object
                // is deleted first.
                QTimer::singleShot(0, this, m_job);
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_job;
    bool m_due = false;
};
// The question for the system's printers (a helper process: this thread never waits for the
// print server), and the windows the login box does not need.
QPointer<TAfterLoginPaint> g_printerQuestion, g_laterWindows;

template <class T>
void Create(T *&instance, const char *name, QStringList &order)
{
    instance = new T();
    if (instance->objectName().isEmpty()) instance->setObjectName(QLatin1String(name));
    order << instance->objectName();
    // Prepending gives the reverse order of creation, which is the order of deletion.
    g_created.prepend(reinterpret_cast<QWidget **>(&instance));
}

// The windows of the run in their order: the login's own (the main window and the password
// dialog), the others, or both.
void CreateWindows(QStringList &order, bool login, bool others)
{
    if (login) {
        Form1 = new TForm1();
        order << Form1->objectName();
    }
    if (others) {
        Create(FormKonf, "FormKonf", order);
        Create(FormKeypad, "FormKeypad", order);
        Create(FormTesty, "FormTesty", order);
        Create(FormLcdWe, "FormLcdWe", order);
        Create(FormPager, "FormPager", order);
        Create(FormZegar, "FormZegar", order);
        Create(FormAwarie, "FormAwarie", order);
        Create(FormOnLnOff, "FormOnLnOff", order);
        Create(FormModem, "FormModem", order);
        Create(FormModProc, "FormModProc", order);
        Create(FormKeypad5, "FormKeypad5", order);
    }
    if (login) Create(FormHaslo, "FormHaslo", order);
    if (others) {
        Create(FormKeypad6, "FormKeypad6", order);
        Create(FormRsCon, "FormRsCon", order);
        Create(FormEventSort, "FormEventSort", order);
        Create(FormDrukuj, "FormDrukuj", order);
        Create(FormDrukSG, "FormDrukSG", order);
        Create(FormPrn, "FormPrn", order);
        Create(FormNewPswd, "FormNewPswd", order);
        Create(FormIdList, "FormIdList", order);
        Create(FormNewPlt, "FormNewPlt", order);
        Create(FormProgUser, "FormProgUser", order);
        Create(FormNowaCz, "FormNowaCz", order);
        Create(FormLVLST, "FormLVLST", order);
        Create(FormCID, "FormCID", order);
    }
}

void AskPrintersAfterLoginPaint()
{
    if (!TPrintCanvas::SystemAsked()) g_printerQuestion = new TAfterLoginPaint([] { TPrintCanvas::AskSystem(); });
}
}

QStringList CreateStartupWindows()
{
    QStringList order;
    CreateWindows(order, true, true);
    g_allMade = true;
    AskPrintersAfterLoginPaint();
    return order;
}

void CreateLoginWindows()
{
    QStringList order;
    CreateWindows(order, true, false);
    g_allMade = false;
    g_laterWindows = new TAfterLoginPaint([] { EnsureStartupWindows(); });
    AskPrintersAfterLoginPaint();
}

void EnsureStartupWindows()
{
    // Without a main window nothing is made. The flag is set before the windows are built, so a
    // call that comes back here during their construction returns at once.
    if (g_allMade || !Form1) return;
    g_allMade = true;
    QStringList order;
    CreateWindows(order, false, true);
}

void DestroyStartupWindows()
{
    // The waiting jobs go first: one that still ran now could build windows in the middle of the
    // clean-up.
    delete g_printerQuestion;
    delete g_laterWindows;
    g_allMade = false;
    for (QWidget **w : g_created) {
        delete *w;
        *w = nullptr;
    }
    g_created.clear();
    // The main window is deleted last, so the other windows can still reach Form1 while they are
    // destroyed.
    delete Form1;
    Form1 = nullptr;
}

void InstallEndSignals()
{
    // A log-out ends the program as its own close does.
    SetTermSignalHandler([](int) {
        if (Form1) Form1->EndBySignal();
    });
}

// For the program "/opt/app/Tovra10" and the stored value "qm" the result is
// "/opt/app/Tovra10.qm". The value holds the extension without its dot, and a blank value counts
// as no selection.
QString SelectedLanguageModule(const QString &programPath)
{
    const QString ext = TRegistry(QStringLiteral("Software\\Velmo\\Locales")).ReadString(programPath).trimmed();
    if (ext.isEmpty()) return QString();
    return QFileInfo(programPath).path() + QLatin1Char('/') + FileNameNoExt(programPath) + QLatin1Char('.') + ext;
}

bool LoadProgramTranslations()
{
    const QString module = SelectedLanguageModule(QCoreApplication::applicationFilePath());
    bool english = false;
    // A selected module that does not exist gives Polish without a word; one that exists but does
    // not load gives Polish with a warning.
    if (!module.isEmpty() && QFileInfo::exists(module)) {
        english = LoadLanguageModule(module);
        if (!english) qWarning("Language module %s could not be loaded", qPrintable(module));
    }
    if (!LoadQtTranslation(english) && !english)
        qWarning("Qt's Polish translation is missing (package qt6-translations-l10n)");
    return english;
}

int RunProgram()
{
    InstallHosts();
    LoadProgramTranslations();
    QApplication::setWindowIcon(ProgramIcon());
    // A refusal ends the program with code 0 before any window is made.
    if (!StartupCheck(EditionCode())) return 0;
    TApplication::SetErrorReporter([](const QString &text) {
        PlayWave(QStringLiteral("Ding"));
        QMessageBox::critical(Form1, TForm1::ProgramName(), text);
    });
    FormSplash = new TFormSplash();
    FormSplash->show();
    // Painted and processed at once, because building the windows below keeps the event loop from
    // drawing the splash.
    FormSplash->repaint();
    QCoreApplication::processEvents();
    // The windows the login box does not need are made once it shows.
    CreateLoginWindows();
    InstallEndSignals();
    Form1->show();
    const int rc = QCoreApplication::exec();
    // The handler is taken away before the windows it works on are destroyed.
    SetTermSignalHandler(nullptr);
    // Prints the end did not settle are not lost with it.
    KeepPendingPrints();
    DestroyStartupWindows();
    delete FormSplash;
    FormSplash = nullptr;
    return rc;
}
