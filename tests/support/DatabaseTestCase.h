#pragma once

#include "DbConnection.h"
#include "EnvOverride.h"
#include "TestDatabase.h"

#include <QObject>
#include <QString>

#include <memory>

// The base of a test object that works on a private database of its own:
// made from the template when the object is made, before the first test
// function, and dropped when it goes, after the test object's own members
// and the connection are gone.
class DatabaseTestCase : public QObject
{
    Q_OBJECT
protected:
    explicit DatabaseTestCase(const QString &databaseName)
        : m_db(std::make_unique<TestDatabase>(databaseName))
        , m_connection(m_db->connection())
    {
    }

    std::unique_ptr<TestDatabase> m_db;
    /// The module's login user's connection to it (TestDatabase::connection), opened on first use.
    std::unique_ptr<DbConnection> m_connection;
};
