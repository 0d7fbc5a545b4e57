/*
 * Shows the six pager bytes of the panel image as 12 hexadecimal digits and matches them with a
 * table of known types. FormShow loads the image into the dialog and into entry 0 of the shared
 * PagerTypes table; choosing a type only changes the displayed digits. The image is written in
 * BitBtn1Click alone, so cancelling leaves it untouched. ShowModal fills the dialog itself and
 * sets m_filled, which keeps showEvent from filling it a second time.
 */
#include "kv10/UnitPager.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "kv10/Dane10Import.h"
#include "kv10/Kv10Fields.h"

TFormPager *FormPager = nullptr;

// The table is built at the first call, so the texts must be loaded by then, and the user type's
// name stays as read at that time. It is returned by reference because FormShow replaces the
// digits of entry 0.
std::array<TPagerType, 6> &PagerTypes()
{
    static std::array<TPagerType, 6> t = {{{TekstLine(txt::tlTexts, tlUserType).leftJustified(11), "00FF00FF00FF"},
                                          {"POLPAGER   ", "3B420B0F017D"},
                                          {"METRO-BEEP ", "161A13170B0F"},
                                          {"Easy-Call  ", "373D070BB6C8"},
                                          {"TelePage   ", "2B2E0E14303A"},
                                          {"SMS - CMX3 ", "0E110C0E0E11"}}};
    return t;
}

TFormPager::TFormPager(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormPager"));
    setWindowTitle(QStringLiteral("Pager"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *g = new QGridLayout(this);
    Label1 = new TLabel(this);
    Label2 = new TLabel(this);
    CBx_Name = new TComboBox(this);
    CBx_Name->setObjectName(QStringLiteral("CBx_Name"));
    CBx_Name->SetStyle(csDropDownList);
    CBx_Name->setFont(QFont(QStringLiteral("Liberation Mono")));
    ME_par = new TMaskEdit(this);
    ME_par->setObjectName(QStringLiteral("ME_par"));
    // The 0 in the mask's second field keeps the dashes out of Text, which therefore holds plain
    // digits as Params does.
    ME_par->SetEditMask(QStringLiteral(">AA\\-AA\\-AA\\-AA\\-AA\\-AA;0;_"));
    ME_par->setFont(QFont(QStringLiteral("Liberation Mono")));
    BitBtn1 = new TButton(this, QStringLiteral("OK"));
    BitBtn2 = new TButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    g->addWidget(Label1, 0, 0);
    g->addWidget(CBx_Name, 1, 0, 1, 2);
    g->addWidget(Label2, 2, 0);
    g->addWidget(ME_par, 3, 0, 1, 2);
    g->addWidget(BitBtn1, 4, 0);
    g->addWidget(BitBtn2, 4, 1);
    CBx_Name->OnChange = [this](TObject *s) { CBx_NameChange(s); };
    ME_par->OnKeyPress = [](TObject *, TKeyChar &k) {
        const char16_t u = k.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
        if (!hex) k = 0;
    };
    BitBtn1->OnClick = [this](TObject *s) { BitBtn1Click(s); };
    BitBtn2->OnClick = [this](TObject *) { reject(); };
    FormCreate();
}

void TFormPager::FormCreate()
{
    BitBtn2->SetCaption(Tekst(txt::PgBtnCancel));
    Label1->SetCaption(TekstLine(txt::tlTexts, tlPagerType));
    Label2->SetCaption(TekstLine(txt::tlTexts, tlPagerParams));
}

void TFormPager::showEvent(QShowEvent *e)
{
    if (!m_filled) FormShow();
    // Cleared at every showing, so that a later show without ShowModal loads the image again.
    m_filled = false;
    QDialog::showEvent(e);
}

int TFormPager::ShowModal()
{
    FormShow();
    m_filled = true;
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TFormPager::FormShow()
{
    CBx_Name->Items().Clear();
    QString text;
    const int a = kv10::Addr(pv::ee_spgr, 0, 6);
    // Without an address the text stays empty, no preset matches, and the user type is selected.
    if (a >= 0)
        for (int i = 0; i < 6; ++i) text += IntToHexEven(PanelImage[a + i]);
    auto &t = PagerTypes();
    ME_par->SetText(text);
    t[0].Params = text;
    for (const TPagerType &p : t) CBx_Name->Items().Add(p.Name);
    int sel = 0;
    // The comparison is of exact text, and no match leaves entry 0. Bytes 2B 2E 0E 14 30 3A give
    // "2B2E0E14303A" and select entry 4.
    for (int i = 1; i < 6; ++i)
        if (t[std::size_t(i)].Params == text) sel = i;
    CBx_Name->SetItemIndex(sel);
    ME_par->SetText(t[std::size_t(sel)].Params);
    ME_par->SetEnabled(sel == 0);
}

void TFormPager::CBx_NameChange(QObject *)
{
    const int i = CBx_Name->ItemIndex();
    if (i < 0 || i >= 6) return;
    // Going back to entry 0 restores the digits read by FormShow, not those typed since.
    ME_par->SetText(PagerTypes()[std::size_t(i)].Params);
    ME_par->SetEnabled(i == 0);
}

void TFormPager::BitBtn1Click(QObject *)
{
    // Only hexadecimal digits count: a pasted letter makes the entry incomplete.
    QString d;
    for (QChar c : ME_par->Text())
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            d += c;
    const int a = kv10::Addr(pv::ee_spgr, 0, 6);
    // Writes only a complete entry of 12 digits, two per byte: for i = 2, mid(4, 2) takes the
    // fifth and sixth digit. A shorter entry leaves the image unchanged, though the dialog still
    // closes with OK.
    if (d.size() > 11 && a >= 0)
        for (int i = 0; i < 6; ++i) PanelImage[a + i] = std::uint8_t(HexToInt(d.mid(2 * i, 2)));
    accept();
}
