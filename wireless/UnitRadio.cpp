#include "wireless/UnitRadio.h"
#include <QCloseEvent>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "shell/EditorInfo.h"

TFormRadio *FormRadio = nullptr;

TFormRadio::TFormRadio(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormRadio"));
    setWindowTitle(QStringLiteral("FormRadio"));
    setAttribute(Qt::WA_DeleteOnClose);
    new QVBoxLayout(this);
}

TFormRadio::~TFormRadio()
{
    if (FormRadio == this) FormRadio = nullptr;
}

// The global goes with the close, not with the deletion that follows later.
void TFormRadio::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    if (e->isAccepted() && FormRadio == this) FormRadio = nullptr;
}

void TFormRadio::ShowRemoteList() {}
void TFormRadio::ShowChannels() {}
void TFormRadio::HandleAnswer() {}
void TFormRadio::RequestRecord(int) {}
void TFormRadio::LoadFromFile(const QString &) {}
void TFormRadio::SaveToFile(const QString &) {}
