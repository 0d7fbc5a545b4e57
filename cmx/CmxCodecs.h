// Field encodings of the CMX module settings image. Readers take the image
// to read (PanelImage to show, PanelImageRef to compare) and a field offset;
// writers change PanelImage, or the image given. Every byte access is bounds-checked.
#pragma once
#include <cstdint>
#include <QString>
#include "core/UnitConst.h"

// Notification kinds: 2 bits per telephone t (1-4).
QString CmxNotifyKindText(const TPanelImage &img, int ofs, int t);    // CMX-4
QString CmxNotifyKindTextLt(const TPanelImage &img, int ofs, int t);  // CMX LT-2
void CmxSetNotifyKind(const QString &text, int ofs, int t);
void CmxSetNotifyKind(TPanelImage &img, const QString &text, int ofs, int t);

// Texts limited to CmxTextChars.
QString CmxReadText(const TPanelImage &img, int ofs, int n);
void CmxWriteText(const QString &text, int ofs, int n);
void CmxWriteText(TPanelImage &img, const QString &text, int ofs, int n);

// Telephone numbers: nibbles 0-9, A "#", B "*", C "+", F filler.
QString CmxReadPhone(const TPanelImage &img, int ofs, int n);
void CmxWritePhone(const QString &text, int ofs, int n);
void CmxWritePhone(TPanelImage &img, const QString &text, int ofs, int n);

// Times of 7 bits with a unit bit (bit 7).
QString CmxTimeUnitText(int ofs, int index, const TPanelImage &img);
void CmxSetTimeValue(int ofs, int index, int value);
void CmxSetTimeValue(TPanelImage &img, int ofs, int index, int value);
void CmxToggleTimeUnit(int ofs, int index);
void CmxToggleTimeUnit(TPanelImage &img, int ofs, int index);

// CLIP plus-sign digits (2 bytes at CmxClipPlusDigits).
QString CmxReadPlusDigits(const TPanelImage &img);
void CmxWritePlusDigits(const QString &text);
void CmxWritePlusDigits(TPanelImage &img, const QString &text);

// Address of a control command's code: kind 1 SMS, kind 2 DTMF; 65535 when none.
int CmxCommandCodeAddress(int kind, int command);
int CmxLtCommandCodeAddress(int kind, int command);

// Inputs.
QString CmxReactionTimeText(int code);
int CmxReactionTimeCode(const QString &text);
int CmxSensitivityCode(const TPanelImage &img, int input);
QString CmxSensitivityText(int input);
void CmxSetSensitivityCode(int code, int input);
void CmxSetSensitivityText(const QString &text, int input);
QString CmxInputWiringText(const TPanelImage &img, int input);
void CmxSetInputWiring(const QString &text, int input);
void CmxSetInputWiring(TPanelImage &img, const QString &text, int input);
QString CmxRestoreUnitText(const TPanelImage &img, int input);
void CmxSetRestoreUnit(const QString &text, int input);
void CmxSetRestoreUnit(TPanelImage &img, const QString &text, int input);
QString CmxAutoBlockText(const TPanelImage &img, int row);
void CmxSetAutoBlockCount(int row, int count);
void CmxSetAutoBlockCount(TPanelImage &img, int row, int count);
void CmxSetInputBlockFlag(const QString &text, int row);
void CmxSetInputBlockFlag(TPanelImage &img, const QString &text, int row);
QString CmxBitMark(const TPanelImage &img, int ofs, int n);
void CmxSetBitMark(TPanelImage &img, int ofs, const QString &text, int n);
int CmxBlockingInput(const TPanelImage &img);
void CmxSetBlockingInput(int n);
void CmxSetBlockingInput(TPanelImage &img, int n);

// CLIP output switching modes: 2 bits per output o (1-4).
QString CmxClipModeText(const TPanelImage &img, int ofs, int o);
void CmxSetClipMode(const QString &text, int ofs, int o);
void CmxSetClipMode(TPanelImage &img, const QString &text, int ofs, int o);

// Packed hours and minutes (2 bytes).
QString CmxHourMinuteText(int ofs);
void CmxSetHourMinute(const QString &text, int ofs);
void CmxSetHourMinute(TPanelImage &img, const QString &text, int ofs);

// GPRS fields.
QString CmxReadAscii(const TPanelImage &img, int ofs, int n);
void CmxWriteAscii(TPanelImage &img, int ofs, int n, const QString &text);
QString CmxReadPrintable(const TPanelImage &img, int ofs, int n);
QString CmxBytesToHex(const TPanelImage &img, int ofs, int n);
// DNS address (4 bytes, first group first): each group right-aligned in its
// 3-character slot, "192.168.  1.  1"; a group above 255 stores 255.
QString CmxDnsText(const TPanelImage &img, int ofs);
void CmxWriteDns(const QString &text, int ofs);
void CmxWriteDns(TPanelImage &img, const QString &text, int ofs);
