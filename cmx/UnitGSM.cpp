#include "cmx/UnitGSM.h"
#include <QCloseEvent>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "shell/EditorInfo.h"

TFormCMX4 *FormCMX4 = nullptr;

TFormCMX4::TFormCMX4(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormCMX4"));
    setWindowTitle(QStringLiteral("FormCMX4"));
    setAttribute(Qt::WA_DeleteOnClose);
    new QVBoxLayout(this);
}

TFormCMX4::~TFormCMX4()
{
    if (FormCMX4 == this) FormCMX4 = nullptr;
}

// The global goes with the close, not with the deletion that follows later.
void TFormCMX4::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    if (e->isAccepted() && FormCMX4 == this) FormCMX4 = nullptr;
}

void TFormCMX4::PageControl1Change(QObject *) {}
void TFormCMX4::ApplyModuleVersion(const QString &) {}
void TFormCMX4::ReceiveFrames() {}
void TFormCMX4::BBrdClick(QObject *) {}
void TFormCMX4::BitBtn3Click(QObject *) {}
void TFormCMX4::BBwrClick(QObject *) {}
