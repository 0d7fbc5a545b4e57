// CMX module editor. Created on first use as an MDI child; frees itself on close.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TFormCMX4 : public QWidget {
    Q_OBJECT
public:
    explicit TFormCMX4(QWidget *owner = nullptr);
    ~TFormCMX4() override;

    QString ModuleVersion;  // as the module reported it, empty until it answers
    QString DataVersion;    // version of the data in the image
    bool LoggedIn = false;
    void PageControl1Change(QObject *sender = nullptr);
    void ApplyModuleVersion(const QString &version);
    void ReceiveFrames();
    void BBrdClick(QObject *sender = nullptr);
    void BitBtn3Click(QObject *sender = nullptr);
    void BBwrClick(QObject *sender = nullptr);

protected:
    void closeEvent(QCloseEvent *e) override;
};

extern TFormCMX4 *FormCMX4;
