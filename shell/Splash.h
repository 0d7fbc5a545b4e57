// The splash window at start-up, shown again modally as the about window.
#pragma once
#include <QDialog>

class QLabel;

class TFormSplash : public QDialog {
    Q_OBJECT
public:
    explicit TFormSplash(QWidget *owner = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;  // version
    QLabel *Label2 = nullptr;  // leading text and build date
    QLabel *Label3 = nullptr;  // description
    QLabel *Label4 = nullptr;  // build time

    void ShowAbout();
    // The build stamp "YYYY-MM-DD HH:MM:SS".
    static QString BuildStamp();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};

extern TFormSplash *FormSplash;
