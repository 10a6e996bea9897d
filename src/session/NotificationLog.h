#pragma once

#include "FormatSettings.h"

#include <QDateTime>
#include <QString>

// Daily notification log files: "LogPDV" beside the host's executable, one
// file per day and log name, lines in the ANSI code page ended by CR LF.
namespace NotificationLog {

/// The folder of the host process's executable (not of this library) with "LogPDV/".
QString hostLogFolder();

/// "Notificacoes_yymmdd.txt" for an empty name, else name + "yymmdd.txt".
QString fileName(const QString &nome, const QDate &day);

/// Appends `msg` to the day's file in `folder`: a message with "INICIO" alone,
/// one with "FIM" followed by an empty line, any other after a time stamp and
/// " - ". A folder that neither exists nor can be created writes nothing and
/// reports nothing; any other file error throws IoError.
void append(const QString &folder, const QString &msg, const QString &nome, const QDateTime &now,
            const FormatSettings &settings = FormatSettings::global());

} // namespace NotificationLog
