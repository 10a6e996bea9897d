// Windows-1252 both ways. Properties: decoding any bytes and encoding the
// text again gives the same bytes back for every byte the code page defines;
// encoding any text gives one byte per character, a surrogate pair being one
// character ('?' for what the code page cannot hold).

#include "AnsiCodePage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = AnsiCodePage::decode(bytes);
    const QByteArray again = AnsiCodePage::encode(text);
    if (again.size() != bytes.size())
        std::abort();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        if (!undefined && again.at(i) != bytes.at(i))
            std::abort();
    }
    // Any UTF-16 text (the bytes read as code units) encodes to one byte per character.
    const QString utf16(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    if (AnsiCodePage::encode(utf16).size() != utf16.toUcs4().size())
        std::abort();
    return 0;
}
