#include "wireless/UnitRadio.h"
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

void TFormRadio::ShowRemoteList() {}
void TFormRadio::ShowChannels() {}
void TFormRadio::HandleAnswer() {}
void TFormRadio::RequestRecord(int) {}
void TFormRadio::LoadFromFile(const QString &) {}
void TFormRadio::SaveToFile(const QString &) {}
