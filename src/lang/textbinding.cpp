/*
 * Turns registry keys into live texts: each binding applies the key's current text at once and
 * connects to the registry's textsChanged signal with the given object as context, so Qt drops the
 * connection when that object is destroyed. The property form wraps the callback form, and the
 * fixed-text forms define the key before binding.
 */
#include "lang/textbinding.h"

#include "lang/textregistry.h"

#include <QVariant>

namespace tamrix {

void bindText(QObject *obj, const char *property, const QString &key)
{
    const QByteArray name(property);
    // The property name is copied into a QByteArray that the lambda holds by value, so the binding
    // does not depend on the caller's char pointer staying valid.
    bindText(obj, key, [obj, name](const QString &text) { obj->setProperty(name.constData(), text); });
}

void bindText(QObject *context, const QString &key, std::function<void(const QString &)> apply)
{
    TextRegistry &reg = TextRegistry::instance();
    // A key outside the table has no German text: the control would stay empty.
    if (!reg.contains(key))
        qWarning("Text key without a German text: %s", qPrintable(key));
    apply(reg.text(key));
    QObject::connect(&reg, &TextRegistry::textsChanged, context, [key, apply = std::move(apply)] { apply(tx(key)); });
}

void bindFixedText(QObject *obj, const char *property, const QString &key, const QString &text)
{
    TextRegistry::instance().define(key, text);
    bindText(obj, property, key);
}

void bindFixedText(QObject *context, const QString &key, const QString &text,
                   std::function<void(const QString &)> apply)
{
    TextRegistry::instance().define(key, text);
    bindText(context, key, std::move(apply));
}

void onTextsChanged(QObject *context, std::function<void()> refresh)
{
    QObject::connect(&TextRegistry::instance(), &TextRegistry::textsChanged, context, std::move(refresh));
}

} // namespace tamrix
