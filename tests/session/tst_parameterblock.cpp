// The connection parameter block that the host hands to DBSyncXE, and the
// ANSI code page it arrives in.

#include "AnsiCodePage.h"
#include "DbConnection.h"
#include "ParameterBlock.h"

#include <QTest>

using Value = std::optional<QString>;
Q_DECLARE_METATYPE(Value)

class ParameterBlockTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<Value>("server");
        QTest::addColumn<Value>("user");
        QTest::addColumn<Value>("password");
        QTest::addColumn<Value>("company");

        QTest::newRow("all four, CR LF") << QByteArray("SERVER NAME=orcl\r\nUSER NAME=telka\r\nPASSWORD=pw\r\nDEFAULT COMPANY=7\r\n")
                                         << Value("orcl") << Value("telka") << Value("pw") << Value("7");
        QTest::newRow("mixed case, '=' in the password, no company")
            << QByteArray("server name=orcl\r\nUser Name=telka\r\npassword=a=b=c\r\n")
            << Value("orcl") << Value("telka") << Value("a=b=c") << Value();
        QTest::newRow("blank before '=' is part of the name") << QByteArray("SERVER NAME =orcl\r\nUSER NAME= telka ")
                                                             << Value() << Value(" telka ") << Value() << Value();
        QTest::newRow("LF only") << QByteArray("SERVER NAME=a\nUSER NAME=b\nPASSWORD=c")
                                 << Value("a") << Value("b") << Value("c") << Value();
        QTest::newRow("CR only") << QByteArray("SERVER NAME=a\rDEFAULT COMPANY=12")
                                 << Value("a") << Value() << Value() << Value("12");
        QTest::newRow("first line of a name counts") << QByteArray("USER NAME=first\r\nUSER NAME=second")
                                                     << Value() << Value("first") << Value() << Value();
        QTest::newRow("empty value") << QByteArray("PASSWORD=\r\n") << Value() << Value() << Value("") << Value();
        QTest::newRow("lines without '=' and other names") << QByteArray("garbage\r\nHOST=x\r\n\r\nSERVER NAME=s")
                                                           << Value("s") << Value() << Value() << Value();
        QTest::newRow("empty block") << QByteArray() << Value() << Value() << Value() << Value();
        QTest::newRow("bytes above 127") << QByteArray("USER NAME=Jo\xe3o\r\nPASSWORD=\x80\x9c\xff")
                                         << Value() << Value(QStringLiteral("João"))
                                         << Value(QStringLiteral("€œÿ")) << Value();
    }

    void parse()
    {
        QFETCH(QByteArray, block);
        const ParameterBlock parsed = ParameterBlock::parse(block);
        QTEST(parsed.serverName, "server");
        QTEST(parsed.userName, "user");
        QTEST(parsed.password, "password");
        QTEST(parsed.defaultCompany, "company");
    }

    // A missing line empties the setting; a missing company is removed.
    void applyToTheConnection()
    {
        DbConnection connection;
        connection.setDatabaseName(QStringLiteral("old"));
        connection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("3"));
        ParameterBlock::parse("USER NAME=u\r\nDEFAULT COMPANY=9").applyTo(connection);
        QCOMPARE(connection.databaseName(), QString());
        QCOMPARE(connection.userName(), QStringLiteral("u"));
        QCOMPARE(connection.param(QStringLiteral("default company")), Value("9"));
        ParameterBlock::parse("USER NAME=u").applyTo(connection);
        QCOMPARE(connection.param(QStringLiteral("DEFAULT COMPANY")), Value());
    }

    void codePageRoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(AnsiCodePage::encode(AnsiCodePage::decode(all)), all);
        QCOMPARE(AnsiCodePage::encode(QStringLiteral("ação €")), QByteArray("a\xe7\xe3o \x80"));
        QCOMPARE(AnsiCodePage::encode(QStringLiteral("Ω 😀 ok")), QByteArray("? ? ok"));
    }
};

QTEST_GUILESS_MAIN(ParameterBlockTest)
#include "tst_parameterblock.moc"
