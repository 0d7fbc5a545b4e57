// The KV-10 editor's "Manipulatory LCD" page: options, names and messages of
// one LCD keypad image at a time, and the buttons of its transfer. It builds
// itself into the editor's LCD tab sheet; the editor calls PageControl1Change
// to refresh it. Its fields are one table of bindings over the shown keypad's image.
// Nothing here is highlighted: the images have no reference copy.
#pragma once
#include <array>
#include <memory>
#include <QString>
#include "core/Teksty.h"  // TekstLine
#include "core/UnitConst.h"
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

class QLabel;
class QTabBar;
class TFieldBindings;

class TDane10Lcd : public QObject {
public:
    // Builds into sheet; read, write and cancel are the editor's buttons, placed here.
    TDane10Lcd(TTabSheet *sheet, TButton *read, TButton *write, TButton *cancel);
    ~TDane10Lcd() override;

    QTabBar *TCNrLcd = nullptr;  // "LCD 1".."LCD 4"
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabSheet6 = nullptr, *TabSheet4 = nullptr, *TabSheet5 = nullptr;
    TGroupBox *GroupBoxKom = nullptr;
    TButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn5 = nullptr;
    TRadioGroup *RG1 = nullptr, *RG2 = nullptr, *RG3 = nullptr, *RG4 = nullptr, *RG5 = nullptr;
    TGroupBox *GroupBoxGoto = nullptr;
    std::array<TCheckBox *, 10> CB{};  // CB1..CB10
    TCheckBox *CBn(int n) const { return CB.at(std::size_t(n - 1)); }
    TStringGrid *SGwe = nullptr, *SGstr = nullptr, *SGwy = nullptr, *SGkom = nullptr;
    std::array<TStringGrid *, 4> SGU{};
    std::array<QLabel *, 4> StaticText{};  // StaticText1..StaticText4, over SGU1..SGU4

    int Keypad() const;  // 1..4
    TLcdKeypadImage &Image() const;

    void PageControl1Change(QObject *sender = nullptr);
    void SGweGetEditMask(TStringGrid *g, int col, int row, QString &mask);
    void SGweSetEditText(TStringGrid *g, int col, int row, const QString &text);
    void CB1Click(TCheckBox *box);  // CB1..CB4: byte 212
    void CB8Click(TCheckBox *box);  // CB5, CB8..CB10: byte 216
    void CB6Click(TCheckBox *box);  // CB6, CB7: byte 217
    void RG1Click();
    void RG2Click();
    void RG3Click();
    void RG4Click();
    void RG5Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn5Click();

    static int LcdMessageAddr(int row);      // rows 1..17
    static QString LcdMessageName(int row);
    // RG5 item of byte 217 and the bits 5-2 an item writes.
    static int BacklightItem(std::uint8_t b);
    static std::uint8_t BacklightBits(int item);
    // Address and slot of a name cell; false for cells that hold no name.
    bool NameSlot(const TStringGrid *g, int row, int &base, int &slot) const;
    // The fields of the page, bound to the image of the keypad shown.
    TFieldBindings *Fields() const { return m_fields.get(); }

private:
    void BuildOptions();
    void BuildNames();
    void BuildUsers();
    TStringGrid *NameGrid(QWidget *parent, const char *name, int rows, const QString &header, int col0Width);
    std::array<TStringGrid *, 8> NameGrids() const;
    void BindFields();
    void StoreField(QWidget *control);
    void ShowLabels();
    void ShowOptions();
    std::unique_ptr<TFieldBindings> m_fields;
};

// Row label of a numbered grid row: " 1" .. " 9", "10" ...
QString LcdRowLabel(int n);
