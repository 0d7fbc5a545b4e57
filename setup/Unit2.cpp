/*
 * Runs the installation from one window. The constructor builds the controls and FormCreate fills
 * them from t10.ini and the payload list; the first show picks the language from the environment,
 * and RG1Click puts all captions into it. BtnDalejClick then does the whole job in order:
 * agreement, target folder, extraction, language step, settings import and shortcuts. Status
 * carries the result from one step to the next, and the file work itself is left to the functions
 * of SetupTools. Form3, the shortcut dialog, may be null and is then skipped.
 */
#include "setup/Unit2.h"
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>
#include "platform/IniFile.h"
#include "platform/QtTranslation.h"
#include "setup/LicencjaT10.h"
#include "setup/SetupTools.h"
#include "setup/Unit3.h"

using namespace T10setup;

TForm2 *Form2 = nullptr;

namespace {
const QString kSection = QStringLiteral("T10setup");
}

// Most captions stay empty here, because RG1Click sets them once the language is known. FormCreate
// comes last, as it writes into Edit1.
TForm2::TForm2(const QString &installerDir, QWidget *parent) : TForm(parent), m_dir(installerDir)
{
    setObjectName(QStringLiteral("Form2"));
    SetBorderStyle(bsSingle);
    auto *top = new QHBoxLayout(this);
    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetColor(TColor(0x804000));  // dark blue
    Panel1->SetBevelOuter(bvNone);
    Panel1->setFixedWidth(150);
    auto *pl = new QVBoxLayout(Panel1);
    Image1 = new TLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    QPixmap icon;
    // Without a readable icon the label simply stays empty; the installation does not depend on
    // it.
    if (icon.load(PayloadRoot() + QLatin1Char('/') + ResourceName(ProgramEntry + QStringLiteral(".png")), "PNG"))
        Image1->setPixmap(icon.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Label1 = new TLabel(Panel1, ProgramEntry);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->SetFontSize(20);
    Label1->SetFontBold(true);
    Label1->SetFontColor(clWhite);
    pl->addSpacing(20);
    pl->addWidget(Image1);
    pl->addWidget(Label1);
    pl->addStretch(1);
    top->addWidget(Panel1);

    auto *right = new QVBoxLayout();
    M1 = new TMemo(this);
    M1->setObjectName(QStringLiteral("M1"));
    M1->SetReadOnly(true);
    M1->setFocusPolicy(Qt::NoFocus);
    G1 = new TGauge(this);
    G1->setObjectName(QStringLiteral("G1"));
    G1->setFixedHeight(18);
    G1->SetForeColor(TColor(0x804000));
    G1->SetVisible(false);
    RG1 = new TRadioGroup(this);
    RG1->setObjectName(QStringLiteral("RG1"));
    RG1->SetColumns(2);
    RG1->setMinimumHeight(56);
    // Two items, in this order: their indexes serve directly as LangPolish (0) and LangEnglish (1)
    // in InstallLanguage(). RG1Click gives them their texts.
    RG1->Items().Add(QString());
    RG1->Items().Add(QString());
    GroupBox1 = new TGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setMinimumHeight(64);
    auto *gl = new QHBoxLayout(GroupBox1);
    Edit1 = new TEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->SetReadOnly(true);
    Button1 = new TButton(GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumWidth(110);
    gl->addWidget(Edit1, 1);
    gl->addWidget(Button1);
    BtnDalej = new TButton(this);
    BtnDalej->setObjectName(QStringLiteral("BtnDalej"));
    BtnAnuluj = new TButton(this);
    BtnAnuluj->setObjectName(QStringLiteral("BtnAnuluj"));
    BtnOK = new TButton(this, QStringLiteral("OK"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->SetVisible(false);
    for (TButton *b : {BtnDalej, BtnAnuluj, BtnOK}) b->setMinimumWidth(90);
    right->addWidget(M1, 1);
    right->addWidget(G1);
    right->addWidget(RG1);
    right->addWidget(GroupBox1);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(BtnDalej);
    row->addWidget(BtnAnuluj);
    row->addWidget(BtnOK);
    right->addLayout(row);
    top->addLayout(right, 1);

    RG1->OnClick = [this](TObject *) { RG1Click(); };
    Button1->OnClick = [this](TObject *) { Button1Click(); };
    BtnDalej->OnClick = [this](TObject *) { BtnDalejClick(); };
    BtnAnuluj->OnClick = [this](TObject *) { Close(); };
    BtnOK->OnClick = [this](TObject *) { Close(); };
    resize(560, 400);
    FormCreate();
}

// A missing or relative "path" in the INI file leads to the default target folder. Without a
// payload list the version stays empty, and the extraction fails later.
void TForm2::FormCreate()
{
    const TIniFile ini(QDir(m_dir).filePath(QStringLiteral("t10.ini")), false);
    RegName = ini.ReadString(kSection, QStringLiteral("regfile")).trimmed();
    RegFile = RegName.isEmpty() ? QString() : QDir(m_dir).filePath(RegName);
    Edit1->SetText(TargetFromIni(ini.ReadString(kSection, QStringLiteral("path"))));
    SetCaption(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    const QStringList list = LoadFileList(ListResource);
    Version = list.isEmpty() ? QString() : list.last();
}

void TForm2::showEvent(QShowEvent *e)
{
    TForm::showEvent(e);
    // A window can be shown more than once; the flag keeps a later show from resetting the
    // language the user has chosen.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm2::FormShow()
{
    const int lang = LanguageFromEnvironment();
    // Setting the index is relied on to call RG1Click through OnClick. When the index already
    // matches there is no change to react to, so the call is made directly; otherwise the captions
    // would stay empty.
    if (RG1->ItemIndex() == lang) RG1Click();
    else RG1->SetItemIndex(lang);
}

// Also replaces the memo with the welcome lines, which is why BtnDalejClick disables the language
// choice before it writes its own messages there.
void TForm2::RG1Click()
{
    const bool pl = InstallLanguage() == LangPolish;
    // Qt's own dialogs (the folder chooser, message boxes) speak the installation's language.
    if (!LoadQtTranslation(!pl)) std::fprintf(stderr, "setup: Qt's Polish translation is missing (package qt6-translations-l10n)\n");
    M1->Lines().SetList(WelcomeLines(InstallLanguage(), Version));
    RG1->SetCaption(pl ? QStringLiteral("Wersja językowa:") : QStringLiteral("Language version:"));
    RG1->Buttons(0)->setText(pl ? QStringLiteral("polska") : QStringLiteral("Polish"));
    RG1->Buttons(1)->setText(pl ? QStringLiteral("angielska") : QStringLiteral("English"));
    GroupBox1->SetCaption(pl ? QStringLiteral("Folder docelowy:") : QStringLiteral("Target folder:"));
    Button1->SetCaption(pl ? QStringLiteral("Przeglądaj...") : QStringLiteral("Browse..."));
    BtnDalej->SetCaption(pl ? QStringLiteral("Dalej") : QStringLiteral("Next"));
    BtnAnuluj->SetCaption(pl ? QStringLiteral("Anuluj") : QStringLiteral("Cancel"));
    if (Form3) {
        Form3->SetCaption(pl ? QStringLiteral("Skróty") : QStringLiteral("Shorcut"));
        Form3->GroupBox1->SetCaption(pl ? QStringLiteral("Utwórz skrót do programu:") : QStringLiteral("Create shortcut:"));
        Form3->CheckBox1->SetCaption(pl ? QStringLiteral("na Pulpicie") : QStringLiteral("Desktop"));
        Form3->CheckBox2->SetCaption(pl ? QStringLiteral("w Menu Start") : QStringLiteral("Start Menu"));
        Form3->Button1->SetCaption(pl ? QStringLiteral("Tak") : QStringLiteral("Yes"));
        Form3->Button2->SetCaption(pl ? QStringLiteral("Nie") : QStringLiteral("No"));
    }
}

void TForm2::Button1Click()
{
    const QString cur = QDir::currentPath();
    // The target often does not exist before the first installation; the chooser then starts in
    // the home folder.
    const QString start = QFileInfo(Edit1->Text()).isDir() ? Edit1->Text() : QDir::homePath();
    const QString chosen = ChooseFolder(this, start);
    // An empty answer means the choice was cancelled, and the old target stays.
    if (!chosen.isEmpty()) Edit1->SetText(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
    // Puts the working folder back in case the dialog changed it.
    QDir::setCurrent(cur);
}

// Declining the agreement returns before anything is changed, so Next can be pressed again.
void TForm2::BtnDalejClick()
{
    const bool pl = InstallLanguage() == LangPolish;
    if (!(pl ? ShowAgreement() : ShowAgreementE())) return;
    // Disabled before processEvents() below runs, so a second click cannot start another
    // installation inside this one, nor can the language change halfway.
    BtnDalej->SetEnabled(false);
    RG1->SetEnabled(false);
    // Failure is assumed until the extraction succeeds, so a false result from ExtractFiles needs
    // no assignment of its own.
    Status = StatusCopyFailed;
    const QString target = Edit1->Text();
    // A control character would break the desktop entries: such a folder is refused as one not made.
    const bool made = !HasControlChar(target) && QDir::isAbsolutePath(target) &&
                      (QFileInfo(target).isDir() || QDir().mkpath(target)) && QFileInfo(target).isDir();
    if (!made) {
        ShowError(this, pl ? QStringLiteral("Nie udało się utworzyć katalogu: ") + target + QStringLiteral(". \rWybierz inny.")
                           : QStringLiteral("Unable to create folder: ") + target + QStringLiteral(". \rChose another one."));
        // This is the one failure that can be retried in the same window: nothing has been
        // extracted yet, and the user can choose another folder.
        BtnDalej->SetEnabled(true);
        RG1->SetEnabled(true);
        return;
    }
    M1->Lines().SetList({QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                         pl ? QStringLiteral("Kopiuje pliki do katalogu docelowego...")
                            : QStringLiteral("Copy files to target folder...")});
    G1->SetVisible(true);
    // Lets the message and the gauge appear before the extraction keeps this thread busy.
    QCoreApplication::processEvents();
    if (ExtractFiles(target, InstallDataFolder(target, InstallLanguage()), G1)) Status = StatusOk;
    // After a failed extraction the language step would strip a working installation.
    if (Status == StatusOk) Status = ApplyLanguage(target, InstallLanguage(), Status);
    if (Status == StatusOk) {
        // The import does not affect Status: a refused file leaves a line on stderr, and the
        // installation still counts as successful.
        if (!RegName.isEmpty()) ImportRegFile(m_dir, RegName);
        M1->Lines().SetList({QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                             StatusLines(Status, InstallLanguage()).first()});
        if (Form3) {
            // Target has to be set before ShowModal(), which does not return until the dialog is
            // closed.
            Form3->Target = target;
            PlaceOverOwner(Form3);
            Form3->ShowModal();
        }
        // The work is done, so OK replaces Cancel and is the one button left to press.
        BtnDalej->SetEnabled(false);
        Button1->SetEnabled(false);
        BtnAnuluj->SetVisible(false);
        BtnOK->SetVisible(true);
        return;
    }
    // Failure lines are added below the copying message, whereas success replaces the memo's text.
    for (const QString &l : StatusLines(Status, InstallLanguage())) M1->Lines().Add(l);
    // Next stays disabled, so another attempt means starting the installer again; the Cancel
    // button now reads Exit and still closes the window.
    BtnDalej->SetEnabled(false);
    Button1->SetEnabled(false);
    BtnAnuluj->SetCaption(pl ? QStringLiteral("Koniec") : QStringLiteral("Exit"));
}
