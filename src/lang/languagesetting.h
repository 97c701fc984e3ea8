#pragma once
// The language file named in the settings file: "[Form_Sprachen->PfadFileName]"
// followed by the path. Changing it rewrites that one value line and keeps
// every other byte of the file.
#include <QByteArray>
#include <QString>

namespace tamrix::lang {

// The file content with the language path set: the line after the key is
// replaced, or the key and its value are added at the end.
QByteArray withLanguagePath(const QByteArray &settings, const QString &languagePath);

// Reads the settings file (missing: empty), sets the path and replaces the file.
bool storeLanguagePath(const QString &settingsPath, const QString &languagePath, QString *error);

} // namespace tamrix::lang
