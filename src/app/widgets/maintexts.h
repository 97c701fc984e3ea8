#pragma once
// Keys of the main window's replaceable texts (without "[...]"), and the
// function that defines the texts no language file names (the program's
// caption, message titles, the start-up checks, places, names and numbers).
#include "lang/languagekeys.h"

#include <QString>

namespace tamrix::mainkeys {

inline QString k(const char *rest)
{
    return QStringLiteral("Form_Main->") + QLatin1String(rest);
}

// Defines the main window's texts that are not in the key table.
void defineMainWindowTexts();

// The window caption and message-box caption.
inline const QString caption = lang::applicationTitleKey();

// Message keys (title and text pairs are "..._Title" / "..._Text").
inline QString msg(const char *name, bool title)
{
    return k("AnsiString_MessageBox_") + QLatin1String(name) + (title ? QStringLiteral("_Title") : QStringLiteral("_Text"));
}

} // namespace tamrix::mainkeys
