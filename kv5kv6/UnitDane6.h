// KV-6 settings editor. Created on first use as an MDI child; frees itself on close.
#pragma once
#include "kv5kv6/PanelEditorShell.h"

class TFormKV6 : public TPanelEditorShell {
    Q_OBJECT
public:
    explicit TFormKV6(QWidget *owner = nullptr);
    ~TFormKV6() override;

    void PC1Change(QObject *sender = nullptr);
    void PrintInfo();
    void PrintOptionsZones();
    void PrintInputsOutputs();
    void PrintMonitoring();
    void PrintNotification();

protected:
    void closeEvent(QCloseEvent *e) override;
};

extern TFormKV6 *FormKV6;
