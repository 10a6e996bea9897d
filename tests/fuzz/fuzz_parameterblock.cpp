// The connection parameter block as the host may send it: any bytes.
// Properties: parsing never fails; a password is found only where a line
// holds '='.

#include "ParameterBlock.h"

#include <QByteArray>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ParameterBlock block = ParameterBlock::parse(bytes);
    if (block.password && !bytes.contains('='))
        std::abort();
    return 0;
}
