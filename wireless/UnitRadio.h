// VO-2D/RU-4D receiver editor: the table of remotes and the channel record,
// the files, and the receiver session's passes (read, write with read-back,
// channel times) started by its buttons and shown in its grids.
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
#include "wireless/RadioSession.h"

class QMdiSubWindow;

class TFormRadio : public QWidget {
    Q_OBJECT
public:
    explicit TFormRadio(QWidget *owner = nullptr);
    ~TFormRadio() override;

    // ---- the receiver session (passes, learning) this window shows
    TRadioSession &Session() { return *m_session; }
    // Refreshes of the remote list during a pass: at most one in this time,
    // each right after a request has gone out.
    int ListRefreshMs = 1000;

    // ---- lists
    bool SortByNumber = true, SortByName = false;
    QMap<QString, QString> NameList;  // serial number as decimal text -> name (Plt.lst)
    QStringList DisplayList;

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
    void T1Timer();  // the rest poll's tick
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
    TRadioSession *m_session = nullptr;
    bool m_listDirty = false;
    bool m_listQueued = false;
    QElapsedTimer m_listShown;
    int m_ledStep = 0;
    QMdiSubWindow *m_mdiFrame = nullptr;
};

extern TFormRadio *FormRadio;

