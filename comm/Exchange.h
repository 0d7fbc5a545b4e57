// Exchanges: every request the program sends to a device, declared once with
// the answers it accepts. One rule holds for every protocol:
//  - an answer counts only from bytes that came after its request was written
//    (the link drops what came before, see TSerialPort::SendRequest);
//  - an answer is taken only whole and well formed: its first bytes, the
//    length its header gives, the form of every byte and its check; a check
//    byte is never the only guard (a frame inside which another whole answer
//    begins was cut, and the later answer is the one taken);
//  - an answer must confirm its request (command, block, phase); one that
//    confirms another request, or is the answer of another request that the
//    device may still be sending (a late or doubled answer), is dropped and
//    never counted for this one;
//  - an answer that is also the beginning of a longer answer the device may
//    send is taken only once the line has been quiet after it;
//  - a request that must not reach the device twice is never sent again
//    blindly: its exchange names the step that is safe to repeat, or none.
#pragma once
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TSerialPort;

// One form of answer.
struct TAnswerForm {
    QString Name;       // for the log
    QByteArray Begin;   // the fixed bytes every answer of this form begins with
    int FixedLength = 0;  // the whole answer's length, when fixed
    // Otherwise: the whole length from the bytes so far (which begin with
    // Begin): > 0 the length, 0 not yet known, -1 no answer of this form.
    std::function<int(const QByteArray &head)> Length;
    // The longest answer of this form (for a begun answer's rest); 0: FixedLength.
    int Longest = 0;
    // Every byte of the whole answer has its form and its check holds.
    std::function<bool(const QByteArray &frame)> WellFormed;
    // The device sends nothing right after an answer of this form: it is taken
    // only once the line is quiet after it, and one that bytes follow at once
    // (a byte inserted on the line) is a damaged one.
    bool QuietAfter = false;
    // With QuietAfter: bytes right after it that are a whole, well-formed answer of a form
    // the exchange knows (a late or doubled answer of the device) leave it whole; one
    // begun there is awaited; any other byte makes it a damaged one.
    bool AnswerMayFollow = false;

    int LengthOf(const QByteArray &head) const;
    int LongestLength() const { return Longest > 0 ? Longest : FixedLength; }
};

struct TExchange {
    QString Name;              // for the log ("RD.PCF0")
    QByteArray Request;        // the bytes sent
    // Sent ahead of the request, with its own writer pause, and answered by
    // nothing (a write that the request reads back); empty: none.
    QByteArray Ahead;
    QList<TAnswerForm> Forms;  // the answers it accepts
    // Answers to other requests that the device may still send (a late or
    // doubled answer to an earlier step): dropped whole, never taken.
    QList<TAnswerForm> Foreign;
    // The answer (of Forms[form]) confirms this request; false: it answers
    // another one and is dropped. Empty: every well-formed answer confirms.
    std::function<bool(int form, const QByteArray &frame)> Confirms;
    // It may be sent again after a time-out (the device is not harmed by it
    // twice). A request that may not names its recovery where it has one.
    bool Repeatable = true;
    // Shown in the log in place of the request's bytes (a secret inside).
    QString LogText;
    // Binary answers whose data may hold a header's bytes: a header inside a frame
    // shows it cut only when the answer it begins is whole and well formed there; one
    // whose answer has begun and is not yet whole makes the frame settle (taken once
    // the line is quiet, or dropped once that answer is whole).
    bool InnerAnswerMustBeWhole = false;
    // Its writer pause is the quiet time on the line before the write (counted from
    // the last byte received or sent), not the time since the send.
    bool AfterQuiet = false;
    // The device sends an answer's bytes back to back: a begun answer is not
    // joined across a pause on the line longer than this (ms); the part before
    // the pause is dropped as cut. 0: answers are joined across any pause.
    int MaxGapMs = 0;
    // MaxGapMs of a device that writes each answer whole: three characters' time on
    // the open port and a margin for its driver.
    static int BackToBackGapMs();
};

// What the bytes that came after a request hold for it.
struct TAnswerScan {
    enum TKind {
        Nothing,    // no answer has begun: every byte looked at can be dropped
        Begun,      // an answer has begun and is not yet whole (Rest more bytes at most)
        Settling,   // a whole answer that can still become a longer one: taken once the line is quiet
        Taken       // Frame is the answer (of Forms[Form])
    };
    TKind Kind = Nothing;
    int Form = -1;
    QByteArray Frame;
    int Start = 0;     // where the answer (begun, settling or taken) starts
    int Consumed = 0;  // bytes from the start of the input that are done with
    int Rest = 0;      // Begun: the bytes still to come of the longest answer it can become
    QStringList Notes; // dropped answers and why, for the log
    int Damaged = 0;   // answers of this request dropped as damaged (malformed, cut, bytes after)
    // Whole, well-formed answers of this request's forms dropped as confirming another
    // request (an acknowledgement of what was not asked: a damaged request the device took).
    QList<QByteArray> Others;
};

// Looks at the bytes that came after the request (in order). lineQuiet: the
// line has been quiet since the last of them long enough that nothing follows.
TAnswerScan ScanAnswer(const TExchange &x, const QByteArray &in, bool lineQuiet);
// As above, with the pauses on the line (x.MaxGapMs): offsets in `in` of the bytes
// that follow one, in.size() for one after the last byte. No answer spans a pause.
TAnswerScan ScanAnswer(const TExchange &x, const QByteArray &in, bool lineQuiet, const QList<int> &pauses);

// The exchange a link awaits: sent through the one serial link, its answers
// looked for in the link's receive ring.
class TExchangeLink {
public:
    // Sends the request (as a request: what came before it answers nothing of it).
    void Send(const TExchange &x);
    // The exchange awaited: its answer if whole. The ring's bytes that are done
    // with are dropped; a settling answer is looked at again once the line is
    // quiet (rerun is called then, outside the current handler).
    TAnswerScan Take(const std::function<void()> &rerun = {});
    // The request was given up (its time-out): a late answer to it belongs to none.
    void GiveUp();
    // The answer taken has a further part that comes with no request of its own
    // (a status, then its data): the exchange's answers are awaited again.
    void AwaitMore() { m_awaiting = true; }
    // The answer taken is followed by another that comes with no request of its own and
    // has forms of its own (a status, then the data it announced): x is awaited from the
    // bytes after the answer taken, nothing is sent.
    void Await(const TExchange &x)
    {
        m_x = x;
        m_awaiting = true;
    }
    // The answer was taken: the exchange is done.
    void Done() { m_awaiting = false; }
    // The answer taken is passed over and the exchange awaited again (a refusal
    // with the positive answer right behind it).
    void Resume() { m_awaiting = true; }
    bool Awaiting() const { return m_awaiting; }
    const TExchange &Current() const { return m_x; }
    // Times the current request went out (1 after the first Send of it).
    int Sends() const { return m_sends; }
    // Quiet time after the last received byte that ends a settling answer.
    static int QuietMs();
    // Its margin for the port's reads beyond three characters' time (20 ms; a test whose
    // stand-in writes each answer whole at once may shorten it).
    static int QuietMarginMs;

private:
    TExchange m_x;
    bool m_awaiting = false;
    int m_sends = 0;
    bool m_rerunQueued = false;
    bool m_pauseCheckQueued = false;
};

// Byte-form helpers for WellFormed checks.
bool AllHexDigits(const QByteArray &bytes);
std::uint8_t XorOf(const QByteArray &bytes, int from, int to);  // bytes [from, to)
