// Pager dialog.
#pragma once
#include <QDialog>

class TFormPager : public QDialog {
    Q_OBJECT
public:
    explicit TFormPager(QWidget *owner = nullptr);

};

extern TFormPager *FormPager;
