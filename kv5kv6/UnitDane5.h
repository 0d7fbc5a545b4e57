// KV-5 settings editor. Created on first use as an MDI child; frees itself on close.
#pragma once
#include "kv5kv6/PanelEditorShell.h"

class TFormKV5 : public TPanelEditorShell {
    Q_OBJECT
public:
    explicit TFormKV5(QWidget *owner = nullptr);
    ~TFormKV5() override;

    void PageControl1Change(QObject *sender = nullptr);
    void PrintInfo();
    void PrintOptionsZones();
    void PrintMonitoring();

protected:
    void closeEvent(QCloseEvent *e) override;
};

extern TFormKV5 *FormKV5;
