// Data-file chooser for a panel that answered.
#pragma once
#include <QDialog>

class TFormIdList : public QDialog {
    Q_OBJECT
public:
    explicit TFormIdList(QWidget *owner = nullptr);

};

extern TFormIdList *FormIdList;
