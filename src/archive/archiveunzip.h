#pragma once
// Unpacking one member of an encrypted archive straight into memory, without
// a file on disk (the firmware installer reads its packages this way).
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tamrix {

class ArchiveUnzip {
public:
    // Answers of setWorkingFolder.
    static constexpr int kOk = 0;
    static constexpr int kEmptyPath = -1;
    static constexpr int kOnlyDelimiter = -2;
    static constexpr int kFolderNotMade = -3;
    static constexpr int kAttributeNotSet = -4;

    // Answers of unpackToBuffer (besides kOk and kEmptyPath).
    static constexpr int kArchiveMissing = -2;
    static constexpr int kSettingsFailed = -3;
    static constexpr int kOpenFailed = -20;
    static constexpr int kUnpackFailed = -21;

    ArchiveUnzip();

    // Makes the folder (with its parents), hides it where the file system
    // has a hidden attribute, and uses it as the working folder. Answers kOk,
    // kEmptyPath, kOnlyDelimiter (the path is a single "/" or "\"),
    // kFolderNotMade or kAttributeNotSet; on failure the working folder stays.
    int setWorkingFolder(const QString &folder);
    QString workingFolder() const { return m_workingFolder; }

    // Opens archivePath for reading with AES-256 and the password and unpacks
    // the member named like the archive file with the extension ".BIN"
    // (letter case ignored; "FW.BPP" holds "FW.BIN") into buffer, at most
    // byteCount bytes; *unpacked (if given) receives the number of bytes
    // written. Answers kOk, kEmptyPath, kArchiveMissing (the archive is not
    // touched then), kSettingsFailed, kOpenFailed or kUnpackFailed.
    int unpackToBuffer(const QString &archivePath, char *buffer, const QByteArray &password, qint64 byteCount,
                       qint64 *unpacked = nullptr);

    // The working folder a new instance starts with.
    static QString defaultWorkingFolder();

private:
    QString m_workingFolder;
};

// The name the firmware installer knows the unpacker by (a window that is
// never shown needs no widget here).

} // namespace tamrix
