// The table of texts: every user-visible text by its identifier (64000..65279),
// fetched when it is used so that a language module can replace it.
//
// Each subsystem's texts are in a list file of their own, core/Teksty_<folder>.inc,
// one line per text:   T10TXT(name, id, "Polish text")
// Identifier ranges: see core/Teksty_all.inc.
#pragma once
#include <QString>

namespace txt {
#define T10TXT(name, id, text) constexpr int name = id;
#include "core/Teksty_all.inc"
#undef T10TXT
}

// The text of an identifier, translated by the loaded language module.
// An unknown identifier gives an empty text.
QString Tekst(int id);

// Line `line` (from 0) of a text that lists one item per line; empty when none.
QString TekstLine(int id, int line);

// The untranslated (Polish) text of an identifier; empty when unknown.
QString TekstSource(int id);

// Every identifier of the table, ascending.
QList<int> TekstIds();

// Why a translation does not fit its Polish text (empty when it does): the
// leading and trailing blanks and line breaks, the line breaks and the %n
// placeholders must be the same.
QString TranslationFault(const QString &source, const QString &translation);

// Loads the English module (a Qt translation file); true when it was loaded.
bool LoadLanguageModule(const QString &qmPath);
// Drops a loaded module: the texts are Polish again.
void UnloadLanguageModule();

// The edition code (entry 65272), fetched each time it is tested.
inline QString EditionCode() { return Tekst(txt::EditionCodeId); }
