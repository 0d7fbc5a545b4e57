/*
 * Stores a help number as a dynamic property on the widget itself and climbs the parent chain to
 * the nearest non-zero one.
 */
#include "platform/HelpContext.h"
#include <QVariant>
#include <QWidget>

namespace {
constexpr char kProperty[] = "T10HelpContext";
}

void SetHelpContext(QWidget *w, int context)
{
    if (w) w->setProperty(kProperty, context);
}

int HelpContextOf(const QWidget *w)
{
    return w ? w->property(kProperty).toInt() : 0;
}

int FindHelpContext(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (const int c = HelpContextOf(w)) return c;
    return 0;
}
