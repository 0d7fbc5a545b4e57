// VO-2D/RU-4D receiver editor: the table of remotes and the channel record,
// the link passes (read, write with read-back, channel times) and the files.
// Created on first use as an MDI child; frees itself on close.
#pragma once
#include <functional>
#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include "platform/VclControls.h"
#include "platform/VclGauge.h"
#include "platform/VclGrid.h"
#include "wireless/RadioTable.h"
#include "wireless/StaleInput.h"

class QMdiSubWindow;

class TFormRadio : public QWidget {
    Q_OBJECT
public:
    explicit TFormRadio(QWidget *owner = nullptr);
    ~TFormRadio() override;

    // ---- link state
    bool PassDone = true;
    bool WritePass = false;
    bool FourChannel = false;  // RU-4D
    bool TimesPass() const { return SG_kan->Tag != 0; }
    void SetTimesPass(bool on) { SG_kan->Tag = on ? 1 : 0; }
    int EndPauseMs = 100;      // pause before a pass's end is reported

    // ---- lists
    bool SortByNumber = true, SortByName = false;
    QMap<QString, QString> NameList;  // serial number as decimal text -> name (Plt.lst)
    QStringList DisplayList;

    // ---- link operations
    void RequestRecord(int n);
    void WriteRecord(int n);
    void HandleAnswer();
    // The main window's response timer expired while a pass runs: the pending
    // read request goes out again once the interval has passed since the
    // request left the line (or since a twin answer that held the line after
    // it) and no answer is arriving.
    void ResponseTimeout();
    // The learning dialog's part of the answers (codes A2/A4, B2/B4).
    std::function<void(const std::uint8_t *answer)> OnLearningAnswer;

    // ---- table and views
    void ShowRemoteList();
    void ShowChannels();
    void ShowChannelModes();
    void ShowRemoteRow(int row, int record);
    static QString Remark(const TRemoteRecord &r);
    int RowToRecord(int row) const;
    QString RemoteName(const TRemoteRecord &r) const;
    static QString DefaultRemoteName(std::uint32_t serial);
    void UpdateNameList(int record);
    int UnsyncedCount() const;
    int RemoteCount() const;
    void CompactTable();
    void LoadNameList();
    void SaveNameList();
    static QString NameListPath();
    static QString NameListDir;  // empty: the program's folder (tests point it elsewhere)
    bool LoadFromFile(const QString &fileName);  // false: the table is as it was
    void SaveToFile(const QString &fileName);

    // ---- commands
    void BitBtnOdczytClick();
    void BitBtnZapisClick();
    void BitBtnOdswClick();
    void BitBtnTzapClick();
    void BitBtnCancelClick();
    void T1Timer();
    void BitBtnUsunClick();
    void BitBtnNowyClick();

    // ---- remote grid
    static QString OptionText(int option, bool four);
    void SetRemoteNameAt(int row, const QString &name);
    void SetOptionAt(int row, int option, bool reduce);
    void SortByColumn(int col);
    void ShowOptionList(int row);  // LB1 over the row's column-2 cell
    void ChooseOption();           // LB1's item into the cell
    void SG_PLTDrawCell(int col, int row, const TRect &rect);
    void SG_kanDrawCell(int col, int row, const TRect &rect);
    TListBox *LB1;

    TStringGrid *SG_PLT, *SG_kan;
    TGroupBox *GroupBox1;
    TBitBtn *BitBtnOdsw, *BitBtnTzap, *BitBtnOdczyt, *BitBtnZapis, *BitBtnCancel, *BitBtnNowy, *BitBtnUsun;
    TLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    TShape *ZS1;
    TTimer *T1, *Timer1;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;  // activated: maximised

private:
    void RecordAnswer(const std::uint8_t *a);
    void StartPass();
    QTimer *m_retryWait = nullptr;   // the rest of a response time-out
    int m_arrivedBytes = 0;          // bytes arriving at the last time-out check of this request
    // Bytes that can be the awaited record answer: unread ones from the first record code
    // on, and those still in the port.
    int AnswerBytesArriving() const;
    QElapsedTimer m_twinEnd;         // a twin answer taken after this request went out
    bool m_endReported = false;      // the pass's end has been reported
    void AdvanceGauge();
    int m_ledStep = 0;
    QMdiSubWindow *m_mdiFrame = nullptr;
};

extern TFormRadio *FormRadio;
// Input that came before the receiver's last request went out (record, write or
// learning poll): no part of its answer.
extern TStaleInput RadioRequestInput;
