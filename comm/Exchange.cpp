#include "comm/Exchange.h"
#include <algorithm>
#include <QTimer>
#include "comm/LineWatch.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/MyTools.h"

int TAnswerForm::LengthOf(const QByteArray &head) const
{
    if (FixedLength > 0) return FixedLength;
    return Length ? Length(head) : -1;
}

bool AllHexDigits(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

std::uint8_t XorOf(const QByteArray &bytes, int from, int to)
{
    std::uint8_t x = 0;
    for (int i = std::max(0, from); i < std::min<int>(to, int(bytes.size())); ++i) x ^= std::uint8_t(bytes[i]);
    return x;
}

namespace {
enum class TFit { None, Partial, Malformed, Whole };

struct TFormAt {
    TFit fit = TFit::None;
    int length = 0;  // Whole/Malformed: the frame's length; Partial: bytes still to come at most
};

// A form's header begins at `at`: its Begin is there whole and the length it gives is known.
bool HeaderAt(const TAnswerForm &f, const QByteArray &in, int at)
{
    const QByteArray head = in.mid(at);
    return head.startsWith(f.Begin) && f.LengthOf(head) > 0;
}

bool InnerAnswerAt(const TExchange &x, const TAnswerForm &f, const QByteArray &in, int q)
{
    if (!HeaderAt(f, in, q)) return false;
    if (!x.InnerAnswerMustBeWhole) return true;
    const QByteArray head = in.mid(q);
    const int len = f.LengthOf(head);
    return len <= head.size() && (!f.WellFormed || f.WellFormed(head.left(len)));
}

// Binary answers: a header inside [from, to) whose answer is not yet whole and may still be.
bool AnyInnerAnswerBegun(const TExchange &x, const QByteArray &in, int from, int to)
{
    for (int q = from; q < to; ++q)
        for (const QList<TAnswerForm> *forms : {&x.Forms, &x.Foreign})
            for (const TAnswerForm &f : *forms)
                if (HeaderAt(f, in, q) && f.LengthOf(in.mid(q)) > in.size() - q) return true;
    return false;
}

bool AnyHeaderInside(const TExchange &x, const QByteArray &in, int from, int to)
{
    for (int q = from; q < to; ++q) {
        for (const TAnswerForm &f : x.Forms)
            if (InnerAnswerAt(x, f, in, q)) return true;
        for (const TAnswerForm &f : x.Foreign)
            if (InnerAnswerAt(x, f, in, q)) return true;
    }
    return false;
}

TFormAt FitAt(const TExchange &x, const TAnswerForm &f, const QByteArray &in, int at)
{
    TFormAt r;
    const QByteArray head = in.mid(at);
    const int have = int(head.size());
    if (f.Begin.isEmpty()) return r;
    if (have < f.Begin.size()) {
        if (f.Begin.startsWith(head)) {
            r.fit = TFit::Partial;
            r.length = std::max(1, f.LongestLength() - have);
        }
        return r;
    }
    if (!head.startsWith(f.Begin)) return r;
    const int len = f.LengthOf(head);
    if (len < 0) return r;
    if (len == 0 || len > have) {
        // Another answer's header after it: this one was cut short.
        if (AnyHeaderInside(x, in, at + 1, int(in.size()))) return r;
        r.fit = TFit::Partial;
        r.length = std::max(1, (len > 0 ? len : f.LongestLength()) - have);
        return r;
    }
    const QByteArray frame = head.left(len);
    r.length = len;
    // A frame inside which another answer's header begins was cut short: the
    // bytes after the cut belong to that answer.
    const bool cut = AnyHeaderInside(x, in, at + 1, at + len);
    r.fit = (!cut && (!f.WellFormed || f.WellFormed(frame))) ? TFit::Whole : TFit::Malformed;
    return r;
}

bool CanBeginAt(const TExchange &x, const QByteArray &in, int at)
{
    for (const QList<TAnswerForm> *forms : {&x.Forms, &x.Foreign})
        for (const TAnswerForm &f : *forms) {
            if (f.Begin.isEmpty()) continue;
            const QByteArray head = in.mid(at, f.Begin.size());
            if (f.Begin.startsWith(head)) return true;
        }
    return false;
}
}  // namespace

TAnswerScan ScanAnswer(const TExchange &x, const QByteArray &in, bool lineQuiet)
{
    TAnswerScan r;
    const int n = int(in.size());
    int pos = 0;
    while (pos < n) {
        int p = pos;
        while (p < n && !CanBeginAt(x, in, p)) ++p;
        if (p >= n) break;

        int ours = -1, oursLen = 0, oursMalformed = 0;
        int foreignLen = 0;
        int partialRest = 0;
        bool partial = false;
        for (int i = 0; i < x.Forms.size(); ++i) {
            const TFormAt a = FitAt(x, x.Forms[i], in, p);
            if (a.fit == TFit::Whole && ours < 0) {
                ours = i;
                oursLen = a.length;
            } else if (a.fit == TFit::Partial) {
                partial = true;
                partialRest = std::max(partialRest, a.length);
            } else if (a.fit == TFit::Malformed) {
                ++oursMalformed;
            }
        }
        for (const TAnswerForm &f : x.Foreign) {
            const TFormAt a = FitAt(x, f, in, p);
            if (a.fit == TFit::Whole) {
                foreignLen = std::max(foreignLen, a.length);
            } else if (a.fit == TFit::Partial) {
                partial = true;
                partialRest = std::max(partialRest, a.length);
            }
        }
        // The longest whole answer at this place says what it is.
        if (foreignLen > 0 && foreignLen >= oursLen) {
            r.Notes << QStringLiteral("%1: an answer of another request dropped (%2 bytes)").arg(x.Name).arg(foreignLen);
            pos = p + foreignLen;
            r.Consumed = pos;
            continue;
        }
        if (ours >= 0 && x.Forms[ours].QuietAfter && x.Forms[ours].AnswerMayFollow && p + oursLen < n) {
            TFit next = TFit::None;
            for (const QList<TAnswerForm> *forms : {&x.Forms, &x.Foreign})
                for (const TAnswerForm &f : *forms) {
                    const TFit fit = FitAt(x, f, in, p + oursLen).fit;
                    if (fit == TFit::Whole || (fit == TFit::Partial && next != TFit::Whole)) next = fit;
                }
            if (next == TFit::Partial && !lineQuiet) {
                // What follows may still become a whole answer: this one waits for it.
                r.Kind = TAnswerScan::Begun;
                r.Start = p;
                r.Consumed = p;
                r.Rest = 1;
                return r;
            }
            if (next != TFit::Whole) {
                r.Notes << QStringLiteral("%1: an answer with bytes right after it dropped").arg(x.Name);
                ++r.Damaged;
                pos = p + 1;
                r.Consumed = pos;
                continue;
            }
        } else if (ours >= 0 && x.Forms[ours].QuietAfter) {
            if (p + oursLen < n) {
                r.Notes << QStringLiteral("%1: an answer with bytes right after it dropped").arg(x.Name);
                ++r.Damaged;
                pos = p + 1;
                r.Consumed = pos;
                continue;
            }
            if (!lineQuiet) {
                r.Kind = TAnswerScan::Settling;
                r.Form = ours;
                r.Start = p;
                r.Consumed = p;
                return r;
            }
        }
        if (ours >= 0) {
            // A longer answer can begin here: bytes right after this one that begin
            // no answer go on with that longer one (cut later), not after this one.
            bool longer = false;
            for (const QList<TAnswerForm> *forms : {&x.Forms, &x.Foreign})
                for (const TAnswerForm &f : *forms)
                    if (f.LongestLength() > oursLen && in.mid(p).startsWith(f.Begin)) longer = true;
            if (longer && !partial && p + oursLen < n && !CanBeginAt(x, in, p + oursLen)) {
                r.Notes << QStringLiteral("%1: a cut answer dropped").arg(x.Name);
                ++r.Damaged;
                pos = p + 1;
                r.Consumed = pos;
                continue;
            }
            if (partial && p + oursLen < n) {
                // Bytes after it go on with a longer answer: it is that answer's start.
                r.Kind = TAnswerScan::Begun;
                r.Start = p;
                r.Consumed = p;
                r.Rest = partialRest;
                return r;
            }
            // Binary data may hold a header's bytes: where the answer it would begin is
            // not yet whole, this one is taken once that can no longer come (a quiet line).
            if (x.InnerAnswerMustBeWhole && !lineQuiet && AnyInnerAnswerBegun(x, in, p + 1, p + oursLen)) {
                r.Kind = TAnswerScan::Settling;
                r.Form = ours;
                r.Start = p;
                r.Consumed = p;
                return r;
            }
            if (partial && !lineQuiet) {
                // It may still become a longer answer: taken once the line is quiet.
                r.Kind = TAnswerScan::Settling;
                r.Form = ours;
                r.Start = p;
                r.Consumed = p;
                return r;
            }
            const QByteArray frame = in.mid(p, oursLen);
            if (!x.Confirms || x.Confirms(ours, frame)) {
                r.Kind = TAnswerScan::Taken;
                r.Form = ours;
                r.Frame = frame;
                r.Start = p;
                r.Consumed = p + oursLen;
                return r;
            }
            r.Notes << QStringLiteral("%1: an answer that confirms another request dropped (%2)")
                           .arg(x.Name, x.Forms[ours].Name);
            r.Others << frame;
            pos = p + oursLen;
            r.Consumed = pos;
            continue;
        }
        if (partial) {
            // A later whole answer means this one was cut.
            TAnswerScan later = ScanAnswer(x, in.mid(p + 1), lineQuiet);
            if (later.Kind == TAnswerScan::Taken || later.Kind == TAnswerScan::Settling) {
                r.Notes << QStringLiteral("%1: a cut answer dropped (%2 bytes)").arg(x.Name).arg(later.Start + 1);
                r.Notes << later.Notes;
                later.Notes = r.Notes;
                later.Others = r.Others + later.Others;
                later.Damaged += r.Damaged + 1;
                later.Start += p + 1;
                later.Consumed += p + 1;
                return later;
            }
            r.Kind = TAnswerScan::Begun;
            r.Start = p;
            r.Consumed = p;
            r.Rest = partialRest;
            return r;
        }
        if (oursMalformed > 0) {
            r.Notes << QStringLiteral("%1: a damaged answer dropped").arg(x.Name);
            ++r.Damaged;
        }
        pos = p + 1;
        r.Consumed = pos;
    }
    r.Consumed = n;
    return r;
}

TAnswerScan ScanAnswer(const TExchange &x, const QByteArray &in, bool lineQuiet, const QList<int> &pauses)
{
    // The bytes before each pause are looked at alone, the line quiet after them:
    // an answer begun there and not whole was cut.
    TAnswerScan r;
    QStringList notes;
    int damaged = 0;
    int from = 0;
    QList<int> at = pauses;
    std::sort(at.begin(), at.end());
    for (const int q : at) {
        if (q <= from || q > in.size()) continue;
        TAnswerScan s = ScanAnswer(x, in.mid(from, q - from), true);
        notes << s.Notes;
        damaged += s.Damaged;
        if (s.Kind == TAnswerScan::Taken) {
            s.Start += from;
            s.Consumed += from;
            s.Notes = notes;
            s.Damaged = damaged;
            return s;
        }
        if (s.Kind == TAnswerScan::Begun) {
            notes << QStringLiteral("%1: an answer cut by a pause on the line dropped (%2 bytes)").arg(x.Name).arg(q - from - s.Start);
            ++damaged;
        }
        from = q;
    }
    r = ScanAnswer(x, in.mid(from), lineQuiet);
    r.Start += from;
    r.Consumed += from;
    r.Notes = notes + r.Notes;
    r.Damaged += damaged;
    return r;
}

// ---- the link's awaited exchange -------------------------------------------

int TExchangeLink::QuietMarginMs = 20;

int TExchangeLink::QuietMs()
{
    // Three characters' time on the line and a margin for the port's reads.
    const int chars = SerialPort && SerialPort->Comm().Opened() ? LineMs(SerialPort->Comm(), 3) : 4;
    return chars + QuietMarginMs;
}

int TExchange::BackToBackGapMs()
{
    const bool open = SerialPort && SerialPort->Comm().Opened();
    return (open ? LineMs(SerialPort->Comm(), 3) : 4) + 100;
}

void TExchangeLink::Send(const TExchange &x)
{
    const bool same = m_x.Request == x.Request && m_x.Ahead == x.Ahead && m_x.Name == x.Name;
    m_sends = same && m_sends > 0 ? m_sends + 1 : 1;
    m_x = x;
    m_awaiting = true;
    // A look queued on a port that has gone since (lost, reopened) never runs:
    // each send may queue its own.
    m_rerunQueued = false;
    m_pauseCheckQueued = false;
    if (!SerialPort) return;
    if (x.Ahead.isEmpty()) {
        SerialPort->SendRequest(x.Request, x.AfterQuiet);
        return;
    }
    SerialPort->SendRequest(x.Ahead, x.AfterQuiet);
    SerialPort->SendRequestQueued(x.Request);
}

void TExchangeLink::GiveUp()
{
    m_awaiting = false;
}

TAnswerScan TExchangeLink::Take(const std::function<void()> &rerun)
{
    TAnswerScan r;
    if (!SerialPort) return r;
    TSerialPort &sp = *SerialPort;
    if (!m_awaiting) {
        // No request is awaited: what comes answers none (a late answer to one given up).
        if (const int n = sp.Available(); n > 0) {
            LogLine(QStringLiteral("%1: %2 bytes after the exchange ended dropped").arg(m_x.Name).arg(n));
            sp.DropAll();
        }
        return r;
    }
    const QByteArray in = Unread(sp);
    const bool quiet = sp.MsSinceInput() >= QuietMs() && sp.PortInput().isEmpty();
    r = m_x.MaxGapMs > 0 ? ScanAnswer(m_x, in, quiet, sp.PausesInUnread(m_x.MaxGapMs)) : ScanAnswer(m_x, in, quiet);
    for (const QString &note : r.Notes) LogLine(note);
    if (r.Consumed > 0) sp.SetTail(TSerialPort::RingAdd(sp.Tail(), std::min<int>(r.Consumed, sp.Available())));
    if (r.Kind == TAnswerScan::Taken) m_awaiting = false;
    if (r.Kind == TAnswerScan::Settling && rerun && !m_rerunQueued) {
        m_rerunQueued = true;
        const QByteArray request = m_x.Request;
        QTimer::singleShot(QuietMs(), Qt::PreciseTimer, &sp, [this, rerun, request] {
            m_rerunQueued = false;
            if (m_awaiting && m_x.Request == request && SerialPort) SerialPort->RunAsHandler(rerun);
        });
    }
    if (r.Kind == TAnswerScan::Begun && m_x.MaxGapMs > 0 && rerun && !m_pauseCheckQueued) {
        // Looked at again once a pause longer than the bound may have come: a
        // begun answer that nothing followed then was cut.
        m_pauseCheckQueued = true;
        const QByteArray request = m_x.Request;
        const int due = int(std::max<qint64>(1, m_x.MaxGapMs + 1 - sp.MsSinceInput()));
        QTimer::singleShot(due, Qt::PreciseTimer, &sp, [this, rerun, request] {
            m_pauseCheckQueued = false;
            if (!m_awaiting || m_x.Request != request || !SerialPort) return;
            SerialPort->RunAsHandler([rerun] {
                SerialPort->NoteLineIdle();
                rerun();
            });
        });
    }
    return r;
}
