/*
 * Finds the language controller and its listener among the main window's descendants by object
 * name; each lookup gives null when nothing is found or the object lacks the interface.
 */
#include "widgets/languageaccess.h"

namespace tamrix {

// Searches all descendants, not just direct children, so the controller may sit anywhere below the
// main window.
LanguageAccess *LanguageAccess::of(const QObject &mainWindow)
{
    return dynamic_cast<LanguageAccess *>(mainWindow.findChild<QObject *>(QStringLiteral("Form_Sprachen")));
}

LanguageListener *LanguageListener::of(const QObject &mainWindow)
{
    return dynamic_cast<LanguageListener *>(mainWindow.findChild<QObject *>(QStringLiteral("ServiceUi")));
}

} // namespace tamrix
