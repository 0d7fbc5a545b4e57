// KV-6 notification page: four telephone numbers with their zones and messages, the
// dialling queues, the two pager messages and the pager dialog. The grid rules are
// the KV-10 editor's (kv10/Dane10Notify.cpp) over the KV-6 shape.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/PagerKeys.h"
#include "core/Teksty.h"
#include "kv10/Dane10Import.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitPager.h"
#include "kv5kv6/UnitDane6.h"

namespace {
constexpr int Numbers = 4, Zones = 2, Messages = 2;
}

kv10::TNotifyShape TFormKV6::NotifyShape()
{
    kv10::TNotifyShape s;
    s.Numbers = Numbers;
    s.Zones = Zones;
    s.Messages = Messages;
    s.NewerPhone = &TFormKV6::NewerPhone;
    s.PhoneTooLong = &TFormDn::PhoneTooLong;
    // Upper case first: a is dropped, b to f are the digits B to F.
    s.PhoneKey = [](TKeyChar &k) {
        k = k.toUpper();
        const char16_t u = k.unicode();
        return u >= 123 || PhoneDigits.contains(QChar(u));
    };
    return s;
}

void TFormKV6::BuildNotificationPage()
{
    auto *lay = new QVBoxLayout(TabSheetTel);
    BuildZoneStrip(lay, Zones * 31 - 1, Tekst(txt::dnCodesZone));

    SG_tel = kv10::BuildTelGrid(TabSheetTel, NotifyShape());
    lay->addWidget(SG_tel);

    auto *mid = new QHBoxLayout;
    GroupBoxTel = kv10::BuildDiallingBox(TabSheetTel, SE_kol, SE_powt);
    GroupBoxTel->setObjectName(QStringLiteral("GroupBoxTel"));
    mid->addWidget(GroupBoxTel);
    BitBtn6 = new TButton(TabSheetTel, QStringLiteral("Pager"));
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    mid->addWidget(BitBtn6, 0, Qt::AlignBottom);
    mid->addStretch();
    lay->addLayout(mid);

    auto *low = new QHBoxLayout;
    SG_KomPg = kv10::BuildPagerGrid(TabSheetTel, Messages);
    low->addWidget(SG_KomPg, 0, Qt::AlignTop);
    SE_kol->OnChange = [this](TObject *s) { SE_kolChange(s); };
    SE_powt->OnChange = [this](TObject *s) { SE_powtChange(s); };
    FinishNotifyPage(low, NotifyShape());
    low->addStretch();
    lay->addLayout(low);
    lay->addStretch();
}
