/*
 * Lets the user pick a Contact ID event from a text list kept beside the program. FormCreate loads
 * the list into CodeList as fixed-width entries, with the qualifier at index 0, the code at 2 to
 * 4, the text from 7 and a field letter at 99; the combo handlers and EventDescription cut these
 * positions out again. FormShow copies the caller's four values into the Edit fields, the controls
 * change only those copies, and BitBtn1Click copies them back.
 */
#include "cmx/UnitCID.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include "core/Teksty.h"
#include "platform/Codepages.h"
#include "platform/WindowHelpers.h"

TFormCID *FormCID = nullptr;

namespace {
constexpr int EntryTextWidth = 99;  // the letter S follows at character 100
constexpr int MaxText = 92;         // "Q-XYZ: " leaves 92 characters before it

// Text that is no number gives 0, which lies outside every group range of CidGroupRange, so such
// an entry is listed only under the first group.
int Digits(const QString &s, int from, int n)
{
    bool ok = false;
    const int v = s.mid(from, n).toInt(&ok);
    return ok ? v : 0;
}
}

TFormCID::TFormCID(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("FormCID"));
    SetCaption(Tekst(txt::cidCaption));
    auto *g = new QGridLayout(this);
    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetFontSize(20);
    Panel1->SetFontBold(true);
    Panel1->setMinimumHeight(48);
    Label1 = new TLabel(this);
    Label2 = new TLabel(this);
    ComboBox1 = new TComboBox(this);
    ComboBox2 = new TComboBox(this);
    ComboBox2->setMinimumWidth(420);
    ComboBox2->SetFontName(QStringLiteral("Liberation Mono"));
    L_pp = new TLabel(this);
    L_nnn = new TLabel(this);
    SE_pp = new TSpinEdit(this);
    SE_pp->SetMinValue(0);
    SE_pp->SetMaxValue(99);
    SE_nnn = new TSpinEdit(this);
    SE_nnn->SetMinValue(0);
    SE_nnn->SetMaxValue(999);
    BitBtn1 = new TButton(this, QStringLiteral("OK"));
    BitBtn2 = new TButton(this);
    const char *names[] = {"Label1", "Label2", "ComboBox1", "ComboBox2", "L_pp", "L_nnn", "SE_pp", "SE_nnn", "BitBtn1", "BitBtn2"};
    QWidget *ws[] = {Label1, Label2, ComboBox1, ComboBox2, L_pp, L_nnn, SE_pp, SE_nnn, BitBtn1, BitBtn2};
    for (int i = 0; i < 10; ++i) ws[i]->setObjectName(QString::fromLatin1(names[i]));
    g->addWidget(Panel1, 0, 0, 1, 4);
    g->addWidget(Label1, 1, 0);
    g->addWidget(ComboBox1, 2, 0);
    g->addWidget(Label2, 1, 1, 1, 3);
    g->addWidget(ComboBox2, 2, 1, 1, 3);
    g->addWidget(L_pp, 3, 0);
    g->addWidget(SE_pp, 4, 0);
    g->addWidget(L_nnn, 3, 1);
    g->addWidget(SE_nnn, 4, 1);
    g->addWidget(BitBtn1, 5, 2);
    g->addWidget(BitBtn2, 5, 3);
    ComboBox1->OnChange = [this](TObject *) { ComboBox1Change(); };
    ComboBox2->OnChange = [this](TObject *) { ComboBox2Change(); };
    SE_pp->OnChange = [this](TObject *) {
        EditPartition = std::uint16_t(SE_pp->Value());
        setp1();
    };
    SE_nnn->OnChange = [this](TObject *) {
        EditNumber = std::uint16_t(SE_nnn->Value());
        setp1();
    };
    BitBtn1->OnClick = [this](TObject *) { BitBtn1Click(); };
    BitBtn2->OnClick = [this](TObject *) { SetModalResult(mrCancel); };
    OnShow = [this](TObject *) { FormShow(); };
    DefaultMonitor = dmActiveForm;
    // Runs last because it fills the combo boxes and labels created above.
    FormCreate();
}

QString TFormCID::CodeListPath(const QString &name)
{
    const QDir dir(QCoreApplication::applicationDirPath());
    for (const QString &f : dir.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    // With no match the plain path is returned, and the failed open in LoadCodeList then puts the
    // message entry into the list.
    return dir.filePath(name);
}

void TFormCID::FormCreate()
{
    CodeList.clear();
    const QString ed = EditionCode();
    if (ed == QLatin1String("PL")) LoadCodeList(CodeListPath(QStringLiteral("cid.pol")));
    else if (ed == QLatin1String("EN")) LoadCodeList(CodeListPath(QStringLiteral("cid.eng")));
    // Serves the other editions and a list file without one accepted line. A file that cannot be
    // opened leaves a message entry, so the list is not empty and this step is passed over.
    if (CodeList.isEmpty()) LoadCodeList(CodeListPath(QStringLiteral("cid.eng")));
    ComboBox1->Items().Clear();
    for (int id : {txt::cidWszystkie, txt::cidAlarmy, txt::cidNadzor, txt::cidAwarie, txt::cidCzuwanie, txt::cidBlokady,
                   txt::cidTesty})
        ComboBox1->Items().Add(Tekst(id));
    Label1->SetCaption(Tekst(txt::cidGrupa));
    const QString ev = Tekst(txt::cidZdarzenie).toLower();
    Label2->SetCaption(ev.left(1).toUpper() + ev.mid(1));
    BitBtn2->SetCaption(Tekst(txt::cidAnuluj));
}

// Expects the qualifier, a three-digit code, one ignored character and the field letter, separated
// by commas, with the text from index 10. For example "1,130,0,i,Burglary" becomes "1-130:
// Burglary", padded with spaces to 99 characters and followed by "i". Only the qualifiers 1 and 3
// are accepted.
QString TFormCID::CodeListEntry(const QString &line)
{
    if (line.size() <= 10) return QString();
    const QChar q = line.at(0);
    if (q != QLatin1Char('1') && q != QLatin1Char('3')) return QString();
    for (int i : {1, 5, 7, 9})
        if (line.at(i) != QLatin1Char(',')) return QString();
    // The cut keeps the letter in place: 7 characters of prefix and at most 92 of text make 99, so
    // the letter always lands at index 99.
    const QString text = line.mid(10).left(MaxText);
    return (QString(q) + QLatin1Char('-') + line.mid(2, 3) + QStringLiteral(": ") + text)
               .leftJustified(EntryTextWidth, QLatin1Char(' ')) +
           line.at(8);
}

void TFormCID::LoadCodeList(const QString &path)
{
    CodeList.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        CodeList << Tekst(txt::cidBrakDefinicji);
        return;
    }
    const bool pl = EditionCode() == QLatin1String("PL");
    const QByteArray all = f.readAll();
    // A read that breaks off gives the message alone, never a partial list.
    if (f.error() != QFileDevice::NoError) {
        CodeList << Tekst(txt::cidBrakDefinicji);
        return;
    }
    for (QByteArray raw : all.split('\n')) {
        raw.replace('\r', QByteArray());
        // The bytes must be Windows-1250 before Win1250ToQString decodes them. The conversion
        // depends on the edition, not on the file name.
        if (pl) raw = MazoviaToWin(raw);
        const QString entry = CodeListEntry(Win1250ToQString(raw));
        if (!entry.isEmpty()) CodeList << entry;
    }
}

// Groups are recognised by their displayed text, so the combo box items must come from the same
// Tekst numbers. For an unknown text first and last stay untouched, and ComboBox1Change then keeps
// its full range of 100 to 654.
bool TFormCID::CidGroupRange(const QString &group, int &first, int &last)
{
    static const struct {
        int id, first, last;
    } groups[] = {{txt::cidWszystkie, 100, 654}, {txt::cidAlarmy, 100, 199}, {txt::cidNadzor, 200, 299},
                  {txt::cidAwarie, 300, 399},    {txt::cidCzuwanie, 400, 499}, {txt::cidBlokady, 500, 599},
                  {txt::cidTesty, 600, 654}};
    for (const auto &g : groups)
        if (group == Tekst(g.id)) {
            first = g.first;
            last = g.last;
            return true;
        }
    return false;
}

void TFormCID::FormShow()
{
    SetCaption(CaptionPrefix + QStringLiteral(" - ") + Tekst(txt::cidKodCid));
    // Work goes on in copies, so that Cancel leaves the caller's values as they were.
    EditQualifier = Qualifier;
    EditEventCode = EventCode;
    EditPartition = Partition;
    EditNumber = Number;
    setp1();
    setCBX();
}

void TFormCID::setp1()
{
    // Leading zeros keep the columns fixed: 1, 130, 1 and 5 are shown as "1 130 01 005".
    Panel1->SetCaption(QString::number(EditQualifier) + QLatin1Char(' ') +
                       QString::number(EditEventCode).rightJustified(3, QLatin1Char('0')) + QLatin1Char(' ') +
                       QString::number(EditPartition).rightJustified(2, QLatin1Char('0')) + QLatin1Char(' ') +
                       QString::number(EditNumber).rightJustified(3, QLatin1Char('0')));
}

void TFormCID::setCBX()
{
    ComboBox1->SetItemIndex(0);
    // Starts at 1 because item 0 covers every code and would always match. Code 305 lies in 300 to
    // 399 and selects item 3; a code in no group leaves item 0 selected.
    for (int i = 1; i < ComboBox1->Items().Count(); ++i) {
        int a = 0, b = 0;
        if (CidGroupRange(ComboBox1->Items()[i], a, b) && EditEventCode >= a && EditEventCode <= b) {
            ComboBox1->SetItemIndex(i);
            break;
        }
    }
    ComboBox1Change();
    // The spin edits' handlers store the values as they are.
    const std::uint16_t part = EditPartition, num = EditNumber;
    SE_pp->SetValue(part);
    SE_nnn->SetValue(num);
    // The spin edits are limited to 99 and 999 and their handlers write to the Edit fields.
    // Writing the given numbers back keeps them even where a control holds another value.
    EditPartition = part;
    EditNumber = num;
    ComboBox2Change();
}

void TFormCID::ComboBox1Change()
{
    ComboBox2->Items().Clear();
    int a = 100, b = 654;
    const bool all = ComboBox1->ItemIndex() <= 0;
    if (!all) CidGroupRange(ComboBox1->Text(), a, b);
    int select = -1;
    for (const QString &e : CodeList) {
        if (!all) {
            const int code = Digits(e, 2, 3);
            if (code < a || code > b) continue;
        }
        // The index comes from the filtered combo box, not from CodeList, and the first entry with
        // the same code and qualifier is selected. Without one select stays -1 and no event is
        // chosen.
        const int i = ComboBox2->Items().Add(e);
        if (select < 0 && Digits(e, 2, 3) == EditEventCode && e.left(1) == QString::number(EditQualifier)) select = i;
    }
    ComboBox2->SetItemIndex(select);
    setp1();
}

void TFormCID::ComboBox2Change()
{
    // With no event chosen the values stay as they were given.
    if (ComboBox2->ItemIndex() >= 0) {
        const QString t = ComboBox2->Text();
        EditEventCode = std::uint16_t(Digits(t, 2, 3));
        EditQualifier = std::uint16_t(Digits(t, 0, 1));
    }
    setp1();
    ShowFieldLabels();
}

void TFormCID::ShowFieldLabels()
{
    const QString t = ComboBox2->ItemIndex() >= 0 ? ComboBox2->Text() : QString();
    // The message entry is shorter than 100 characters, so it gets "x" and falls to the default
    // case, where both fields are disabled.
    const QChar s = t.size() >= 100 ? t.at(99) : QLatin1Char('x');
    const bool none = ComboBox2->ItemIndex() < 0;
    QString lp, ln;
    bool pp = true, nn = true;
    switch (s.unicode()) {
    case 'e': lp = Tekst(txt::cidStrefa); ln = Tekst(txt::cidModul); break;
    case 'i': lp = Tekst(txt::cidStrefa); ln = Tekst(txt::cidWejscie); break;
    case 'u': lp = Tekst(txt::cidStrefa); ln = Tekst(txt::cidUzytkownik); break;
    case 's': lp = Tekst(txt::cidStrefa); nn = false; break;
    case 'v': ln = Tekst(txt::cidUzytkownik); pp = false; break;
    default: pp = nn = false;
    }
    L_pp->SetCaption(lp);
    L_nnn->SetCaption(ln);
    // A field the event has no use for is disabled and set to 0; with no event
    // chosen the given values stay.
    if (pp) EnableControl(SE_pp);
    else {
        // EditPartition follows only through the spin edit's OnChange handler, which is how the 0
        // gets into the result.
        if (!none) SE_pp->SetValue(0);
        DisableControl(SE_pp);
    }
    if (nn) EnableControl(SE_nnn);
    else {
        if (!none) SE_nnn->SetValue(0);
        DisableControl(SE_nnn);
    }
}

void TFormCID::BitBtn1Click()
{
    Qualifier = EditQualifier;
    EventCode = EditEventCode;
    Partition = EditPartition;
    Number = EditNumber;
    SetModalResult(mrOk);
}

// The text starts after the seven characters of "Q-XYZ: ", and trimming removes the padding. At
// most 80 characters are returned, although an entry holds up to 92.
QString TFormCID::EventDescription(int q, int e) const
{
    if (CodeList.isEmpty()) return Tekst(txt::cidBrakDefinicji);
    for (const QString &c : CodeList)
        if (Digits(c, 2, 3) == e && Digits(c, 0, 1) == q) return c.mid(7, 80).trimmed();
    return QStringLiteral("???");
}
