// The password dialog: the login, and the two entries of a new password.
#pragma once
#include <cstdint>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TFormHaslo : public QDialog {
    Q_OBJECT
public:
    explicit TFormHaslo(QWidget *owner = nullptr);

    QLabel *StaticText1 = nullptr;  // prompt
    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn1 = nullptr;

    std::uint16_t Failures = 0;
    QString FirstEntry;
    std::uint16_t TargetUser = 0;
    std::int32_t Result = -1;

    // Pause after a successful login before the dialog closes.
    static int ConfirmDelayMs;

    void FormShow();
    void BitBtn1Click();
    // Centred over the main window where the dialog is smaller than it.
    void CentreOverMain();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void done(int r) override;

private:
    QTimer *m_confirm = nullptr;  // the pause after a successful login
};

extern TFormHaslo *FormHaslo;

// The login rule: the user an entry logs in (1 to 16), or -1. An empty entry
// is user 1 while his password is still the default one; otherwise entries of
// fewer than 3 characters never log in; the lowest matching user wins.
int LoginUserFor(const QString &entry);
// Shows the dialog modally; an empty prompt is the login. Result: -1 nothing,
// 1 to 16 the user who logged in, -2 new password confirmed and stored.
int AskPassword(const QString &prompt, int targetUser);
