#include "QtTexts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace QtTexts {

namespace {

// Texts shown to users that Qt 6.4's qtbase_pt_BR leaves in English.
struct Text {
    const char *context;
    const char *source;
    const char *portuguese;
};
const Text kMissing[] = {
    {"QAbstractFileIconProvider", "Folder", "Pasta"},
    {"QAbstractFileIconProvider", "File Folder", "Pasta de arquivos"},
    {"QAbstractFileIconProvider", "Drive", "Unidade"},
    {"QAbstractFileIconProvider", "File", "Arquivo"},
    {"QAbstractFileIconProvider", "%1 File", "Arquivo %1"},
    {"QAbstractFileIconProvider", "Unknown", "Desconhecido"},
};

// Installed above Qt's catalogue: answers only for the texts it has.
class Supplement : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (!context || !sourceText)
            return QString();
        for (const Text &text : kMissing) {
            if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, sourceText) == 0)
                return QString::fromUtf8(text.portuguese);
        }
        return QString();
    }
};

} // namespace

bool install(const QString &folder)
{
    QCoreApplication *application = QCoreApplication::instance();
    auto *qtCatalogue = new QTranslator(application);
    const bool found = qtCatalogue->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                                         QStringLiteral("_"), folder);
    if (found)
        QCoreApplication::installTranslator(qtCatalogue);
    else
        delete qtCatalogue;
    // Installed last, asked first: it answers only for the texts it has.
    QCoreApplication::installTranslator(new Supplement(application));
    return found;
}

} // namespace QtTexts
