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
    Form3 = new TForm3();
    FormLicencja = new TFormLicencja();
    FormLicencjaE = new TFormLicencjaE();
    Form2->Show();
    const int rc = QCoreApplication::exec();
    delete FormLicencjaE;
    delete FormLicencja;
    delete Form3;
    delete Form2;
    return rc;
}
