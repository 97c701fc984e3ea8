/*
 * Installs a Qt message handler that drops every message mentioning XDG_RUNTIME_DIR and passes all
 * others to the handler that was installed before it.
 */
#include "base/qtmessages.h"

#include <QString>
#include <QtGlobal>

namespace tamrix {

namespace {

QtMessageHandler g_previous = nullptr;

void filterQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

void quietenQtSetupNotes()
{
    QtMessageHandler previous = qInstallMessageHandler(filterQtMessages);
    // If the filter is already installed, calling again does not store it as its own predecessor,
    // which would make it call itself without end.
    if (previous != filterQtMessages)
        g_previous = previous;
}

} // namespace tamrix
