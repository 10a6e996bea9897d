// The module's Oracle driver where no Oracle server is at hand: every
// conversion built from ODPI's own structures (column descriptions into
// the delivered types, fetched values into text forms, program values into
// binds), the connect string's timeout, and the loading of an Oracle client
// that this machine does not have, as a user meets it.

#include "DbConnection.h"
#include "DbError.h"
#include "DriverKind.h"
#include "FieldText.h"
#include "OracleConnectString.h"
#include "OracleDialect.h"
#include "OracleDriver.h"
#include "OracleErrors.h"
#include "OracleSqlResult.h"
#include "OracleValues.h"
#include "TypeMapping.h"
#include "ValueConversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Fills ODPI structures by hand and checks what the module makes of them, so the conversion tests
// need neither client nor server. A column goes through describe, classify and deliveredType; a
// fetched value through toVariant, fromDriver and format; a parameter through driverValue and
// bindOf. Checking the end of each chain covers its links together. The later tests work on the
// process itself: they try to load a client, start the export tool, and place a DLL or change
// PATH, undoing that before they judge the result. FieldType is declared a metatype here because
// the test tables carry it as a column.
Q_DECLARE_METATYPE(FieldType)

namespace {

// The structure starts zeroed, so whatever is not set here reads as 0 or null. The client size is
// four bytes a character, the most UTF-8 needs: 60 characters give 240 bytes. Precision and scale
// are narrowed to ODPI's own widths, which hold every value used here, -127 included.
dpiDataTypeInfo typeInfo(dpiOracleTypeNum type, int precision = 0, int scale = 0, uint32_t chars = 0)
{
    dpiDataTypeInfo t{};
    t.oracleTypeNum = type;
    t.precision = int16_t(precision);
    t.scale = int8_t(scale);
    t.sizeInChars = chars;
    t.dbSizeInBytes = chars;
    t.clientSizeInBytes = chars * 4;
    return t;
}

// Runs the whole path from ODPI's description to the delivered type, so a wrong row in the table
// below may come from describe, from the dialect's classify or from TypeMapping.
FieldType delivered(const dpiDataTypeInfo &type)
{
    const QSqlField field = OracleValues::describe(QStringLiteral("C"), type, true);
    return TypeMapping::deliveredType(OracleDialect().classify(field));
}

// The users' settings: decimal comma, day/month/year.
// Under Wine the build's Linux path means nothing: the tool is found from the test's own folder.
QString exportTool()
{
#ifdef Q_OS_WIN
    // Relative to the test's own folder, so the test must stay two levels below the folder that
    // holds tools. applicationDirPath() needs the application object that the main macro at the
    // end creates.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../tools/neogrid-export.exe"));
#else
    return QStringLiteral(NEOGRID_EXPORT_TOOL);
#endif
}

// Only the decimal separator is set. The day/month/year form that the date test expects comes from
// the defaults of FormatSettings, so changing those defaults breaks that test too.
FormatSettings brazilian()
{
    FormatSettings s;
    s.decimalSeparator = QLatin1Char(',');
    return s;
}

} // namespace

// QtTest runs each private slot as a test. Where a slot has a partner ending in _data, the partner
// runs first and the slot then runs once per row; the names and types in QFETCH must match the
// partner's addColumn calls, or the test aborts at run time.
class OracleDriverTest : public QObject
{
    Q_OBJECT

private slots:
    // Each Oracle declaration of the type-mapping table, as ODPI describes it.
    void columnsDeliveredAsTheRulesSay_data()
    {
        QTest::addColumn<int>("oracleType");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<FieldType>("expected");
        const int number = DPI_ORACLE_TYPE_NUMBER;
        // With scale 0 the precision picks the narrowest type that holds every value: 99 fits a
        // signed byte, 9999 fits 16 bits and 99999999 fits 32 bits. The rows with 10 and 38 digits
        // are expected as Decimal.
        QTest::newRow("NUMBER(2)") << number << 2 << 0 << FieldType::SByte;
        QTest::newRow("NUMBER(4)") << number << 4 << 0 << FieldType::Int16;
        QTest::newRow("NUMBER(8)") << number << 8 << 0 << FieldType::Int32;
        QTest::newRow("NUMBER(10)") << number << 10 << 0 << FieldType::Decimal;
        QTest::newRow("NUMBER(38)") << number << 38 << 0 << FieldType::Decimal;
        // These four rows stand on both sides of the change from Decimal to Double for numbers
        // with decimals: 18 digits with scale 4 are still Decimal, while scale 6 at only 12
        // digits, or 20 digits with scale 2, gives Double.
        QTest::newRow("NUMBER(12,2)") << number << 12 << 2 << FieldType::Decimal;
        QTest::newRow("NUMBER(18,4)") << number << 18 << 4 << FieldType::Decimal;
        QTest::newRow("NUMBER(12,6)") << number << 12 << 6 << FieldType::Double;
        QTest::newRow("NUMBER(20,2)") << number << 20 << 2 << FieldType::Double;
        // Scale -127 is how Oracle describes a number without a fixed scale. Precision 0 with it
        // is a plain NUMBER or an expression, and a precision above 0 with it is a FLOAT, so the
        // scale has to be looked at before the precision: 0 and 126 must both end as Double.
        QTest::newRow("NUMBER") << number << 0 << -127 << FieldType::Double;
        QTest::newRow("a computed number") << number << 0 << -127 << FieldType::Double;
        QTest::newRow("FLOAT(126)") << number << 126 << -127 << FieldType::Double;
        QTest::newRow("BINARY_DOUBLE") << int(DPI_ORACLE_TYPE_NATIVE_DOUBLE) << 0 << 0 << FieldType::Double;
        QTest::newRow("BINARY_FLOAT") << int(DPI_ORACLE_TYPE_NATIVE_FLOAT) << 0 << 0 << FieldType::Double;
        QTest::newRow("DATE") << int(DPI_ORACLE_TYPE_DATE) << 0 << 0 << FieldType::DateTime;
        QTest::newRow("TIMESTAMP") << int(DPI_ORACLE_TYPE_TIMESTAMP) << 0 << 6 << FieldType::DateTime;
        QTest::newRow("VARCHAR2") << int(DPI_ORACLE_TYPE_VARCHAR) << 0 << 0 << FieldType::String;
        QTest::newRow("CHAR") << int(DPI_ORACLE_TYPE_CHAR) << 0 << 0 << FieldType::String;
        QTest::newRow("CLOB") << int(DPI_ORACLE_TYPE_CLOB) << 0 << 0 << FieldType::Memo;
        QTest::newRow("BLOB") << int(DPI_ORACLE_TYPE_BLOB) << 0 << 0 << FieldType::Blob;
    }
    void columnsDeliveredAsTheRulesSay()
    {
        QFETCH(int, oracleType);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(FieldType, expected);
        // The type travels through the table as an int and is cast back here. The 30 characters go
        // to every row, numbers and dates included, and must not change the type chosen for them.
        QCOMPARE(delivered(typeInfo(dpiOracleTypeNum(oracleType), precision, scale, 30)), expected);
    }

    void columnDescriptionKeepsLengthAndNotNull()
    {
        const QSqlField text = OracleValues::describe(QStringLiteral("RAZAO_SOCIAL"), typeInfo(DPI_ORACLE_TYPE_VARCHAR, 0, 0, 60), false);
        QCOMPARE(text.name(), QStringLiteral("RAZAO_SOCIAL"));
        // typeInfo gave 60 characters and 240 client bytes, so 60 shows that the field's length is
        // not taken from the size of the client's buffer.
        QCOMPARE(text.length(), 60);
        QCOMPARE(text.requiredStatus(), QSqlField::Required);
        // A plain NUMBER has precision 0 and scale -127. The length expected is 38, Oracle's
        // largest precision, instead of the 0 in the description, and the field's precision()
        // carries the scale, since in QSqlField it means the digits after the decimal point.
        const QSqlField plain = OracleValues::describe(QStringLiteral("N"), typeInfo(DPI_ORACLE_TYPE_NUMBER, 0, -127), true);
        QCOMPARE(plain.length(), 38);
        QCOMPARE(plain.precision(), -127);
        QCOMPARE(plain.requiredStatus(), QSqlField::Optional);
    }

    // Numbers come as Oracle's exact text and are written in the users' form.
    void fetchedValuesAsTextForms_data()
    {
        QTest::addColumn<QByteArray>("numberText");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QString>("text");
        // 19 significant digits are more than a double can hold, so any step through one would
        // round this value to 200000000000000 and the row would fail.
        QTest::newRow("exact decimal kept exact") << QByteArray("199999999999999.9998") << FieldType::Decimal << QStringLiteral("199999999999999,9998");
        QTest::newRow("decimal without trailing zeros") << QByteArray("12.5") << FieldType::Decimal << QStringLiteral("12,5");
        QTest::newRow("38 digits") << QByteArray("12345678901234567890123456789012345678") << FieldType::Decimal
                                   << QStringLiteral("12345678901234567890123456789012345678");
        // Oracle's text of a number below 1 has no zero before the point; the written form must
        // have one.
        QTest::newRow("small fraction") << QByteArray(".001") << FieldType::Decimal << QStringLiteral("0,001");
        QTest::newRow("negative byte") << QByteArray("-12") << FieldType::SByte << QStringLiteral("-12");
        QTest::newRow("32-bit") << QByteArray("12345678") << FieldType::Int32 << QStringLiteral("12345678");
        QTest::newRow("double, 15 digits") << QByteArray("0.1") << FieldType::Double << QStringLiteral("0,1");
        QTest::newRow("double of a plain NUMBER") << QByteArray("123456.125") << FieldType::Double << QStringLiteral("123456,125");
    }
    void fetchedValuesAsTextForms()
    {
        QFETCH(QByteArray, numberText);
        QFETCH(FieldType, type);
        QFETCH(QString, text);
        // The data only points into numberText and copies nothing, so that array must live until
        // toVariant returns. The length is what ends the text, as ODPI gives no terminating zero.
        dpiData data{};
        data.value.asBytes.ptr = numberText.data();
        data.value.asBytes.length = uint32_t(numberText.size());
        const QVariant driver = OracleValues::toVariant(data, DPI_NATIVE_TYPE_BYTES, DPI_ORACLE_TYPE_NUMBER, QSql::HighPrecision);
        QCOMPARE(driver.metaType().id(), int(QMetaType::QString)); // never through a double
        QCOMPARE(FieldText::format(ValueConversion::fromDriver(driver, type), type, brazilian()), text);
    }

    void fetchedDatesTextsAndNulls()
    {
        dpiData date{};
        // The last three zeros are the fraction of a second and the zone offset in hours and
        // minutes. The value expected below is in local time, so 14:05:09 must come through as
        // read, with no shift to or from UTC.
        date.value.asTimestamp = dpiTimestamp{2024, 3, 31, 14, 5, 9, 0, 0, 0};
        const QVariant stamp = OracleValues::toVariant(date, DPI_NATIVE_TYPE_TIMESTAMP, DPI_ORACLE_TYPE_DATE, QSql::HighPrecision);
        QCOMPARE(stamp.toDateTime(), QDateTime(QDate(2024, 3, 31), QTime(14, 5, 9)));
        QCOMPARE(FieldText::format(ValueConversion::fromDriver(stamp, FieldType::DateTime), FieldType::DateTime, brazilian()),
                 QStringLiteral("31/03/2024 14:05:09"));

        QByteArray accented("Pão de Açúcar");
        dpiData text{};
        text.value.asBytes.ptr = accented.data();
        // The length counts bytes, not characters: the name has 13 characters but 16 bytes in
        // UTF-8, because ã, ç and ú take two each. Decoding it as a one-byte character set would
        // give 16 characters.
        text.value.asBytes.length = uint32_t(accented.size());
        QCOMPARE(OracleValues::toVariant(text, DPI_NATIVE_TYPE_BYTES, DPI_ORACLE_TYPE_VARCHAR, QSql::HighPrecision).toString(),
                 QStringLiteral("Pão de Açúcar"));

        dpiData binary{};
        binary.value.asDouble = 0.25;
        QCOMPARE(OracleValues::toVariant(binary, DPI_NATIVE_TYPE_DOUBLE, DPI_ORACLE_TYPE_NATIVE_DOUBLE, QSql::HighPrecision).toDouble(), 0.25);

        // NULL of every kind is the empty text form.
        dpiData null{};
        // Only the flag is set and the value stays zeroed, so the pointer is null and the date is
        // 0/0/0. toVariant must therefore go by the flag before it reads the value, whatever the
        // type.
        null.isNull = 1;
        for (const auto &[native, oracle, type] : {std::tuple{DPI_NATIVE_TYPE_BYTES, DPI_ORACLE_TYPE_NUMBER, FieldType::Decimal},
                                                   std::tuple{DPI_NATIVE_TYPE_TIMESTAMP, DPI_ORACLE_TYPE_DATE, FieldType::DateTime},
                                                   std::tuple{DPI_NATIVE_TYPE_BYTES, DPI_ORACLE_TYPE_VARCHAR, FieldType::String}}) {
            const QVariant v = OracleValues::toVariant(null, native, oracle, QSql::HighPrecision);
            QVERIFY(v.isNull());
            QCOMPARE(FieldText::format(ValueConversion::fromDriver(v, type), type, brazilian()), QString());
        }
    }

    // What each parameter type of the data layer reaches Oracle as.
    void bindsByParameterType()
    {
        // Each case takes both steps: driverValue turns the parameter into a variant by its
        // declared type, then bindOf chooses the Oracle type, the native type and the value from
        // that variant alone.
        const OracleDialect oracle;
        const OracleValues::Bind company = OracleValues::bindOf(oracle.driverValue(ParamType::Float, 900));
        QCOMPARE(company.oracleType, DPI_ORACLE_TYPE_NUMBER); // a NUMBER: the column's index stays usable
        QCOMPARE(company.nativeType, DPI_NATIVE_TYPE_DOUBLE);
        QCOMPARE(company.value.asDouble, 900.0);
        QVERIFY(!company.isNull);

        // A date without a time must reach Oracle as midnight; any other time would make an
        // equality with a date-only column miss, or shift the edge of a period.
        const OracleValues::Bind first = OracleValues::bindOf(oracle.driverValue(ParamType::Date, QDate(2026, 12, 1)));
        QCOMPARE(first.oracleType, DPI_ORACLE_TYPE_DATE); // DATE, not a time stamp with time zone
        const dpiTimestamp &t = first.value.asTimestamp;
        QCOMPARE(QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));

        const OracleValues::Bind when = OracleValues::bindOf(
            oracle.driverValue(ParamType::DateTime, QDateTime(QDate(2026, 12, 16), QTime(23, 59, 58, 750))));
        QCOMPARE(when.oracleType, DPI_ORACLE_TYPE_DATE);
        // The 750 ms are cut, not rounded, because a DATE holds whole seconds: 23:59:58.750 stays
        // at 58. Rounding up would make 59, and half a second before midnight would land on the
        // next day.
        QCOMPARE(int(when.value.asTimestamp.second), 58);
        QCOMPARE(when.value.asTimestamp.fsecond, 0u);

        const OracleValues::Bind text = OracleValues::bindOf(oracle.driverValue(ParamType::Text, QStringLiteral("São Paulo")));
        QCOMPARE(text.oracleType, DPI_ORACLE_TYPE_VARCHAR);
        QCOMPARE(text.bytes, QStringLiteral("São Paulo").toUtf8());

        // NULLs keep their type; '' is NULL as Oracle stores it.
        for (const auto &[type, value, oracleType] :
             {std::tuple{ParamType::Float, QVariant(), DPI_ORACLE_TYPE_NUMBER}, std::tuple{ParamType::Date, QVariant(), DPI_ORACLE_TYPE_DATE},
              std::tuple{ParamType::Text, QVariant(), DPI_ORACLE_TYPE_VARCHAR},
              std::tuple{ParamType::Text, QVariant(QString()), DPI_ORACLE_TYPE_VARCHAR},
              std::tuple{ParamType::Text, QVariant(QStringLiteral("")), DPI_ORACLE_TYPE_VARCHAR}}) {
            // An empty QVariant says nothing of its type, and bindOf sees only what driverValue
            // returns. The dialect must therefore hand on a null that still carries the type, or
            // the DATE and NUMBER cases would be bound as something else. The last two cases tell
            // a null QString from an empty one, which Qt keeps apart but which must end alike
            // here.
            const OracleValues::Bind b = OracleValues::bindOf(oracle.driverValue(type, value));
            QVERIFY(b.isNull);
            QCOMPARE(b.oracleType, oracleType);
        }

        // Oracle's NUMBER has no NaN: sent as text, so that the database refuses it instead of storing something else.
        const OracleValues::Bind nan = OracleValues::bindOf(QVariant(std::numeric_limits<double>::quiet_NaN()));
        QCOMPARE(nan.nativeType, DPI_NATIVE_TYPE_BYTES);
        // Not null either: a NaN sent as NULL would be stored without complaint in any column that
        // accepts NULL.
        QVERIFY(!nan.isNull);
    }

    // Oracle's errors keep their text and code; the ones that end a wait say which limit or request ended it.
    void errorsWorded_data()
    {
        QTest::addColumn<QByteArray>("oracleText");
        QTest::addColumn<QString>("message");
        QTest::newRow("any error") << QByteArray("ORA-00942: table or view does not exist")
                                   << "Não foi possível executar o comando: ORA-00942: table or view does not exist";
        QTest::newRow("a broken call") << QByteArray("ORA-01013: user requested cancel of current operation")
                                       << "Comando cancelado a pedido. Não foi possível executar o comando: ORA-01013: user requested cancel of current operation";
        QTest::newRow("the call timeout") << QByteArray("DPI-1067: call timeout of 605000 ms exceeded with ORA-3156")
                                          << "Tempo limite do comando esgotado (limites NEOGRID_STATEMENT_TIMEOUT e NEOGRID_DEAD_PEER_TIMEOUT somados). "
                                             "Não foi possível executar o comando: DPI-1067: call timeout of 605000 ms exceeded with ORA-3156";
        QTest::newRow("a busy row") << QByteArray("ORA-30006: resource busy; acquire with WAIT timeout expired")
                                    << "Tempo de espera esgotado: outra sessão mantém bloqueado um registro ou tabela que o comando usa. "
                                       "Não foi possível executar o comando: ORA-30006: resource busy; acquire with WAIT timeout expired";
    }
    void errorsWorded()
    {
        QFETCH(QByteArray, oracleText);
        QFETCH(QString, message);
        // Only the text and its length are filled in and the numeric code stays 0, so the sentence
        // put before the error has to be found from the ORA- or DPI- number inside the text. The
        // structure points into oracleText, which must outlive the call.
        dpiErrorInfo info{};
        info.message = oracleText.constData();
        info.messageLength = uint32_t(oracleText.size());
        const QSqlError error = OracleErrors::sqlError(info, QStringLiteral("Não foi possível executar o comando"), QSqlError::StatementError);
        // Compared after DbError::fromSql, the form in which the rest of the program gets the
        // error, so the order is checked as well: the explanation first, then the context, then
        // Oracle's own words.
        QCOMPARE(DbError::fromSql(error).message(), message);
    }

    void connectTimeoutInTheConnectString_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("expected");
        // The first option follows a question mark and later ones an ampersand, so the next row,
        // which already has expire_time, must get the second form. Clients before 19 do not
        // understand options in an Easy Connect string, which is why client 12 gets its string
        // back unchanged.
        QTest::newRow("Easy Connect, client 19") << "db01:1521/ERP" << 19 << "db01:1521/ERP?connect_timeout=15";
        QTest::newRow("Easy Connect with options") << "db01/ERP?expire_time=2" << 21 << "db01/ERP?expire_time=2&connect_timeout=15";
        QTest::newRow("Easy Connect, client 12") << "db01:1521/ERP" << 12 << "db01:1521/ERP";
        // An alias is only a name looked up in the client's configuration, so there is no place in
        // it for a timeout.
        QTest::newRow("TNS alias") << "ERP" << 19 << "ERP";
        // In a descriptor the timeout is a clause right after DESCRIPTION=. Client 12 is expected
        // to get it and client 11 is not, a lower limit than the one for Easy Connect, so the two
        // forms need separate version checks.
        QTest::newRow("descriptor") << "(DESCRIPTION=(ADDRESS=(HOST=db01)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=ERP)))" << 12
                                    << "(DESCRIPTION=(CONNECT_TIMEOUT=15)(ADDRESS=(HOST=db01)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=ERP)))";
        QTest::newRow("descriptor, client 11") << "(DESCRIPTION=(ADDRESS=(HOST=db01)))" << 11 << "(DESCRIPTION=(ADDRESS=(HOST=db01)))";
        // A timeout already in the string wins: it stays 60, and no second one is added.
        QTest::newRow("a timeout of the user's own") << "db01/ERP?connect_timeout=60" << 19 << "db01/ERP?connect_timeout=60";
    }
    void connectTimeoutInTheConnectString()
    {
        QFETCH(QString, target);
        QFETCH(int, client);
        QFETCH(QString, expected);
        QCOMPARE(OracleConnectString::withConnectTimeout(target, 15, client, 0), expected);
        // A timeout of 0 switches the addition off, so every row, whatever its form and client,
        // must return its target untouched.
        QCOMPARE(OracleConnectString::withConnectTimeout(target, 0, client, 0), target);
    }

    // Buffers of one fetch stay within 4 MiB whatever the row's width.
    void fetchArraySizeKeepsMemoryFlat()
    {
        // The rows per fetch are 4 MiB, or 4194304 bytes, divided by the row's width, kept between
        // 16 and 1000. At 200 bytes the division gives 20971, so 1000 applies; at 8000 it gives
        // 524. A row of 10 MiB gives 0, and the minimum of 16 takes over from the memory limit.
        QCOMPARE(OracleSqlResult::fetchArraySize(200), 1000u);
        QCOMPARE(OracleSqlResult::fetchArraySize(8000), 524u);
        QCOMPARE(OracleSqlResult::fetchArraySize(10u << 20), 16u);
        // 4194304 / 40000 is 104 rows, or 4160000 bytes. The product is taken in 64 bits so that
        // it cannot wrap around and pass by accident.
        QVERIFY(quint64(OracleSqlResult::fetchArraySize(40000)) * 40000 <= 4u << 20);
    }

    // No Oracle client on this machine: every way in says so in Portuguese,
    // and nothing of the process's search paths changes.
    void missingClientAsTheUserMeetsIt()
    {
        // An empty text means that a client was loaded, and the test is then skipped. Otherwise
        // this text is the reference that the connection and the tool are compared with below.
        const QString problem = OracleDriver::clientProblem();
        if (problem.isEmpty())
            QSKIP("an Oracle client is installed here: the missing-client path cannot be shown");
        // Taken before the connection attempts and compared after them, so a search folder or
        // working folder changed by a failed load and not put back is noticed.
        const QByteArray path = qgetenv("PATH");
        const QString folder = QDir::currentPath();
#ifdef Q_OS_WIN
        wchar_t before[MAX_PATH] = {};
        GetDllDirectoryW(MAX_PATH, before);
        const QString library = QStringLiteral("oci.dll");
#else
        const QString library = QStringLiteral("libclntsh.so");
#endif
        const QString bits = QStringLiteral("%1 bits").arg(sizeof(void *) * 8);
        QVERIFY2(problem.startsWith(QStringLiteral("Não foi possível carregar o cliente Oracle (%1, %2)").arg(library, bits)), qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("Instale o Oracle Client")) && problem.contains(QStringLiteral("11.2")), qPrintable(problem));

        // The connection fails with the same words, twice (the load is tried again), and stays usable.
        DbConnection connection;
        connection.setDriverName(DriverKind::standard().name());
        connection.setDatabaseName(QStringLiteral("db01:1521/ERP"));
        connection.setUserName(QStringLiteral("telka"));
        connection.setPassword(QStringLiteral("segredo"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                connection.open();
                // QFAIL records the failure and returns from the test, so the catch below is there
                // for what open() throws.
                QFAIL("opened without an Oracle client");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), problem);
            }
            // A failed open must leave the connection closed, or the second attempt would not
            // start from the same state as the first.
            QVERIFY(!connection.isOpen());
        }
        QCOMPARE(qgetenv("PATH"), path);
        QCOMPARE(QDir::currentPath(), folder);
#ifdef Q_OS_WIN
        wchar_t after[MAX_PATH] = {};
        GetDllDirectoryW(MAX_PATH, after);
        QCOMPARE(QString::fromWCharArray(after), QString::fromWCharArray(before));
#endif

        // The installer's check ends the same way, with exit status 1.
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("NEOGRID_DRIVER")); // the default: the module's own driver
        env.insert(QStringLiteral("NEOGRID_PASSWORD"), QStringLiteral("segredo"));
        env.insert(QStringLiteral("NEOGRID_ROLE_PASSWORD"), QStringLiteral("ROLE"));
        tool.setProcessEnvironment(env);
        tool.start(exportTool(),
                   {QStringLiteral("--db"), QStringLiteral("db01:1521/ERP"), QStringLiteral("--user"), QStringLiteral("telka"),
                    QStringLiteral("--check")});
        QVERIFY(tool.waitForFinished(60000));
        // Checked before the exit code, which means nothing when the process crashed.
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 1);
        const QString said = QString::fromUtf8(tool.readAllStandardError()).trimmed();
        // The tool is a separate process, yet its message must hold this one's word for word. The
        // text may therefore contain nothing that differs between the two, and the tool must write
        // its errors in UTF-8.
        QVERIFY2(said.contains(problem), qPrintable(said));
    }

    // A client of the other bitness where the module looks first (its own
    // folder): the message says so. NEOGRID_OTHER_ARCH_OCI names such a DLL
    // (scripts/windows.sh builds one); elsewhere there is nothing to show.
    void clientOfTheOtherBitness()
    {
        const QString other = qEnvironmentVariable("NEOGRID_OTHER_ARCH_OCI");
        if (other.isEmpty())
            QSKIP("no Oracle client of the other bitness at hand (Windows only)");
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("oci.dll"));
        // QFile::copy never overwrites, so a DLL left by a run that was broken off would make the
        // copy fail.
        QFile::remove(beside);
        QVERIFY(QFile::copy(other, beside));
        const QString problem = OracleDriver::clientProblem();
        // Removed before the check, because a failing QVERIFY2 returns at once and would leave the
        // wrong DLL where later loads look first.
        QFile::remove(beside);
        QVERIFY2(problem.contains(QStringLiteral("O cliente encontrado é de outra arquitetura: o módulo é de %1 bits").arg(sizeof(void *) * 8)),
                 qPrintable(problem));
    }

    // A client whose own dependency is missing (an Instant Client without
    // the Visual C++ runtime) is no missing client: the message names the
    // file found and the missing dependency. NEOGRID_DEPENDENT_OCI names such
    // a DLL (scripts/windows.sh builds one).
    void clientWhoseDependencyIsMissing()
    {
        const QString dependent = qEnvironmentVariable("NEOGRID_DEPENDENT_OCI");
        if (dependent.isEmpty())
            QSKIP("no Oracle client with a missing dependency at hand (Windows only)");
        // On the PATH, in a folder of its own: a DLL whose load failed may
        // stay mapped under Wine, and must not stand beside the other suites.
        QTemporaryDir folder;
        // In native form because the message is expected to quote this path exactly, with
        // backslashes on Windows.
        const QString client = QDir::toNativeSeparators(folder.filePath(QStringLiteral("oci.dll")));
        QVERIFY(QFile::copy(dependent, client));
        const QByteArray path = qgetenv("PATH");
        // The folder goes in front so that its oci.dll is found before any other on the PATH. The
        // semicolon is the Windows separator; the skip above keeps other systems from getting here
        // unless the variable is set.
        qputenv("PATH", QDir::toNativeSeparators(folder.path()).toLocal8Bit() + ';' + path);
        const QString problem = OracleDriver::clientProblem();
        // Put back before the checks, since a failing one leaves the function and later tests
        // would search the temporary folder.
        qputenv("PATH", path);
        QVERIFY2(problem.startsWith(QStringLiteral("O cliente Oracle foi encontrado em %1, mas uma biblioteca de que ele depende não foi encontrada")
                                        .arg(client)),
                 qPrintable(problem));
        QVERIFY2(problem.contains(QLatin1String("Visual C++ Redistributable")), qPrintable(problem));
    }

    void registeredUnderItsName()
    {
        DriverKind::standard().makeAvailable();
        // The second call is the point: asking again for a driver that is already registered must
        // do no harm.
        DriverKind::standard().makeAvailable();
        QVERIFY(QSqlDatabase::isDriverAvailable(DriverKind::standard().name()));
        // Goes from the kind to its name and back through named(), so the name that selects the
        // driver must lead to the Oracle dialect.
        QCOMPARE(DriverKind::named(DriverKind::standard().name()).dialect().name(), QStringLiteral("Oracle"));
    }
};

// Creates a QCoreApplication without any GUI, which applicationDirPath() relies on. The include
// after it brings in the moc code that Q_OBJECT needs when the class is defined in a .cpp file.
QTEST_GUILESS_MAIN(OracleDriverTest)
#include "tst_oracledriver.moc"
