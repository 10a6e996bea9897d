#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The format settings by which values turn into text: the system locale's
// separators, with the module's own short date pattern "dd/mm/yyyy".
struct FormatSettings
{
    QChar decimalSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');

    /// Settings of `locale` with the short date pattern day/month/four-digit year.
    static FormatSettings fromLocale(const QLocale &locale);

    /// The process-wide settings (taken from the default QLocale the first time).
    static const FormatSettings &global();
    static void setGlobal(const FormatSettings &settings);

    /// A number as the user writes it in these settings (this decimal
    /// separator, or a point as the program writes numbers; no group
    /// separators) in the C form that QString::toDouble and exact decimals
    /// read ("-12.5"); a text that is no such number stays what it is.
    QString cNumberText(const QString &text) const;
    /// The number cNumberText() reads, also with a comma between digits
    /// whatever the decimal separator ("1,5" and "1.5" alike, so that a
    /// fraction is never taken for no number); `ok` false when it is none.
    double number(const QString &text, bool *ok) const;

    /// "dd/MM/yyyy" with this date separator, as a QDateTime format.
    QString shortDateFormat() const;
    /// "hh:mm:ss" with this time separator, as a QDateTime format.
    QString longTimeFormat() const;
};
