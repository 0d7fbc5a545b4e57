// KV-10 on-line keypad: the LED keypad picture with its keys, and the lamp
// board of the inputs, partitions and outputs as the panel reports them.
#pragma once
#include <array>
#include <QDialog>
#include <QTimer>
#include "comm/Online.h"
#include "platform/TZShape.h"
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

class TFormKeypad : public QDialog {
    Q_OBJECT
public:
    explicit TFormKeypad(QWidget *owner = nullptr);

    void SpeedButton1Click(QObject *sender);  // nullptr: caption refresh only
    void ApplyRsLeds();
    void ApplyModemLeds();
    void PaintLeds(std::uint8_t phase);
    void TimerLEDTimer();
    void Timer1Timer();
    void KeyMouseDown(TZShape *key);
    void KeyMouseUp(TZShape *key);
    void FormKeyPress(QChar c);
    bool FormKeyDown(int qtKey);  // true: consumed
    void BitBtn1Click(QObject *sender = nullptr);
    void BitBtn2Click(QObject *sender = nullptr);
    void BitBtn3Click(QObject *sender = nullptr);
    void Button2Click(QObject *sender = nullptr);
    void FormDblClick();
    // A good state reply: the heartbeat label toggles, the link counts as alive.
    void Heartbeat(int ticks);
    int AliveTicks() const { return ONLN_ind->Tag; }
    void FillRsDetails(const std::uint8_t *reply);
    void FillModemDetails(const std::uint8_t *reply);  // a descrambled 44-byte "Y" reply

    std::array<TSpeedButton *, 4> SpeedButtons{};
    std::array<TZShape *, 12> Keys{};         // ZShape26..ZShape48, Tag = key code
    std::array<TZShape *, 16> InputLeds{};    // ZShape1..16
    std::array<TZShape *, 4> PartitionLeds{}; // ZShape21..24
    TZShape *LedAl = nullptr, *LedAw = nullptr;
    TPanel *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr;
    TLabel *LabelServis = nullptr, *Label1 = nullptr, *Label2 = nullptr, *ONLN_ind = nullptr;
    TEdit *E5 = nullptr, *Edit1 = nullptr;
    TPanel *PanelWe = nullptr, *PanelStr = nullptr, *PanelWy = nullptr;
    std::array<TLabel *, 5> ST{};
    std::array<TLabel *, 8> SST{};
    std::array<TLabel *, 6> SW{};
    std::array<std::array<TZShape *, 6>, 16> InputLamps{};
    std::array<std::array<TZShape *, 9>, 4> PartitionLamps{};
    std::array<TZShape *, 6> OutputLamps{};
    TButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *Button2 = nullptr;
    TStringGrid *SG1 = nullptr;
    QTimer TimerLED, Timer1;
    TKeypadLeds Leds;
    std::uint8_t Phase = 0x80;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void RefreshCaption();
    void LightLamp(TZShape *lamp, TColor brush, TColor pen, TColor font);
};

extern TFormKeypad *FormKeypad;
