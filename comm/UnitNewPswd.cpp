/*
 * Fills, checks and stores a pair of communication identifiers, one for the panel and one for the
 * computer. Each showing puts a new random or stored proposal into the two edits, sized for the
 * current device family. Saving writes the valid ones, announces the change and then asks the
 * session host to write to the panel. A caller that needs the computer identifier kept sets
 * KeepComputerId before showing the dialog, because every close through done() clears it.
 */
#include "comm/UnitNewPswd.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/AccessId.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "comm/CommHost.h"
#include "core/WindowHost.h"

TFormNewPswd *FormNewPswd = nullptr;

namespace {
// Asked anew at each use, since the dialog object outlives one showing and DeviceType may differ
// at the next.
int FamilyDigits() { return IsKv5(DeviceType) ? 16 : 6; }

// An identifier as typed: exactly n hexadecimal digits.
bool IsIdentifierText(const QString &t, int n)
{
    // The exact length also rejects an empty text, which the loop alone would accept.
    if (t.size() != n) return false;
    for (QChar c : t)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}
}

TFormNewPswd::TFormNewPswd(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormNewPswd"));
    setModal(true);
    setWindowTitle(Tekst(txt::npCaption));
    auto *lay = new QVBoxLayout(this);
    Label1 = new QLabel(Tekst(txt::npWarning1) + QLatin1Char('\n') + Tekst(txt::npWarning2), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    GroupBox1 = new QGroupBox(Tekst(txt::npGroup), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(GroupBox1);
    Label2 = new QLabel(Tekst(txt::npPanelLabel), GroupBox1);
    Label3 = new QLabel(Tekst(txt::npComputerLabel), GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(GroupBox1);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setEchoMode(QLineEdit::Password);
    // Identifiers are hexadecimal digits only; the edits show all 16 of a KV-5's.
    for (QLineEdit *e : {Edit2, Edit3}) {
        // The pattern also accepts empty and short texts, so the length is checked again on
        // saving.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), e));
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(17, QLatin1Char('D'))) + 12);
    }
    SpeedButton2 = new QToolButton(GroupBox1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("?"));
    g->addWidget(Label2, 0, 0);
    g->addWidget(Edit2, 0, 1);
    g->addWidget(Label3, 1, 0);
    g->addWidget(Edit3, 1, 1);
    g->addWidget(SpeedButton2, 1, 2);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(Tekst(txt::npZapisz), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(Tekst(txt::npAnuluj), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    lay->addWidget(Label1);
    lay->addWidget(GroupBox1);
    lay->addLayout(buttons);
    connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit3Change(); });
    // Pressed and released are used instead of clicked, so the computer identifier is readable
    // only while the button is held.
    connect(SpeedButton2, &QToolButton::pressed, this, [this] { SpeedButton2MouseDown(); });
    connect(SpeedButton2, &QToolButton::released, this, [this] { SpeedButton2MouseUp(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    KeepComputerId = false;
}

void TFormNewPswd::FormShow()
{
    Edit3->setEnabled(!KeepComputerId);
    NewPasswordsNeeded = false;
    const int n = FamilyDigits();
    // The limits go before the texts: after a 6-digit family, setText would otherwise cut a
    // 16-digit identifier to 6.
    Edit2->setMaxLength(n);
    Edit3->setMaxLength(n);
    Edit2->setText(IdentifierDisplayOrder(NewIdentifier(n)));
    const QString pc = ReadIdentifier(PanelImage, QStringLiteral("PC"));
    QString proposal;
    // A kept identifier is shown even if IdentifierAllowed would refuse it. Otherwise the order is
    // the stored one, the remembered 16-digit default cut to n digits, then a new one.
    if (KeepComputerId || IdentifierAllowed(pc, QStringLiteral("PC")))
        proposal = ReadIdentifierDisplay(PanelImage, QStringLiteral("PC"));
    else if (DefaultComputerPassword.size() == 16 && IdentifierAllowed(DefaultComputerPassword, QStringLiteral("PC")))
        proposal = IdentifierDisplayOrder(DefaultComputerPassword.left(n));
    else
        proposal = IdentifierDisplayOrder(NewIdentifier(n));
    Edit3->setText(proposal);
}

void TFormNewPswd::Edit3Change()
{
    // Only a full 16 digits replace the default, so a 6-digit family never changes it. The setText
    // in FormShow also arrives here through textChanged.
    if (IsIdentifierText(Edit3->text(), 16)) DefaultComputerPassword = Edit3->text();
}

void TFormNewPswd::BitBtn1Click()
{
    const int n = FamilyDigits();
    const QString kv = Edit2->text();
    const QString pc = Edit3->text();
    // Six-digit identifiers are edited in display order, so the same conversion is applied again
    // to get the stored order; this relies on it being its own inverse.
    if (IsIdentifierText(kv, n)) WriteIdentifier(QStringLiteral("KV"), n == 6 ? IdentifierDisplayOrder(kv) : kv);
    if (IsIdentifierText(pc, n)) WriteIdentifier(QStringLiteral("PC"), n == 6 ? IdentifierDisplayOrder(pc) : pc);
    // Both identifiers are stored before the hosts are called, so PanelChanged and WriteToPanel
    // run with the new values in place.
    CallHost(WindowHost().PanelChanged);
    CallHost(SessionHost().WriteToPanel);
    accept();
}

void TFormNewPswd::SpeedButton2MouseDown() { Edit3->setEchoMode(QLineEdit::Normal); }
void TFormNewPswd::SpeedButton2MouseUp() { Edit3->setEchoMode(QLineEdit::Password); }

void TFormNewPswd::FormClose()
{
    KeepComputerId = false;
    Edit3->setEchoMode(QLineEdit::Password);
}

void TFormNewPswd::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFormNewPswd::done(int r)
{
    // Accept and reject both end here, so the identifier is masked again and KeepComputerId
    // dropped whichever way the dialog closes.
    FormClose();
    QDialog::done(r);
}
