// Panel clock setting: offers the PC's date and time and queues the request.
#pragma once
#include <functional>
#include <QDateTime>
#include <QDialog>
#include <QTimer>
#include "platform/VclControls.h"

class TFormZegar : public QDialog {
    Q_OBJECT
public:
    explicit TFormZegar(QWidget *owner = nullptr);
    void BitBtn1Click(QObject *sender = nullptr);
    void Tick();  // the fields follow the PC clock every second
    TGroupBox *GroupBox1 = nullptr;
    TEdit *Edit1 = nullptr, *Edit2 = nullptr;
    TLabel *StaticText1 = nullptr;
    TButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;
    QTimer Timer;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
};

extern TFormZegar *FormZegar;
