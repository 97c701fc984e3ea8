#pragma once
// Binds object properties to replaceable texts: the property is set from the
// registry at once and again whenever a language file replaces texts. The
// binding ends with the object.
//
// The German text of a key that a language file can name is written once, in
// the key table (languagekeys.h); the registry holds it from the start, so
// windows bind such keys by the key alone.
#include <QObject>
#include <QString>
#include <functional>

namespace tamrix {

// Keeps the property `property` of `obj` (for example "text", "toolTip",
// "windowTitle", "title") equal to the text of `key`, a key the registry
// holds already: a key of the table, or a fixed text defined before.
void bindText(QObject *obj, const char *property, const QString &key);

// Calls `apply` with the text of `key` (as above) now and after every
// replacement. `context` ends the binding when destroyed.
void bindText(QObject *context, const QString &key, std::function<void(const QString &)> apply);

// The same for a text that no language file names (a name, a number, a unit,
// a message title): declares `key` with `text` first.
void bindFixedText(QObject *obj, const char *property, const QString &key, const QString &text);
void bindFixedText(QObject *context, const QString &key, const QString &text,
                   std::function<void(const QString &)> apply);

// Calls `refresh` after every replacement of texts (for windows that build
// texts from several keys).
void onTextsChanged(QObject *context, std::function<void()> refresh);

} // namespace tamrix
