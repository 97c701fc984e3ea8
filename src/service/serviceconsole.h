#pragma once
// The service console: a handful of diagnostic and low-level commands typed
// as one line ("STATUS", "IO", "FORMAT" ...), each answered with fixed
// German and English lines. It knows nothing of windows: the console page
// shows the lines in its memo, tamrixctl prints them.
//
// Commands that change the printer's memory (the infeed filter, the belt
// delay and formatting) run guarded: the printer is put into state 5 (PC),
// the device name's firmware code is checked, the command is sent, and the
// printer is always put back into state 3 (Stop).
#include "link/printercommands.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tamrix::service {

// What one executed line gives.
struct ConsoleOutput {
    bool success = false;   // silver memo (true) or red memo (false)
    bool clearMemo = false; // "CLS": empty the memo before the lines
    QStringList lines;      // to append, one memo line each
};

// Results of a guarded access.
enum class GuardedResult {
    Ok,
    NotSupported,    // firmware too old (or device name too short)
    NoPcState,       // set state 5 failed
    NoPcAfterWait,   // another state was read too often
    StateUnreadable, // reading the state failed too often
    NoDeviceName,
    CommandFailed,
    NoStopState, // set state 3 failed at the end
};

class ServiceConsole {
public:
    using Sleep = std::function<void(int ms)>;

    // The limits of the two settings and the firmware-code thresholds.
    static constexpr int kFilterMax = 100;
    static constexpr int kBeltDelayMax = 60000;
    static constexpr int kFilterCodeLimit = 534;
    static constexpr int kBeltDelayCodeLimit = 528;
    static constexpr int kHistoryLimit = 2000;

    // `linkReady` tells whether the printer link is green; `sleep` waits (the
    // window lets nothing else run meanwhile, tests pass a no-op).
    ServiceConsole(link::PrinterCommands &commands, std::function<bool()> linkReady, Sleep sleep = {});

    // Asked before FORMAT sends anything; false cancels it. Unset means no.
    std::function<bool()> confirmFormat;

    // Executes one line. The line is trimmed and compared in upper case.
    ConsoleOutput execute(const QString &line);

    // Clear mode of "CLI.CLS": 0 responses accumulate, 1 the memo is
    // cleared before each command.
    int clearMode() const { return m_clearMode; }

    // Whether a line names a command that talks to the printer, and whether
    // it is one of the guarded ones (which change the printer's state).
    static bool needsPrinter(const QString &line);
    static bool isGuarded(const QString &line);
    static bool isFormat(const QString &line);

    // The known commands, sorted (the command line's list at start).
    static QStringList knownCommands();
    // The lines shown while a command runs.
    static QStringList waitingLines();

    // The guarded access itself; `command` sends the command (a transaction
    // result, 0 on success). The firmware code of the device name must be
    // above `codeLimit`.
    GuardedResult guardedAccess(int codeLimit, const std::function<int()> &command);

    // Reads the decimal number after a command name: optional blanks, an
    // optional sign and digits; saturates instead of overflowing. False when
    // no number follows.
    static bool readNumber(const QString &rest, qint64 *value);

private:
    ConsoleOutput run(const QString &line);
    ConsoleOutput fail(const QStringList &message) const;
    void sleep(int ms) const;

    link::PrinterCommands &m_commands;
    std::function<bool()> m_linkReady;
    Sleep m_sleep;
    int m_clearMode = 0;
};

// The fixed lines of the console.
namespace consolelines {
QStringList help();
QStringList info();
QStringList formatReport();
QStringList noCommand();
QStringList noCommunication();
QStringList notSupported();
QStringList notExecuted();
QStringList notKnown();
QStringList formatCancelled();
} // namespace consolelines

} // namespace tamrix::service
