// The print grid: four stacked string grids that every settings report fills,
// shown as a print preview and printed with a framed page header.
#pragma once
#include <functional>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include "platform/VclGrid.h"
#include <QWidget>

class TPrintCanvas;

// The report grids are string grids of the widget layer (no fixed rows or
// columns); row 0 holds a report's column headers, a column of width 0 is hidden.
constexpr int PrintGridRowHeight = 18;

class TFormDrukSG : public QDialog {
    Q_OBJECT
public:
    explicit TFormDrukSG(QWidget *parent = nullptr);

    QScrollArea *ScrollBox1;
    TStringGrid *SG, *SGA, *SGB, *SGC;
    QList<TStringGrid *> Grids;
    QString FileTitle;  // first header line
    QString PageTitle;  // second header line and the job title
    QStringList Notes;  // printed under the tables
    QWidget *Panel1;
    QPushButton *BitBtn1;  // "Drukuj"
    QPushButton *BitBtn2;  // "Anuluj"
    QPushButton *BitBtn3;  // the page-exact print preview

    void ClearGrids();
    void CopyGrid(const TStringGrid *source, TStringGrid *target);
    // Any other grid, through its sizes and cells.
    void CopyGrid(int colCount, int rowCount, const std::function<int(int)> &colWidth,
                  const std::function<QString(int, int)> &cell, TStringGrid *target);

    void PrintWithSetup();
    void ShowPagePreview();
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
    void hideEvent(QHideEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    enum class TRules { Table, Info };
    void PrintGrids(TPrintCanvas &c, TRules rules);
    QWidget *m_content;
    bool m_posRestored = false;
};

extern TFormDrukSG *FormDrukSG;
TFormDrukSG *EnsureFormDrukSG();
