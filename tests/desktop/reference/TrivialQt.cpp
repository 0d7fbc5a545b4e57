// The start-up benchmark's reference: a trivial Qt program that shows one small
// dialog (a label and a button) and waits; the default action of SIGTERM ends it.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog box;
    box.setWindowTitle(QStringLiteral("Trivial"));
    auto *layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QStringLiteral("Hasło:"), &box));
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &box));
    box.show();
    return app.exec();
}
