// Panel clock setting.
#pragma once
#include <QDialog>

class TFormZegar : public QDialog {
    Q_OBJECT
public:
    explicit TFormZegar(QWidget *owner = nullptr);

};

extern TFormZegar *FormZegar;
