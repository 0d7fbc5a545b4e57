// KV-6 on-line keypad: the LED keypad picture of the smaller panel (12 LEDs,
// power, trouble and telephone) with its keys, and the lamp board of its 8
// inputs, 2 partitions and 5 outputs. It polls over the panel session.
#pragma once
#include <array>
#include <QDialog>
#include <QTimer>
#include "comm/Online.h"
#include "platform/TZShape.h"
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

class TFormkeypad6 : public QDialog {
    Q_OBJECT
public:
    explicit TFormkeypad6(QWidget *owner = nullptr);

    void SpeedButton1Click();  // caption refresh
    void ApplyLeds();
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
    void Heartbeat(int ticks);
    int AliveTicks() const { return ONLN_ind->Tag; }
    void FillDetails(const std::uint8_t *reply);  // a descrambled 44-byte "Y" reply

    std::array<TZShape *, 12> Keys{};         // ZShape26..ZShape48, Tag = key code
    std::array<TZShape *, 16> Leds{};         // ZShape1..16
    std::array<TZShape *, 4> PartitionLeds{}; // ZShape21..24, hidden
    TZShape *LedZa = nullptr, *LedAw = nullptr, *LedTel = nullptr;
    TPanel *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr;
    TLabel *LabelServis = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label8 = nullptr, *Label9 = nullptr,
           *Label10 = nullptr, *ONLN_ind = nullptr;
    TEdit *E5 = nullptr, *Edit1 = nullptr;
    TPanel *PanelWe = nullptr, *PanelStr = nullptr, *PanelWy = nullptr;
    std::array<TLabel *, 5> ST{};
    std::array<TLabel *, 8> SST{};
    std::array<TLabel *, 5> SW{};
    std::array<std::array<TZShape *, 6>, 8> InputLamps{};
    std::array<std::array<TZShape *, 9>, 2> PartitionLamps{};
    std::array<TZShape *, 5> OutputLamps{};
    TButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *Button2 = nullptr;
    TStringGrid *SG1 = nullptr;
    QTimer TimerLED, Timer1;
    TKv6Leds Patterns;
    std::uint8_t Phase = 0x80;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void LightLamp(TZShape *lamp, TColor brush, TColor pen, TColor font);
};

extern TFormkeypad6 *FormKeypad6;
