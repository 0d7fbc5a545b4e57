// Program users: the user table, its protected settings block, and the users
// dialog in which the main user names users, gives passwords and sets rights.
#pragma once
#include <array>
#include <QByteArray>
#include <QDialog>
#include <QString>
#include "core/UnitIO.h"

class QTableWidget;
class QLineEdit;
class QGroupBox;
class QCheckBox;
class QPushButton;
class QLabel;

constexpr int ProgUsersBlockSize = 720;
// The shortest login name.
constexpr int LoginMinLength = 3;

// Fields of ProgUsers[n] as texts (Windows-1250 in the table).
QString ProgUserPassword(int n);
QString ProgUserName(int n);
void SetProgUserPassword(int n, const QString &password);  // at most 16 characters
void SetProgUserName(int n, const QString &name);          // at most 24 characters
// The text of a rights bit (" " for the bits without a right).
QString UserRightText(int bit);

// The 720-byte block of users 1 to 16, packed; and back (false: not verified).
QByteArray PackProgUsersBlock(double savedAt);
bool UnpackProgUsersBlock(const QByteArray &block);

// Loads the users from the settings; true when the stored block verified.
// A stored block that does not verify leaves the default users, is kept as
// "DataDamaged" and counts as damaged until a good block is saved.
bool LoadProgUsers();
// True when the block is on disk. A damaged block whose copy could not be
// kept is never overwritten.
bool SaveProgUsers();
bool ProgUsersBlockDamaged();
// The message about a damaged block (empty when it is not damaged).
QString ProgUsersDamageText();
// The settings file's name, for messages.
QString SettingsFileName();

class TFormProgUser : public QDialog {
    Q_OBJECT
public:
    explicit TFormProgUser(QWidget *owner = nullptr);

    QTableWidget *StringGrid1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    std::array<QCheckBox *, 16> RightBoxes{};
    QPushButton *BitBtn1 = nullptr;

    void FormShow();
    void StringGrid1SelectCell(int col, int row);
    void StringGrid1SetEditText(int col, int row, const QString &value);
    void Edit1Change(const QString &text);
    void Edit1Enter();
    void Edit1Exit();
    void RightBoxClick(int bit, bool checked);
    void FormClose();
    int CurrentRow() const;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool MainUser() const;
    void ApplyEditRule(int row);
    bool m_filling = false;
    bool m_editing = false;   // Edit1 holds what the user typed, not a mask
};

extern TFormProgUser *FormProgUser;
