// Pieces the on-line keypad windows share: their lamps and labels, image
// bytes of the panel's variables, how keys and presses become key codes, and
// the window base with the parts and steps that are the same in all three.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QDialog>
#include <QString>
#include <QTimer>
#include "core/UnitVAR.h"
#include "platform/TZShape.h"
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

class QEvent;
class QMouseEvent;
class QObject;

// An ellipse lamp or key: button face, black pen and text, centred text.
TZShape *NewKeypadShape(QWidget *parent, int x, int y, int w, int h, const QString &text, bool bold, int pen = 1);
TLabel *NewKeypadLabel(QWidget *parent, int x, int y, const QString &text);
// Moves the lamps right until each stands clear of every legend level with it (a gap of
// 4 pixels); returns by how much they moved (0 when every legend fits).
int ClearLegends(const QList<TLabel *> &legends, const QList<TZShape *> &lamps);
// Name slot of the first LCD-keypad image, trimmed.
QString KeypadLcdName(int base, int slot);
// The details grid of a descrambled 44-byte modem state reply.
void FillModemDetailsGrid(TStringGrid *grid, const std::uint8_t *reply);
// The image byte at a variable's address plus an offset; 0 when the layout lacks it.
std::uint8_t ImageVarByte(const Dl_Dt &v, int offset);
// "0".."9", "#", "*" typed: the key code; -1 for any other character.
int KeypadCharCode(QChar c);
// Enter is "#", Delete is "*"; -1 for any other key.
int KeypadKeyCode(int qtKey);

// What a keypad window does with a press on one of its keys and with a typed key.
struct TKeypadInput {
    std::function<void(TZShape *)> Down, Up;
    std::function<bool(int qtKey)> KeyDown;  // true: taken
    std::function<void(QChar)> KeyPress;
};
// The event filter of a keypad window; true when the event was taken.
bool KeypadEvent(QObject *o, QEvent *e, const std::array<TZShape *, 12> &keys, bool visible, const TKeypadInput &in);

// What the three on-line keypad windows have in common: the keypad display,
// the twelve keys, the buttons, the details grid, the heartbeat label, the
// LED phase and the lamp-board steps that are the same for every panel.
class TKeypadWindow : public QDialog {
    Q_OBJECT
public:
    TKeypadWindow(QWidget *owner, const QString &name, int width, int height);

    virtual void PaintLeds(std::uint8_t phase) = 0;
    virtual void TimerLEDTimer() = 0;
    virtual void Timer1Timer() = 0;
    virtual void KeyMouseDown(TZShape *key) = 0;
    void KeyMouseUp(TZShape *key);
    virtual void FormKeyPress(QChar c) = 0;
    virtual bool FormKeyDown(int qtKey) = 0;  // true: consumed
    void BitBtn1Click(QObject *sender = nullptr);          // trouble list
    void BitBtn2Click(QObject *sender = nullptr);          // clock dialog, modal
    virtual void BitBtn3Click(QObject *sender = nullptr);  // close; the session window over a modem
    virtual void Button2Click(QObject *sender = nullptr) = 0;
    virtual void FormDblClick();
    // A good state reply: the heartbeat label toggles, the link counts as alive.
    void Heartbeat(int ticks);
    int AliveTicks() const { return ONLN_ind->Tag; }
    // The on-line time-out in 500-ms ticks: 5 s on the RS-232 link, 15 s in a session.
    static int OnlineTimeoutTicks();
    // No good reply since the window opened or since the last one, for the
    // on-line time-out: the caption says that the panel does not answer.
    bool PanelSilent() const { return SilentTicks >= OnlineTimeoutTicks(); }
    int SilentTicks = 0;

    std::array<TZShape *, 12> Keys{};  // ZShape26..ZShape48, Tag = key code
    TPanel *Panel2 = nullptr, *Panel4 = nullptr;
    TLabel *LabelServis = nullptr, *ONLN_ind = nullptr;
    TEdit *E5 = nullptr, *Edit1 = nullptr;
    TPanel *PanelWe = nullptr, *PanelStr = nullptr, *PanelWy = nullptr;
    std::array<TLabel *, 8> SST{};  // legends of the partition (KV-5: system) board
    TButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *Button2 = nullptr;
    TStringGrid *SG1 = nullptr;
    QTimer TimerLED, Timer1;
    std::uint8_t Phase = 0x80;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    // The window's caption as the family shows it (its panel clock and the like).
    virtual void ShowCaption() = 0;
    // The caption with the silent panel said after it.
    static QString WithSilence(const QString &caption, bool silent);
    void mouseDoubleClickEvent(QMouseEvent *e) override;

    // The keypad display E5 (one "*" a queued key) and the focus sink Edit1.
    void MakeDisplay(int x, int y, int w);
    // Key k (0..11) with its text and code at the place the window gives it.
    void MakeKeys(const char *const texts[12], const int codes[12], const std::function<QPoint(int)> &at);
    // A&warie and Zegar side by side at (x, y), Szczegóły and Zamknij dy below.
    void MakeButtons(int x, int y, int dy);
    void MakeDetailsGrid(int cols, const QRect &at, int rowHeight);
    // The timers and the key preview; called last by the window's constructor.
    void StartWiring();

    // One 128-ms step: the next phase painted, the queue shown; false when hidden.
    bool LedStep(const QByteArray &queue);
    // Closing: the exchange falls back to rest (online_ too when rsLink), the
    // timers stop, no request stays queued, the trouble list closes.
    void EndShowing(bool rsLink);
    void LightLamp(TZShape *lamp, TColor brush, TColor pen, TColor font);
    // Input n's six lamps (number, violation, tamper, alarm memory, tamper memory,
    // blocked); used[i] is set for each state row 1..5 the input shows.
    void ShowInputLamps(std::array<TZShape *, 6> &row, bool inUse, bool alive, std::uint8_t state,
                        std::array<bool, 6> &used);
    // Legends ST0..ST4 in their row colours while any input shows the row.
    static void ShowInputLegends(const std::array<bool, 6> &used, TLabel *const legends[5]);
    // A partition's letter lamp and its eight state lamps; used[j] for each row 2..9 shown.
    void ShowPartitionLamps(std::array<TZShape *, 9> &col, std::uint8_t state, bool inUse, TColor letter,
                            std::array<bool, 10> &used);
    static void ShowPartitionLegends(const std::array<bool, 10> &used, TLabel *const legends[8]);
    // An output lamp and its state text for the state with "on" in bit 4.
    static void ShowOutputLamp(TZShape *lamp, TLabel *legend, std::uint8_t shown, bool alive);
    // The end of a 500-ms step: the heartbeat counts down, and so does the
    // trouble list's refresh countdown while the list shows; past the on-line
    // time-out the windows that wait for the panel say that it does not
    // answer, and a clock setting still unanswered is dropped with a box.
    void CountDown();
};
