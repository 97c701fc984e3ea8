#pragma once
// Binds object properties to replaceable texts: the property is set from the
// registry at once and again whenever a language file replaces texts. The
// binding ends with the object.
#include <QObject>
#include <QString>
#include <functional>

namespace tamrix {

// Declares `key` with `defaultText` and keeps the property `property` of `obj`
// (for example "text", "toolTip", "windowTitle", "title") equal to its text.
void bindText(QObject *obj, const char *property, const QString &key, const QString &defaultText);

// Declares `key` with `defaultText` and calls `apply` with its text now and
// after every replacement. `context` ends the binding when destroyed.
void bindText(QObject *context, const QString &key, const QString &defaultText,
              std::function<void(const QString &)> apply);

// Calls `refresh` after every replacement of texts (for windows that build
// texts from several keys).
void onTextsChanged(QObject *context, std::function<void()> refresh);

} // namespace tamrix
