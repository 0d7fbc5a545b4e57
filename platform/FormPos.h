// Window positions and grid column widths kept in the settings store, and
// the control and grid helpers every window shares.
#pragma once
#include <vector>
#include <QRect>
#include <QString>

class TForm;
class TStringGrid;
class QWidget;

// 16-byte value: Left, Top, Width, Height as signed 32-bit little-endian.
void SaveFormPos(TForm *form, const QString &key);
void RestoreFormPos(TForm *form, const QString &key);
// The same value for a plain Qt window, named by its window title; a window
// of fixed size keeps its size.
void SaveFormPos(QWidget *window, const QString &key);
// The same under a name of its own (a main window whose shown caption the MDI
// area extends with a maximised child's title).
void SaveFormPos(QWidget *window, const QString &key, const QString &name);
void RestoreFormPos(QWidget *window, const QString &key);
// 80-byte value: the bounds, then 32 unsigned 16-bit column widths.
void SaveFormGridPos(TForm *form, TStringGrid *grid, const QString &key);
void RestoreFormGridPos(TForm *form, TStringGrid *grid, const QString &key);
// The same value for a plain Qt window, named by its window title. The grid
// counts as having `columns` columns (-1: its ColCount), so columns kept
// hidden beyond them are neither stored nor restored.
void SaveFormGridPos(QWidget *window, TStringGrid *grid, const QString &key, int columns = -1);
void RestoreFormGridPos(QWidget *window, TStringGrid *grid, const QString &key, int columns = -1);
// The name of a form's 16-byte value: its Hint when the Hint is a part of
// the Caption (letter case aside), else the Caption.
QString FormPosName(const TForm *form);
// Screens used by the position rules; tests may replace them. A stored place
// comes back with its title bar and three quarters of it on a screen.
void SetDesktopSizeOverride(int width, int height);  // one screen at 0,0; 0, 0: the real screens
// The screens' available areas, the primary one first; empty: the real screens.
void SetScreensOverride(const std::vector<QRect> &screens);
