// The print grid: four stacked string grids that every settings report fills,
// shown as a print preview and printed with a framed page header.
#pragma once
#include <functional>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

class TPrintCanvas;

// A string grid addressed as Cells[col][row]; row 0 is a report's column
// headers. A column of width 0 is hidden.
class TSGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TSGrid(QWidget *parent = nullptr);
    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    void SetColCount(int n);
    void SetRowCount(int n);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    int DefaultRowHeight() const { return 18; }
};

class TFormDrukSG : public QDialog {
    Q_OBJECT
public:
    explicit TFormDrukSG(QWidget *parent = nullptr);

    QScrollArea *ScrollBox1;
    TSGrid *SG, *SGA, *SGB, *SGC;
    QList<TSGrid *> Grids;
    QString FileTitle;  // first header line
    QString PageTitle;  // second header line and the job title
    QStringList Notes;  // printed under the tables
    QWidget *Panel1;
    QPushButton *BitBtn1;  // "Drukuj"
    QPushButton *BitBtn2;  // "Anuluj"

    void ClearGrids();
    void CopyGrid(const QTableWidget *source, TSGrid *target);
    // Any other grid, through its sizes and cells.
    void CopyGrid(int colCount, int rowCount, const std::function<int(int)> &colWidth,
                  const std::function<QString(int, int)> &cell, TSGrid *target);

    void PrintWithSetup();
    bool PrintDocument();
    void PrintTables(TPrintCanvas &c);
    void PrintInfoPage(TPrintCanvas &c);
    void DrawPageHeader(TPrintCanvas &c, int left, int &y, int right, int page);
    void LayoutPreview();

    // Facts of the last print, for checks.
    struct TLayout {
        int FontSize = 10, RightEdge = 0, RowHeight = 0;
        bool Cut = false;  // text cut at the smallest size
    } LastLayout;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    enum class TRules { Table, Info };
    void PrintGrids(TPrintCanvas &c, TRules rules);
    QWidget *m_content;
};

extern TFormDrukSG *FormDrukSG;
TFormDrukSG *EnsureFormDrukSG();
