#pragma once
// The graphic editor of the page "Bearbeiten": loads a picture file into the
// selected graphic object (black and white), scales it with the height and
// width edits (optionally in proportion) and hands it to the paint editor.
// Every change goes into the selected object of the working print frame at
// once.
//
// The editor keeps the source picture (as loaded, or as the paint editor
// gave it back) and the scaled picture that the object shows. Every scaling
// starts from the source, so that scaling down and up again restores detail.
#include "widgets/filedialog.h"

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QToolButton;

namespace tamrix {

class LiveNumberEdit;
class NumberEdit;
class PaintWindow;
class WorkingSelection;

class GraphicEditorFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStartSize = 50; // the edits before any object was loaded

    explicit GraphicEditorFrame(WorkingSelection *selection, QWidget *parent = nullptr);

    // Loading the editor from the selected object (its picture becomes the
    // source picture).
    void load();

    // Folders of the picture dialog: the program's "BMP" folder, the picture
    // folders of older versions, and the temporary folder.
    void setFolders(const QString &pictureFolder, const QStringList &olderPictureFolders, const QString &tempFolder);
    // Replaces the program's file dialog (tests).
    using FileDialogFunction = std::function<FileDialogAnswer(const FileDialogRequest &)>;
    void setFileDialog(FileDialogFunction dialog) { m_fileDialog = std::move(dialog); }
    FileDialogRequest pictureRequest() const;
    // The paint editor to use (default: the program's one).
    void setPaintWindow(PaintWindow *window) { m_paint = window; }
    PaintWindow &paintWindow() const;

    // A white picture of the edits' size, for a new graphic object.
    QImage newObjectPicture() const;

    // --- handlers -------------------------------------------------------------------
    void openPictureFile();
    // Loads a picture file into the selected object; a file that cannot be
    // read keeps the object's picture and gives the error beep. True when
    // loaded.
    bool loadPictureFile(const QString &path);
    void applyHeight(int height);
    void applyWidth(int width);
    void applyProportional();
    void editInPaintEditor();

    // --- state ----------------------------------------------------------------------
    const QImage &sourcePicture() const { return m_source; }
    const QImage &scaledPicture() const { return m_scaled; }
    double ratio() const { return m_ratio; }
    bool handlersActive() const { return m_active; }
    LiveNumberEdit *heightEdit() const { return m_height; }
    LiveNumberEdit *widthEdit() const { return m_width; }
    QCheckBox *proportionalBox() const { return m_proportional; }
    QToolButton *paintButton() const { return m_paintButton; }
    QToolButton *openButton() const { return m_openButton; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showSize(int width, int height);
    void giveObject(const QImage &picture);
    void takeNewSource(const QImage &picture);

    WorkingSelection *m_sel;
    PaintWindow *m_paint = nullptr;
    FileDialogFunction m_fileDialog;
    QString m_pictureFolder;
    QStringList m_olderPictureFolders;
    QString m_tempFolder;

    QImage m_source;
    QImage m_scaled;
    double m_ratio = 1.0;
    bool m_active = false;

    QGroupBox *m_objectGroup;
    QToolButton *m_paintButton;
    QGroupBox *m_pictureGroup;
    QToolButton *m_openButton;
    LiveNumberEdit *m_height;
    LiveNumberEdit *m_width;
    QCheckBox *m_proportional;
    NumberEdit *m_angle;
};

} // namespace tamrix
