// KV-5 settings editor. Created on first use as an MDI child; frees itself on close.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TFormKV5 : public QWidget {
    Q_OBJECT
public:
    explicit TFormKV5(QWidget *owner = nullptr);
    ~TFormKV5() override;

    QPlainTextEdit *Memo1 = nullptr;  // info memo
    void ShowInfo();
    void Memo1Exit(QObject *sender = nullptr);
    QWidget *TabSheet1 = nullptr;  // information tab
    void PageControl1Change(QObject *sender = nullptr);
    void PrintInfo();
    void PrintOptionsZones();
    void PrintMonitoring();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

extern TFormKV5 *FormKV5;
