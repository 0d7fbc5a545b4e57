// The agreement pages (Polish and English): only Next goes on; the choice
// made on a page stays for its next showing.
#pragma once
#include "platform/VclForm.h"

class TFormLicencjaBase : public TForm {
public:
    // parent: the setup window, for which the page is transient.
    TFormLicencjaBase(bool english, QWidget *parent);
    ~TFormLicencjaBase() override;
    TMemo *Memo1;
    TRadioGroup *RadioGroup1;  // 0 accept, 1 do not accept
    TButton *BtnDalej, *BtnAnuluj;
    // The agreement text of a language (0 Polish, 1 English).
    static QString AgreementText(bool english);
};

class TFormLicencja : public TFormLicencjaBase {
public:
    explicit TFormLicencja(QWidget *parent = nullptr) : TFormLicencjaBase(false, parent) {}
};

class TFormLicencjaE : public TFormLicencjaBase {
public:
    explicit TFormLicencjaE(QWidget *parent = nullptr) : TFormLicencjaBase(true, parent) {}
};

extern TFormLicencja *FormLicencja;
extern TFormLicencjaE *FormLicencjaE;

// True when the page of that language was closed with its Next button.
bool ShowAgreement();
bool ShowAgreementE();
