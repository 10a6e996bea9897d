#pragma once

#include <QString>

// Where the Oracle client library is, as the platform names and finds it.
namespace OracleClientFile {

/// The library's file name ("oci.dll", "libclntsh.so").
QString name();
/// Where it is looked for, in a user's words.
QString searchedPlaces();
/// The library file that loading would take, when one is there (ODPI's
/// order: the module's own folder, then the system's search), else empty.
/// A file found there that still did not load lacks a library it depends on.
QString locate();

} // namespace OracleClientFile
