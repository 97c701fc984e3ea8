#pragma once
// The main window with its printer link and service area against simulated
// printers run as processes.
#include "../link_ui/printer_fixture.h"

#include "service/widgets/serviceframe.h"
#include "service/widgets/serviceui.h"
#include "testutil.h"

#include <QLineEdit>
#include <QToolButton>

namespace tamrix::service_ui {

using printer_ui::SimProcess;

// Saves a picture of a window when TAMRIX_SCREENSHOT_DIR is set.
inline void shot(QWidget &window, const QString &name)
{
    const QString dir = testutil::screenshotDir();
    if (!dir.isEmpty())
        window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class ServiceUiTest : public printer_ui::PrinterUiTest {
protected:
    // The main window through its start-up, with the service area.
    MainWindow &startService()
    {
        MainWindow &w = start();
        service = installServiceFrame(w, ui);
        return w;
    }
    ServiceFrame &frame() { return *service->frame(); }
    QLineEdit *field(const char *name) { return frame().field(QLatin1String(name)); }
    QString text(const char *name) { return field(name)->text(); }
    QColor base(const char *name) { return field(name)->palette().color(QPalette::Base); }
    QToolButton *button(const char *name) { return frame().button(QLatin1String(name)); }

    // Waits until every printer field shows a value read.
    bool waitForReading(int ms = 15000)
    {
        return waitFor(
            [&] {
                for (const char *name : kPrinterFields) {
                    const QString t = text(name);
                    if (t == QLatin1String("?") || t == QLatin1String("-"))
                        return false;
                }
                return true;
            },
            ms);
    }

    static constexpr const char *kPrinterFields[] = {
        "Edit_GeraetTyp", "Edit_Ausrichtung", "Edit_DruckgeschwindigkeitTaktquelle", "Edit_DruckgeschwindigkeitIst",
        "Edit_EinlauferkennungModus", "Edit_DruckqualitaetHorizontal", "Edit_DruckqualitaetVertikal",
        "Edit_BedienteilIst", "Edit_DeviceDrava20", "Edit_FirmwareDrava20", "Edit_Zeit", "Edit_Datum"};

    ServiceUi *service = nullptr;
};

} // namespace tamrix::service_ui
