#pragma once
// The settings file "Tamrix.ini" of the configuration folder: key lines in
// square brackets, each followed by its value lines and an empty line.
//
//   [Form_Sprachen->PfadFileName]
//   <path of the language file>
//
//   [FormServiceMainUnit50->Edit_Drava20_X2_Kommentar->Text]   (X2 ... X9)
//   <comment of that input>
//
//   [Kommunikation]
//   <serial and USB 0/1>
//   <Bluetooth 0/1>
//   <network 0/1>
//
//   [Update->Server]       <ftp:// or ftps:// URL of the update server folder>
//   [Update->Benutzer]     <user name of the update server>
//   [Update->Passwort]     <its password>
//   [Update->Schluessel]   <base64 public key of the update signatures; empty: built in>
//   [Firmware->Paketordner] <folder of firmware packages (.BPP) besides the program folder>
//   [Kommunikation->Netzwerkdrucker] <the printers behind serial device servers:
//                          ADDRESS=NAME entries separated by ';', e.g.
//                          "tcp://10.0.4.21:4001=Line 1;rfc2217://line2.plant:2217=Line 2">
//
// The language path can also be changed on its own: that rewrites its one
// value line and keeps every other byte of the file.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace tamrix {

inline constexpr const char *kSettingsFileName = "Tamrix.ini";
inline constexpr const char *kLanguageKey = "[Form_Sprachen->PfadFileName]";
inline constexpr const char *kCommunicationKey = "[Kommunikation]";
inline constexpr const char *kUpdateServerKey = "[Update->Server]";
inline constexpr const char *kUpdateUserKey = "[Update->Benutzer]";
inline constexpr const char *kUpdatePasswordKey = "[Update->Passwort]";
inline constexpr const char *kUpdateKeyKey = "[Update->Schluessel]";
inline constexpr const char *kDefaultUpdateServer = "ftp://ftp.verlano.example/Tamrix";
inline constexpr const char *kDefaultUpdateUser = "tamrix";
// Written only when set: "1" reads every slot back after a download.
inline constexpr const char *kVerifyDownloadKey = "[Drucker->DownloadPruefen]";
// Written only when set: the folder the firmware installer also looks in.
inline constexpr const char *kFirmwareFolderKey = "[Firmware->Paketordner]";
// Written only when set: the network printers of the "LAN + WAN" interface.
inline constexpr const char *kNetworkPrintersKey = "[Kommunikation->Netzwerkdrucker]";
inline constexpr const char *kDefaultInputComment = "..........................";

// A printer behind a serial device server: its network address
// ("tcp://HOST:PORT" or "rfc2217://HOST:PORT") and the name it is shown by.
struct NetworkPrinter {
    QString address;
    QString name;

    // The name, or the address when the printer has none.
    QString shownName() const { return name.isEmpty() ? address : name; }
    friend bool operator==(const NetworkPrinter &, const NetworkPrinter &) = default;
};

// The list as the settings file holds it: ADDRESS=NAME entries separated by
// ';' (a name may be left out). Blank entries are skipped; ';' in a name
// is written as ','.
QList<NetworkPrinter> parseNetworkPrinters(const QString &text);
QString networkPrintersText(const QList<NetworkPrinter> &printers);

struct Settings {
    static constexpr int kInputs = 8; // X2 ... X9

    QString languageFile; // empty: the built-in texts
    std::array<QString, kInputs> inputComments{
        kDefaultInputComment, kDefaultInputComment, kDefaultInputComment, kDefaultInputComment,
        kDefaultInputComment, kDefaultInputComment, kDefaultInputComment, kDefaultInputComment};
    bool serialUsb = true;
    bool bluetooth = false;
    bool network = false;
    QString updateServer = QString::fromLatin1(kDefaultUpdateServer);
    QString updateUser = QString::fromLatin1(kDefaultUpdateUser);
    QString updatePassword;                // the account's password is empty
    QString updateKey;                     // empty: the built-in key
    bool verifyAfterDownload = false;      // read the slots back after a download
    QString firmwareFolder;                // chosen folder of firmware packages; empty: none
    QList<NetworkPrinter> networkPrinters; // visited after the cable ports while `network` is set

    friend bool operator==(const Settings &, const Settings &) = default;
};

// Key line of the comment of input X<n>, n = 2 ... 9.
QString inputCommentKey(int input);

// The number of value lines that follow a key line (compared trimmed): 3 for
// "[Kommunikation]", 1 for every other key of the file, 0 for a line that is
// no key of the file. Reader and writers of the file skip value lines by it,
// so that a value that reads like a key is never taken for one.
int settingsValueLineCount(const QString &keyLine);

// Applies the lines to `settings`: a key is read when a line after it holds
// its value; a key on the last line is not read. A communication flag line
// that is no number counts as 1 for serial and USB and 0 for the others; any
// other number counts as 1 when it is not 0.
void applySettingsLines(const QStringList &lines, Settings &settings);
QStringList settingsLines(const Settings &settings);

// Reads the file into `settings`; a missing or unreadable file leaves the
// values as they are and answers false.
bool readSettingsFile(const QString &path, Settings &settings);
// Writes the file (replaced atomically, mode 0600: it may hold a password);
// false when it cannot be written.
bool writeSettingsFile(const QString &path, const Settings &settings);

// The file content with the language path set: the line after the key is
// replaced, or the key and its value are added at the end.
QByteArray withLanguagePath(const QByteArray &settings, const QString &languagePath);

// Reads the settings file (missing: empty), sets the path and replaces the
// file (mode 0600, as writeSettingsFile).
bool storeLanguagePath(const QString &settingsPath, const QString &languagePath, QString *error);

} // namespace tamrix
