#include "LastResort.h"

// Linux hosts run Qt's own loop or none: every frame between the module's
// code and the host's has unwind tables, and the exports' catches hold.
namespace LastResort {

bool run(void (*body)(void *), void *context)
{
    body(context);
    return true;
}

void release() {}

bool disabled()
{
    return false;
}

QString disabledReason()
{
    return QString();
}

} // namespace LastResort
