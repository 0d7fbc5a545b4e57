// New passwords proposal: offered after a read when the panel's communication
// identifiers are factory values or shared with another stored installation.
#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFormNewPswd : public QDialog {
    Q_OBJECT
public:
    explicit TFormNewPswd(QWidget *owner = nullptr);

    // Set by the modem read handlers: the computer identifier in use must stay.
    bool KeepComputerId = false;

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;       // the warning
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Edit2 = nullptr;     // panel identifier
    QLineEdit *Edit3 = nullptr;     // computer identifier (shown as "*")
    QToolButton *SpeedButton2 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Zapisz"
    QPushButton *BitBtn2 = nullptr; // "Anuluj"

    void FormShow();
    void Edit3Change();
    void BitBtn1Click();
    void SpeedButton2MouseDown();
    void SpeedButton2MouseUp();
    void FormClose();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
};

extern TFormNewPswd *FormNewPswd;
