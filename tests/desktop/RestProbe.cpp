/*
 * Measures how busy the program is while its event loop runs. A watch reads the counters, runs a
 * nested loop for a set time and takes the differences, while an application-wide event filter
 * records events, timer firings and captions. Settling repeats such watches until the program has
 * calmed down. The records live in the probe and are cleared at the start of each watch, so
 * watches must not be nested.
 */
#include "tests/desktop/RestProbe.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <algorithm>
#include <sys/resource.h>
#include "shell/AppIdle.h"
#include "shell/Unit1.h"
#include "tests/desktop/DesktopSession.h"

long long OwnCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time are each cut down to whole milliseconds: 1 s and 234567 µs give 1234.
    auto ms = [](const timeval &t) { return static_cast<long long>(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

QString TRestSample::Describe() const
{
    // arg() fills the lowest-numbered marker left, so %6 takes the last argument, timerRuns,
    // although it stands second in the text.
    QString s = QStringLiteral("%1 ms: %2 idle passes (%6 timer runs), cpu %3 ms (display %4 ms, window manager %5 ms)")
                    .arg(ms)
                    .arg(passes)
                    .arg(cpuMs)
                    .arg(serverCpuMs)
                    .arg(wmCpuMs)
                    .arg(timerRuns);
    // The first caption is the one at the start, so only a second entry means a change.
    if (captions.size() > 1) s += QStringLiteral(", caption changes: ") + captions.mid(0, 6).join(QStringLiteral(" | "));
    if (!timerFaults.isEmpty()) s += QStringLiteral(", timers: ") + timerFaults.join(QStringLiteral("; "));
    if (passes && !events.isEmpty()) s += QStringLiteral(", events: ") + events.mid(0, 8).join(QStringLiteral(", "));
    return s;
}

TRestProbe::TRestProbe() { m_end.setSingleShot(true); }

TRestProbe::~TRestProbe() { qApp->removeEventFilter(this); }

bool TRestProbe::eventFilter(QObject *o, QEvent *e)
{
    // The filter stays installed between watches; this flag keeps it from recording then.
    if (!m_watching) return false;
    // The event is swallowed, so QTimer never handles it and would not end its single shot by
    // itself. Without the stop() here it would go on firing.
    if (o == &m_end && e->type() == QEvent::Timer) {
        // The watch's own end wakes nothing else: the idle handler never sees it.
        m_end.stop();
        if (m_loop) m_loop->quit();
        return true;
    }
    switch (e->type()) {
    case QEvent::Paint: case QEvent::UpdateRequest: case QEvent::UpdateLater: case QEvent::LayoutRequest:
        break;
    default:
        QString to = QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') + o->objectName();
        if (o->parent()) to += QStringLiteral(" in ") + QString::fromLatin1(o->parent()->metaObject()->className()) +
                               QLatin1Char(' ') + o->parent()->objectName();
        // Events are counted by text, such as "1 to QTimer Poll in TForm1 Form1" (1 is
        // QEvent::Timer). Objects with the same classes and names share one count.
        ++m_events[QStringLiteral("%1 to %2").arg(int(e->type())).arg(to)];
    }
    if (e->type() == QEvent::Timer) {
        // Timers that run our code: QTimer objects and the one-shot timers of QTimer::singleShot.
        if (qobject_cast<QTimer *>(o) || o->inherits("QSingleShotTimer")) {
            // Keyed by address, with a QPointer that turns null if the timer is deleted. A new
            // timer at a reused address adds to the same count.
            TCount &c = m_timers[o];
            c.object = o;
            ++c.count;
        }
    } else if (e->type() == QEvent::WindowTitleChange && o == Form1) {
        if (m_captions.size() < 50) m_captions << Form1->windowTitle();
    }
    return false;
}

TRestSample TRestProbe::Watch(int ms)
{
    TRestSample s;
    s.ms = ms;
    m_timers.clear();
    m_events.clear();
    m_captions = QStringList{Form1 ? Form1->windowTitle() : QString()};
    // Both ids are taken once, so each difference below concerns one process. A time unknown at
    // both ends gives -1 less -1, which is 0.
    const pid_t server = DesktopSession::ServerPid(), wm = DesktopSession::WindowManagerPid();
    const unsigned long passes = AppIdle::Passes();
    const long long cpu = OwnCpuMs();
    const long long serverCpu = DesktopSession::ProcessCpuMs(server);
    const long long wmCpu = DesktopSession::ProcessCpuMs(wm);
    // Installed last, this filter sees every event before the idle handler's does.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    QEventLoop loop;
    m_loop = &loop;
    m_watching = true;
    m_end.start(ms);
    // Blocks until the event filter sees m_end fire and quits the loop. m_loop points to a local
    // object and is therefore cleared straight afterwards.
    loop.exec();
    m_watching = false;
    m_loop = nullptr;
    s.passes = AppIdle::Passes() - passes;
    s.cpuMs = OwnCpuMs() - cpu;
    s.serverCpuMs = DesktopSession::ProcessCpuMs(server) - serverCpu;
    s.wmCpuMs = DesktopSession::ProcessCpuMs(wm) - wmCpu;
    s.captions = m_captions;
    for (auto it = m_events.cbegin(); it != m_events.cend(); ++it) s.events << QStringLiteral("%1x %2").arg(it.value()).arg(it.key());
    // Each entry starts with its count, as in "12x 1 to ...", so the text before the first x is
    // the sort key. Entries with equal counts come in no fixed order.
    std::sort(s.events.begin(), s.events.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char('x'), 0, 0).toInt() > b.section(QLatin1Char('x'), 0, 0).toInt();
    });
    // Summed over all one-shot timers together, not kept for each one.
    int oneShots = 0;
    for (const TCount &c : std::as_const(m_timers)) {
        s.timerRuns += c.count;
        // Null for a deleted timer and for the internal object of QTimer::singleShot; both are
        // counted as one-shots below.
        auto *t = qobject_cast<QTimer *>(c.object.data());
        const QString name = !c.object ? QStringLiteral("(freed timer)")
                             : c.object->objectName().isEmpty()
                                 ? QString::fromLatin1(c.object->parent() ? c.object->parent()->metaObject()->className()
                                                                         : c.object->metaObject()->className())
                                 : c.object->objectName();
        if (t && !t->isSingleShot()) {
            // A repeating timer fires at most once per interval; none of ours repeats at once.
            const int allowed = t->interval() > 0 ? ms / t->interval() + 1 : 1;
            // In a watch of 400 ms a 100 ms timer may fire 400 / 100 + 1 = 5 times; the sixth is a
            // fault. A timer with interval 0 may fire once.
            if (c.count > allowed)
                s.timerFaults << QStringLiteral("%1 (%2 ms) fired %3 times").arg(name).arg(t->interval()).arg(c.count);
        } else {
            oneShots += c.count;
        }
    }
    // At rest no one-shot timer re-arms itself.
    if (oneShots > 2) s.timerFaults << QStringLiteral("%1 one-shot timers fired").arg(oneShots);
    return s;
}

bool TRestProbe::Settle(TRestSample *last, int spellMs, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    // Two quiet spells in a row: on a loaded machine one can pass before the
    // work of the last command has had its turn.
    for (int quiet = 0;;) {
        *last = Watch(spellMs);
        // A restless spell sets the count back to 0, so the two quiet ones must follow each other.
        // With the default spell the earliest success comes after about 500 ms.
        quiet = last->Quiet() ? quiet + 1 : 0;
        if (quiet == 2) return true;
        // Checked only after a spell, so *last is always filled and the total time may pass the
        // bound by up to one spell.
        if (clock.elapsed() > boundMs) return false;
    }
}
