#pragma once

#include <QString>

// Qt's own texts (a file's error reason, the folder dialog, a box's buttons)
// in the users' language, for the module's application and the
// command-line tool alike.
namespace QtTexts {

/// Installs Qt's Brazilian Portuguese catalogue from `folder` and, above it,
/// the few texts that catalogue lacks. The translators belong to the
/// application and go with it. False when Qt's catalogue is not in `folder`
/// (Qt's texts then stay in English; the supplement is installed anyway).
bool install(const QString &folder);

} // namespace QtTexts
