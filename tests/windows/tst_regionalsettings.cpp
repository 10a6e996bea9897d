// The Windows regional settings reach the module's text forms: under the
// users' Brazilian settings the decimal separator is a comma and dates read
// dd/MM/yyyy, whatever the C library's locale says.

#include "FormatSettings.h"

#include <QLocale>
#include <QTest>

#include <windows.h>

class RegionalSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void brazilianSettingsReachTheTextForms()
    {
        // The run under test sets the users' region (scripts/windows.sh: pt_BR.UTF-8 under Wine).
        const QString expected = qEnvironmentVariable("NEOGRID_EXPECTED_REGION");
        QVERIFY2(!expected.isEmpty(), "NEOGRID_EXPECTED_REGION names the region the run sets (pt-BR)");
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        QVERIFY(GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0);
        QCOMPARE(QString::fromWCharArray(name), expected);

        const FormatSettings settings = FormatSettings::fromLocale(QLocale::system());
        QCOMPARE(settings.decimalSeparator, QLatin1Char(','));
        QCOMPARE(settings.dateSeparator, QLatin1Char('/'));
        QCOMPARE(settings.shortDateFormat(), QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(QDate(2026, 12, 1).toString(settings.shortDateFormat()), QStringLiteral("01/12/2026"));
    }
};

QTEST_GUILESS_MAIN(RegionalSettingsTest)
#include "tst_regionalsettings.moc"
