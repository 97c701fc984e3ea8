#pragma once
// Checks of what the update downloads: the SHA-256 of the installer and the
// Ed25519 signature of the info file. The release side signs the info file
// with its private key (PEM); the program holds the public key as 32 raw
// bytes, written as base64 in the settings.
#include <QByteArray>
#include <QString>

#include <optional>

namespace tamrix {

inline constexpr int kEd25519PublicKeySize = 32;
inline constexpr int kEd25519SignatureSize = 64;

// The public key built into the program (base64 of 32 bytes); the setting
// "[Update->Schluessel]" replaces it.
QByteArray builtInUpdatePublicKey();

// Decodes a base64 public key; empty when it is not 32 bytes.
QByteArray decodeUpdatePublicKey(const QString &base64);

QByteArray sha256(const QByteArray &bytes);
// The SHA-256 of a file, read in pieces; empty optional when it cannot be read.
std::optional<QByteArray> sha256OfFile(const QString &path);

// True only for a 64-byte signature of `message` made with the private key
// belonging to the 32-byte `publicKey`.
bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

struct Ed25519KeyPair {
    QByteArray privateKeyPem;
    QByteArray publicKey; // 32 bytes
};
// A new key pair (release tools and tests).
std::optional<Ed25519KeyPair> generateEd25519KeyPair();

// Signs `message` with a PEM private key. On failure answers an empty
// signature and sets `error`.
QByteArray signEd25519(const QByteArray &privateKeyPem, const QByteArray &message, QString *error);
// The 32-byte public key of a PEM private key; empty on failure.
QByteArray ed25519PublicKeyOf(const QByteArray &privateKeyPem);

} // namespace tamrix
