// The hex table: a service view of PanelImage as 128 rows of 8 bytes, with the
// variable name that starts each row, the row as text and the changed bytes
// painted. Bytes of passwords and identifiers stay hidden and read-only
// without the communication-passwords right.
#pragma once
#include "platform/VclForm.h"
#include "platform/VclGrid.h"

class TFormTbl : public TForm {
public:
    explicit TFormTbl(QWidget *owner = nullptr);
    ~TFormTbl() override;

    TStringGrid *SG1 = nullptr;

    void FormCreate();
    void FormShow(TObject *Sender);
    void SG1TopLeftChanged(TObject *Sender);
    void ShowVariableNames();
    void SG1SelectCell(TObject *Sender, int ACol, int ARow, bool &CanSelect);
    void SG1GetEditMask(TObject *Sender, int ACol, int ARow, QString &Value);
    void SG1KeyPress(TObject *Sender, TKeyChar &Key);
    void SG1KeyDown(TObject *Sender, int &Key, TShiftState Shift);
    void SG1SetEditText(TObject *Sender, int ACol, int ARow, const QString &Value);
    void SG1DrawCell(TObject *Sender, int ACol, int ARow, const TRect &Rect, TGridDrawState State);

    // Image address of a byte cell (columns 2 to 9, rows 1 to 128); -1 for others.
    static int CellAddress(int col, int row);
    // A byte of a password or an identifier of the current device type.
    static bool SecretByte(int address);
    // Whether the current user may see and change those bytes.
    static bool SecretsAllowed();
};

extern TFormTbl *FormTbl;
