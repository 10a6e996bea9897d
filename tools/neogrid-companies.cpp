// neogrid-companies --db NAME --user NAME
// Connects as the module does (role, national-language parameters) and lists
// every company with its NeoGrid settings. The password comes from
// NEOGRID_PASSWORD, the role password from NEOGRID_ROLE_PASSWORD, the driver
// from NEOGRID_DRIVER (QOCI or QPSQL).

#include "DbConnection.h"
#include "DbError.h"
#include "DbQuery.h"
#include "SqlDialect.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Given to the connection as its after-connect step. The role is enabled first and the NLS
// procedure called second; without a role password it throws before sending anything.
void enableSession(DbConnection &c)
{
    const SqlDialect &d = c.dialect();
    const QString rolePassword = env("NEOGRID_ROLE_PASSWORD");
    if (rolePassword.isEmpty())
        throw DbError(QStringLiteral("NEOGRID_ROLE_PASSWORD is not set"));
    DbQuery role(&c);
    // Marked before the SQL is set, because the statement or its parameter carries the role
    // password.
    role.setSecret(true);
    role.setSql({d.enableRole(QStringLiteral("TELKA_USER"), rolePassword)});
    // Whether the statement has this parameter depends on the dialect's text; when it has none,
    // find returns null and there is nothing to fill.
    if (DbParam *p = role.params().find(QStringLiteral("role_password")))
        p->setText(rolePassword);
    role.execSql();
    DbQuery nls(&c);
    nls.setSql({d.callProcedure(QStringLiteral("TELKA.SET_NLS_PARAMETERS"))});
    nls.execSql();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lists the companies of the host database."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("Database (for QPSQL also a postgresql:// URI)."), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("NAME")});
    // process ends the program by itself on --help or an unknown option, so the check below only
    // has to catch missing ones.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("user"))) {
        err << "usage: neogrid-companies --db NAME --user NAME\n";
        return 2;
    }
    try {
        DbConnection connection;
        const QString driver = env("NEOGRID_DRIVER");
        connection.setDriverName(driver.isEmpty() ? QStringLiteral("QOCI") : driver);
        connection.setDatabaseName(parser.value(QStringLiteral("db")));
        connection.setUserName(parser.value(QStringLiteral("user")));
        connection.setPassword(env("NEOGRID_PASSWORD"));
        // Must be set before the query below opens, or the session would start without the role
        // and the formats.
        connection.setAfterConnect(enableSession);

        const SqlDialect &d = connection.dialect();
        // A dialect may express the outer join in the FROM item, in a WHERE condition or in both,
        // so both parts are placed in the query. Companies without a supplier stay in the list,
        // with an empty supplier name.
        const auto supplier = d.outerJoin(QStringLiteral("telka_mat.fornecedor f"), QStringLiteral("e.integracao_neogrid_fornec"),
                                          QStringLiteral("f.codigo_fornecedor"));
        DbQuery companies(&connection);
        companies.setSql({QStringLiteral("select e.codigo_empresa, e.razao_social, e.utiliza_integracao_neogrid,"),
                          QStringLiteral("       f.razao_social razao_social_fornecedor"),
                          QStringLiteral("  from telka_fis.empresa e") + supplier.fromItem,
                          supplier.whereCondition.isEmpty() ? QString() : QStringLiteral(" where ") + supplier.whereCondition,
                          QStringLiteral(" order by e.codigo_empresa")});
        companies.open();
        // Width 7 aligns right and -40 aligns left: company 12 is printed as five spaces and 12.
        // Longer texts are not cut, they push the later columns along.
        out << QStringLiteral("%1  %2  %3  %4\n").arg(QStringLiteral("Empresa"), 7).arg(QStringLiteral("Razão Social"), -40)
                   .arg(QStringLiteral("Ativo")).arg(QStringLiteral("Fornecedor"));
        // Fields are read by position, so this loop must follow the order of the select list:
        // code, name, integration flag, supplier.
        for (; !companies.eof(); companies.next()) {
            out << QStringLiteral("%1  %2  %3  %4\n")
                       .arg(companies.field(0).asString(), 7)
                       .arg(companies.field(1).asString(), -40)
                       .arg(companies.field(2).asString() == QLatin1String("1") ? QStringLiteral("sim  ") : QStringLiteral("não  "))
                       .arg(companies.field(3).asString());
        }
    } catch (const DbError &e) {
        // Failures from connecting, session set-up or the query that arrive as DbError end here
        // with status 1, apart from the 2 for bad usage.
        err << "neogrid-companies: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
