// Rules the KV-10 editor shares with the KV-6 editor, which shows the same
// variables with fewer inputs, zones and outputs: global times, timers, the
// download passwords, the headings over the inputs grid and the output triggers.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>
#include <span>
#include <QString>
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "kv10/Dane10Grid.h"
#include "platform/FieldBinding.h"
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

class QBoxLayout;
class QVBoxLayout;
class QGridLayout;
class TFormDrukSG;

namespace kv10 {
// SG_T: the global times (entry, exit, alarm, AC delay) in column 0, the unit in the value's edit mask.
TStringGrid *BuildGlobalTimesGrid(QWidget *parent);
// SG_L: the counting inputs 1..3, their maximum count (row 1) and time (row 2).
TStringGrid *BuildCountersGrid(QWidget *parent);
// SG_TMR: timers 1..4 with their on and off times and function (column 3, functionWidth wide;
// a time or a function digit in the edit mask); withSwitch: the "P" column 4.
TStringGrid *BuildTimersGrid(QWidget *parent, int functionWidth, bool withSwitch);
// Counting input col 1..3: the byte of its maximum count (row 1) or time (row 2); -1 when absent.
int CounterAddr(int col, int row);
// Global time row 0..2 (ee_gt_we + row) or 3 (ac_trdel): its BCD byte; -1 when absent.
int GlobalTimeAddr(int row);
// Timer row 1..4, column 1 (on) or 2 (off): the time of day's two bytes; -1 when absent.
int TimerTimeAddr(int col, int row);
// The timer's function nibble of tim_fun (row 1 and 3 the high one); -1 when absent.
int TimerFunctionAddr(int row);
// A communication password's rule (six characters) into its own three bytes.
void WritePairSwapped(const QString &text, std::span<std::uint8_t> field);
// A secret edit's "?" button shows it in clear while pressed: a communication password to a user
// with the right, the service password (service) to user 1 only.
void WireRevealButton(TSpeedButton *b, TEdit *e, bool service);
// The service password padded with A into its own bytes (6 or 3); the right as for the passwords.
void WriteServicePassword(const QString &text, std::span<std::uint8_t> field, bool sixByteForm);
// A typed column of an inputs grid: one byte per input, an edit mask, the shown text and the store rule.
struct TInputColumn {
    Dl_Dt *var;
    const char *mask;
    std::function<QString(std::uint8_t b)> text;
    std::function<std::uint8_t(const QString &typed)> store;
};
// The typed columns both editors' inputs grids begin with: sensitivity, wiring, type (a typed number
// above lastType stores lastType) and delay.
std::vector<TInputColumn> TypedInputColumns(int lastType);
// The headings over an inputs grid (StaticText5 `zones`, StaticText6 "Opcje") on a strip of their
// own at the top of lay; PlaceInputHeadings puts them over their columns.
void BuildInputHeadings(QWidget *page, QBoxLayout *lay, const QString &zones, TStaticText *&zonesText,
                        TStaticText *&optionsText);
// Places the "Strefa" heading over columns firstZone..lastZone and "Opcje" over firstOpt..lastOpt
// of an inputs grid, following scrolling and column sizes.
void PlaceInputHeadings(TStringGrid *g, QWidget *zones, int firstZone, int lastZone, QWidget *opts, int firstOpt,
                        int lastOpt);
// The trigger scope buttons for an output type mask (bits 5-7); true when the type takes zones only.
bool ApplyTriggerScope(int mask, TRadioButton *all, TRadioButton *zones, TRadioButton *inputs);
// The trigger text of an output: its inputs, else its zones (bits 0-3 of options), else "Wszystko";
// `kind` is 3, 2 or 1 for the radio button it stands for.
QString TriggerText(const std::uint8_t *inputs, int inputBytes, std::uint8_t options, int &kind);

// ---- the window
// The pages both editor windows have, in their order, each named as its member.
struct TEditorTabs {
    TTabSheet *&Info, *&Opc, *&Lcd, *&We, *&Str, *&Wy, *&Mon, *&Tel;
};
void BuildEditorTabs(TPageControl *pc, const TEditorTabs &t);
// A column of a page: the widgets one under the other from the top.
QVBoxLayout *WidgetColumn(std::initializer_list<QWidget *> widgets);

// ---- binding tables the two editors share (kv10/Dane10Shared.cpp)
// The phone-number rule of an editor's panel: true for the newer form (with its escapes).
using TNewerPhone = bool (*)();
bool Kv10NewerPhone();  // from type 6
// A number field's 8 bytes as shown; into them a number of up to 16 digits (a longer one stores
// nothing, it is never cut).
TReadText PhoneReader(TNewerPhone newer);
TWriteText PhoneWriter();
// SG_T rows 0..3: BCD bytes shown with their unit; the typed digits are read as hexadecimal.
void BindGlobalTimes(TFieldBindings &page, TStringGrid *g, bool paintedByGrid);
// SG_L: counting inputs 1..3 in decimal, the maximum count (row 1, up to 7) and time (row 2, up to 255).
void BindCounters(TFieldBindings &page, TStringGrid *g, bool paintedByGrid);
// SG_TMR rows 1..4: on and off times of day (columns 1, 2), the function nibble (column 3, rows 1
// and 3 the high one) shown as functionText(row, code); a typed digit above 11 stores 0, and an
// empty cell stores nothing when keepOnEmpty.
void BindTimers(TFieldBindings &page, TStringGrid *g, std::function<QString(int row, int code)> functionText,
                bool keepOnEmpty);
// Edit2, Edit3 (the communication passwords) and Edit4 (the service password), six characters each.
void BuildPasswordEdits(QWidget *box, TEdit *&cent, TEdit *&komp, TEdit *&service);
// The communication passwords (has_cent, has_komp) and the service password (haslo_serw, six or
// three bytes): stored only by a user with the right, never highlighted.
void BindPasswords(TFieldBindings &page, TEdit *cent, TEdit *komp, TEdit *service, bool sixByteService);

// ---- monitoring stations (kv10/Dane10Stations.cpp)
// The two station boxes in row 0 of g: the number edit (EditTS1, EditTS2) and the format list
// (ComboBox_FS1, ComboBox_FS2); the editor wires their keys and changes.
void BuildStationBoxes(QWidget *p, QGridLayout *g, TEdit *&ts1, TEdit *&ts2, TComboBox *&fs1, TComboBox *&fs2);
// BitBtn7 (the monitoring import) at column 1 of g's row; the rows below it and the columns right of
// it take the page's spare room.
TButton *BuildImportButton(QWidget *p, QGridLayout *g, int row);
// A station identifier's two bytes from 3 or 4 typed digits, the digits of each byte exchanged; a
// shorter text stores nothing.
TWriteText IdentWriter();
// The monitoring options byte (opcje_mon: station mode in bits 0-1, the "+" rules); 0 when absent.
int OptionsMon();
// RGStacje with its four modes.
TRadioGroup *BuildStationModes(QWidget *p);
// Station mode (opcje_mon bits 0-1) of an RGStacje item, and the item of a mode.
int ModeOfItem(int item);
int ItemOfMode(int mode);

// ---- notification (kv10/Dane10Notify.cpp)
// SG_tel: flag columns 0..Zones-1 (str_kom bits 7 down), the number in column Zones,
// the message digit in column Zones + 1; Messages pager messages (kom1...).
struct TNotifyShape {
    int Numbers = 8, Zones = 4, Messages = 4;
    bool (*NewerPhone)() = nullptr;           // numbers in the newer form (else the plain one)
    bool (*PhoneKey)(TKeyChar &k) = nullptr;  // a number cell's key filter; false drops the key
    bool (*PhoneTooLong)(const QString &number) = nullptr;  // refused, with the user told
};
int TelNumberAddr(int n);
int TelStrKomAddr(int n);
int PagerMessageAddr(int n, int messages);
// Message digit of a str_kom byte: bit 3 = 1, bit 2 = 2, bit 1 = 3, bit 0 = 4 (up to `messages`).
int MessageDigit(std::uint8_t b, int messages);
// SG_tel with its headings (zone letters, "Numery telefonów", the message column).
TStringGrid *BuildTelGrid(QWidget *parent, const TNotifyShape &s);
// The dialling group: SE_kol (queues 0..7) and SE_powt (repetitions 0..9) with their labels.
TGroupBox *BuildDiallingBox(QWidget *parent, TSpinEdit *&kol, TSpinEdit *&powt);
// SG_KomPg with its heading and message numbers.
TStringGrid *BuildPagerGrid(QWidget *parent, int messages);
QString PagerMessageText(const TPanelImage &img, int row, int messages, bool asText);
// A character a pager message takes, turned to the case it is stored in; false for any other.
bool PagerCharValid(TKeyChar &k, bool asText);
// Whether a message (text, or keys when !asText) fits the 80 key places.
bool PagerMessageFits(const QString &message, bool asText);

// The notification page the two editors share, as a table of bindings: the dialling spin edits
// (ee_kol), the numbers with their partitions and messages (SG_tel) and the pager messages
// (SG_KomPg, as text or keys by CB_txt). Rebound when the layout's addresses change.
struct TNotifyWidgets {
    TStringGrid *Tel, *Pager;
    TCheckBox *AsText;
    TSpinEdit *Kol, *Powt;
};
class TNotifyPage {
public:
    TNotifyPage(const TNotifyShape &s, const TNotifyWidgets &w) : m_shape(s), m_w(w) {}
    // The grids' rules; run after the window's own handlers of the spin edits are assigned.
    void Wire(TGridHost *host);
    TFieldBindings *Fields() const { return m_fields.get(); }
    void Show();
    // The messages shown again (as text or keys).
    void ShowMessages();
    QString TelCellText(int col, int row) const;
    // A store without the cell editor: a number over 16 digits is refused (the stored one shows).
    void StoreTelCell(int col, int row, const QString &text);
    // A message needing more than 80 keys is refused whole (the stored one shows).
    void StorePagerMessage(int row, const QString &text);
    // A user's change of a spin edit, through its binding.
    void StoreBound(QWidget *control);

private:
    void Bind();
    TFieldBinding *Cell(const TStringGrid *g, int col, int row) const;
    TNotifyShape m_shape;
    TNotifyWidgets m_w;
    std::unique_ptr<TFieldBindings> m_fields;
    std::vector<int> m_layout;
    // The controls' own handlers, chained again by each new table.
    TNotifyEvent m_kolChange, m_powtChange;
    decltype(TStringGrid::OnDrawCell) m_telDraw, m_pagerDraw;
    decltype(TStringGrid::OnSetEditText) m_telSet, m_pagerSet;
    decltype(TStringGrid::OnGetEditText) m_telGet, m_pagerGet;
};
// The notification report's option grids (kv10/Dane10Reports.cpp): SGA the queues and repetitions
// (label column labelWidth wide), SGB the pager messages as shown, SGC the pager's type and parameters.
void PrintNotifyOptions(TFormDrukSG *f, int labelWidth, int queues, int repeats, const TStringGrid *messages);
}
