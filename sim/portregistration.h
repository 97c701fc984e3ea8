#pragma once
// Announces a simulated printer to the printer search on this machine: a file
// "<pid>.port" in the registry folder whose first line is the device path and
// whose second line is the device name (UTF-8). The registry folder is the
// value of TAMRIX_PORT_REGISTRY if set, else "tamrix-ports" in the user's
// runtime folder; it is created with mode 0700.
#include <QString>

namespace tamrix::sim {

inline constexpr char kDeviceNameVcp[] = "Tamrix Printer Simulator VCP";
inline constexpr char kDeviceNameBluetooth[] = "Tamrix Printer Simulator BthModem";

QString portRegistryFolder();

class PortRegistration {
public:
    PortRegistration() = default;
    ~PortRegistration() { remove(); }
    PortRegistration(const PortRegistration &) = delete;
    PortRegistration &operator=(const PortRegistration &) = delete;

    // Writes the file; false with a reason in `error` when that fails.
    bool add(const QString &devicePath, const QString &deviceName, QString *error = nullptr);
    // Deletes the file written by add(), if any.
    void remove();
    QString filePath() const { return m_file; }

private:
    QString m_file;
};

} // namespace tamrix::sim
