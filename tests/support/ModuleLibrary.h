#pragma once

#include <QLibrary>
#include <QtGlobal>

// An export of the module library loaded into a test's process, as a host
// resolves it; a library without it ends the test run.
template <typename F>
F moduleExport(QLibrary &library, const char *name)
{
    auto f = reinterpret_cast<F>(library.resolve(name));
    if (!f)
        qFatal("the library lacks %s", name);
    return f;
}
