#include "lang/textbinding.h"

#include "lang/textregistry.h"

#include <QVariant>

namespace tamrix {

void bindText(QObject *obj, const char *property, const QString &key, const QString &defaultText)
{
    const QByteArray name(property);
    bindText(obj, key, defaultText, [obj, name](const QString &text) {
        obj->setProperty(name.constData(), text);
    });
}

void bindText(QObject *context, const QString &key, const QString &defaultText,
              std::function<void(const QString &)> apply)
{
    TextRegistry &reg = TextRegistry::instance();
    reg.define(key, defaultText);
    apply(reg.text(key));
    QObject::connect(&reg, &TextRegistry::textsChanged, context,
                     [key, apply = std::move(apply)] { apply(tx(key)); });
}

void onTextsChanged(QObject *context, std::function<void()> refresh)
{
    QObject::connect(&TextRegistry::instance(), &TextRegistry::textsChanged, context, std::move(refresh));
}

} // namespace tamrix
