#pragma once

#include <QByteArray>
#include <QString>

// The workstation's ANSI code page of the host's Brazilian installations,
// Windows-1252: the parameter block arrives in it, and the log and export
// files are written in it.
namespace AnsiCodePage {

/// Bytes in Windows-1252 to text.
QString decode(const QByteArray &bytes);

/// Text to Windows-1252; a character the code page cannot hold becomes '?'.
QByteArray encode(const QString &text);
/// The same, appended to `bytes` (no intermediate array).
void appendEncoded(const QString &text, QByteArray &bytes);

} // namespace AnsiCodePage
