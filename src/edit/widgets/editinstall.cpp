#include "edit/widgets/editinstall.h"

#include "app/widgets/mainwindow.h"
#include "edit/widgets/editframe.h"
#include "edit/widgets/graphiceditorframe.h"

#include <QDir>
#include <QToolButton>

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
        for (const char *name : {"SpeedButton_ShowParameterX", "SpeedButton_ShowDatum", "SpeedButton_ShowVorschau"})
            if (QToolButton *b = m->button(QLatin1String(name)))
                b->setChecked(false);
        m->toggleParameterView();
    });
    QObject::connect(frame, &EditFrame::groupChanged, m, [m] { m->markGroupChanged(); });
    QObject::connect(frame, &EditFrame::exportEnabled, m, [m](bool on) {
        if (QToolButton *b = m->button(QStringLiteral("SpeedButton_Exportieren")))
            b->setEnabled(on);
    });
    QObject::connect(frame, &EditFrame::viewButtonsReleased, m, [m] {
        for (const char *name : {"SpeedButton_ShowParameterX", "SpeedButton_ShowDatum"})
            if (QToolButton *b = m->button(QLatin1String(name)))
                b->setChecked(false);
    });

    // While editing, the parameter and date view buttons act on the working
    // print frame (after the main window's own handlers, which keep at most
    // one of the two pressed).
    QToolButton *param = m->button(QStringLiteral("SpeedButton_ShowParameterX"));
    QToolButton *date = m->button(QStringLiteral("SpeedButton_ShowDatum"));
    auto applyView = [frame, param, date] {
        if (!frame->isEditing() || frame->isHidden())
            return;
        frame->showView(param && param->isChecked() ? 1 : date && date->isChecked() ? 2
                                                                                    : 0);
    };
    if (param)
        QObject::connect(param, &QToolButton::clicked, frame, applyView);
    if (date)
        QObject::connect(date, &QToolButton::clicked, frame, applyView);
    return frame;
}

} // namespace tamrix
