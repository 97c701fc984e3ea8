#pragma once
// What the help menu hands to the maker's pages: the machine identifier, the
// page parameters and the addresses, and the internet check.
#include "base/uilanguage.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>

namespace tamrix::help {

// The identifier of this PC sent to the maker: the first 32 bits of
// HMAC-SHA256 over the system's machine ID, keyed with this program's own
// key, so that the raw machine ID never leaves the PC and stays the same
// from run to run.
std::uint32_t machineIdentifierOf(const QByteArray &machineId);
std::uint32_t machineIdentifier();
// Eight upper-case hexadecimal digits.
QString identifierText(std::uint32_t id);

// "?ID=…&System=Tamrix&Sprache=DE&FarbeHintergrund=RRGGBB".
QString pageParameters(std::uint32_t id, UiLanguage language, const QColor &background);

struct MakerAddresses {
    QString emailPage; // the page parameters are appended
    QString shopPage;
    QUrl siteGerman;        // the maker's web site for German
    QUrl siteOther;         // ... for the other languages
    QUrl remoteSupportPage; // remote support where its Windows program does not run
    QStringList checkHosts; // looked up by the internet check, in turn
};
const MakerAddresses &makerAddresses();

// A page address followed by the parameters.
QUrl pageUrl(const QString &page, const QString &parameters);

// "Es besteht keine Verbindung zum Internet... \n\n" or its English form.
QString noInternetMessage(UiLanguage language);

// Looks a host name up and answers whether it has an IPv4 address. Blocks:
// run it off the user-interface thread.
bool hasIPv4Address(const QString &host);

// The internet check: the hosts are looked up in turn on a worker thread;
// finished() comes on the caller's thread, false at the latest after the
// time-out. The lookup can be replaced (tests).
class InternetCheck : public QObject {
    Q_OBJECT
public:
    using Lookup = std::function<bool(const QString &host)>;

    explicit InternetCheck(QObject *parent = nullptr);
    ~InternetCheck() override;

    static void setLookup(Lookup lookup); // empty: hasIPv4Address
    void start(const QStringList &hosts, int timeoutMs);

signals:
    void finished(bool connected);

private:
    void finish(bool connected);
    bool m_done = false;
};

} // namespace tamrix::help
