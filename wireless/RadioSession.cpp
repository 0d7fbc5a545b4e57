#include "wireless/RadioSession.h"
#include <algorithm>
#include <QTimer>
#include "comm/CommHost.h"
#include "comm/LineWatch.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "core/WindowHost.h"

TExchangeLink RadioLink;
TRadioSession *TRadioSession::s_attached = nullptr;

namespace {
void SetResponseInterval(int ms)
{
    CallHost(SessionHost().SetTimeoutInterval, ms);
}

bool SameSerialBits(const TRemoteRecord &a, const TRemoteRecord &b)
{
    return (a[0] & 0x0F) == (b[0] & 0x0F) && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Beyond an answer's line time, the time the receiver may take to begin it.
constexpr int kLearnAnswerMarginMs = 20;
}  // namespace

TRadioSession::TRadioSession(QObject *parent) : QObject(parent)
{
    m_retryWait = new QTimer(this);
    m_retryWait->setSingleShot(true);
    m_retryWait->setTimerType(Qt::PreciseTimer);
    connect(m_retryWait, &QTimer::timeout, this, [this] { ResponseTimeout(); });
}

TRadioSession::~TRadioSession()
{
    if (s_attached == this) Detach();
}

void TRadioSession::Attach()
{
    if (!SerialPort) return;
    TLinkRouteHandler h;
    h.Active = [this] { return Active(); };
    h.Run = [this](const QByteArray &) { HandleAnswer(); };
    SerialPort->SetRoute(TLinkRoute::RadioWindow, h);
    s_attached = this;
    RadioLink.GiveUp();
}

void TRadioSession::Detach()
{
    m_retryWait->stop();
    RadioLink.GiveUp();
    if (s_attached != this) return;
    s_attached = nullptr;
    if (SerialPort) SerialPort->ClearRoute(TLinkRoute::RadioWindow);
}

void TRadioSession::Caption(int label, const QString &t) const
{
    if (m_host.Caption) m_host.Caption(label, t);
}

// ---------------------------------------------------------------------------
// link

void TRadioSession::RequestRecord(int n)
{
    if (n < 0 || n > RemoteLastRecord) {
        const auto next = [this] {
            // Confirming a read: the first record whose two readings have not agreed.
            if (m_confirming && !WritePass) {
                for (int k = 0; k <= RemoteLastRecord; ++k)
                    if (!m_agreed[k]) return k;
                return -1;
            }
            const int flag = WritePass ? rr::InSync : rr::Read;
            for (int k = 0; k <= RemoteLastRecord; ++k)
                if (RemoteRec(k)[std::size_t(flag)] == 0) return k;
            return -1;
        };
        n = next();
        if (n < 0 && !WritePass && !PassDone && ConfirmAfterDamage(RemoteLastRecord)) n = next();
        if (n < 0) {
            PassDone = true;
            if (!WritePass) {
                Call(m_host.ShowRemoteList);
                Call(m_host.ShowChannels);
                ResultMessage = Tekst(txt::wrOdczytanoDane);
                CallHost(WindowHost().ShowDeferredMessage);
            }
            return;
        }
    }
    if (!SerialPort || !Ask(n)) return;
    RadioLink.Send(RadioReadExchange(n));
    Caption(1, QStringLiteral("Read:") + QString::number(n));
}

void TRadioSession::WriteRecord(int n)
{
    if (n < 0 || n > RemoteLastRecord) {
        n = -1;
        for (int k = 0; k <= RemoteLastRecord && n < 0; ++k)
            if (RemoteRec(k)[rr::InSync] == 0 && RemoteRec(k)[rr::Read] != 0) n = k;
        if (n < 0) {
            Cancel();
            WritePass = false;
            return;
        }
    }
    if (!SerialPort || !Ask(n)) return;
    // The write and, behind it, its read-back.
    RadioLink.Send(RadioWriteExchange(n, RemoteRec(n).data()));
    ++m_writesSent;
    Caption(1, QStringLiteral("Write:") + QString::number(n));
}

bool TRadioSession::Ask(int n)
{
    m_begunWaited = false;
    m_twinEnd.invalidate();
    if (PassDone) return true;  // the rest poll: no bound
    if (m_asks.size() != RemoteRecordCount) m_asks = QList<int>(RemoteRecordCount, 0);
    // In a write pass a record goes with its read-back: twice the requests.
    if (++m_asks[n] > RadioAttempts * (WritePass ? 2 : 1)) {
        FailPass();
        return false;
    }
    return true;
}

void TRadioSession::FailPass()
{
    RadioLink.GiveUp();
    CallHost(SessionHost().StopTimeout);
    m_retryWait->stop();
    const bool write = WritePass;
    const bool times = TimesPass;
    // Every write that went out may be in the receiver, confirmed or not.
    const bool someWritten = write && m_writesSent > 0;
    if (!write) RemoteTable = m_before;  // nothing of a pass that did not end is taken
    // Times not confirmed: the grid keeps them as typed, marked as not the receiver's.
    if (write && times) std::copy_n(m_before[0].begin(), 4, RemoteRec(0).begin());
    PassDone = true;
    WritePass = false;
    TimesPass = false;
    m_confirming = false;
    m_endReported = true;
    Enable(m_host.ReadEnabled, true);
    Enable(m_host.WriteEnabled, true);
    CommState = stop_;
    Call(m_host.ShowRemoteList);
    if (!(write && times)) Call(m_host.ShowChannels);
    const QString why = Tekst(m_damaged ? txt::txBladZapis : txt::wrNieOdpowiada);
    ErrorMessage = why + QLatin1Char('\r') +
                   (!write ? Tekst(txt::wrNieOdczytano)
                           : Tekst(someWritten ? txt::wrZapisanoCzesc : txt::rbNieZapisano));
    // The times are one record: what it holds is unknown, and no remote was written.
    if (write && times) ErrorMessage = why;
    CallHost(WindowHost().ShowDeferredMessage);
}

bool TRadioSession::ConfirmAfterDamage(int last)
{
    if (!m_doubt || m_confirming || WritePass) return false;
    // The sum and the form of an answer cannot show every pair of faults in it (a byte
    // lost and a noise byte in its place, read in one piece after a hold-up): on a line
    // that damaged answers, each record is read once more and kept only when two
    // readings agree.
    LogLine(QStringLiteral("WR: damaged answers seen: every record read again"));
    m_confirming = true;
    m_readings = QList<int>(RemoteRecordCount, 0);
    m_agreed = QList<bool>(RemoteRecordCount, false);
    for (int k = 0; k <= last; ++k) m_readings[k] = 1;
    m_asks = QList<int>(RemoteRecordCount, 0);
    return true;
}

void TRadioSession::HandleAnswer()
{
    if (!SerialPort) return;
    const TAnswerScan r = RadioLink.Take([this] { HandleAnswer(); });
    // Damaged bytes (a cut or malformed answer, or bytes that began none) make every
    // answer of the read doubtful; a whole answer of another request does not.
    const int begun = r.Kind == TAnswerScan::Taken ? r.Start : r.Consumed;
    if (r.Damaged > 0 || (begun > 0 && r.Notes.isEmpty())) m_doubt = true;
    if (r.Kind != TAnswerScan::Taken) {
        if (r.Consumed > 0) m_damaged = true;
        // An answer of another request (a twin, a late one) held the line after the
        // request went out: the receiver takes the request once it has passed.
        if (!r.Notes.isEmpty() && !PassDone) {
            m_twinEnd.start();
            m_begunWaited = false;
            ResponseTimeout();
        }
        return;
    }
    if (!r.Notes.isEmpty()) m_damaged = true;
    Enable(m_host.RestPoll, false);
    CallHost(SessionHost().StopTimeout);
    m_retryWait->stop();
    std::uint8_t a[RadioAnswerLen];
    std::copy_n(reinterpret_cast<const std::uint8_t *>(r.Frame.constData()), RadioAnswerLen, a);
    FourChannel = (a[0] & 0x0F) == 4;  // the code's second digit: 4 or 2 channels
    if (a[0] == raRecord2 || a[0] == raRecord4) RecordAnswer(a);
    else if (m_learning) LearnAnswer(a);  // learning codes and status
    Enable(m_host.RestPoll, true);  // the rest poll counts from the answer
    // The answer awaited next may have come in the same read (a press's code right behind its status).
    if (RadioLink.Awaiting() && SerialPort->Available() > 0) HandleAnswer();
}

void TRadioSession::ResponseTimeout()
{
    if (PassDone || !SerialPort) return;
    const int interval = SessionHost().TimeoutInterval ? SessionHost().TimeoutInterval() : -1;
    if (interval < 0) return;
    TComm64 &port = SerialPort->Comm();
    qint64 since = MsSinceFrameOnLine();
    if (m_twinEnd.isValid()) since = std::min<qint64>(since, m_twinEnd.elapsed() - LineMs(port, RadioRequestLen));
    qint64 wait = interval - since;
    if (wait <= 0 && !m_begunWaited && RadioLink.Awaiting()) {
        // An answer that has begun (or waits whole in the port) is awaited once, for the
        // rest of its line time; one that did not come whole by then is dropped.
        const TAnswerScan s = ScanAnswer(RadioLink.Current(), Unread(*SerialPort) + SerialPort->PortInput(), false);
        if (s.Kind != TAnswerScan::Nothing) {
            m_begunWaited = true;
            wait = BegunAnswerWaitMs(port, std::max(1, s.Rest));
        }
    }
    if (wait > 0) {
        m_retryWait->start(int(wait));
        return;
    }
    RadioLink.GiveUp();
    if (!SerialPort->PortInput().isEmpty() || SerialPort->Available() > 0) m_damaged = m_doubt = true;
    RequestRecord(-1);
}

void TRadioSession::AdvanceGauge()
{
    if (!SerialPort) return;
    SerialPort->G1.Position = std::min(SerialPort->G1.Position + 1, SerialPort->G1.Max);
    SerialPort->G1.Tag = SerialPort->G1.Position;
}

void TRadioSession::RecordAnswer(const std::uint8_t *a)
{
    const int k = RadioRecordNumber(std::uint16_t(a[1] << 8 | a[2]));
    Caption(2, QStringLiteral("Rx:") + QString::number(k));
    if (k >= 0 && k <= RemoteLastRecord) {
        TRemoteRecord &r = RemoteRec(k);
        if (WritePass) {
            const bool same = std::equal(a + 3, a + 9, r.begin());
            if (same) {
                r[rr::InSync] = 1;
                AdvanceGauge();
            } else {
                m_damaged = true;  // the receiver answers, but holds other bytes than were sent
            }
            if (TimesPass && k == 0 && !same) {
                WriteRecord(0);  // the receiver holds other times: written again
                return;
            }
            if (TimesPass && k == 0) {
                PassDone = true;
                WritePass = false;
                TimesPass = false;
                Call(m_host.ShowChannels);
            }
            if (!PassDone) WriteRecord(-1);
            if (PassDone) Call(m_host.ShowRemoteList);
            else Call(m_host.ListLater);
        } else {
            ReadAnswer(k, a);
            if (m_confirming && !PassDone && !m_agreed[k]) {
                // Read once more (or from the first record again): kept when two readings agree.
                RequestRecord(-1);
                if (!PassDone) Call(m_host.ListLater);
                return;
            }
        }
    }
    if (!PassDone) {
        // The next request goes out first; the list follows it. (A write pass has sent
        // its next write with its read-back.)
        if (!WritePass) {
            RequestRecord(-1);
            if (!PassDone) Call(m_host.ListLater);
            else Call(m_host.ShowRemoteList);
        }
    } else if (k != 0 && !m_endReported) {
        m_endReported = true;
        m_confirming = false;
        if (SerialPort) SerialPort->G1.Tag = SerialPort->G1.Position = SerialPort->G1.Max;
        QTimer::singleShot(EndPauseMs, this, [this] {
            Call(m_host.ShowRemoteList);
            ResultMessage = Tekst(txt::wrKoniec);
            Call(m_host.ShowChannels);
            CallHost(WindowHost().ShowDeferredMessage);
            CommState = stop_;
        });
    }
}

void TRadioSession::ReadAnswer(int k, const std::uint8_t *a)
{
    TRemoteRecord &r = RemoteRec(k);
    const bool same = std::equal(a + 3, a + 9, r.begin());
    std::copy(a + 3, a + 9, r.begin());
    UpdateSerial(r);
    if (m_confirming && !PassDone) {
        m_agreed[k] = m_readings[k]++ > 0 && same;
        if (!m_agreed[k]) {
            if (m_readings[k] > 1) m_damaged = true;  // two readings differ: one was damaged
            LogLine(QStringLiteral("WR: record %1 read again with other bytes").arg(k));
            return;
        }
    }
    if (k == 0) {
        if (TimesPass && !PassDone && ConfirmAfterDamage(0)) return;  // read once more before they are taken
        if (TimesPass) {
            PassDone = true;
            Call(m_host.ShowChannels);
            TimesPass = false;
        } else {
            Call(m_host.ShowChannelModes);
        }
    }
    if (m_host.RemoteName) SetRemoteRecordName(r, m_host.RemoteName(r));
    r[rr::LowBattery] = 0;
    r[rr::Read] = 1;
    r[rr::InSync] = 1;
    AdvanceGauge();
    if (k > 0 && RemoteSerial(r) == 0 && !PassDone) {
        // The first empty slot: the receiver's list ends here.
        if (ConfirmAfterDamage(k)) return;  // every record read again, from the first
        for (int j = k; j <= RemoteLastRecord; ++j) {
            RemoteRec(j)[rr::Read] = 1;
            RemoteRec(j)[rr::InSync] = 1;
        }
        Cancel();
    }
}

void TRadioSession::RestTick()
{
    // The rest poll: never inside a pass, nor beside the learning dialog's polls.
    if (!PassDone || WritePass || (m_host.LearnerShowing && m_host.LearnerShowing())) return;
    Caption(2, QString());
    RequestRecord(0);
}

// ---------------------------------------------------------------------------
// passes

void TRadioSession::StartPass()
{
    m_endReported = false;
    m_twinEnd.invalidate();
    m_begunWaited = false;
    m_damaged = false;
    m_doubt = false;
    m_confirming = false;
    m_writesSent = 0;
    m_asks = QList<int>(RemoteRecordCount, 0);
    m_before = RemoteTable;
    m_retryWait->stop();
}

void TRadioSession::StartRead()
{
    if (!PortRSReadyOrSay()) return;
    StartPass();
    CallHost(SessionHost().Line1200None);
    WritePass = false;
    PassDone = false;
    Enable(m_host.ReadEnabled, false);
    SetResponseInterval(200);
    for (auto &r : RemoteTable) r.fill(0);
    CommState = radio_transfer_;
    if (SerialPort) {
        SerialPort->G1.Tag = SerialPort->G1.Position = 0;
        SerialPort->G1.Max = RemoteLastRecord;
    }
    RequestRecord(0);
}

void TRadioSession::StartWrite()
{
    if (!PortRSReadyOrSay()) return;
    StartPass();
    CallHost(SessionHost().Line1200None);
    Enable(m_host.WriteEnabled, false);
    WritePass = true;
    PassDone = false;
    RemoteRec(0)[rr::InSync] = 1;
    CommState = radio_transfer_;
    if (SerialPort) {
        int unsynced = 0;
        for (int n = 1; n <= RemoteLastRecord; ++n) unsynced += RemoteRec(n)[rr::InSync] == 0;
        SerialPort->G1.Tag = SerialPort->G1.Position = 0;
        SerialPort->G1.Max = unsynced;
    }
    WriteRecord(-1);
    SetResponseInterval(600);
}

void TRadioSession::StartTimesRead()
{
    if (!PortRSReadyOrSay()) return;
    StartPass();
    CallHost(SessionHost().Line1200None);
    TimesPass = true;
    RemoteRec(0)[rr::Read] = 0;
    PassDone = false;
    RequestRecord(0);
}

void TRadioSession::StartTimesWrite(const int times[4])
{
    if (!PortRSReadyOrSay()) return;
    StartPass();
    CallHost(SessionHost().Line1200None);
    WritePass = true;
    TRemoteRecord &r = RemoteRec(0);
    for (int c = 1; c <= 4; ++c) {
        const int t = std::clamp(times[c - 1], 1, 255);
        if (c <= 2 || FourChannel) r[std::size_t(4 - c)] = std::uint8_t(t);
    }
    r[rr::InSync] = 0;
    PassDone = false;
    WriteRecord(0);
    TimesPass = true;
    SetResponseInterval(600);
    Caption(1, QStringLiteral("Write:0"));
}

void TRadioSession::Cancel()
{
    Call(m_host.ShowRemoteList);
    Enable(m_host.ReadEnabled, true);
    PassDone = true;
    Enable(m_host.WriteEnabled, true);
    CommState = stop_;
}

// ---------------------------------------------------------------------------
// learning

void TRadioSession::SetLearnHost(const TRadioLearnHost &h)
{
    m_learn = h;
    m_learning = true;
}

void TRadioSession::StartLearning()
{
    LearnStep = 0;
    m_statusAt.invalidate();
    LearnedSlot = -1;  // before the first tick: the name edit touches no record
    RequestNewCode();
}

void TRadioSession::EndLearning()
{
    RadioLink.GiveUp();  // a late answer to the last poll belongs to none
    m_learn = {};
    m_learning = false;
}

void TRadioSession::RequestNewCode()
{
    Caption(1, QStringLiteral("ReadNew (0)"));
    if (!SerialPort) return;
    // A poll never outruns the answer to the one before: while that answer can still
    // come within its line time, or has begun and its rest can still come, the tick
    // sends nothing. A begun answer that did not come whole by then is dropped with
    // the poll that follows (what came before a request answers nothing of it).
    if (MsSinceFrameOnLine() < LineMs(SerialPort->Comm(), RadioAnswerLen) + kLearnAnswerMarginMs) return;
    if (AnswerOnItsWay()) return;
    RadioLink.Send(RadioLearningExchange());
}

void TRadioSession::LearnAnswer(const std::uint8_t *a)
{
    if ((a[0] & 0xF0) == 0xB0) {
        if (a[1] == 0xFF && (LearnStep == 0 || LearnStep == 3)) {
            ++LearnStep;
            m_statusAt.start();
            RadioLink.Await(RadioLearningCodeExchange());  // the press's code follows with no request
        } else if (a[1] == 0x00 && LearnStep != 1 && LearnStep != 4) {
            LearnStep = 6;
        }
        return;
    }
    if ((a[0] & 0xF0) != 0xA0) return;
    if (m_learn.Caption) m_learn.Caption(QStringLiteral("Rx new, f: ") + QString::number(LearnStep));
    if (LearnStep == 1) LearnStep = 2;
    if (LearnStep == 2) {
        std::copy(a + 2, a + 8, RemoteRec(RemoteLearn1).begin());
    } else if (LearnStep == 4) {
        std::copy(a + 2, a + 8, RemoteRec(RemoteLearn2).begin());
        const TRemoteRecord &f = RemoteRec(RemoteLearn1), &s = RemoteRec(RemoteLearn2);
        LearnStep = f[4] == s[4] && f[5] == s[5] ? 3 : 5;
    }
    RemoteRec(RemoteLearn1)[rr::LowBattery] = a[1] == 0xFF ? 1 : 0;
}

void TRadioSession::LearnTick()
{
    const auto say = [this](const QString &t) {
        if (m_learn.Say) m_learn.Say(t);
    };
    switch (LearnStep) {
    case 0:
    case 3:
        RequestNewCode();
        break;
    case 2:
        RequestNewCode();
        say(Tekst(txt::npJeszczeRaz));
        LearnStep = 3;
        break;
    case 1:
    case 4:
        // The code after a press's status never came whole: polling goes on.
        if (m_statusAt.isValid() && m_statusAt.elapsed() >= CodeWaitMs && !AnswerOnItsWay()) {
            LearnStep = LearnStep == 1 ? 0 : 3;
            RadioLink.GiveUp();  // a code that comes later belongs to no press
            RequestNewCode();
        }
        break;
    case 5:
        Evaluate();
        break;
    case 6:
        say(Tekst(txt::npBrakKodu));
        LearnedSlot = -1;
        Enable(m_learn.Timer, false);
        Enable(m_learn.NextEnabled, true);
        break;
    default:
        break;
    }
}

bool TRadioSession::AnswerOnItsWay() const
{
    if (!SerialPort || !RadioLink.Awaiting()) return false;
    // A hold-up of the program may leave an answer unread past its wait: one that waits
    // whole in the port is taken, one begun is awaited while its bytes still come.
    const QByteArray waiting = SerialPort->PortInput();
    const TAnswerScan s = ScanAnswer(RadioLink.Current(), Unread(*SerialPort) + waiting, false);
    // Whole, with bytes still in the port: read next, and taken then.
    if ((s.Kind == TAnswerScan::Taken || s.Kind == TAnswerScan::Settling) && !waiting.isEmpty()) return true;
    return s.Kind != TAnswerScan::Nothing &&
           SerialPort->MsSinceInput() < BegunAnswerWaitMs(SerialPort->Comm(), std::max(1, s.Rest));
}

bool TRadioSession::CounterAdvanced(int first, int second)
{
    const TRemoteRecord &f = RemoteRec(first), &s = RemoteRec(second);
    const int a = f[4] << 8 | f[5], d = s[4] << 8 | s[5];
    if (d > a) return d - a <= 16;
    if (d < a) return 65535 - a + d <= 16;
    return false;
}

int TRadioSession::FindRemote()
{
    for (int n = 1; n <= RemoteLastRecord; ++n)
        if (SameSerialBits(RemoteRec(n), RemoteRec(RemoteLearn1))) return n;
    return 0;
}

int TRadioSession::FindFreeRemoteSlot()
{
    for (int n = 1; n <= RemoteLastRecord; ++n)
        if (IsEmptyCode(RemoteRec(n))) return n;
    return 0;
}

void TRadioSession::Evaluate()
{
    const auto say = [this](const QString &t) {
        if (m_learn.Say) m_learn.Say(t);
    };
    const auto named = [this](const TRemoteRecord &r) {
        if (m_learn.LearnedName && m_host.RemoteName) m_learn.LearnedName(m_host.RemoteName(r));
    };
    Enable(m_learn.Timer, false);
    const TRemoteRecord &first = RemoteRec(RemoteLearn1), &second = RemoteRec(RemoteLearn2);
    if (!std::equal(first.begin(), first.begin() + 4, second.begin()) || !CounterAdvanced(RemoteLearn1, RemoteLearn2)) {
        say(Tekst(txt::npNiezgodne));
        LearnedSlot = -1;
        Enable(m_learn.NextEnabled, true);
        return;
    }
    int k = FindRemote();
    if (k > 0) {
        say(Tekst(txt::npJuzObecny));
        LearnedSlot = k;
        TRemoteRecord &r = RemoteRec(k);
        std::copy(second.begin(), second.begin() + 6, r.begin());
        r[rr::LowBattery] = first[rr::LowBattery];
        r[rr::InSync] = 0;
        UpdateSerial(r);
        named(r);
        Enable(m_learn.NextEnabled, true);
        return;
    }
    k = FindFreeRemoteSlot();
    if (k > 0) {
        TRemoteRecord &r = RemoteRec(k);
        std::copy(first.begin(), first.begin() + 6, r.begin());
        r[0] &= 0x0F;
        r[rr::LowBattery] = first[rr::LowBattery];
        r[rr::Read] = 1;
        r[rr::InSync] = 0;
        r[rr::Deleted] = 0;
        r[rr::New] = 1;
        say(Tekst(txt::npWczytany));
        LearnedSlot = k;
        UpdateSerial(r);
        named(r);
        Enable(m_learn.NextEnabled, true);
        Call(m_host.ShowRemoteList);
        return;
    }
    say(Tekst(txt::npPamiecPelna));
    LearnedSlot = -1;
}
