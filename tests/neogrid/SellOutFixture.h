#pragma once

#include "TestDatabase.h"

#include <QByteArray>
#include <QString>

// The sell-out fixture (fixture.sql) and its expected files.
namespace SellOutFixture {

/// Loads fixture.sql into the test database.
void load(const TestDatabase &db);

/// The bytes an expected file stands for: its UTF-8 lines in Windows-1252,
/// each ended by CR LF, with {TODAY} as today's date (YYYYMMDD).
QByteArray expectedBytes(const QString &name);

/// The whole content of a file, or "<missing>".
QByteArray fileBytes(const QString &path);

} // namespace SellOutFixture
