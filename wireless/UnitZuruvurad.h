// Wireless controller editor. Created on first use as an MDI child; frees itself on close.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TFormRbz : public QWidget {
    Q_OBJECT
public:
    explicit TFormRbz(QWidget *owner = nullptr);
    ~TFormRbz() override;

    QString VersionText;  // empty until the controller answered
    bool LiveLevelMode = false;
    void ShowDevices();
    void ShowSettings();
    void FormShow();
    void HandleReply();
    void Button1Click(QObject *sender = nullptr);
    void Button2Click(QObject *sender = nullptr);
    void Button3Click(QObject *sender = nullptr);

protected:
    void closeEvent(QCloseEvent *e) override;
};

extern TFormRbz *FormRbz;
