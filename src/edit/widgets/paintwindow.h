#pragma once
// The paint editor "Malvoro (W x H)": a modal window that edits the picture
// of a graphic object dot by dot. The graphic editor loads it with the
// object's picture, runs it, and takes the picture back after "OK".
//
// The window is made once and reused: the tool, the colours, the thickness,
// "Transparent" and the clipboard stay from one use to the next; the undo
// ring and the zoom (6x) start afresh at every showing.
#include "widgets/basedialog.h"
#include "edit/paintmodel.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <map>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tamrix {

class PaintCanvas;

class PaintWindow : public BaseDialog {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 741;
    static constexpr int kMinHeight = 515;

    explicit PaintWindow(QWidget *parent = nullptr);
    ~PaintWindow() override;

    // The window of the program (made on first use).
    static PaintWindow &instance();

    // Takes a picture: 0 when loaded, -10 (with the message "No Image...")
    // when it has no pixels, -20 when anything else fails.
    int load(const QImage &picture);
    // The edited picture (black and white, 8 bits per pixel).
    QImage picture() const { return m_model.picture(); }

    paint::PaintModel &model() { return m_model; }
    paint::PaintState &state() { return m_state; }
    int zoom() const { return m_zoom; }
    bool gridVisible() const;

    // --- handlers ---------------------------------------------------------------
    void selectTool(paint::Tool tool);
    void setZoomIndex(int index);
    void zoomIn();
    void zoomOut();
    void setBlackOnLeft(bool blackOnLeft);
    void setThicknessIndex(int index);
    void undo();
    void redo();
    void runOperation(void (paint::PaintModel::*operation)());
    // The bottom panel's double-click: fill the work area, or back.
    void toggleFullSize();

    // --- controls, for tests --------------------------------------------------------
    QToolButton *toolButton(paint::Tool tool) const { return m_toolButtons.at(tool); }
    QToolButton *button(const QString &objectName) const;
    QComboBox *zoomList() const { return m_zoomList; }
    QComboBox *thicknessList() const { return m_thicknessList; }
    QCheckBox *gridBox() const { return m_gridBox; }
    QCheckBox *transparentBox() const { return m_transparentBox; }
    PaintCanvas *canvas() const { return m_canvas; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *bottomPanelWidget() const { return m_bottom; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QWidget *colourPanel() const { return m_colourPanel; }
    QWidget *thicknessPanel() const { return m_thicknessPanel; }
    QWidget *transparentPanel() const { return m_transparentPanel; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTopPanel(QWidget *top);
    void buildToolPanel(QWidget *left);
    void buildBottomPanel();
    QToolButton *makeButton(QWidget *parent, const QString &name, const QString &glyph, const QString &hintKey);
    void refreshToolControls();
    void refreshUndoButtons();
    void applyZoom();
    void pictureChanged();
    void bottomMouse(QEvent *event);

    paint::PaintState m_state;
    paint::PaintModel m_model{m_state};
    int m_zoom = 6;
    int m_zoomIndex = paint::kDefaultZoomIndex;
    bool m_undoAvailable = false;

    std::map<paint::Tool, QToolButton *> m_toolButtons;
    QButtonGroup *m_tools = nullptr;
    QComboBox *m_zoomList = nullptr;
    QCheckBox *m_gridBox = nullptr;
    QComboBox *m_thicknessList = nullptr;
    QCheckBox *m_transparentBox = nullptr;
    QToolButton *m_blackWhite = nullptr;
    QToolButton *m_whiteBlack = nullptr;
    QWidget *m_colourPanel = nullptr;
    QWidget *m_thicknessPanel = nullptr;
    QWidget *m_transparentPanel = nullptr;
    QScrollArea *m_scroll = nullptr;
    PaintCanvas *m_canvas = nullptr;
    QWidget *m_bottom = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;

    // Resizing by the bottom panel.
    bool m_gripping = false;
    QPoint m_gripStart;
    QSize m_gripSize;
    QRect m_keptBounds;
};

// The picture at the zoom, with the grid and the dotted frame of a copy, cut
// or paste drawn over it. Only the part in view is drawn.
class PaintCanvas : public QWidget {
    Q_OBJECT
public:
    PaintCanvas(paint::PaintModel &model, QWidget *parent);

    void setZoom(int zoom);
    void setGrid(bool shown);
    bool gridShown() const { return m_grid; }
    // Picture coordinates of a position on the canvas (whole-number division).
    QPoint toPicture(QPoint pos) const;

signals:
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void resizeToPicture();
    void drawSelectionFrame(QPainter &painter, const paint::SelectionFrame &frame, const QRect &visiblePixels);

    paint::PaintModel &m_model;
    int m_zoom = 6;
    bool m_grid = true;
};

} // namespace tamrix
