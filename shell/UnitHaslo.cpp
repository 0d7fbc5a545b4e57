/*
 * Runs the password dialog for both the login and the entry of a new password, and changes the
 * current user's password from the main window. The prompt in StaticText1 decides which of the two
 * BitBtn1Click performs. AskPassword sets the prompt and the target user, shows the dialog modally
 * and hands back Result. A new password takes two showings, with FirstEntry holding the first
 * entry between them until a login clears it. Zmianahasa1Click chains a login and these two
 * entries, then saves the users and, for user 1, re-encodes the data files.
 */
#include "shell/UnitHaslo.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "platform/VclControls.h"
#include "shell/Unit1.h"
#include "shell/UnitProgUser.h"

TFormHaslo *FormHaslo = nullptr;
int TFormHaslo::ConfirmDelayMs = 800;

namespace {
constexpr int NewPasswordMinLength = 4;
}

int LoginUserFor(const QString &entry)
{
    if (entry.isEmpty() && ProgUserPassword(1) == DefaultFilePassword()) return 1;
    // Also keeps an empty entry away from the loop, where it would match the first user whose
    // password is empty.
    if (entry.size() < LoginMinLength) return -1;
    for (int n = 1; n <= 16; ++n)
        if (ProgUserPassword(n) == entry) return n;
    return -1;
}

TFormHaslo::TFormHaslo(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormHaslo"));
    // A small tool window of a fixed size: a title and a close button, no frame to resize by.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Loading comes first, because it would overwrite the values set below. They make sure that
    // user 1 has a password, a name and all 16 rights bits, whatever was stored.
    LoadProgUsers();
    if (ProgUserPassword(1).isEmpty()) SetProgUserPassword(1, DefaultFilePassword());
    if (ProgUserName(1).isEmpty()) SetProgUserName(1, Tekst(txt::hsGlowny));
    ProgUsers[1].Rights = 0xFFFF;
    setWindowTitle(Tekst(txt::hsTitle));
    auto *lay = new QVBoxLayout(this);
    StaticText1 = new QLabel(Tekst(txt::hsWpiszHaslo), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(16);
    vcl::ApplyPasswordChar(Edit1, QLatin1Char('*'));
    BitBtn1 = new QPushButton(Tekst(txt::hsOk), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    lay->addWidget(StaticText1);
    lay->addWidget(Edit1);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(BitBtn1);
    lay->addLayout(row);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    m_confirm = new QTimer(this);
    m_confirm->setSingleShot(true);
    connect(m_confirm, &QTimer::timeout, this, [this] { accept(); });
    // 260 by 110 is the least size; longer texts or larger fonts make the dialog grow.
    setFixedSize(QSize(260, 110).expandedTo(minimumSizeHint()));
}

void TFormHaslo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The main window may be placed by the window manager only after the login shows (the
    // first idle moment): the login follows it while it shows.
    if (Form1) Form1->installEventFilter(this);
    FormShow();
}

void TFormHaslo::hideEvent(QHideEvent *e)
{
    if (Form1) Form1->removeEventFilter(this);
    QDialog::hideEvent(e);
}

bool TFormHaslo::eventFilter(QObject *o, QEvent *e)
{
    if (o == Form1 && (e->type() == QEvent::Move || e->type() == QEvent::Resize) && isVisible()) CentreOverMain();
    return QDialog::eventFilter(o, e);
}

void TFormHaslo::CentreOverMain()
{
    if (!Form1) return;
    // Each axis is handled separately and keeps its present coordinate where the dialog is not
    // smaller than the main window. With the main window at x = 100 and 800 wide, a dialog 260
    // wide goes to 100 + (800 - 260) / 2 = 370.
    int top = y(), left = x();
    if (height() < Form1->height()) top = Form1->y() + (Form1->height() - height()) / 2;
    if (width() < Form1->width()) left = Form1->x() + (Form1->width() - width()) / 2;
    if (QPoint(left, top) != pos()) move(left, top);
}

// Prepares each showing and undoes the disabled field and button that a login leaves behind.
// FirstEntry is left alone on purpose: the second entry of a new password is a separate showing
// and needs it.
void TFormHaslo::FormShow()
{
    Edit1->clear();
    vcl::ApplyPasswordChar(Edit1, QLatin1Char('*'));
    Edit1->setEnabled(true);
    BitBtn1->setEnabled(true);
    Edit1->setFocus();
    CentreOverMain();
    Result = -1;
    Failures = 0;
}

void TFormHaslo::BitBtn1Click()
{
    Result = -1;
    const QString entry = Edit1->text();
    // Any prompt other than the login prompt means a new password. This branch closes the dialog
    // after one try, and Result stays -1 unless the second entry equals the first and the target
    // is 1 to 16. The password is then changed in memory only; saving is up to the caller.
    if (StaticText1->text() != Tekst(txt::hsWpiszHaslo)) {
        if (entry.size() >= NewPasswordMinLength) {
            if (FirstEntry.isEmpty()) {
                FirstEntry = entry;
            } else if (entry == FirstEntry && TargetUser >= 1 && TargetUser <= 16) {
                Result = -2;
                SetProgUserPassword(TargetUser, entry);
            }
        }
        accept();
        return;
    }
    const int user = LoginUserFor(entry);
    if (user > 0) {
        // Set before the pause, so closing the dialog early still counts as a login.
        Result = user;
        if (entry.isEmpty()) {
            Edit1->setText(Tekst(txt::hsDomyslne));
        } else {
            StaticText1->setText(Tekst(txt::hsWitam));
            Edit1->setText(ProgUserName(user));
        }
        // No password character: the field now shows a message or the user's name, which must be
        // readable.
        vcl::ApplyPasswordChar(Edit1, QChar());
        Edit1->setStyleSheet(QStringLiteral("color: blue"));
        BitBtn1->setFocus();
        // Button and field are disabled so that nothing can be entered again while the timer runs.
        BitBtn1->setEnabled(false);
        Edit1->setEnabled(false);
        repaint();
        m_confirm->start(ConfirmDelayMs);
        return;
    }
    QApplication::beep();
    Edit1->clear();
    ++Failures;
    // The third wrong entry closes the dialog with Result still -1.
    if (Failures > 2) reject();
}

void TFormHaslo::done(int r)
{
    // A login ends here however the dialog closes: a close still pending from
    // the pause must never reach the next showing.
    if (Result > 0) {
        // Only a login gets here, as new password entries end with -1 or -2. Their FirstEntry
        // therefore survives until the second showing, while a login starts the next change with
        // none. The prompt is put back because the greeting may have replaced it.
        m_confirm->stop();
        vcl::ApplyPasswordChar(Edit1, QLatin1Char('*'));
        StaticText1->setText(Tekst(txt::hsWpiszHaslo));
        FirstEntry.clear();
    }
    QDialog::done(r);
}

int AskPassword(const QString &prompt, int targetUser)
{
    if (!FormHaslo) return -1;
    FormHaslo->StaticText1->setText(prompt.isEmpty() ? Tekst(txt::hsWpiszHaslo) : prompt);
    // A negative target becomes 0, for which no password is stored.
    FormHaslo->TargetUser = std::uint16_t(targetUser < 0 ? 0 : targetUser);
    FormHaslo->Result = -1;
    FormHaslo->exec();
    return FormHaslo->Result;
}

void TForm1::Zmianahasa1Click(QObject *)
{
    const int user = CurrentUser;
    const QString oldPassword = ProgUserPassword(user);
    const auto fail = [](const QString &why) {
        if (!PlayWave(QStringLiteral("Ding"))) QApplication::beep();
        T10Dlg::Message(why.isEmpty() ? Tekst(txt::hsNieZmieniono) : Tekst(txt::hsNieZmieniono) + QLatin1Char('\r') + why,
                        T10Dlg::Error, false);
    };
    // The password must be that of the current user; another user's valid password returns a
    // different number and ends the change.
    bool ok = AskPassword(QString(), 0) == user;
    if (ok) {
        // The result is not needed: a first entry that is too short leaves FirstEntry empty. The
        // next call then takes its own entry as the first and returns -1, so "abc" followed by
        // "abcd" fails.
        AskPassword(Tekst(txt::hsNoweHaslo), 0);
        ok = AskPassword(Tekst(txt::hsJeszczeRaz), user) == -2;
    }
    if (!ok) {
        fail(QString());
        return;
    }
    const QString newPassword = ProgUserPassword(user);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Nothing is re-packed before both the marker naming the two passwords
    // and the users block holding the new one are on disk.
    bool saved = user != 1 || NoteRecodePending(oldPassword, newPassword);
    if (saved && !SaveProgUsers()) {
        saved = false;
        // FilePassword is still the old one: the marker goes, no file changes.
        if (user == 1) ResumeRecodeDataFiles();
    }
    if (!saved) {
        // The dialog has already changed the password in memory; this brings it back in line with
        // what is on disk.
        SetProgUserPassword(user, oldPassword);
        QApplication::restoreOverrideCursor();
        fail(Tekst(txt::hsNieZapisanoUst) + SettingsFileName() + QLatin1Char('.'));
        return;
    }
    if (user == 1) {
        RecodeDataFiles(oldPassword, newPassword);
        // Must come before the call below, which goes by FilePassword: with the old one in place
        // it would withdraw the marker, as after the failed save above.
        FilePassword = newPassword;
        // Files that could not be rewritten now are finished at a later start.
        ResumeRecodeDataFiles();
    }
    StartDataFileIndex();
    QApplication::restoreOverrideCursor();
    T10Dlg::Message(Tekst(txt::hsZmieniono) + QLatin1Char('\r') + Tekst(txt::hsUzytkownik) + ProgUserName(CurrentUser),
                    T10Dlg::Information, false);
}
