#include "platform/TApplication.h"
#include <QLabel>

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    QLabel l("Tovra10");
    l.show();
    return app.exec();
}
