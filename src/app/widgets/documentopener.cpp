/*
 * Holds paths until ready(), then opens each one according to what documentTarget finds it to be:
 * a group, the group of a print text, an archive or a lone print text. Paths passed to open()
 * after ready() ask about unsaved changes. Paths that waited for ready() ask nothing. A path is
 * refused with an alert and the error beep while the main window is not in an enabled group view
 * or a modal widget is active.
 */
#include "app/widgets/documentopener.h"

#include "app/widgets/groupcommands.h"
#include "app/widgets/maintexts.h"
#include "app/widgets/mainwindow.h"
#include "lang/textregistry.h"
#include "model/printtextfile.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"

#include <QApplication>

namespace tamrix {

DocumentOpener::DocumentOpener(MainWindow &main)
    : QObject(&main)
    , m_main(main)
{
}

void DocumentOpener::open(const QStringList &paths)
{
    if (!m_ready) {
        m_waiting << paths;
        return;
    }
    for (const QString &path : paths)
        openNow(path, true);
}

void DocumentOpener::ready()
{
    m_ready = true;
    // The queue is emptied before the loop, so each waiting path is opened exactly once.
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &path : waiting)
        openNow(path, false);
}

void DocumentOpener::openNow(const QString &path, bool ask)
{
    // The window is restored and raised before the check, so the user sees it even when the file
    // is refused.
    if (m_main.isMinimized())
        m_main.showNormal();
    m_main.raise();
    m_main.activateWindow();
    // Group commands run only in the group view of an enabled window.
    if (!m_main.isGroupView() || !m_main.isEnabled() || QApplication::activeModalWidget()) {
        QApplication::alert(&m_main);
        beep(BeepKind::Error);
        return;
    }
    const DocumentTarget target = documentTarget(path);
    switch (target.kind) {
    case DocumentKind::Group:
        m_main.groupCommands().openGroupFile(target.path, ask);
        break;
    case DocumentKind::GroupOfText:
        // openGroupFile answers true only when the load result is 0. The print text is selected
        // only after a complete load.
        if (m_main.groupCommands().openGroupFile(target.path, ask))
            m_main.setCurrentPrintFrame(target.text);
        break;
    case DocumentKind::Archive:
        // Without an import handler, archives are refused with the error beep.
        if (m_importArchive)
            m_importArchive(target.path, ask);
        else
            beep(BeepKind::Error);
        break;
    case DocumentKind::LoneText:
        openLoneText(target.path, ask);
        break;
    case DocumentKind::Missing:
    case DocumentKind::Unsupported:
        beep(BeepKind::Error);
        break;
    }
}

// A print text of no group becomes print text 1 of a new group, keeping its
// file, as print texts of a group that was never saved do.
void DocumentOpener::openLoneText(const QString &path, bool ask)
{
    m_main.releaseViewButtons();
    if (ask && m_main.isGroupChanged()
        && !askBeforeDiscarding(&m_main, MsgIcon::Warning, tx(mainkeys::msg("LadenGruppeGruppeNichtGespeichert", false))))
        return;
    m_main.group().setPath(QString());
    m_main.showGroupName();
    // Runs from 8 down to 1, so that print text 1 is the current frame when the loop ends and has
    // been cleared last.
    for (int n = Group::kSize; n >= 1; --n) {
        m_main.setCurrentPrintFrame(n);
        m_main.groupCommands().clearWithNewChecksum();
    }
    PrintFrame *frame = m_main.printFrame(1);
    frame->clear();
    try {
        frame->loadFromFile(path);
        frame->setFilePath(path);
    } catch (const PrintTextFileError &) {
        frame->clear();
        beep(BeepKind::Error);
    }
    m_main.setGroupChanged(true);
    m_main.setCurrentPrintFrame(1);
}

} // namespace tamrix
