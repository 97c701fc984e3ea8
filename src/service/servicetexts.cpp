/*
 * Builds the full language-file keys of the service area and looks up their current texts in the
 * text registry through tx. An item list is one registry text split at line breaks, and an index
 * outside that list gives "?". The mode index and the setting kind are clamped to 0..4 before they
 * pick a key, so an out-of-range value lands on the first or last entry instead of reading past
 * the key tables.
 */
#include "service/servicetexts.h"

#include "lang/textregistry.h"
#include "service/servicemachine.h"

#include <algorithm>

namespace tamrix::service {

namespace {

// Dialog window and message key of each setting kind, in SettingKind order.
const char *const kWriteFailedKeys[] = {
    "FormServiceRichtung->AnsiString_MessageBox_DruckrichtungNichtUebertragen_Text",
    "FormServiceEinlauf->AnsiString_MessageBox_EinlauferkennungNichtUebertragen_Text",
    "FormServiceGeschwindigkeit->AnsiString_MessageBox_TaktquelleNichtUebertragen_Text",
    "FormServiceZeit->AnsiString_MessageBox_ZeitNichtUebertragen_Text",
    "FormServiceDatum->AnsiString_MessageBox_DatumNichtUebertragen_Text",
};

// One key per operating mode, in mode-index order, appended to the mode dialog's name by
// modeNameKey.
const char *const kModeKeys[] = {"Output_ModusTamrix20_User", "Output_ModusTamrix20_Master",
                                 "Output_ModusTamrix20_Admin", "Output_ModusTamrix20_Service",
                                 "Output_ModusTamrix20_Engineering"};

// Split keeps empty parts, so an empty text still gives one empty item: index 0 then yields ""
// rather than "?".
QStringList items(const QString &key)
{
    return tx(key).split(QLatin1Char('\n'));
}

QString itemOrUnknown(const QStringList &list, int index)
{
    // Example: with the items "Intern" and "Extern TTL", index 1 gives "Extern TTL", while -1 and
    // 2 give "?".
    return index >= 0 && index < list.size() ? list.at(index) : QStringLiteral("?");
}

} // namespace

QString frameKey(const char *rest)
{
    // kFrameKey is Latin-1 and the rest is read as UTF-8.
    return QLatin1String(kFrameKey) + QString::fromUtf8(rest);
}

QString panelNamesKey()
{
    return frameKey("Output_BedienteilIst");
}
QString clockSourceItemsKey()
{
    return QStringLiteral("FormServiceGeschwindigkeit->ComboBox_Taktquelle->Items");
}
QString infeedItemsKey()
{
    return QStringLiteral("FormServiceEinlauf->ComboBox_Modus->Items");
}

QString modeNameKey(int modeIndex)
{
    // Example: modeIndex 7 gives the Engineering key and -1 the User key.
    return QStringLiteral("FormServiceModusTamrix20->") + QLatin1String(kModeKeys[std::clamp(modeIndex, 0, 4)]);
}

QString writeFailedKey(int settingKind)
{
    // Out-of-range kinds fall back the same way: 9 gives the date message, and -3 gives the
    // direction message.
    return QString::fromLatin1(kWriteFailedKeys[std::clamp(settingKind, 0, 4)]);
}

QStringList panelNames()
{
    return items(panelNamesKey());
}
QStringList clockSourceItems()
{
    return items(clockSourceItemsKey());
}
QStringList infeedItems()
{
    return items(infeedItemsKey());
}
QString clockSourceText(int index)
{
    return itemOrUnknown(clockSourceItems(), index);
}
QString infeedText(int index)
{
    return itemOrUnknown(infeedItems(), index);
}
QString qualityHeading()
{
    return tx(frameKey("AnsiString_GroupBox_Druckqualitaet"));
}
QString modeName(int modeIndex)
{
    return tx(modeNameKey(modeIndex));
}
QString writeFailedMessage(int settingKind)
{
    return tx(writeFailedKey(settingKind));
}
QString writeProgressText()
{
    return tx(frameKey("AnsiString_EinstellungUebertragen"));
}

} // namespace tamrix::service
