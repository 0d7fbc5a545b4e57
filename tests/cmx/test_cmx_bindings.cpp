// The CMX editor's bound fields, page by page, taken from the editor's own tables, for each
// family and the versions that change what a page binds: the binding layer's properties
// (showing writes nothing, fills change nothing the user sees and take the place of an edit
// in progress, the highlight follows the field's own bits).
#include <gtest/gtest.h>
#include <QApplication>
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "shell/UnitTbl.h"
#include "tests/common/BindingProperties.h"

namespace {
struct TCmxBindingCase {
    const char *Version;
    TTabSheet *TFormCMX4::*Tab;
    bool Presets = false;  // the test period's preset list in place of its edit
};
const TCmxBindingCase CmxBindingCases[] = {
    {"4.09", &TFormCMX4::TabSheet1},     {"4.09", &TFormCMX4::TabSheet2},     {"4.09", &TFormCMX4::TabSheet4},
    {"4.10", &TFormCMX4::TabSheet4},     {"4.05", &TFormCMX4::TabSheet1},     {"4.05", &TFormCMX4::TabSheet2},
    {"4.05", &TFormCMX4::TabSheet4},     {"4.03", &TFormCMX4::TabSheet1},     {"4.03", &TFormCMX4::TabSheet2},
    {"2.10", &TFormCMX4::TabSheet3},     {"2.10", &TFormCMX4::TabSheet3, true}, {"2.10", &TFormCMX4::Tab_LT_pow},
    {"2.10", &TFormCMX4::TabSheet_GPRS}, {"2.09", &TFormCMX4::Tab_LT_pow},    {"1.09", &TFormCMX4::TabSheet3},
    {"1.08", &TFormCMX4::TabSheet3, true}, {"1.06", &TFormCMX4::TabSheet3},  {"1.00", &TFormCMX4::TabSheet3},
};

class CmxBindings : public ::testing::TestWithParam<TCmxBindingCase> {
protected:
    void SetUp() override
    {
        ResetSharedData();
        ResetCmxValues();
        ResetCmxFieldOffsets();
        LogClear();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        form = new TFormCMX4;
        // No module answers here: the session's tick would forget the version and show the page
        // anew between the check's fills.
        form->Timer1->SetEnabled(false);
        form->resize(1100, 700);
        form->CheckBox22->SetChecked(GetParam().Presets);
        // A module of this version is connected and its data are shown.
        form->Session().ModuleVersion = QString::fromLatin1(GetParam().Version);
        TFormCMX4::DataVersion = form->Session().ModuleVersion;
        form->ApplyModuleVersion(form->Session().ModuleVersion);
        tab = form->*GetParam().Tab;
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete form;
        CurrentUser = 0;
        TFormCMX4::DataVersion.clear();
        ResetCmxFieldOffsets();
    }
    bound::TWindowFields Fields()
    {
        return {{{PanelImage.data(), PanelImageRef.data(), int(PanelImage.size())}},
                [this] {
                    // What a page shows follows the module's version (4.00 to 4.08 pad their
                    // texts): the module stays known through every fill of the check.
                    EXPECT_EQ(form->Session().ModuleVersion.toStdString(), GetParam().Version) << "the module was forgotten";
                    form->PageControl1->SetActivePage(tab);
                    form->PageControl1Change();
                    QApplication::processEvents();
                },
                [this] { return bound::FieldsOf({&form->PageFields(tab)}); },
                [this] { EXPECT_TRUE(tab->TabVisible() && tab->isEnabled()); }};
    }
    TFormCMX4 *form = nullptr;
    TTabSheet *tab = nullptr;
};

void PrintTo(const TCmxBindingCase &c, std::ostream *os)
{
    *os << c.Version << (c.Presets ? " with the period presets" : "");
}

std::string CaseName(const ::testing::TestParamInfo<TCmxBindingCase> &p)
{
    std::string v = p.param.Version;
    for (char &c : v)
        if (c == '.') c = '_';
    return "v" + v + "_" + std::to_string(p.index);
}
}  // namespace

TEST_P(CmxBindings, EveryBoundFieldIsShownWithoutWritingAndHighlightedByItsBits)
{
    SCOPED_TRACE(tab->objectName().toStdString());
    const bound::TWindowFields w = Fields();
    w.Show();
    ASSERT_FALSE(w.Fields().empty());
    bound::ExpectShownWithoutWritingAndHighlightedByTheirBits(w, 4, 77);
}

TEST_P(CmxBindings, EveryFillTakesThePlaceOfAnEditInProgress)
{
    SCOPED_TRACE(tab->objectName().toStdString());
    bound::ExpectFillsTakeThePlaceOfEdits(Fields(), 77);
}

TEST_P(CmxBindings, EscapeGivesBackTheBytesAsRead)
{
    SCOPED_TRACE(tab->objectName().toStdString());
    bound::ExpectEscapeGivesBackTheBytes(Fields(), 77);
}

INSTANTIATE_TEST_SUITE_P(VersionsAndPages, CmxBindings, ::testing::ValuesIn(CmxBindingCases), CaseName);
