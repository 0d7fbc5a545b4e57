// Taking the monitoring settings of another data file of the same panel family,
// and the download, communication-password and service-password handlers.
#pragma once
#include <QString>
#include "core/UnitConst.h"
#include "kv10/UnitDane10Lcd.h"  // TekstLine

enum class TImportResult { Copied, NothingForType, NewerLayout, OtherFamily };

// Device type of a settings image by its marker; "VER.66" counts as KV-6. 255: unknown.
int ImportSourceType(const TPanelImage &src);
// Copies the monitoring ranges of src (of device type srcType) into PanelImage
// at the addresses of the current DeviceType. PanelImageRef is not touched.
TImportResult CopyMonitoringRanges(const TPanelImage &src, int srcType);

// Asks, lets the user choose a file (main window's open dialog), copies, reports and refreshes the editor.
void ImportMonitoringData();
// Open-dialog filter of the import for a device type ("name|masks").
QString ImportFileFilter(int deviceType);

// Lines of the import list and of the notification list.
enum TImportText { imAsk1, imAsk2, imAsk3, imTitle, imNotRead, imVersion, imDone, imNewer, imType1 };
enum TNotifyText { tlPhoneTooLong, tlPagerType, tlPagerParams, tlUserType, tlDialling, tlQueues, tlRepeats,
                   tlNumbers, tlMessage, tlPagerMessages, tlText, tlSynth, tlPagerMsg, tlZoneOf };
// Meaning of a telephone's message digit: 0 the synthesiser, 1 to 4 a pager message.
QString MessageMeaning(int d);
