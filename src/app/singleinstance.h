#pragma once
// The single-instance guard: one running copy of the program per user
// session. The guard is a lock file named "Tamrix.lock" in the session's
// runtime folder (or the folder named by TAMRIX_LOCK_DIR); a lock left by a
// crashed copy is taken over.
#include <QString>
#include <memory>

class QLockFile;

namespace tamrix {

class SingleInstance {
public:
    explicit SingleInstance(const QString &lockFolder = defaultLockFolder());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Takes the guard. False when another running copy holds it.
    bool acquire();
    // Gives the guard back (also done by the destructor).
    void release();
    bool isHeld() const;

    static QString defaultLockFolder();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace tamrix
