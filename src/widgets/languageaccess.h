#pragma once
// The language controller as the windows of other parts of the program see
// it, and the window that shows what it did (the service frame's language
// field). Whichever is installed second is handed the other.
#include <QObject>
#include <QString>

#include <functional>

namespace tamrix {

class LanguageAccess {
public:
    virtual ~LanguageAccess() = default;
    // The check value of the last file looked at.
    virtual QString lastCheckValue() const = 0;
    // The language file named in Tamrix.ini, loaded without a message.
    virtual int loadAtStartup() = 0;
    // Calls `examined` whenever a file was looked at (loaded or not) and
    // `loaded` with its path whenever one was loaded, while `context` lives.
    virtual void notify(QObject *context, std::function<void()> examined,
                        std::function<void(const QString &path)> loaded) = 0;
};

class LanguageListener {
public:
    virtual ~LanguageListener() = default;
    virtual void attachLanguage(LanguageAccess *language) = 0;
};

} // namespace tamrix
