/*
 * Runs one handler when the event loop is about to block and something that counts has happened
 * since the last pass. An application-wide filter marks the driver dirty, aboutToBlock posts a
 * low-priority event to it, and the delivery of that event calls the handler. Install needs an
 * existing application object and replaces an earlier handler.
 */
#include "shell/AppIdle.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace {
const QEvent::Type IdleEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TIdleDriver : public QObject {
public:
    explicit TIdleDriver(std::function<void()> h) : m_handler(std::move(h))
    {
        qApp->installEventFilter(this);
        if (auto *d = QAbstractEventDispatcher::instance())
            connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &TIdleDriver::AboutToBlock);
    }
    ~TIdleDriver() override { qApp->removeEventFilter(this); }

    bool running = false;
    unsigned long passes = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        // The handler may itself cause repaints and layouts; counting those would let each pass
        // start the next one.
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::LayoutRequest:
            break;
        case QEvent::Timer:
            // Only timers that run our code count; Qt's own (a caret's blink, an
            // animation) change nothing the handler looks at.
            if (qobject_cast<QTimer *>(o) || o->inherits("QSingleShotTimer")) m_dirty = true;
            break;
        default:
            if (e->type() != IdleEvent) m_dirty = true;
        }
        return QObject::eventFilter(o, e);
    }

    bool event(QEvent *e) override
    {
        if (e->type() != IdleEvent) return QObject::event(e);
        m_posted = false;
        if (running) return true;
        // Cleared before the call, so that events which count and arrive during the handler ask
        // for another pass.
        m_dirty = false;
        running = true;
        ++passes;
        try {
            m_handler();
        } catch (...) {
            // Left true, this flag would block all later passes.
            running = false;
            throw;
        }
        running = false;
        return true;
    }

private:
    void AboutToBlock()
    {
        if (m_dirty && !m_posted && !running) {
            m_posted = true;
            QCoreApplication::postEvent(this, new QEvent(IdleEvent), Qt::LowEventPriority);
        }
    }

    std::function<void()> m_handler;
    // True from the start, so the first pass needs no event.
    bool m_dirty = true;
    bool m_posted = false;
};

TIdleDriver *g_driver = nullptr;
}

namespace AppIdle {
void Install(std::function<void()> handler)
{
    Remove();
    g_driver = new TIdleDriver(std::move(handler));
}
void Remove()
{
    delete g_driver;
    g_driver = nullptr;
}
bool Running() { return g_driver && g_driver->running; }
unsigned long Passes() { return g_driver ? g_driver->passes : 0; }
}
