// KV-10 settings editor. Created on first use as an MDI child; frees itself on close.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TFormDn : public QWidget {
    Q_OBJECT
public:
    explicit TFormDn(QWidget *owner = nullptr);
    ~TFormDn() override;

    QPlainTextEdit *Memo1 = nullptr;  // info memo
    void ShowInfo();
    void Memo1Exit(QObject *sender = nullptr);
    QPushButton *BitBtn1 = nullptr;  // Read
    QPushButton *BitBtn2 = nullptr;  // Write
    QPushButton *BitBtn3 = nullptr;  // LCD transfer cancel
    QWidget *TabSheetLCD = nullptr;
    void PC1Change(QObject *sender = nullptr);
    void PrintInfo();
    void PrintOptionsZones();
    void PrintLcdKeypads();
    void PrintInputsOutputs();
    void PrintMonitoring();
    void PrintNotification();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

extern TFormDn *FormDn;
