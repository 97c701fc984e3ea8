/*
 * Keeps each key's default and current value in one hash and the group keys in another; setters
 * change values and announce them through textsChanged, which beginUpdate and endUpdate hold back
 * and then emit once. A key becomes defined only through define, while setText may store an
 * undefined key, which contains and keys then skip and resetToDefaults erases.
 */
#include "lang/textregistry.h"

#include "lang/languagekeys.h"

#include <algorithm>

namespace tamrix {

TextRegistry &TextRegistry::instance()
{
    // Lives until the process ends; starts with the German texts of the key table.
    static TextRegistry *registry = [] {
        auto *r = new TextRegistry;
        lang::defineBuiltInTexts(*r);
        return r;
    }();
    return *registry;
}

void TextRegistry::define(const QString &key, const QString &defaultText)
{
    Entry &e = m_entries[key];
    e.defaultText = defaultText;
    e.defined = true;
    if (!e.replaced)
        e.value = defaultText;
}

void TextRegistry::defineGroup(const QString &groupKey, const QStringList &memberKeys)
{
    m_groups.insert(groupKey, memberKeys);
}

bool TextRegistry::contains(const QString &key) const
{
    auto it = m_entries.constFind(key);
    return it != m_entries.constEnd() && it->defined;
}

QString TextRegistry::text(const QString &key) const
{
    auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? QString() : it->value;
}

QString TextRegistry::defaultText(const QString &key) const
{
    auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? QString() : it->defaultText;
}

bool TextRegistry::isGroup(const QString &groupKey) const
{
    return m_groups.contains(groupKey);
}

QStringList TextRegistry::groupMembers(const QString &groupKey) const
{
    return m_groups.value(groupKey);
}

QStringList TextRegistry::keys() const
{
    QStringList result;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        if (it->defined)
            result.append(it.key());
    std::sort(result.begin(), result.end());
    return result;
}

void TextRegistry::setText(const QString &key, const QString &value)
{
    Entry &e = m_entries[key];
    e.value = value;
    e.replaced = true;
    notify();
}

void TextRegistry::setGroupTexts(const QString &groupKey, const QStringList &values)
{
    const QStringList members = m_groups.value(groupKey);
    // The batch makes a group of any size emit textsChanged once, at endUpdate, rather than once
    // per member.
    beginUpdate();
    for (qsizetype i = 0; i < members.size() && i < values.size(); ++i)
        setText(members[i], values[i]);
    endUpdate();
}

void TextRegistry::resetToDefaults()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Entries created only by setText have no default to return to, so they are erased rather
        // than kept with an empty text.
        if (!it->defined) {
            it = m_entries.erase(it);
            continue;
        }
        it->value = it->defaultText;
        it->replaced = false;
        ++it;
    }
    notify();
}

void TextRegistry::beginUpdate()
{
    ++m_updateDepth;
}

void TextRegistry::endUpdate()
{
    // An unmatched endUpdate at depth zero does nothing; the signal fires only when the outermost
    // batch closes and something changed inside it.
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_pending) {
        m_pending = false;
        emit textsChanged();
    }
}

void TextRegistry::notify()
{
    if (m_updateDepth > 0) {
        m_pending = true;
        return;
    }
    emit textsChanged();
}

QString tx(const QString &key)
{
    return TextRegistry::instance().text(key);
}

} // namespace tamrix
