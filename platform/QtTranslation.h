// Qt's own texts (buttons, file and folder dialogs, print preview) in the
// language of the run; shared by the program and its installer.
#pragma once

// Installs Qt's English or Polish translation in place of the one installed
// before. False when the Polish one is missing (package qt6-translations-l10n);
// English needs no file, since Qt's own texts are English.
bool LoadQtTranslation(bool english);
