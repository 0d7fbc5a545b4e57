/*
 * Shows a frameless window with the program's description, version and build time, first as the
 * splash and later as the about box. The constructor lays out fixed labels and centres the window
 * on the primary screen; showEvent then centres it over the main window when that exists and is
 * larger. The same object serves both uses, so ShowAbout has to change its window type first. A
 * click or Escape closes it.
 */
#include "shell/Splash.h"
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QGuiApplication>
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "shell/Unit1.h"

TFormSplash *FormSplash = nullptr;

QString TFormSplash::BuildStamp()
{
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString d = QString::fromLatin1(__DATE__);  // "Mmm dd yyyy"
    int month = 1;
    for (int i = 0; i < 12; ++i)
        if (d.startsWith(QLatin1String(months[i]))) month = i + 1;
    // A day below 10 has a leading blank in __DATE__, so mid(4, 2) gives " 5", which is trimmed to
    // 5 and padded to "05" below.
    const int day = d.mid(4, 2).trimmed().toInt();
    const QString year = d.mid(7, 4);
    return QStringLiteral("%1-%2-%3 %4")
        .arg(year)
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(__TIME__));
}

TFormSplash::TFormSplash(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSplash"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen);
    setFixedSize(298, 210);
    setStyleSheet(QStringLiteral("TFormSplash { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 #1c3f7a, stop:1 #5a8fd6); }"));
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 298, 210);
    Image1->setText(QStringLiteral("Tovra10"));
    Image1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Image1->setStyleSheet(QStringLiteral("color: white; font: bold 28pt 'Liberation Sans'; padding-top: 14px;"));
    auto label = [this](int x, int y, int w, int h) {
        auto *l = new QLabel(this);
        l->setGeometry(x, y, w, h);
        l->setStyleSheet(QStringLiteral("color: white;"));
        // The labels cover the dialog and receive the clicks in its place, so each one needs the
        // filter.
        l->installEventFilter(this);
        return l;
    };
    Label3 = label(10, 70, 278, 60);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setText(Tekst(txt::spOpis).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    Label1 = label(10, 140, 278, 18);
    Label1->setText(Tekst(txt::spWersja) + GetProgramVersion() + QLatin1Char(' '));
    if (Label1->text().contains(QLatin1String("beta")))
        Label1->setStyleSheet(QStringLiteral("color: #ff00ff;"));
    const QString stamp = BuildStamp();
    Label2 = label(10, 165, 200, 18);
    // The stamp has the date in its first 10 characters, a blank at index 10 and the time from
    // index 11.
    Label2->setText(QStringLiteral("Velmo, kompilacja ") + stamp.left(10) + QLatin1Char(' '));
    Label4 = label(210, 165, 80, 18);
    Label4->setText(stamp.mid(11, 8) + QLatin1Char(' '));
    Image1->installEventFilter(this);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormSplash::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each axis is handled alone: over a main window at y 100 and 600 high, the 210 high splash
    // goes to 100 + 390 / 2 = 295. On an axis where the main window is not larger, the position
    // stays.
    if (Form1 && Form1->height() > height())
        move(x(), Form1->y() + (Form1->height() - height()) / 2);
    if (Form1 && Form1->width() > width())
        move(Form1->x() + (Form1->width() - width()) / 2, y());
}

void TFormSplash::ShowAbout()
{
    // Qt applies a change of modality only at the next show, so a splash still on screen is hidden
    // before exec.
    if (isVisible()) hide();
    // Shown modally it is a dialog of the program: window managers keep the boxes of a dialog
    // above it, not those of a splash screen.
    if (windowType() != Qt::Dialog) setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    exec();
}

void TFormSplash::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFormSplash::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        close();
        return true;
    }
    return QDialog::eventFilter(o, e);
}
