// The installer's shortcut dialog.
#pragma once
#include "platform/VclForm.h"

class TForm3 : public TForm {
public:
    // parent: the setup window, for which the dialog is transient.
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;
    TGroupBox *GroupBox1;
    TCheckBox *CheckBox1, *CheckBox2;  // desktop, menu
    TButton *Button1, *Button2;        // Tak, Nie
    QString Target;                    // installed folder
    void Button1Click();
};

extern TForm3 *Form3;
