#include "service/servicetexts.h"

#include "lang/textregistry.h"
#include "service/servicemachine.h"

#include <algorithm>

namespace tamrix::service {

namespace {

const char *const kWriteFailed = "Einstellung konnte nicht auf den Drucker übertragen werden.";

// Dialog window and message key of each setting kind, in SettingKind order.
const char *const kWriteFailedKeys[] = {
    "FormServiceRichtung->AnsiString_MessageBox_DruckrichtungNichtUebertragen_Text",
    "FormServiceEinlauf->AnsiString_MessageBox_EinlauferkennungNichtUebertragen_Text",
    "FormServiceGeschwindigkeit->AnsiString_MessageBox_TaktquelleNichtUebertragen_Text",
    "FormServiceZeit->AnsiString_MessageBox_ZeitNichtUebertragen_Text",
    "FormServiceDatum->AnsiString_MessageBox_DatumNichtUebertragen_Text",
};

const char *const kModeKeys[] = {"Output_ModusTamrix20_User", "Output_ModusTamrix20_Master",
                                 "Output_ModusTamrix20_Admin", "Output_ModusTamrix20_Service",
                                 "Output_ModusTamrix20_Engineering"};
const char *const kModeNames[] = {"Benutzer Modus", "Master Modus", "Administrator Modus", "Service Modus",
                                  "Entwicklungs Modus"};

QStringList items(const QString &key)
{
    return tx(key).split(QLatin1Char('\n'));
}

void ensureDefined()
{
    static const bool defined = (defineServiceTexts(), true);
    (void)defined;
}

QString itemOrUnknown(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QStringLiteral("?");
}

} // namespace

QString frameKey(const char *rest)
{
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
    return QStringLiteral("FormServiceModusTamrix20->") + QLatin1String(kModeKeys[std::clamp(modeIndex, 0, 4)]);
}

QString writeFailedKey(int settingKind)
{
    return QString::fromLatin1(kWriteFailedKeys[std::clamp(settingKind, 0, 4)]);
}

void defineServiceTexts()
{
    TextRegistry &r = TextRegistry::instance();
    r.define(frameKey("AnsiString_ObenElse"), QStringLiteral("Einstellungen und Diagnose"));
    r.define(panelNamesKey(), QStringLiteral("Kein\nSchalter\nPultor\nPultor+Buzzer"));
    r.define(frameKey("AnsiString_GroupBox_Druckqualitaet"), QStringLiteral("Druckqualität"));
    r.define(frameKey("AnsiString_GroupBox_Druckgeschwindigkeit"), QStringLiteral("Druckgeschwindigkeit"));
    r.define(frameKey("AnsiString_EinstellungUebertragen"),
             QStringLiteral("Neue Einstellung wird auf den Drucker übertragen..."));
    r.define(clockSourceItemsKey(), QStringLiteral("Intern\nExtern TTL"));
    r.define(infeedItemsKey(), QStringLiteral("Aus\nPositiv\nNegativ"));
    for (int k = 0; k < 5; ++k)
        r.define(writeFailedKey(k), QString::fromUtf8(kWriteFailed));
    for (int m = 0; m < 5; ++m)
        r.define(modeNameKey(m), QString::fromLatin1(kModeNames[m]));
}

QStringList panelNames()
{
    ensureDefined();
    return items(panelNamesKey());
}
QStringList clockSourceItems()
{
    ensureDefined();
    return items(clockSourceItemsKey());
}
QStringList infeedItems()
{
    ensureDefined();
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
    ensureDefined();
    return tx(frameKey("AnsiString_GroupBox_Druckqualitaet"));
}
QString modeName(int modeIndex)
{
    ensureDefined();
    return tx(modeNameKey(modeIndex));
}
QString writeFailedMessage(int settingKind)
{
    ensureDefined();
    return tx(writeFailedKey(settingKind));
}
QString writeProgressText()
{
    ensureDefined();
    return tx(frameKey("AnsiString_EinstellungUebertragen"));
}

} // namespace tamrix::service
