/*
 * Supplies what the help menu sends to the maker's web pages and runs the internet check. The
 * machine identifier is an HMAC of the system's machine ID, written as eight hex digits into the
 * page parameters together with the language and a background colour. InternetCheck::start runs
 * the host look-ups on a worker thread and races them against a timer. finish takes whichever
 * result comes first and emits finished once. The look-up function is shared across the process
 * behind a mutex, so a replacement set by setLookup is used from the next start on.
 */
#include "app/helplinks.h"

#include <QCoreApplication>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <memory>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>

namespace tamrix::help {
namespace {

// Keys the machine identifier to this program: the same PC gives other
// programs another value.
constexpr char kIdentifierKey[] = "Tamrix machine identifier v1";

std::mutex g_lookupMutex;
InternetCheck::Lookup g_lookup;

InternetCheck::Lookup currentLookup()
{
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    // Returns a copy taken under the lock, so a started worker keeps its own look-up even if
    // setLookup runs later.
    return g_lookup ? g_lookup : InternetCheck::Lookup(hasIPv4Address);
}

QString hex2(int value)
{
    // Gives two upper-case hex digits, zero-padded: 10 gives "0A".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::uint32_t machineIdentifierOf(const QByteArray &machineId)
{
    const QByteArray mac = QMessageAuthenticationCode::hash(machineId, QByteArray(kIdentifierKey),
                                                            QCryptographicHash::Sha256);
    const auto *b = reinterpret_cast<const unsigned char *>(mac.constData());
    // Takes the first four bytes of the HMAC, big-endian: bytes 12 34 56 78 give 0x12345678.
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

std::uint32_t machineIdentifier()
{
    QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty()) // no machine ID: the host name is the next most stable
        id = QSysInfo::machineHostName().toUtf8();
    return machineIdentifierOf(id);
}

QString identifierText(std::uint32_t id)
{
    // Zero-padded to eight digits: 0x1A2B gives "00001A2B".
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}

QString pageParameters(std::uint32_t id, UiLanguage language, const QColor &background)
{
    // A background of red 255, green 128 and blue 0 ends the parameters with FF8000.
    return QStringLiteral("?ID=") + identifierText(id) + QStringLiteral("&System=Tamrix&Sprache=")
           + languageCode(language) + QStringLiteral("&FarbeHintergrund=") + hex2(background.red())
           + hex2(background.green()) + hex2(background.blue());
}

const MakerAddresses &makerAddresses()
{
    // Built once on the first call and shared by every caller.
    static const MakerAddresses addresses{
        QStringLiteral("https://www.verlano.example/tamrix/email.php"),
        QStringLiteral("https://www.verlano.example/tamrix/shop.php"),
        QUrl(QStringLiteral("https://www.verlano.example/de/")),
        QUrl(QStringLiteral("https://www.verlano.example/en/")),
        QUrl(QStringLiteral("https://www.verlano.example/support/")),
        {QStringLiteral("www.verlano.example"), QStringLiteral("service.verlano.example")},
    };
    return addresses;
}

QUrl pageUrl(const QString &page, const QString &parameters)
{
    // StrictMode leaves an address with characters not allowed in a URL invalid instead of
    // repairing it.
    return QUrl(page + parameters, QUrl::StrictMode);
}

QString noInternetMessage(UiLanguage language)
{
    return language == UiLanguage::German ? QStringLiteral("Es besteht keine Verbindung zum Internet... \n\n")
                                          : QStringLiteral("There is no connection to the Internet... \n\n");
}

bool hasIPv4Address(const QString &host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    // Any resolver failure counts as no address, and the result list is freed only after a
    // successful call.
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &result) != 0)
        return false;
    const bool found = result != nullptr;
    freeaddrinfo(result);
    return found;
}

InternetCheck::InternetCheck(QObject *parent)
    : QObject(parent)
{
}

InternetCheck::~InternetCheck() = default;

void InternetCheck::setLookup(Lookup lookup)
{
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    g_lookup = std::move(lookup);
}

void InternetCheck::start(const QStringList &hosts, int timeoutMs)
{
    // Reset so that a check can be started again on the same object.
    m_done = false;
    // The worker holds only a guarded pointer, so a result arriving after the check was deleted is
    // dropped.
    QPointer<InternetCheck> self(this);
    const Lookup lookup = currentLookup();
    // The worker may outlive a timed-out check (a look-up cannot be
    // cancelled); it then reports to nobody and ends on its own.
    QThread *worker = QThread::create([self, hosts, lookup] {
        bool connected = false;
        for (const QString &host : hosts) {
            if (lookup(host)) {
                connected = true;
                break;
            }
        }
        // Queued to the application object so that finish runs on its thread and not on the
        // worker's.
        QMetaObject::invokeMethod(
            qApp, [self, connected] {
                if (self)
                    self->finish(connected);
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself once its function has returned.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // The timer is tied to this object, so it cannot fire after the check is destroyed. If it
    // fires first, m_done makes finish ignore the later look-up result.
    QTimer::singleShot(timeoutMs, this, [this] { finish(false); });
}

void InternetCheck::finish(bool connected)
{
    // Only the first of look-up result and time-out is reported.
    if (m_done)
        return;
    m_done = true;
    emit finished(connected);
}

} // namespace tamrix::help
