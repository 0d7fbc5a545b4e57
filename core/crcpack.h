// Record protection: a 4-byte check value in front of the data and a
// password-keyed keystream added to every byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

// Shows "CRCpack call error: " + reason in an error box (stderr when no GUI runs).
void CrcPackError(const QString &reason);
// Receives the full error text instead of the box when set (tests).
extern std::function<void(const QString &)> CrcPackErrorHook;

// The check value over bytes 4..n-1 (R0..R3).
void CrcCheckValue(const std::uint8_t *rec, std::size_t n, std::uint8_t out[4]);

// The password as bytes (Windows-1250).
QByteArray PasswordBytes(const QString &password);

// In place. Records of 4 bytes or fewer and passwords of fewer than 2
// characters are reported through CrcPackError and left untouched (false).
bool PackRecord(std::uint8_t *rec, std::size_t n, const QString &password);
// Unscrambles in place; true when the check value matches.
bool UnpackRecord(std::uint8_t *rec, std::size_t n, const QString &password);

bool PackRecordBytes(std::uint8_t *rec, std::size_t n, const QByteArray &password);
bool UnpackRecordBytes(std::uint8_t *rec, std::size_t n, const QByteArray &password);
