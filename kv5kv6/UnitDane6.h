// KV-6 settings editor. Created on first use as an MDI child; frees itself on
// close. Every edit goes straight into PanelImage; PanelImageRef is never written.
// The grids follow the KV-10 editor's conventions (kv10/Dane10Grid).
#pragma once
#include <array>
#include <memory>
#include <QString>
#include "core/UnitConst.h"
#include "kv10/CodeGridRules.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Shared.h"
#include "kv10/OutputsPage.h"
#include "kv10/PanelEditor.h"
#include "platform/FieldBinding.h"
#include "platform/VclForm.h"
#include "platform/MaskEdit.h"
#include "platform/VclGrid.h"

class TFormKV6 : public TPanelEditor {
public:
    explicit TFormKV6(QWidget *owner = nullptr);
    ~TFormKV6() override;

    // ---- window
    TTabSheet *TabSheet13 = nullptr, *TabSheet14 = nullptr, *TabSheet16 = nullptr;
    void FormCreate();

    // ---- option boxes (Tag = selector * 10 + bit)
    std::array<TCheckBox *, 17> OptionBoxes{};
    std::array<TCheckBox *, 16> ZoneBoxes{};
    // CheckBox1..CheckBox33 by number (CheckBox30 and CheckBox34 stand on the monitoring page).
    TCheckBox *CheckBox(int n) const { return m_boxes.at(std::size_t(n)); }
    TCheckBox *CB_4_4 = nullptr;
    void CheckBox2Click(TObject *Sender);
    // Image byte of an option Tag's selector; -1 when none or absent.
    static int OptionTagAddress(int tag);

    // ---- options page
    void ShowOptions() override;
    void RG_TPClick(TObject *Sender = nullptr);
    void RG_PRatioClick(TObject *Sender = nullptr);
    void RG_56Click(TObject *Sender = nullptr);
    void SE_dzChange(TObject *Sender = nullptr);
    void SE_tdelChange(TObject *Sender = nullptr);
    void SpinEdit_korChange(TObject *Sender = nullptr);
    void TelDwnlPCChange(TObject *Sender = nullptr);
    void EditTelDwnlChange(TObject *Sender = nullptr);
    void Edit2Change(TObject *Sender = nullptr);
    void Edit3Change(TObject *Sender = nullptr);
    void Edit4Change(TObject *Sender = nullptr);
    QString TimesCellText(int row) const;
    QString CountersCellText(int col, int row) const;
    QString TimerCellText(int col, int row) const;
    static QString TimerFunctionText(int row, int code);
    // The telephone number codec of the KV-6 image (8 bytes): a number over 16 digits stores nothing.
    static bool NewerPhone();
    static TReadText PhoneReader();
    static TWriteText PhoneWriter();
    // After a store: a refused number gives way to the stored one, with the message.
    void RefuseLongPhone(TEdit *e);
    void ShowClockByte();
    void StoreTimerCell(int col, int row, const QString &text);

    // ---- inputs page
    TRadioGroup *RG_CTLz = nullptr, *RG_CTLf = nullptr;
    void ShowInputs() override;
    QString InputCellText(int col, int row) const;
    void StoreInputCell(int col, int row, const QString &text);
    void StoreInputBits(int col, int row) override;
    QString InputColumnHint(int col) const;
    void RG_CTLzClick(TObject *Sender = nullptr);
    void RG_CTLfClick(TObject *Sender = nullptr);

    // ---- zones page
    void ShowZones() override;
    int ZoneRowAddress(int row) const;  // -1: none

    // ---- outputs page
    static int OutputTypeMask(int type);
    QString OutputTriggerText(int output) const;
    QString OutputCellText(int col, int row) const;

    // ---- monitoring, "Stacje i opcje"
    TCheckBox *CB_Mb4 = nullptr, *CB_Mb5 = nullptr, *CB_Mb6 = nullptr, *CB_Mb7 = nullptr;
    void PageControl2Change(TObject *Sender = nullptr) override;
    void ShowStations() override;
    void RGStacjeClick(TObject *Sender = nullptr);
    void CB_Mb2Click(TObject *Sender);
    void EditTS1Change(TObject *Sender = nullptr);
    void EditTS2Change(TObject *Sender = nullptr);
    void ComboBox_FS1Change(TObject *Sender = nullptr);
    void ComboBox_FS2Change(TObject *Sender = nullptr);
    void SG_IDSetEditText(int col, int row, const QString &text);
    // A telephone number of the image in the KV-6 form of the device type.
    static QString ReadPhoneAt(const TPanelImage &img, int addr);
    // Item count of the format lists: 16 from type 100, else 13.
    static int FormatCount();

    // ---- monitoring, "Kody  - wejścia/strefy" and "Kody - system"
    TStaticText *StaticTextWe = nullptr, *StaticTextSt = nullptr;  // "Wejścia", "Stacje" over SG_KodyWE
    TGroupBox *GroupBox4 = nullptr;
    void ShowInputCodes() override;
    void ShowSystemCodes() override;
    // Role of a cell of a code grid (code byte, station flag bit).
    kv10::TCodeCell CodeCell(const TStringGrid *g, int col, int row) const;
    // Text drawn in a code cell: trimmed, "+" where the opcje_mon rules add it.
    QString InputCodeShown(int col, int row) const;
    QString ZoneCodeShown(int col, int row) const;
    QString SysCodeShown(const TStringGrid *g, int col, int row) const;

    // ---- notification page
    TGroupBox *GroupBoxTel = nullptr;  // "Telefonowanie"
    // Four numbers, zones A and B, pager messages 1 and 2.
    static kv10::TNotifyShape NotifyShape();

    // ---- names page (image 1 of LcdImages; no reference copy, so no highlight)
    TStringGrid *SGwe = nullptr, *SGwy = nullptr, *SGstr = nullptr, *SGusr = nullptr;
    void ShowNames();
    void SGweGetEditMask(TStringGrid *g, int col, int row, QString &mask);
    void SGweSetEditText(TStringGrid *g, int col, int row, const QString &text);
    // Row label and the name shown for an empty slot.
    QString NameLabel(const TStringGrid *g, int row) const;
    QString NameDefault(const TStringGrid *g, int row) const;
    // Base address of the grid's slots; -1 for another grid.
    int NameBase(const TStringGrid *g) const;

    // ---- bound fields: the tables of the pages shown so far
    std::vector<TFieldBindings *> Bindings() const override;

    // ---- pick lists (right button, Menu key, Alt+Down)
    void OpenPickList(TStringGrid *g) override;

    // ---- reports (the printouts)
    void PrintOptionsZones() override;
    void PrintMonitoring() override;
    static void RegisterReports();
    static void UnregisterReports();

protected:
    void BeforePageShown(bool commRight) override;
    void ShowOwnPage(TTabSheet *page) override;
    int TriggerOutput() const override;
    TInputsReport InputsReport() const override;
    QString InputLegend(int col) const override;
    void PrintInputRows(TStringGrid *g) override;
    void PrintMessageDigits(TStringGrid *g) override;
    int NotifyLabelWidth() const override;

private:
    void BuildInfoPage();
    void BuildOptionsPage();
    void BuildInputsPage();
    void BuildZonesPage();
    void BuildOutputsPage();
    void BuildNamesPage();
    void BuildStationsTab();
    void BuildCodeTabs();
    void BuildNotificationPage();
    kv10::TCodeGridRoles CodeRoles(TStringGrid *g);
    // A page's table: bound anew when the panel's layout or type changes.
    struct TPageFields {
        std::unique_ptr<TFieldBindings> Fields;
        QString Layout;
    };
    QString LayoutKey() const;
    // A new table for the page when its layout changed; null when the old one stands.
    TFieldBindings *Rebind(TPageFields &page, std::initializer_list<QWidget *> controls);
    // Refreshes the page; an absent field shows nothing.
    static void Fill(TPageFields &page);
    void BindOptionBoxes(TFieldBindings &page, TCheckBox *const *boxes, std::size_t n);
    bool CellChanged(const TStringGrid *g, int col, int row) const;
    void BindOptions();
    void BindInputs();
    void BindZones();
    void BindNames();
    void BindStations();
    void BindSystem();
    TPageFields m_options, m_inputs, m_zones, m_names, m_stations, m_system;
    void PickListChosen(TStringGrid *g, int col, int row, int item) override;
    int OutputType(int n) const;
    std::array<TCheckBox *, 35> m_boxes{};
};

extern TFormKV6 *FormKV6;
// The byte of opcje_mon; 0 when the panel lacks it.
