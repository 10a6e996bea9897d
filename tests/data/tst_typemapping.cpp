// The connection's type-mapping rules: the delivered type of each kind of
// column, from the Oracle declarations (as QOCI describes them) and from
// real numeric(p,s) and computed columns of the PostgreSQL stand-in.

#include "DatabaseTestCase.h"
#include "DbQuery.h"
#include "FieldText.h"
#include "OracleDialect.h"

#include <QSqlField>
#include <QTest>

Q_DECLARE_METATYPE(FieldType)

class TypeMappingTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    TypeMappingTest()
        : DatabaseTestCase(QStringLiteral("tst_typemapping"))
    {
    }

private:

    // A NUMBER column as QOCI reports it: precision as length (38 when
    // Oracle says 0), scale as precision (-127 without declared precision).
    static QSqlField oracleNumber(int precision, int scale)
    {
        QSqlField f(QStringLiteral("N"), QMetaType(QMetaType::Double));
        f.setSqlType(2); // SQLT_NUM
        f.setLength(precision == 0 ? 38 : precision);
        f.setPrecision(scale);
        return f;
    }

private slots:
    void initTestCase()
    {
        m_db->adminExec(QStringLiteral(
            "create table telka.tipos (n2 numeric(2,0), n4 numeric(4,0), n8 numeric(8,0), n9 numeric(9,0), n10 numeric(10,0),"
            " n18 numeric(18,0), n38 numeric(38,0), d12_2 numeric(12,2), d18_4 numeric(18,4), d12_6 numeric(12,6),"
            " d20_2 numeric(20,2), nn numeric, f8 double precision, dt timestamp(0), tx text, vc varchar(10));"
            "insert into telka.tipos values (12, 1234, 12345678, 123456789, 1234567890, 123456789012345678,"
            " 12345678901234567890123456789012345678, 1234567890.50, 12345678901234.5678, 123456.125000,"
            " 123456789012345678.25, 2.5, 0.25, '2024-03-31 14:05:09', 'texto longo', 'abc');"
            "grant select on telka.tipos to telka_user;"));
    }

    void oracleDeclarations_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<FieldType>("delivered");
        QTest::newRow("NUMBER(1)") << 1 << 0 << FieldType::SByte;
        QTest::newRow("NUMBER(2)") << 2 << 0 << FieldType::SByte;
        QTest::newRow("NUMBER(3)") << 3 << 0 << FieldType::Int16;
        QTest::newRow("NUMBER(4)") << 4 << 0 << FieldType::Int16;
        QTest::newRow("NUMBER(5)") << 5 << 0 << FieldType::Int32;
        QTest::newRow("NUMBER(8)") << 8 << 0 << FieldType::Int32;
        QTest::newRow("NUMBER(9)") << 9 << 0 << FieldType::Decimal;
        QTest::newRow("NUMBER(10)") << 10 << 0 << FieldType::Decimal;
        QTest::newRow("NUMBER(38)") << 38 << 0 << FieldType::Decimal;
        QTest::newRow("NUMBER(12,2)") << 12 << 2 << FieldType::Decimal;
        QTest::newRow("NUMBER(18,4)") << 18 << 4 << FieldType::Decimal;
        QTest::newRow("NUMBER(12,6)") << 12 << 6 << FieldType::Double;
        QTest::newRow("NUMBER(20,2)") << 20 << 2 << FieldType::Double;
        QTest::newRow("NUMBER") << 0 << -127 << FieldType::Double;
        QTest::newRow("computed") << 0 << -127 << FieldType::Double;
        QTest::newRow("FLOAT") << 126 << -127 << FieldType::Double;
    }

    void oracleDeclarations()
    {
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(FieldType, delivered);
        const SourceColumn source = OracleDialect().classify(oracleNumber(precision, scale));
        QCOMPARE(TypeMapping::deliveredType(source), delivered);
    }

    void oracleOtherTypes()
    {
        OracleDialect oracle;
        QSqlField date(QStringLiteral("D"), QMetaType(QMetaType::QDateTime));
        date.setSqlType(12); // SQLT_DAT
        QCOMPARE(TypeMapping::deliveredType(oracle.classify(date)), FieldType::DateTime);
        QSqlField clob(QStringLiteral("C"), QMetaType(QMetaType::QString));
        clob.setSqlType(112); // SQLT_CLOB
        QCOMPARE(TypeMapping::deliveredType(oracle.classify(clob)), FieldType::Memo);
        QSqlField binaryDouble(QStringLiteral("B"), QMetaType(QMetaType::Double));
        binaryDouble.setSqlType(101); // SQLT_IBDOUBLE
        QCOMPARE(TypeMapping::deliveredType(oracle.classify(binaryDouble)), FieldType::Double);
    }

    // The bounds of each rule, including what the driver leaves unsaid.
    void ruleBounds()
    {
        auto bcd = [](int p, int s) { return SourceColumn{SourceKind::Bcd, p, s, 0}; };
        auto fmt = [](int p, int s) { return SourceColumn{SourceKind::FmtBcd, p, s, 0}; };
        QCOMPARE(TypeMapping::deliveredType(bcd(0, 0)), FieldType::SByte);   // precision 0 passes every bound
        QCOMPARE(TypeMapping::deliveredType(bcd(2, -1)), FieldType::SByte);  // negative scale passes
        QCOMPARE(TypeMapping::deliveredType(bcd(4, 1)), FieldType::Decimal); // a fraction: no integer rule
        QCOMPARE(TypeMapping::deliveredType(fmt(38, 0)), FieldType::Decimal);
        QCOMPARE(TypeMapping::deliveredType(fmt(20, -2)), FieldType::Double);
        QCOMPARE(TypeMapping::deliveredType(SourceColumn{SourceKind::DateTime, 0, 0, 0}), FieldType::DateTime);
    }

    void postgresColumns_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<FieldType>("delivered");
        QTest::addColumn<QString>("text"); // under Brazilian settings
        QTest::newRow("numeric(2,0)") << "n2" << FieldType::SByte << "12";
        QTest::newRow("numeric(4,0)") << "n4" << FieldType::Int16 << "1234";
        QTest::newRow("numeric(8,0)") << "n8" << FieldType::Int32 << "12345678";
        QTest::newRow("numeric(9,0)") << "n9" << FieldType::Decimal << "123456789";
        QTest::newRow("numeric(10,0)") << "n10" << FieldType::Decimal << "1234567890";
        QTest::newRow("numeric(18,0)") << "n18" << FieldType::Decimal << "123456789012345678";
        QTest::newRow("numeric(38,0)") << "n38" << FieldType::Decimal << "12345678901234567890123456789012345678";
        QTest::newRow("numeric(12,2)") << "d12_2" << FieldType::Decimal << "1234567890,5";
        QTest::newRow("numeric(18,4)") << "d18_4" << FieldType::Decimal << "12345678901234,5678";
        QTest::newRow("numeric(12,6)") << "d12_6" << FieldType::Double << "123456,125";
        QTest::newRow("numeric(20,2)") << "d20_2" << FieldType::Double << "123456789012346000";
        QTest::newRow("numeric") << "nn" << FieldType::Double << "2,5";
        QTest::newRow("computed product") << "n4 * 1000" << FieldType::Double << "1234000";
        QTest::newRow("computed truncation") << "trunc(d12_6, 2) * 100" << FieldType::Double << "12345612";
        QTest::newRow("double precision") << "f8" << FieldType::Double << "0,25";
        QTest::newRow("timestamp(0)") << "dt" << FieldType::DateTime << "31/03/2024 14:05:09";
        QTest::newRow("text") << "tx" << FieldType::Memo << "texto longo";
        QTest::newRow("varchar") << "vc" << FieldType::String << "abc";
        QTest::newRow("null") << "cast(null as numeric(12,2))" << FieldType::Decimal << "";
    }

    void postgresColumns()
    {
        QFETCH(QString, column);
        QFETCH(FieldType, delivered);
        QFETCH(QString, text);
        auto connection = m_db->connection();
        DbQuery q(connection.get());
        q.setSql({QStringLiteral("select %1 as v from telka.tipos").arg(column)});
        q.open();
        QCOMPARE(q.field(0).type(), delivered);
        QCOMPARE(q.field(0).asString(FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil))), text);
    }
};

QTEST_GUILESS_MAIN(TypeMappingTest)
#include "tst_typemapping.moc"
