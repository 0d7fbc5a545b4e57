/*
 * Shows a dialog with two boxes, both ticked at first, and creates a shortcut for each box still
 * ticked when Button1 is pressed. The caller has to set Target before that, because the program's
 * path is built from it and the folder itself is passed along to CreateShortcut. The modal result
 * is mrYes after Button1 and mrNo after Button2.
 */
#include "setup/Unit3.h"
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "setup/SetupTools.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Form3"));
    if (parent) setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsDialog);
    auto *lay = new QVBoxLayout(this);
    GroupBox1 = new TGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QVBoxLayout(GroupBox1);
    CheckBox1 = new TCheckBox(GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new TCheckBox(GroupBox1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox1->SetChecked(true);
    CheckBox2->SetChecked(true);
    g->addWidget(CheckBox1);
    g->addWidget(CheckBox2);
    Button1 = new TButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new TButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->OnClick = [this](TObject *) { Button1Click(); };
    Button2->ModalResult = mrNo;
    lay->addWidget(GroupBox1);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    lay->addLayout(row);
    resize(280, 150);
}

TForm3::~TForm3()
{
    // Only the instance that Form3 points at clears it, so destroying another one leaves the
    // global alone and it does not dangle.
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::Button1Click()
{
    const QString program = QDir(Target).filePath(T10setup::ProgramEntry);
    if (CheckBox1->Checked()) T10setup::CreateShortcut(program, QStringLiteral(" "), Target, true, QStringLiteral("Velmo"));
    if (CheckBox2->Checked()) T10setup::CreateShortcut(program, QStringLiteral(" "), Target, false, QStringLiteral("Velmo"));
    SetModalResult(mrYes);
}
