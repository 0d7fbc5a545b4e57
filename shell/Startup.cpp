#include "shell/Startup.h"
#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "platform/TApplication.h"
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
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "shell/UnitPrn.h"
#include "shell/UnitProgUser.h"
#include "shell/UnitTesty.h"
#include "wireless/UnitLVLST.h"
#include "wireless/UnitNewPlt.h"
#include "wireless/UnitNowaCz.h"

namespace {
QList<QWidget **> g_created;

template <class T>
void Create(T *&instance, QStringList &order)
{
    instance = new T();
    order << instance->objectName();
    g_created.prepend(reinterpret_cast<QWidget **>(&instance));
}
}

QStringList CreateStartupWindows()
{
    QStringList order;
    Form1 = new TForm1();
    order << Form1->objectName();
    Create(FormKonf, order);
    Create(FormKeypad, order);
    Create(FormTesty, order);
    Create(FormLcdWe, order);
    Create(FormPager, order);
    Create(FormZegar, order);
    Create(FormAwarie, order);
    Create(FormOnLnOff, order);
    Create(FormModem, order);
    Create(FormModProc, order);
    Create(FormKeypad5, order);
    Create(FormHaslo, order);
    Create(FormKeypad6, order);
    Create(FormRsCon, order);
    // Event filter (FormEventSort), event print (FormDrukuj) and print grid
    // (FormDrukSG) are created here, in this order, once the event unit is in.
    Create(FormPrn, order);
    Create(FormNewPswd, order);
    Create(FormIdList, order);
    Create(FormNewPlt, order);
    Create(FormProgUser, order);
    Create(FormNowaCz, order);
    Create(FormLVLST, order);
    Create(FormCID, order);
    return order;
}

void DestroyStartupWindows()
{
    for (QWidget **w : g_created) {
        delete *w;
        *w = nullptr;
    }
    g_created.clear();
    delete Form1;
    Form1 = nullptr;
}

int RunProgram()
{
    if (!StartupCheck(EditionCode())) return 0;
    TApplication::SetErrorReporter([](const QString &text) {
        PlayWave(QStringLiteral("Ding"));
        QMessageBox::critical(Form1, TForm1::ProgramName(), text);
    });
    FormSplash = new TFormSplash();
    FormSplash->show();
    FormSplash->repaint();
    QCoreApplication::processEvents();
    CreateStartupWindows();
    Form1->show();
    const int rc = QCoreApplication::exec();
    DestroyStartupWindows();
    delete FormSplash;
    FormSplash = nullptr;
    return rc;
}
