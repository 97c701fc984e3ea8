#pragma once
// The registry of replaceable texts. Every user-visible text of the program is
// held here under the key that language files use for it:
//   window -> [frame ->] control -> property     "Form_Main->SpeedButton_LadenGruppe->Caption"
//   window -> [frame ->] AnsiString_... / Output_...  (program texts: messages, titles, units)
// Keys are stored without the square brackets of the language file. Each text
// starts as its built-in German default; a language file replaces values, and
// windows that bound their controls to keys (textbinding.h) follow at once.
//
// Group keys ("PopupMenu_Hilfe", "Paint", ...) name a fixed, ordered list of
// member keys; the language file gives one value line per member.
//
// Message texts that a language file gives as two lines are held as one text,
// the two parts joined by "\n\n".
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tamrix {

class TextRegistry : public QObject {
    Q_OBJECT
public:
    // The one registry of the process. It starts with every key of the key
    // table (languagekeys.h) and its German text, and with the table's groups.
    static TextRegistry &instance();

    // Declares a text with its default. A value already replaced (a language
    // file loaded before the window that declares the text) is kept.
    void define(const QString &key, const QString &defaultText);
    // Declares a group key and the keys it relabels, in order.
    void defineGroup(const QString &groupKey, const QStringList &memberKeys);

    bool contains(const QString &key) const;
    // The current text of a key: the replaced value, else the default. An
    // unknown key answers an empty text.
    QString text(const QString &key) const;
    QString defaultText(const QString &key) const;
    bool isGroup(const QString &groupKey) const;
    QStringList groupMembers(const QString &groupKey) const;
    // All defined keys (not group keys), sorted.
    QStringList keys() const;

    // Replaces a text. Unknown keys are stored as well, so that a value
    // loaded before its window exists is kept for it. Emits textsChanged
    // unless inside beginUpdate()/endUpdate().
    void setText(const QString &key, const QString &value);
    // Replaces the member texts of a group key in order; surplus values are
    // ignored, missing ones leave their texts unchanged.
    void setGroupTexts(const QString &groupKey, const QStringList &values);
    // Every text back to its default.
    void resetToDefaults();

    // Batches replacements: textsChanged is emitted once at the outermost end.
    void beginUpdate();
    void endUpdate();

signals:
    // Texts were replaced: windows refresh their captions.
    void textsChanged();

private:
    TextRegistry() = default;
    void notify();

    struct Entry {
        QString defaultText;
        QString value;
        bool defined = false;
        bool replaced = false;
    };
    QHash<QString, Entry> m_entries;
    QHash<QString, QStringList> m_groups;
    int m_updateDepth = 0;
    bool m_pending = false;
};

// Shorthand for TextRegistry::instance().text(key).
QString tx(const QString &key);

} // namespace tamrix
