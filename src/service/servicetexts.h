#pragma once
// The replaceable texts of the service area that the headless code needs
// too (tamrixctl prints them): keys as the language files name them. Their
// German texts are in the key table (lang/languagekeys.cpp), which the
// registry holds from the start.
#include <QString>
#include <QStringList>

namespace tamrix::service {

inline constexpr const char *kFrameKey = "Form_Main->Frame_Service->";

// Full keys.
QString frameKey(const char *rest);      // "Form_Main->Frame_Service->" + rest
QString panelNamesKey();                 // the four operator-panel names
QString clockSourceItemsKey();           // "Intern", "Extern TTL"
QString infeedItemsKey();                // "Aus", "Positiv", "Negativ"
QString modeNameKey(int modeIndex);      // "Benutzer Modus" ...
QString writeFailedKey(int settingKind); // per setting dialog (SettingKind)

// Current texts.
QStringList panelNames();
QStringList clockSourceItems();
QStringList infeedItems();
QString clockSourceText(int index); // "?" for -1
QString infeedText(int index);      // "?" for -1
QString qualityHeading();           // "Druckqualität"
QString modeName(int modeIndex);
QString writeFailedMessage(int settingKind); // "Einstellung konnte nicht ..."
QString writeProgressText();                 // "Neue Einstellung wird auf den Drucker übertragen..."

} // namespace tamrix::service
