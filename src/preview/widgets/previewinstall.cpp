/*
 * Creates the preview window and installs the handler for the main window's Preview command. In
 * the group view it previews the current print frame, with a number selector that switches the
 * current frame. Otherwise it previews the working frame of the edit frame, but only while that
 * frame is visible and editing.
 */
#include "preview/widgets/previewinstall.h"

#include "app/widgets/mainwindow.h"
#include "widgets/printframe.h"
#include "widgets/printtextediting.h"
#include "preview/widgets/previewwindow.h"

namespace tamrix {

namespace {

// A caption that does not parse as a number after trimming counts as frame 1.
int numberOf(const PrintFrame &frame)
{
    bool ok = false;
    const int n = frame.numberCaption().trimmed().toInt(&ok);
    return ok ? n : 1;
}

} // namespace

PreviewWindow *installPreviewWindow(MainWindow &main)
{
    auto *window = new PreviewWindow(&main);
    MainWindow *m = &main;
    main.setCommandHandler(MainCommand::Preview, [m, window] {
        if (m->isGroupView()) {
            // All eight frames' parameter and date captions are refreshed before any strip is
            // built.
            for (int n = 1; n <= 8; ++n)
                if (PrintFrame *f = m->printFrame(n)) {
                    f->refreshParameterCaptions();
                    f->refreshDateCaptions();
                }
            PrintFrame *current = m->currentPrintFrame();
            if (!current)
                return;
            // The selector is switched off while the first strip is built and switched on
            // afterwards. Its callback makes frame n current and hands that frame back to the
            // window.
            window->setNumberSelector(false);
            window->buildStrip(*current);
            window->setNumberSelector(true, numberOf(*current), [m](int n) -> const PrintFrame * {
                m->setCurrentPrintFrame(n);
                return m->printFrame(n);
            });
            window->exec();
            return;
        }
        QWidget *editFrame = m->workFrame(WorkFrameKind::Edit);
        auto *edit = dynamic_cast<PrintTextEditing *>(editFrame);
        // Nothing opens when the work frame is not a PrintTextEditing, is hidden, or is not
        // editing.
        if (!edit || editFrame->isHidden() || !edit->isEditing())
            return;
        // prepareForPreview runs before buildStrip reads the working frame.
        edit->prepareForPreview();
        window->setNumberSelector(false);
        window->buildStrip(*edit->workingFrame());
        window->exec();
    });
    return window;
}

} // namespace tamrix
