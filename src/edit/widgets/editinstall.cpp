#include "edit/widgets/editinstall.h"

#include "app/widgets/mainwindow.h"
#include "edit/widgets/editframe.h"
#include "edit/widgets/graphiceditorframe.h"

#include <QDir>

namespace tamrix {

EditFrame *installEditFrame(MainWindow &main)
{
    auto *frame = new EditFrame;
    frame->setTempFolder(main.folder(Folder::Tmp));
    main.installWorkFrame(WorkFrameKind::Edit, frame, QString::fromLatin1(EditFrame::kTitleKey));
    MainWindow *m = &main;

    // The graphic editor of the page "Bearbeiten" and its picture folders.
    auto *graphicEditor = new GraphicEditorFrame(&frame->selection());
    QStringList older;
    for (const QString &folder : main.oldVersionFolders())
        older << QDir(folder).filePath(QStringLiteral("BMP"));
    graphicEditor->setFolders(main.folder(Folder::Bmp), older, main.folder(Folder::Tmp));
    frame->setGraphicEditor(graphicEditor, [graphicEditor] { graphicEditor->load(); });
    frame->setNewGraphicPicture([graphicEditor] { return graphicEditor->newObjectPicture(); });

    main.setCommandHandler(MainCommand::BeginEdit, [m, frame] {
        PrintFrame *current = m->currentPrintFrame();
        if (!current || !m->isGroupView())
            return;
        m->openWorkFrame(WorkFrameKind::Edit);
        frame->beginEdit(current);
    });

    QObject::connect(frame, &EditFrame::editingFinished, m, [m] {
        m->closeWorkFrame(WorkFrameKind::Edit);
        // The view buttons are released and the group shows its normal view.
        m->releaseViewButtons();
    });
    QObject::connect(frame, &EditFrame::groupChanged, m, [m] { m->markGroupChanged(); });
    QObject::connect(frame, &EditFrame::exportEnabled, m, [m](bool on) { m->setExportEnabled(on); });
    QObject::connect(frame, &EditFrame::viewButtonsReleased, m, [m] { m->setViewButtons(0); });

    // While editing, the parameter and date view buttons act on the working
    // print frame (after the main window's group view has switched).
    QObject::connect(m, &MainWindow::viewModeChosen, frame, [frame](int mode) {
        if (frame->isEditing() && !frame->isHidden())
            frame->showView(mode);
    });
    return frame;
}

} // namespace tamrix
