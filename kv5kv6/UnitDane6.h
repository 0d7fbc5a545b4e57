// KV-6 settings editor. Created on first use as an MDI child; frees itself on close.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TFormKV6 : public QWidget {
    Q_OBJECT
public:
    explicit TFormKV6(QWidget *owner = nullptr);
    ~TFormKV6() override;

    QPlainTextEdit *Memo1 = nullptr;  // info memo
    void ShowInfo();
    void Memo1Exit(QObject *sender = nullptr);
    QWidget *TabSheet1 = nullptr;  // information tab
    void PC1Change(QObject *sender = nullptr);
    void PrintInfo();
    void PrintOptionsZones();
    void PrintInputsOutputs();
    void PrintMonitoring();
    void PrintNotification();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

extern TFormKV6 *FormKV6;
