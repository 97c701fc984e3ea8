/*
 * Looks up the printer link by kObjectName among the main window's direct children only; null if
 * absent or of another type.
 */
#include "widgets/printerlinkaccess.h"

#include <QObject>

namespace tamrix {

PrinterLinkAccess *PrinterLinkAccess::of(const QObject &mainWindow)
{
    return dynamic_cast<PrinterLinkAccess *>(
        mainWindow.findChild<QObject *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly));
}

} // namespace tamrix
