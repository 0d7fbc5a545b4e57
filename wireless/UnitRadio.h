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
#include "comm/Exchange.h"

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
    // request goes out again once the interval has passed since the request
    // left the line (or since an answer of another request that held the line
    // after it); a begun answer is awaited once for the rest of its line time,
    // then dropped. A record asked RadioAttempts times in vain ends the pass.
    void ResponseTimeout();
    static constexpr int RadioAttempts = 10;
    // Refreshes of the remote list during a pass: at most one in this time,
    // each right after a request has gone out.
    int ListRefreshMs = 1000;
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
    // A request of the pass for record n; false when it was asked as often as it may be
    // (the pass has ended then).
    bool Ask(int n);
    // The pass ended without its answers: the reason said, a read's table as before it.
    void FailPass();
    // The list is shown again after the next request has gone out.
    void ListLater();
    QTimer *m_retryWait = nullptr;   // the rest of a response time-out
    bool m_begunWaited = false;      // a begun answer was awaited once for this request
    QElapsedTimer m_twinEnd;         // an answer of another request dropped after this request went out
    QList<int> m_asks;               // requests of each record in this pass
    int m_writesSent = 0;            // writes of this pass
    bool m_damaged = false;          // bytes came that made no answer (the reason of a failed pass)
    TRemoteTable m_before{};         // the table before a read pass
    bool m_listDirty = false;
    bool m_listQueued = false;
    QElapsedTimer m_listShown;
    bool m_endReported = false;      // the pass's end has been reported
    void AdvanceGauge();
    int m_ledStep = 0;
    QMdiSubWindow *m_mdiFrame = nullptr;
};

extern TFormRadio *FormRadio;
// The receiver's link: the awaited exchange of the editor and of its learning dialog.
extern TExchangeLink RadioLink;
