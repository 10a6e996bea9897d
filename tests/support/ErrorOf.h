#pragma once

#include "ModuleError.h"

#include <QString>

// The message of the module error that `f` throws, or "<no error>".
template <typename F>
QString errorOf(F f)
{
    try {
        f();
    } catch (const ModuleError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
