/*
 * Builds the licence page in Polish or English, shows it modally and reports whether the user went
 * on. The constructor loads the text from a resource and ties the radio group to BtnDalej, which
 * is enabled only while the first choice is picked; both buttons close the page through a modal
 * result. ShowAgreement and ShowAgreementE work on the two global pointers, which must be set
 * before a page can appear and which the destructor clears.
 */
#include "setup/LicencjaT10.h"
#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "setup/SetupTools.h"

TFormLicencja *FormLicencja = nullptr;
TFormLicencjaE *FormLicencjaE = nullptr;

QString TFormLicencjaBase::AgreementText(bool english)
{
    QFile f(english ? QStringLiteral(":/licencja/LicencjaE.txt") : QStringLiteral(":/licencja/Licencja.txt"));
    // A resource that cannot be opened gives an empty text, not an error.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

TFormLicencjaBase::TFormLicencjaBase(bool english, QWidget *parent) : TForm(parent)
{
    setObjectName(english ? QStringLiteral("FormLicencjaE") : QStringLiteral("FormLicencja"));
    SetCaption(english ? QStringLiteral("License agreement") : QStringLiteral("Umowa licencyjna"));
    // A widget with a parent would otherwise be drawn inside it; Qt::Dialog makes it a window of
    // its own.
    if (parent) setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsDialog);
    auto *lay = new QVBoxLayout(this);
    auto *head = new TLabel(this, english ? QStringLiteral("Please read the following license agreement carefully.")
                                          : QStringLiteral("Prosimy o uważne przeczytanie poniższej umowy licencyjnej."));
    head->setObjectName(QStringLiteral("Label1"));
    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->SetText(AgreementText(english));
    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->Items().Add(english ? QStringLiteral("I accept the terms of the agreement")
                                     : QStringLiteral("Akceptuję warunki umowy"));
    RadioGroup1->Items().Add(english ? QStringLiteral("I do not accept the terms of the agreement")
                                     : QStringLiteral("Nie akceptuję warunków umowy"));
    // Starts on refusal, in step with BtnDalej being disabled below. The OnClick handler is
    // attached only after BtnDalej exists, because it uses that button.
    RadioGroup1->SetItemIndex(1);
    RadioGroup1->setMinimumHeight(70);
    BtnDalej = new TButton(this, english ? QStringLiteral("Next") : QStringLiteral("Dalej"));
    BtnDalej->setObjectName(QStringLiteral("BtnDalej"));
    BtnAnuluj = new TButton(this, english ? QStringLiteral("Cancel") : QStringLiteral("Anuluj"));
    BtnAnuluj->setObjectName(QStringLiteral("BtnAnuluj"));
    BtnDalej->SetEnabled(false);
    RadioGroup1->OnClick = [this](TObject *) { BtnDalej->SetEnabled(RadioGroup1->ItemIndex() == 0); };
    BtnDalej->OnClick = [this](TObject *) { SetModalResult(mrOk); };
    BtnAnuluj->OnClick = [this](TObject *) { SetModalResult(mrCancel); };
    lay->addWidget(head);
    lay->addWidget(Memo1, 1);
    lay->addWidget(RadioGroup1);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(BtnDalej);
    row->addWidget(BtnAnuluj);
    lay->addLayout(row);
    resize(520, 420);
}

TFormLicencjaBase::~TFormLicencjaBase()
{
    // Without this, a later ShowAgreement would use a destroyed page; with null, ShowPage returns
    // false.
    if (FormLicencja == this) FormLicencja = nullptr;
    if (FormLicencjaE == this) FormLicencjaE = nullptr;
}

namespace {
bool ShowPage(TFormLicencjaBase *page)
{
    if (!page) return false;
    T10setup::PlaceOverOwner(page);
    // Any result other than mrOk, such as mrCancel from BtnAnuluj, counts as not agreed.
    return page->ShowModal() == mrOk;
}
}  // namespace

bool ShowAgreement() { return ShowPage(FormLicencja); }
bool ShowAgreementE() { return ShowPage(FormLicencjaE); }
