// The hidden service window whose memo is the program-wide communication log,
// with state lines and a page of developer tools.
#pragma once
#include <QDialog>
#include <QString>

class QLabel;
struct TWriteRun;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

class TFormTesty : public QDialog {
    Q_OBJECT
public:
    explicit TFormTesty(QWidget *owner = nullptr);
    ~TFormTesty() override;

    QTabWidget *PageControl1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;  // communication log
    QLabel *StaticText1 = nullptr, *StaticText2 = nullptr, *StaticText3 = nullptr, *StaticText4 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPlainTextEdit *MM = nullptr;
    QPlainTextEdit *M2 = nullptr;     // second log, fixed pitch
    QTableWidget *SG1 = nullptr;      // 8 x 8 block-choice grid
    QLabel *ST1 = nullptr;
    QLineEdit *Edit1 = nullptr;

    void SetStateLine(const QString &s);
    void SetTimerLine(const QString &s);

    void FormShow();
    void Memo1KeyDown(int key);
    void Memo1KeyPress(QChar c);
    void M2KeyPress(QChar c);
    void BitBtn5Click();
    // developer tools
    void BitBtn1Click();  // New random
    void BitBtn2Click();  // Next
    void BitBtn3Click();  // Test clear
    void BitBtn4Click();  // Show WRtbl
    void ShowWriteRun(const TWriteRun &run);  // the table with the chosen run marked "!"
    void Button2Click();  // Read KV5 lst
    void Button1Click();  // Read KV6 lst
    void Button3Click();  // Read KV5 kl
    void Button4Click();  // dfd->dfc
    void Button9Click();  // listing to constants
    void Button5Click();  // Get bpp
    void BitBtn6Click();  // SaveBin
    void Button7Click();  // pc->ca
    void BitBtn7Click();  // read kv6 bin
    void Button8Click();  // read ev

private:
    void TrimMemoTop();
    // The last variable table listed into M2; while the window is hidden the
    // listing waits for its show.
    void ShowVarTableDump();
    bool m_dumpPending = false;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};

extern TFormTesty *FormTesty;
