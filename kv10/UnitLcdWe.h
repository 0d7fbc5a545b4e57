// LCD input-display dialog: which inputs each partition's keypad shows, their
// state symbols and the limit of shown inputs. Edits the keypad image (Tag
// 1..4) while it shows; OK only closes.
#pragma once
#include <QDialog>
#include <QPoint>
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

class TFormLcdWe : public QDialog {
    Q_OBJECT
public:
    explicit TFormLcdWe(QWidget *owner = nullptr);

    int Tag = 1;                      // keypad 1..4
    bool ShowByPanelDisplay = false;  // the editor's RG1 shows "stan wejść - w/g KV10"
    int HelpContext = 0;

    TStringGrid *StringGrid1 = nullptr, *StringGrid2 = nullptr, *StringGrid3 = nullptr, *StringGrid4 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    TPanel *Panel1 = nullptr;
    TButton *BitBtn1 = nullptr;

    void FormCreate();
    void FormShow();
    void FormResize();
    void StringGrid1KeyPress(TKeyChar &key);
    void StringGrid1DblClick();
    void StringGrid1MouseDown(int x, int y);
    void StringGrid2GetEditMask(int col, int row, QString &mask);
    void StringGrid2SetEditText(int col, int row, const QString &text);
    void StringGrid3GetEditMask(int col, int row, QString &mask);
    void StringGrid3SetEditText(int col, int row, const QString &text);
    void StringGrid4SetEditText(int col, int row, const QString &text);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    std::uint8_t &Byte(int addr);
    void LayoutGrids();
    QPoint m_mouse;  // last mouse press in StringGrid1
};

extern TFormLcdWe *FormLcdWe;
