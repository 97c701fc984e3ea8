/*
 * Plays WAV files through QSoundEffect and records every requested path in a process-wide list
 * that requests() returns and clearRequests() empties. A missing file answers false; with
 * TAMRIX_NO_SOUND set, an existing file answers true without playing. Without waiting, one global
 * effect starts once its source is ready. With waiting, a local event loop runs until playback
 * ends, an error occurs or three seconds pass.
 */
#include "widgets/sound.h"

#include "widgets/messages.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace tamrix {

namespace {
QStringList &requestList()
{
    static QStringList list;
    return list;
}
QSoundEffect *g_async = nullptr; // the one sound started without waiting
} // namespace

bool Sound::play(const QString &path, bool waitToEnd)
{
    // Recorded before the existence check, so missing files show up in requests() too.
    requestList().append(path);
    if (!QFileInfo(path).isFile())
        return false;
    if (qEnvironmentVariableIsSet("TAMRIX_NO_SOUND"))
        return true;

    if (!waitToEnd) {
        // Replaces the previous unwaited effect, so only the newest one is kept.
        delete g_async;
        g_async = new QSoundEffect;
        QObject::connect(g_async, &QSoundEffect::statusChanged, g_async, [effect = g_async] {
            if (effect->status() == QSoundEffect::Error)
                beep(BeepKind::Error);
            else if (effect->status() == QSoundEffect::Ready)
                effect->play();
        });
        g_async->setSource(QUrl::fromLocalFile(path));
        return true;
    }

    QSoundEffect effect;
    QEventLoop loop;
    bool failed = false;
    bool started = false;
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Error) {
            failed = true;
            loop.quit();
        } else if (effect.status() == QSoundEffect::Ready && !started) {
            started = true;
            effect.play();
        }
    });
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect.isPlaying() && started)
            loop.quit();
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    effect.setSource(QUrl::fromLocalFile(path));
    if (effect.status() != QSoundEffect::Error)
        loop.exec();
    else
        failed = true;
    if (failed)
        beep(BeepKind::Error);
    return true;
}

QStringList Sound::requests()
{
    return requestList();
}

void Sound::clearRequests()
{
    requestList().clear();
}

} // namespace tamrix
