// Unidirectional results on PostgreSQL are read straight from libpq. Every
// value must come out exactly as through QSqlQuery (QPSQL): the same fields
// and types, the same values, the same text forms in both locales' settings,
// the same errors; and the connection must stay usable however the reading ends.

#include "DatabaseTestCase.h"
#include "DbError.h"
#include "DbQuery.h"
#include "ErrorOf.h"

#include <QDate>
#include <QLocale>
#include <QTest>

#include <cmath>

namespace {

// What one query shows of its rows: field names and types, then per row each
// value's kind and text in both settings.
struct Reading
{
    // Both flags are set only once open() has succeeded; they stay false when opening fails.
    bool throughLibpq = false;
    bool throughCopy = false;
    QStringList fields;
    QStringList rows;
    // Empty when nothing was thrown. Rows read before a failure stay in the list above, so they
    // can be compared as well.
    QString error;
};

// Builds a comparable key from the type name and the text, so a 3 held as an integer and a 3 held
// as a double do not pass for equal. Nulls of every type share one key, and NaN gets a fixed one
// that does not depend on how it is printed.
QString valueKey(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    if (v.metaType().id() == QMetaType::Double && std::isnan(v.toDouble()))
        return QStringLiteral("double:nan");
    return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
}

// Runs one statement through the chosen reader and records what a caller would see. A DbError ends
// the reading but is returned as text, so callers can compare failures and still clean up
// afterwards.
Reading readAll(DbConnection &connection, bool libpq, const QString &sql,
                const std::function<void(DbQuery &)> &bind = {})
{
    static const FormatSettings brazil = FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    static const FormatSettings c = FormatSettings::fromLocale(QLocale::c());
    // The switch belongs to the connection and stays as set after the return, so each reading sets
    // it anew before opening.
    connection.setStreamsThroughClient(libpq);
    Reading r;
    DbQuery q(&connection);
    q.setUniDirectional(true);
    q.setSql({sql});
    // Binding follows setSql(), because the parameters are looked up by the names found in the
    // statement.
    if (bind)
        bind(q);
    try {
        q.open();
        r.throughLibpq = q.streamsThroughClient();
        r.throughCopy = q.readsThroughCopy();
        // Fields are listed before the first row is read, so a result without rows still has its
        // names and types compared.
        for (int i = 0; i < q.fieldCount(); ++i)
            r.fields << q.field(i).name() + QLatin1Char(':') + QString::fromLatin1(fieldTypeName(q.field(i).type()));
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i) {
                // The text starts with a character of its own to show that appendText() adds to
                // what is there and does not replace it.
                QString appended = QStringLiteral("<");
                q.field(i).appendText(appended, brazil);
                row << valueKey(q.field(i).value()) + QLatin1Char('|') + q.field(i).asString(brazil) + QLatin1Char('|')
                           + q.field(i).asString(c) + QLatin1Char('|') + appended;
            }
            r.rows << row.join(QLatin1String(" ; "));
        }
    } catch (const DbError &e) {
        r.error = e.message();
    }
    return r;
}

} // namespace

// The central check is compareReaders(), which reads the same statement twice on one connection,
// first through Qt to get the expected result and then with streaming switched on. The tests after
// it cover what a comparison of two readings cannot show: exact digits, closing early and the
// state at the end.
class LibpqReaderTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    LibpqReaderTest()
        : DatabaseTestCase(QStringLiteral("tst_libpqreader"))
    {
    }

private:
    // expectLibpq: 0 through Qt, 1 one result per row, 2 through COPY
    void compareReaders(const QString &sql, int expectLibpq, const std::function<void(DbQuery &)> &bind = {})
    {
        const Reading qt = readAll(*m_connection, false, sql, bind);
        const Reading libpq = readAll(*m_connection, true, sql, bind);
        // Without the checks on which reader ran, a silent fallback would compare Qt with itself
        // and pass. An expectLibpq of 1 demands libpq without COPY, and 2 demands both. A failed
        // check returns from this helper only, so the calling test goes on with its next
        // statement.
        QVERIFY(!qt.throughLibpq);
        QCOMPARE(libpq.throughLibpq, expectLibpq > 0);
        QCOMPARE(libpq.throughCopy, expectLibpq == 2);
        QCOMPARE(libpq.error, qt.error);
        QCOMPARE(libpq.fields, qt.fields);
        QCOMPARE(libpq.rows, qt.rows);
    }

private slots:
    void sameValuesAsQt_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<bool>("throughLibpq");
        // what COPY escapes, and the text that looks like its NULL
        QTest::newRow("escapes") << "select E'a\\tb' a, E'back\\\\slash' b, '\\N' c, E'\\b\\f\\v' d, E'cr\\r lf\\n' e,"
                                    " '\\' f, null::text g, E'\\\\N' h" << true;
        // texts
        QTest::newRow("texts") << "select 'abc'::text a, 'Ação; dois\nlinhas'::varchar(30) b, 'ab'::char(5) c,"
                                  " ''::text d, null::text e, 'x'::name f, 'Ω€'::text g" << true;
        // integers, and numbers whose declaration makes them integers or decimals
        QTest::newRow("integers") << "select (-32768)::int2 a, 2147483647::int4 b, (-9223372036854775808)::int8 c,"
                                     " 9223372036854775807::int8 d, 0::int4 e, null::int8 f" << true;
        // The casts supply precision and scale: numeric(9,0) leaves no decimals, while
        // numeric(12,2) makes the server write -3.10 with its trailing zero. PostgreSQL's numeric
        // has no negative zero, so d arrives without a sign.
        QTest::newRow("declared numbers") << "select 123::numeric(9,0) a, (-3.10)::numeric(12,2) b, 0.0001::numeric(18,4) c,"
                                             " (-0.00)::numeric(6,2) d, 1234567.5::numeric(38,10) e, null::numeric(9,0) f"
                                          << true;
        // Results of arithmetic carry no declared scale, so the reader cannot tell from the column
        // how many decimals to expect. Column f has 33 digits, more than a double can hold.
        QTest::newRow("computed numbers") << "select 12.500 a, -0.000 b, 0.5 c, -0.5 d, 1e20::numeric e,"
                                             " 123456789012345678901234567890.123 f, 'NaN'::numeric g,"
                                             " 1000000 * 1.0 h, trunc(2.999, 2) * 100 i, null::numeric j" << true;
        // 1e-320 lies below the smallest normal double and exists only with reduced precision. In
        // the last division the cast binds first, so it is not an integer division.
        QTest::newRow("floats") << "select 1.5e300::float8 a, 'NaN'::float8 b, 'Infinity'::float8 c, '-Infinity'::float8 d,"
                                   " 1e-320::float8 e, 0.1::float4 f, 2500::float8 g, (-0.0)::float8 h, 1/3::float8 i,"
                                   " null::float8 j" << true;
        QTest::newRow("dates and Booleans") << "select '2026-11-30'::date a, '0001-01-01'::date b, null::date c,"
                                               " true d, false e, null::bool f" << true;
        QTest::newRow("many rows") << "select g a, g * 0.25 b, 'linha ' || g c, g % 3 = 0 d from generate_series(1, 2000) g"
                                   << true;
        QTest::newRow("no rows") << "select 1::int4 a, 'x'::text b where false" << true;
        // types the reader leaves to Qt
        QTest::newRow("time stamps") << "select '2026-11-30 10:20:30'::timestamp(0) a, 1::int4 b" << false;
        QTest::newRow("bytes") << "select '\\x41'::bytea a" << false;
    }

    void sameValuesAsQt()
    {
        QFETCH(QString, select);
        QFETCH(bool, throughLibpq);
        // True demands COPY, not just libpq. False demands that the query goes through Qt even
        // though streaming is switched on.
        compareReaders(select, throughLibpq ? 2 : 0);
    }

    // What an export writes of a computed number (a quantity times 1000, a
    // value times 100, fields of double type) is every digit the database
    // computed, through either reader; a binary float keeps its 15 digits.
    void exactNumbersKeepTheirDigits()
    {
        static const FormatSettings brazil = FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Column a is 199999999999999.8 and column b 1234567890123456, both 16 digits long; cut to
        // 15 digits, a would read 200000000000000. The binary sum in d is really
        // 0.30000000000000004 and comes out as 0,3 at 15 digits.
        const QString sql = QStringLiteral("select 199999999999.9998 * 1000 a, trunc(12345678901234.567, 2) * 100 b,"
                                           " 1.50 * 1000 c, 0.1::float8 + 0.2::float8 d");
        for (const bool libpq : {false, true}) {
            m_connection->setStreamsThroughClient(libpq);
            DbQuery q(m_connection.get());
            q.setUniDirectional(true);
            q.setSql({sql});
            q.open();
            // The type is Double even for the exact columns, so the type alone does not tell how
            // many digits the text must keep.
            QCOMPARE(q.field(0).type(), FieldType::Double);
            QString line;
            for (int i = 0; i < q.fieldCount(); ++i) {
                // The separator goes in front of each value, which is why the expected line begins
                // with one.
                line += QLatin1Char(';');
                q.field(i).appendText(line, brazil);
            }
            QCOMPARE(line, QStringLiteral(";199999999999999,8;1234567890123456;1500;0,3"));
        }
    }

    void sameParametersAsQt()
    {
        // numbers and dates the program made stand in the COPY statement as typed literals
        const QString typed = QStringLiteral(
            "select cast(:f as numeric) f, cast(:d as date) d, cast(:t as timestamp(0))::text t, :f + 1 g, :f * 2 h,"
            " cast(:n as numeric) is null n, g.x from generate_series(1, 3) g(x) where g.x <= :f -- a trailing comment");
        // The statement ends in a line comment on purpose: COPY encloses the query in parentheses,
        // and a closing one put on the same line would become part of the comment. :f is used
        // several times, so every occurrence has to be replaced.
        compareReaders(typed, 2, [](DbQuery &q) {
            // 900.125 has an exact binary form, so no rounding can make the two readers differ.
            q.paramByName(QStringLiteral("f")).setFloat(900.125);
            q.paramByName(QStringLiteral("d")).setDate(QDate(2026, 11, 30));
            q.paramByName(QStringLiteral("t")).setDateTime(QDateTime(QDate(2026, 11, 30), QTime(23, 59, 58)));
            // The value is set and then cleared, so the statement gets a null where a number stood
            // before.
            q.paramByName(QStringLiteral("n")).setFloat(0);
            q.paramByName(QStringLiteral("n")).clear();
        });
        // a text parameter stays bound
        const QString sql = QStringLiteral("select cast(:f as numeric) f, cast(:d as date) d, cast(:s as text) s,"
                                           " cast(:n as text) is null n, cast(:t as timestamp(0))::text t, :f + 1 g");
        // COPY accepts no bound parameters, so a single text parameter is enough to move the whole
        // query to reading one result per row.
        compareReaders(sql, 1, [](DbQuery &q) {
            q.paramByName(QStringLiteral("f")).setFloat(900.125);
            q.paramByName(QStringLiteral("d")).setDate(QDate(2026, 11, 30));
            // The quote, the semicolon, the double quotes and the accented letters would change
            // the statement or the value if the text were pasted in as it stands.
            q.paramByName(QStringLiteral("s")).setText(QStringLiteral("o'Brien; \"x\" ção"));
            // A null QString stands for a missing value; column n shows whether it arrives as
            // null.
            q.paramByName(QStringLiteral("n")).setText(QString());
            q.paramByName(QStringLiteral("t")).setDateTime(QDateTime(QDate(2026, 11, 30), QTime(23, 59, 58)));
        });
    }

    void sameErrorsAsQt_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<bool>("inTransaction");
        // The divisor is 0 for g = 1, so the server fails before it has produced a row.
        QTest::newRow("before the first row") << "select 10 / (g - 1) a from generate_series(1, 3) g" << false;
        // The server computes 5 and 10, then divides by zero at g = 3. However many rows reach the
        // caller before the error, both readers must deliver the same ones.
        QTest::newRow("after some rows") << "select 10 / (3 - g) a from generate_series(1, 5) g" << false;
        QTest::newRow("no such table") << "select a from no_such_table" << false;
        QTest::newRow("syntax") << "select from where" << false;
        QTest::newRow("syntax, with a parameter") << "select :p from where" << false;
        QTest::newRow("no such table, in a transaction") << "select a from no_such_table where a = :p" << true;
        QTest::newRow("after some rows, in a transaction") << "select 10 / (3 - g) a from generate_series(1, 5) g" << true;
    }

    void sameErrorsAsQt()
    {
        QFETCH(QString, select);
        QFETCH(bool, inTransaction);
        // Each reading gets a transaction of its own. After an error PostgreSQL refuses further
        // statements until the rollback, so without it the second reading would report that
        // refusal instead of the error under test.
        const auto read = [&](bool libpq) {
            if (inTransaction)
                m_connection->startTransaction();
            // Only some statements contain :p, so its presence is checked before binding; looking
            // up an unknown name is an error.
            const Reading r = readAll(*m_connection, libpq, select,
                                      [](DbQuery &q) { if (q.params().find(QStringLiteral("p"))) q.paramByName(QStringLiteral("p")).setFloat(1); });
            if (inTransaction)
                m_connection->rollback();
            return r;
        };
        const Reading qt = read(false);
        const Reading libpq = read(true);
        // Two readings that both succeeded would also compare equal, so the failure itself is
        // checked first.
        QVERIFY(!qt.error.isEmpty());
        // The message, its SQLSTATE and whether a statement marker follows are the same;
        // Qt's marker line quotes its own "PREPARE qpsqlpstmt_N AS" before the statement.
        const auto outline = [](const QString &error) {
            // Keeps the first line, the last line and the number of lines. The quoted statement in
            // between may differ, but a missing or additional line still shows.
            const QStringList lines = error.split(QLatin1Char('\n'));
            return QStringList{lines.first(), lines.last(), QString::number(lines.size())};
        };
        QCOMPARE(outline(libpq.error), outline(qt.error));
        QCOMPARE(libpq.rows, qt.rows);
        // the connection is free again afterwards
        DbQuery after(m_connection.get());
        after.setSql({QStringLiteral("select 7 as sete")});
        after.open();
        QCOMPARE(after.field(0).asInteger(), 7);
    }

    void closingMidwayLeavesTheConnectionUsable()
    {
        m_connection->setStreamsThroughClient(true);
        m_connection->startTransaction();
        DbQuery stream(m_connection.get());
        stream.setUniDirectional(true);
        // The result is far longer than the ten steps below, so most of it is still unread when
        // the stream is closed.
        stream.setSql({QStringLiteral("select g from generate_series(1, 100000) g")});
        stream.open();
        QVERIFY(stream.streamsThroughClient());
        for (int i = 0; i < 10; ++i)
            stream.next();
        // open() already stands on row 1, so ten steps lead to 11.
        QCOMPARE(stream.field(0).asInteger(), 11);
        DbQuery other(m_connection.get());
        other.setSql({QStringLiteral("select 1")});
        // The second query must be refused before it reaches the server, since an error there
        // would abort the transaction that both share.
        QVERIFY(errorOf([&] { other.open(); }).contains(QLatin1String("lendo os registros de outra consulta")));
        // Closing has to free the connection without leaving an error on the server. Had the
        // running select ended as cancelled, the transaction would be aborted and the next open()
        // would fail.
        stream.close();
        other.open(); // and the transaction is still the same, healthy one
        QCOMPARE(other.field(0).asInteger(), 1);
        m_connection->commit();
    }

    void lastRowStaysReadableAtTheEnd()
    {
        m_connection->setStreamsThroughClient(true);
        DbQuery stream(m_connection.get());
        stream.setUniDirectional(true);
        stream.setSql({QStringLiteral("select g, 'n' || g t from generate_series(1, 3) g")});
        stream.open();
        while (!stream.eof())
            stream.next();
        // The last next() finds no further row and only makes eof() true. The fields must go on
        // showing row 3, for callers that read them after the loop.
        QCOMPARE(stream.field(1).asString(), QStringLiteral("n3"));
        QCOMPARE(stream.field(0).value(), QVariant(qint64(3)));
    }
};

QTEST_GUILESS_MAIN(LibpqReaderTest)
#include "tst_libpqreader.moc"
