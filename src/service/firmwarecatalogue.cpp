/*
 * Holds the fixed list of firmware entries, built once on first use, and derives text from it. It
 * splits the version text and device name from a caption, and the version and type codes from a
 * device name. It also writes the description lines the installer shows for an entry, in German or
 * English.
 */
#include "service/firmwarecatalogue.h"

#include "base/uilanguage.h"

namespace tamrix::service {

namespace {

// firmwareDescription compares an entry's device type with this string to decide whether the
// operator unit goes on a line of its own, so the entries of this family must use it unchanged.
const QString kFennorisDeviceType = QStringLiteral("KAL, Fennoris und VELx");

FirmwareEntry makeFirmwareEntry(int index, const char *caption, const char *package, const QString &deviceType,
                                bool pultor, int direction, int clockSource, int infeed, const char *released)
{
    FirmwareEntry e;
    e.index = index;
    e.caption = QLatin1String(caption);
    e.package = QLatin1String(package);
    e.deviceType = deviceType;
    e.pultor = pultor;
    e.direction = direction;
    e.clockSource = clockSource;
    e.infeed = infeed;
    // The head voltage is derived from the caption: only a caption whose version text starts with
    // the 18 V prefix gets 18, here just entry 10; every other entry gets 24.
    e.headVoltage = e.caption.startsWith(QLatin1String("Drava++ 18")) ? 18 : 24;
    e.released = QLatin1String(released);
    return e;
}

std::vector<FirmwareEntry> buildFirmwareCatalogue()
{
    const QString tiverno = QStringLiteral("Tiverno");
    // The index passed equals the position in the list. firmwareDescription chooses extra lines by
    // index (up to 5, 3, 5 and 9), so an entry's index decides those lines whatever its position.
    return {
        makeFirmwareEntry(0, "Drava++ 24-2.0 V01.50-TUMA-8", "AP_0150_TUMA.BPP", QStringLiteral("TUMA"), false, 2, 1, 1,
                          "12.03.2012 / 09:40"),
        makeFirmwareEntry(1, "Drava++ 24-2.0 V01.50-VEL1-8", "AP_0150_VEL1.BPP", QStringLiteral("VEL1"), false, 2, 1, 1,
                          "12.03.2012 / 09:55"),
        makeFirmwareEntry(2, "Drava++ 24-2.0 V01.50-TIVE-8", "AP_0150_TIVE.BPP", tiverno, false, 2, 1, 2,
                          "12.03.2012 / 10:10"),
        makeFirmwareEntry(3, "Drava++ 24-2.0 V01.51-TIVE-8", "AP_0151_TIVE.BPP", tiverno, false, 2, 1, 2,
                          "05.06.2012 / 14:20"),
        makeFirmwareEntry(4, "Drava++ 24-2.0 V01.50-KAL-8", "AP_0150_KAL.BPP", kFennorisDeviceType, false, 0, 0, 1,
                          "12.03.2012 / 10:25"),
        makeFirmwareEntry(5, "Drava++ 24-2.0 V01.50-KAL2-8", "AP_0150_KAL2.BPP", kFennorisDeviceType, false, 0, 0, 1,
                          "12.03.2012 / 10:40"),
        makeFirmwareEntry(6, "Drava++ 24-2.0 V02.50-VEL1-8", "AP_0250_VEL1.BPP", QStringLiteral("VEL1"), true, 2, 1, 1,
                          "18.09.2013 / 11:05"),
        makeFirmwareEntry(7, "Drava++ 24-2.0 V02.50-ZET-8", "AP_0250_ZET.BPP", QStringLiteral("ZET"), true, 2, 1, 1,
                          "18.09.2013 / 11:20"),
        makeFirmwareEntry(8, "Drava++ 24-2.0 V02.50-KAL-8", "AP_0250_KAL.BPP", kFennorisDeviceType, true, 0, 0, 1,
                          "18.09.2013 / 11:35"),
        makeFirmwareEntry(9, "Drava++ 24-2.0 V02.50-KAL2-8", "AP_0250_KAL2.BPP", kFennorisDeviceType, true, 0, 0, 1,
                          "18.09.2013 / 11:50"),
        makeFirmwareEntry(10, "Drava++ 18-3.3 V02.50-KAL-8", "AP_18V33_0250_KAL.BPP", kFennorisDeviceType, true, 0, 0, 1,
                          "02.04.2014 / 08:15"),
    };
}

} // namespace

QString FirmwareEntry::versionText() const
{
    // Everything before the last blank. With no blank, lastIndexOf gives -1 and left(-1) returns
    // the whole caption.
    return caption.left(caption.lastIndexOf(QLatin1Char(' ')));
}

QString FirmwareEntry::deviceName() const
{
    // Everything after the last blank, e.g. "V01.50-TUMA-8". With no blank, -1 + 1 makes it
    // mid(0), the whole caption, as in versionText.
    return caption.mid(caption.lastIndexOf(QLatin1Char(' ')) + 1);
}

QString firmwareVersionCode(const QString &deviceName)
{
    // "V02.50-KAL-8" has its first dash at 6 and gives "V02.50"; a name without a dash gives an
    // empty string.
    const qsizetype dash = deviceName.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : deviceName.left(dash);
}

QString firmwareTypeCode(const QString &deviceName)
{
    const qsizetype first = deviceName.indexOf(QLatin1Char('-'));
    const qsizetype last = deviceName.lastIndexOf(QLatin1Char('-'));
    // For "V02.50-KAL-8" the dashes are at 6 and 10, giving mid(7, 3) = "KAL"; a single dash makes
    // first equal last and gives an empty code.
    return first < 0 || last <= first ? QString() : deviceName.mid(first + 1, last - first - 1);
}

const std::vector<FirmwareEntry> &firmwareCatalogue()
{
    // A function-local static, initialised once on the first call (thread-safe since C++11), so
    // the returned reference stays valid for the rest of the program.
    static const std::vector<FirmwareEntry> catalogue = buildFirmwareCatalogue();
    return catalogue;
}

QStringList firmwareDescription(const FirmwareEntry &e, bool german)
{
    QStringList lines;
    // The German labels are 11 characters and the English ones 13, trailing blanks included, so
    // that in each language the values start in one column.
    const QString versionLabel = german ? QStringLiteral("Version:   ") : QStringLiteral("Version:     ");
    const QString typeLabel = german ? QString::fromUtf8("Gerätetyp: ") : QStringLiteral("Device type: ");
    const QString unit = german ? (e.pultor ? QStringLiteral("mit Pultor") : QStringLiteral("mit Schalter-Bedienteil"))
                                : (e.pultor ? QStringLiteral("with Pultor") : QStringLiteral("with switch user interface"));
    lines << versionLabel + e.caption << QString();
    lines << (german ? QStringLiteral("Steuerung: Drava++") : QStringLiteral("Controller:  Drava++")) << QString();
    if (e.deviceType == kFennorisDeviceType) {
        // The long device type carries the operator unit on a line of its own.
        lines << typeLabel + e.deviceType;
        // The continuation is indented by exactly the label's length, so the unit starts under the
        // device type.
        lines << QString(typeLabel.size(), QLatin1Char(' ')) + unit;
    } else {
        lines << typeLabel + e.deviceType + QLatin1Char(' ') + unit;
    }
    lines << QString();
    const bool volt18 = e.headVoltage == 18;
    if (german) {
        lines << QStringLiteral("- 8 Drucktexte") << QStringLiteral("- Datierung -28...+28 Tage")
              << QString::fromUtf8("- Datumswechsel Täglich, Mo/Do, Di/Fr, Mi/Sa")
              << (volt18 ? QStringLiteral("- Pulsdauer 3.3us @ 18V") : QStringLiteral("- Pulsdauer 2.0us @ 24V"));
    } else {
        lines << QStringLiteral("- 8 print texts") << QStringLiteral("- Dating -28...+28 days")
              << QStringLiteral("- Date change daily, Mo/Th, Tu/Fr, We/Sa")
              << (volt18 ? QStringLiteral("- Puls duration 3.3us @ 18V") : QStringLiteral("- Puls duration 2.0us @ 24V"));
    }
    // Entries 0 to 5 list three resolutions; the later entries list a fourth one, 150x300.
    lines << (e.index <= 5 ? QStringLiteral("- DPI 300x300, 300x150, 0x0") : QStringLiteral("- DPI 300x300, 150x300, 300x150, 0x0"));
    // These lines depend on the index alone, so they follow an entry only while its index stays
    // the same.
    if (e.index == 5 || e.index == 9)
        lines << (german ? QString::fromUtf8("- 1 Unterdrückungssensor") : QStringLiteral("- 1 Suppression sensor"));
    if (e.index == 3)
        lines << (german ? QString::fromUtf8("- Grüne LED leuchtet stark") : QStringLiteral("- Green LED lights up strongly"));
    // An 18 V entry ends its feature list with a warning block, set apart by a blank line.
    if (volt18) {
        lines << QString() << (german ? QStringLiteral("WICHTIG") : QStringLiteral("IMPORTANT"))
              << (german ? QStringLiteral("Nur mit 18 Volt Kopfprint verwenden!") : QStringLiteral("Use only with 18 volt Kopfprint!"));
    }
    // Two blank lines, a fixed publisher line and the release stamp close every description.
    lines << QString() << QString() << QStringLiteral("Verlano AG") << e.released;
    return lines;
}

bool installerSpeaksGerman(const QString &languageName)
{
    // Only the exact UiLanguage::German answer counts; every other language, known or not, gives
    // English.
    return uiLanguageOfName(languageName) == UiLanguage::German;
}

} // namespace tamrix::service
