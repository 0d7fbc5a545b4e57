// The installer's main block.
#include <QCoreApplication>
#include <QApplication>
#include "setup/LicencjaT10.h"
#include "setup/Unit2.h"
#include "setup/Unit3.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Form2 = new TForm2(QCoreApplication::applicationDirPath());
    // The dialogs belong to the setup window (transient for it).
    Form3 = new TForm3(Form2);
    FormLicencja = new TFormLicencja(Form2);
    FormLicencjaE = new TFormLicencjaE(Form2);
    Form2->Show();
    const int rc = QCoreApplication::exec();
    delete FormLicencjaE;
    delete FormLicencja;
    delete Form3;
    delete Form2;
    return rc;
}
