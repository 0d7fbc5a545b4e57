// Learning a new remote: two presses, both codes checked, the remote put into
// the first free slot of the receiver table (or found there again), named and
// given its channel option. Modal over the receiver editor.
#pragma once
#include <cstdint>
#include <QDialog>
#include <QElapsedTimer>
#include "platform/VclControls.h"

class TFormNewPlt : public QDialog {
    Q_OBJECT
public:
    explicit TFormNewPlt(QWidget *owner = nullptr);

    int LearnStep = 0;
    int LearnedSlot = -1;
    void RequestNewCode();
    void HandleLearnAnswer(const std::uint8_t *answer);  // codes A2/A4 and B2/B4
    void Timer1Timer();
    void Evaluate();
    void BitBtnNextClick();
    void BitBtn1Click();
    void Edit1Change();
    static int FindRemote();
    static int FindFreeRemoteSlot();
    static bool CounterAdvanced(int first, int second);
    // A press's code awaited after its status this long goes back to polling.
    int CodeWaitMs = 1000;

    TMemo *Memo1;
    TEdit *Edit1;
    TLabel *Label1, *Label2, *Label3;
    TRadioGroup *RadioGroup1;
    TBitBtn *BitBtnNext, *BitBtn1;
    TTimer *Timer1;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void Start();
    QElapsedTimer m_statusAt;  // the press's status came: its code follows
    void Say(const QString &line);
    void ApplyOption();
};

extern TFormNewPlt *FormNewPlt;
