// Port, modem and data-folder configuration dialog.
#pragma once
#include <cstddef>
#include <cstdint>
#include <QDialog>

#include "comm/PortRecord.h"

class TFormKonf : public QDialog {
    Q_OBJECT
public:
    explicit TFormKonf(QWidget *owner = nullptr);

};

extern TFormKonf *FormKonf;
