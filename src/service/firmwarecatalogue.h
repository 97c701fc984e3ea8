#pragma once
// The firmware catalogue: the eleven firmware versions the installer can put
// on the controller board, each with its application package, its
// description and the defaults of its device family that the installer
// writes after installing.
#include <QString>
#include <QStringList>

#include <vector>

namespace tamrix::service {

struct FirmwareEntry {
    int index = 0;
    QString caption;      // "Drava++ 24-2.0 V01.50-TUMA-8": version text and device name
    QString package;      // "AP_0150_TUMA.BPP"
    QString deviceType;   // in the description
    bool pultor = false;  // operator unit: Pultor, else switch panel
    int direction = 0;    // print direction written after installing
    int clockSource = 0;  // 0 internal, 1 external
    int infeed = 1;       // infeed detection mode
    int headVoltage = 24; // print head supply the firmware is made for
    QString released;     // "dd.mm.yyyy / hh:mm"

    // The version text and the device name the controller reports once
    // this firmware runs: the caption up to and after its last blank.
    QString versionText() const;
    QString deviceName() const;
};

// The parts of a device name "V02.50-KAL-8": the firmware version up to the
// first '-' ("V02.50") and the device type code between the first and the
// last '-' ("KAL"); empty where the name has no such part.
QString firmwareVersionCode(const QString &deviceName);
QString firmwareTypeCode(const QString &deviceName);

// The loader package, the same for every entry.
inline constexpr char kLoaderPackageName[] = "FL.BPP";
// The entry selected before any installation was started.
inline constexpr int kDefaultFirmwareEntry = 8;
// The set speed written after installing, in mm/s.
inline constexpr int kInstallSetSpeed = 150;

const std::vector<FirmwareEntry> &firmwareCatalogue();

// The description lines of an entry, German or English.
QStringList firmwareDescription(const FirmwareEntry &entry, bool german);

// The installer speaks German when uiLanguageOfName takes the language name
// for German (empty, or beginning with "Deutsch"), else English.
bool installerSpeaksGerman(const QString &languageName);

} // namespace tamrix::service
