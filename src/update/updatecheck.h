#pragma once
// One pass of the program update: look on the server for a newer version,
// download its installer into the UPDATE folder, and tell from the files in
// that folder whether an installer is ready.
//
// Server folder: INFO.UPD, its signature INFO.UPD.sig and the installer that
// INFO.UPD names. An installer is ready only when the signature of INFO.UPD
// verifies with the update key, INFO.UPD offers a newer version, and the
// installer's SHA-256 matches the one INFO.UPD gives.
//
// The folder keeps the latest release it has checked: an info file that
// does not name a later release than the one held is not followed, and a
// successor is downloaded into a folder of its own ("~NEXT") and checked
// before it takes the place of the installer held.
#include "update/updateinfo.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <functional>

namespace tamrix {

enum class UpdateState {
    Idle,        // nothing to offer
    Downloading, // an installer is being downloaded
    Ready,       // a checked installer of a newer version lies in the folder
};
QString updateStateName(UpdateState state); // "idle", "downloading", "ready"

inline constexpr const char *kUpdateFolderName = "UPDATE";
// The installer is refused when its server announces more.
inline constexpr qint64 kMaxInstallerSize = qint64(1) << 30;

struct UpdateServer {
    QString url; // ftp:// or ftps://, the server folder as path
    QString user;
    QString password;
    QByteArray publicKey; // 32 bytes
};

// Only a real folder named "UPDATE" (not a link) is used as the update
// folder: it is the one folder the update ever empties.
bool isUpdateFolder(const QString &folder);

// Why the update folder offers nothing.
enum class LocalProblem {
    None,
    Missing,  // no update folder, info file, usable installer name or installer
    Damaged,  // the signature or the installer's checksum does not match
    NotNewer, // the version is not newer than the program
};

struct LocalUpdate {
    bool ready = false;
    UpdateInfo info;
    QString installerPath; // set when ready
    QString reason;        // why not ready
    LocalProblem problem = LocalProblem::None;
};

// What the update folder holds: ready, with the installer's path, when
// INFO.UPD and its signature verify, offer a newer version, and the installer
// they name lies in the folder with the right SHA-256.
LocalUpdate evaluateLocalUpdate(const QString &folder, const QByteArray &publicKey,
                                const ProgramRelease &own = ownProgramRelease());

struct UpdateCheckResult {
    UpdateState state = UpdateState::Idle;
    LocalUpdate local;
    bool serverReached = false; // the info file's size was asked successfully
    bool downloaded = false;    // a new installer was downloaded and checked
    QString serverNote;         // why the server steps ended early (empty when they ran through)
};

class UpdateCheck {
public:
    // `stop` (may be null) ends a running transfer and the pass.
    UpdateCheck(UpdateServer server, QString folder, const std::atomic<bool> *stop);

    // Time-outs of the FTP client (tests shorten them).
    void setTimeouts(int connectMs, int responseS, int stallS);
    // Called when a download begins while no installer is ready (the state
    // "downloading"); a ready one stays offered while its successor loads.
    void setDownloadingIndicator(std::function<void()> indicator) { m_downloading = std::move(indicator); }
    // The program whose successor the pass looks for: this program, unless
    // a test names another.
    void setOwnRelease(ProgramRelease own) { m_own = std::move(own); }

    // Runs the server steps (each failure ends them) and then evaluates the
    // folder.
    UpdateCheckResult run();

private:
    bool serverSteps(UpdateCheckResult &result);
    bool download(class FtpClient &ftp, const QString &name, const QString &target, qint64 maxBytes,
                  QString *note);
    QString path(const char *name) const;

    UpdateServer m_server;
    QString m_folder;
    const std::atomic<bool> *m_stop;
    int m_connectMs = 1000;
    int m_responseS = 20;
    int m_stallS = 20;
    std::function<void()> m_downloading;
    ProgramRelease m_own = ownProgramRelease();
};

} // namespace tamrix

Q_DECLARE_METATYPE(tamrix::UpdateState)
