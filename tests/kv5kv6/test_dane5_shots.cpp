// Screenshots of every page of the KV-5 editor at versions 7 and 10.
#include "tests/kv5kv6/Dane5Fixture.h"
#include "tests/common/Shots.h"

class Dane5Shots : public Dane5Test, public ::testing::WithParamInterface<int> {};

TEST_P(Dane5Shots, EveryPageShowsAndGrabs)
{
    Open(GetParam());
    const auto before = PanelImage;
    for (TTabSheet *p : {form->TabSheet1, form->TabSheet2, form->TabSheet3, form->TabSheet4}) {
        Page(p);
        const QImage img = form->grab().toImage();
        EXPECT_FALSE(img.isNull());
        KeepShot(img, QStringLiteral("kv5_v%1_%2.png").arg(GetParam()).arg(p->objectName()));
    }
    EXPECT_EQ(PanelImage, before);
    // The changed highlight as the user sees it.
    Page(form->TabSheet2);
    form->CB1_1->SetChecked(true);
    form->SE_dz->SetValue(3);
    EXPECT_EQ(form->CB1_1->Color(), clChanged);
    KeepShot(form, QStringLiteral("kv5_v%1_changed.png").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Versions, Dane5Shots, ::testing::Values(7, 10));
