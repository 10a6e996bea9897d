// Text forms of delivered values: what the export files and every field
// shown as text rely on.

#include "DbError.h"
#include "DecimalText.h"
#include "FieldText.h"
#include "PlainNumber.h"
#include "ValueConversion.h"

#include <QDateTime>
#include <QTest>

Q_DECLARE_METATYPE(FieldType)

class TextFormsTest : public QObject
{
    Q_OBJECT

private:
    FormatSettings brazil() const { return FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    FormatSettings english() const { return FormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }

private slots:
    void brazilianSettings()
    {
        const FormatSettings s = brazil();
        QCOMPARE(s.decimalSeparator, QLatin1Char(','));
        QCOMPARE(s.dateSeparator, QLatin1Char('/'));
        QCOMPARE(s.shortDateFormat(), QStringLiteral("dd/MM/yyyy"));
    }

    void format_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QString>("brazilian");
        QTest::addColumn<QString>("american");

        QTest::newRow("null decimal") << QVariant() << FieldType::Decimal << "" << "";
        QTest::newRow("null string") << QVariant() << FieldType::String << "" << "";
        QTest::newRow("string unchanged") << QVariant(QStringLiteral(" a;b ")) << FieldType::String << " a;b " << " a;b ";
        QTest::newRow("sbyte") << QVariant(qint64(-7)) << FieldType::SByte << "-7" << "-7";
        QTest::newRow("int32") << QVariant(qint64(1234567)) << FieldType::Int32 << "1234567" << "1234567";
        QTest::newRow("decimal integral") << QVariant(QStringLiteral("1234567890")) << FieldType::Decimal << "1234567890" << "1234567890";
        QTest::newRow("decimal trailing zeros") << QVariant(QStringLiteral("12.50")) << FieldType::Decimal << "12,5" << "12.5";
        QTest::newRow("decimal zero fraction") << QVariant(QStringLiteral("3.00")) << FieldType::Decimal << "3" << "3";
        QTest::newRow("decimal negative zero") << QVariant(QStringLiteral("-0.00")) << FieldType::Decimal << "0" << "0";
        QTest::newRow("decimal small") << QVariant(QStringLiteral("-0.0100")) << FieldType::Decimal << "-0,01" << "-0.01";
        QTest::newRow("decimal 38 digits") << QVariant(QStringLiteral("12345678901234567890123456789012345678"))
                                           << FieldType::Decimal << "12345678901234567890123456789012345678"
                                           << "12345678901234567890123456789012345678";
        QTest::newRow("double integral") << QVariant(1500.0) << FieldType::Double << "1500" << "1500";
        QTest::newRow("double fraction") << QVariant(2.5) << FieldType::Double << "2,5" << "2.5";
        QTest::newRow("double 15 digits") << QVariant(0.1 + 0.2) << FieldType::Double << "0,3" << "0.3";
        QTest::newRow("double third") << QVariant(1.0 / 3.0) << FieldType::Double << "0,333333333333333" << "0.333333333333333";
        QTest::newRow("double large plain") << QVariant(1e20) << FieldType::Double << "100000000000000000000" << "100000000000000000000";
        QTest::newRow("double tiny plain") << QVariant(1.5e-7) << FieldType::Double << "0,00000015" << "0.00000015";
        QTest::newRow("double negative") << QVariant(-109999.0) << FieldType::Double << "-109999" << "-109999";
        // Whole numbers kept as doubles: quantities, CFOP codes, amounts.
        QTest::newRow("double quantity") << QVariant(2500.0) << FieldType::Double << "2500" << "2500";
        QTest::newRow("double cfop") << QVariant(5102.0) << FieldType::Double << "5102" << "5102";
        QTest::newRow("double amount") << QVariant(333.0) << FieldType::Double << "333" << "333";
        QTest::newRow("double stock") << QVariant(10123.4) << FieldType::Double << "10123,4" << "10123.4";
        QTest::newRow("double rounds to 15 digits") << QVariant(2.0 / 3.0) << FieldType::Double << "0,666666666666667" << "0.666666666666667";
        QTest::newRow("double carry of rounding") << QVariant(9.999999999999998) << FieldType::Double << "10" << "10";
        QTest::newRow("double 15 digits kept") << QVariant(123456789.012345) << FieldType::Double << "123456789,012345" << "123456789.012345";
        QTest::newRow("double negative fraction") << QVariant(-0.5) << FieldType::Double << "-0,5" << "-0.5";
        QTest::newRow("double huge") << QVariant(1.5e300) << FieldType::Double << QStringLiteral("15") + QString(299, QLatin1Char('0'))
                                     << QStringLiteral("15") + QString(299, QLatin1Char('0'));
        QTest::newRow("double smallest") << QVariant(5e-324) << FieldType::Double
                                         << QStringLiteral("0,") + QString(323, QLatin1Char('0')) + QStringLiteral("494065645841247")
                                         << QStringLiteral("0.") + QString(323, QLatin1Char('0')) + QStringLiteral("494065645841247");
        QTest::newRow("double tie rounds to even") << QVariant(5404946626458585.0) << FieldType::Double << "5404946626458580"
                                                   << "5404946626458580";
        QTest::newRow("double zero") << QVariant(0.0) << FieldType::Double << "0" << "0";
        QTest::newRow("double negative zero") << QVariant(-0.0) << FieldType::Double << "0" << "0";
        QTest::newRow("datetime midnight") << QVariant(QDateTime(QDate(2024, 3, 31), QTime(0, 0)))
                                           << FieldType::DateTime << "31/03/2024" << "31/03/2024";
        QTest::newRow("datetime with time") << QVariant(QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9)))
                                            << FieldType::DateTime << "01/03/2024 14:05:09" << "01/03/2024 14:05:09";
    }

    void format()
    {
        QFETCH(QVariant, value);
        QFETCH(FieldType, type);
        QFETCH(QString, brazilian);
        QFETCH(QString, american);
        QCOMPARE(FieldText::format(value, type, brazil()), brazilian);
        QCOMPARE(FieldText::format(value, type, english()), american);
    }

    void canonicalDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("plain") << "12.50" << "12.50";
        QTest::newRow("leading zeros") << "0012.5" << "12.5";
        QTest::newRow("no integer part") << ".5" << "0.5";
        QTest::newRow("plus") << "+3" << "3";
        QTest::newRow("negative zero") << "-0.0" << "0.0";
        QTest::newRow("not a number") << "12a" << "";
        QTest::newRow("comma") << "12,5" << "";
        QTest::newRow("empty") << "" << "";
    }

    void canonicalDecimal()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        QCOMPARE(FieldText::canonicalDecimal(text), canonical);
    }

    // A database's decimal digits written as they are, as formatDecimal(canonicalDecimal())
    // writes them, from libpq's bytes and from a driver's UTF-16 alike; nothing else is read.
    void decimalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written"); // empty: refused, nothing appended
        QTest::newRow("trailing and leading zeros") << "-0012.500" << "-12,5";
        QTest::newRow("more than a double holds") << "199999999999999.8" << "199999999999999,8";
        QTest::newRow("no integer part") << ".5" << "0,5";
        QTest::newRow("negative, no integer part") << "-.5" << "-0,5";
        QTest::newRow("negative zero") << "-0.000" << "0";
        QTest::newRow("zero fraction alone") << ".000" << "0";
        QTest::newRow("point without fraction") << "5." << "";
        QTest::newRow("point alone") << "." << "";
        QTest::newRow("exponent") << "1e5" << "";
        QTest::newRow("NaN") << "NaN" << "";
        QTest::newRow("empty") << "" << "";
    }

    void decimalText()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const QByteArray bytes = text.toLatin1();
        QString fromBytes = QStringLiteral("<");
        QString fromUtf16 = QStringLiteral("<");
        QCOMPARE(appendDecimalText(fromBytes, bytes.constData(), bytes.size(), QLatin1Char(',')), !written.isEmpty());
        QCOMPARE(appendDecimalText(fromUtf16, reinterpret_cast<const char16_t *>(text.constData()), text.size(), QLatin1Char(',')),
                 !written.isEmpty());
        QCOMPARE(fromBytes, QStringLiteral("<") + written);
        QCOMPARE(fromUtf16, fromBytes);
        if (!written.isEmpty())
            QCOMPARE(FieldText::formatDecimal(FieldText::canonicalDecimal(text), QLatin1Char(',')), written);
    }

    // Numbers a database or a driver writes, read without the process locale.
    void plainNumbers()
    {
        double d = 0;
        QVERIFY(readDouble("+2", 2, d) && d == 2.0);
        QVERIFY(readDouble("-1.5e+3", 7, d) && d == -1500.0);
        QVERIFY(!readDouble("+-2", 3, d));
        QVERIFY(!readDouble("1,5", 3, d));
        QVERIFY(!readDouble("", 0, d));
        QVERIFY(readDouble(u"0.1", 3, d) && d == 0.1);
        QVERIFY(!readDouble(u"nan", 3, d)); // not a plain number in a driver's text: Qt's reading decides
        qint64 i = 0;
        QVERIFY(readInteger("-123", 4, i) && i == -123);
        QVERIFY(!readInteger("12.0", 4, i));
    }

    // Assigning values: conversion into the delivered type, refusals with the field's name.
    void assignment()
    {
        QCOMPARE(ValueConversion::fromProgram(12.0, FieldType::SByte, "f"), QVariant(qint64(12)));
        QCOMPARE(ValueConversion::fromProgram(2.5, FieldType::Decimal, "f"), QVariant(QStringLiteral("2.5")));
        // A sequence value arrives as a double and goes into an exact-decimal id.
        QCOMPARE(ValueConversion::fromProgram(12.0, FieldType::Decimal, "f"), QVariant(QStringLiteral("12")));
        QCOMPARE(ValueConversion::fromProgram(1234567890.0, FieldType::Decimal, "f"), QVariant(QStringLiteral("1234567890")));
    }

    void assignmentRefused_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<FieldType>("type");
        QTest::newRow("fraction into integer") << QVariant(1.5) << FieldType::Int32;
        QTest::newRow("out of sbyte range") << QVariant(200) << FieldType::SByte;
        QTest::newRow("text into integer") << QVariant(QStringLiteral("abc")) << FieldType::Int16;
        QTest::newRow("text into decimal") << QVariant(QStringLiteral("1,5")) << FieldType::Decimal;
        QTest::newRow("text into date-time") << QVariant(QStringLiteral("ontem")) << FieldType::DateTime;
    }

    void assignmentRefused()
    {
        QFETCH(QVariant, value);
        QFETCH(FieldType, type);
        try {
            ValueConversion::fromProgram(value, type, QStringLiteral("CAMPO"));
            QFAIL("the value was accepted");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QLatin1String("CAMPO")), qPrintable(e.message()));
        }
    }

    void textInput()
    {
        QCOMPARE(ValueConversion::fromText(QStringLiteral("12,5"), FieldType::Decimal, "f", brazil()),
                 QVariant(QStringLiteral("12.5")));
        QCOMPARE(ValueConversion::fromText(QStringLiteral("31/03/2024"), FieldType::DateTime, "f", brazil()),
                 QVariant(QDateTime(QDate(2024, 3, 31), QTime(0, 0))));
        QVERIFY(ValueConversion::fromText(QString(), FieldType::Int32, "f", brazil()).isNull());
        QVERIFY_THROWS_EXCEPTION(DbError, ValueConversion::fromText(QStringLiteral("1.234,5"), FieldType::Double, "f", brazil()));
    }
};

QTEST_GUILESS_MAIN(TextFormsTest)
#include "tst_textforms.moc"
