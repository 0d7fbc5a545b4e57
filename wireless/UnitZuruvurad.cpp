#include "wireless/UnitZuruvurad.h"
#include <QCloseEvent>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "shell/EditorInfo.h"

TFormRbz *FormRbz = nullptr;

TFormRbz::TFormRbz(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormRbz"));
    setWindowTitle(QStringLiteral("FormRbz"));
    setAttribute(Qt::WA_DeleteOnClose);
    new QVBoxLayout(this);
}

TFormRbz::~TFormRbz()
{
    if (FormRbz == this) FormRbz = nullptr;
}

// The global goes with the close, not with the deletion that follows later.
void TFormRbz::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    if (e->isAccepted() && FormRbz == this) FormRbz = nullptr;
}

void TFormRbz::ShowDevices() {}
void TFormRbz::ShowSettings() {}
void TFormRbz::FormShow() {}
void TFormRbz::HandleReply() {}
void TFormRbz::Button1Click(QObject *) {}
void TFormRbz::Button2Click(QObject *) {}
void TFormRbz::Button3Click(QObject *) {}
