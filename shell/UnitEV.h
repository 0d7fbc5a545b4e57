// The event list window and the event file kept beside each data file.
#pragma once
#include <QColor>
#include <QPoint>
#include "platform/VclGrid.h"
#include <QPushButton>
#include <QWidget>
#include "comm/CommHost.h"
#include "core/UnitConst.h"
#include "shell/EventLines.h"

// ---- the event file (no user interface) -----------------------------------
// Folder of the event file: FileDir when set, otherwise DataDir.
QString EventFileFolder();
QString EventFilePath(const QString &name);

// Reads every whole record, oldest first; false when the file cannot be read.
bool ReadEventFile(const QString &path, TEventList &oldestFirst);

// Merges a newest-first read buffer into the event file at path. The file is
// replaced as a whole (new file, then rename). newCount gets p + 1, the number
// of entries taken from the buffer.
TStoreResult MergeEventBuffer(const QString &path, const TEventReadBuffer &buf, int *newCount = nullptr,
                              QString *error = nullptr);

// ---- the window ------------------------------------------------------------
class TFormEV : public QWidget {
    Q_OBJECT
public:
    explicit TFormEV(QWidget *parent = nullptr);
    ~TFormEV() override;

    TStringGrid *SGEV;
    QPushButton *BitBtn1;  // "Wybierz": the filter
    QPushButton *BitBtn2;  // "Drukuj": the printout

    TEventList AllEvents;       // newest first
    TEventList SelectedEvents;  // working list of the filter

    // Merges the read events into the event file. A buffer without events and
    // a failed write are logged and reported in message (nothing is stored);
    // callers show it. Returns the outcome.
    TStoreResult StoreEvents(const QString &name, const TEventReadBuffer &buf, QString *message = nullptr);
    // Fills AllEvents from the file, newest first.
    void LoadEventFile(const QString &name);
    // Sizes the grid and fills its visible rows.
    void SGEVTopLeftChanged();
    int NewestEventAddress();
    double StoredEventValue(int n) const;

    // Grid cells as the string grid addresses them: row 0 is the header row.
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    int RowCount() const { return SGEV->RowCount(); }
    void SetRowCount(int rows);
    // Text colour of a cell of column 3 (the description) by its class letter.
    static QColor ClassColor(const QString &classCell);
    QColor SGEVTextColor(int col, int row) const;
    bool SGEVIsGapRow(int row) const;
    void SGEVDrawCell(int col, int row, const TRect &rect, TGridDrawState state);

    // The selected list range (grid rows minus 1).
    int SelFirst() const;
    int SelLast() const;
    void SelectRows(int firstRow, int lastRow);

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void SGEVDblClick(int col);
    // Columns the stored position counts: without "/serw" the grid has 4.
    int PosColumns() const { return m_serviceColumns ? 7 : 4; }
    void FillRow(int row);
    QPoint m_lastMouseDown;
    bool m_serviceColumns = false;
};

extern TFormEV *FormEV;
// The event list window, created on first use and kept.
TFormEV *EnsureFormEV();
