#include "InjectedFaults.h"

namespace InjectedFaults {

void at(Entry)
{
}

} // namespace InjectedFaults
