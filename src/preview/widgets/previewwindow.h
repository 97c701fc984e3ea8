#pragma once
// The preview window "Druckvorschau" (objectName Form_Vorschau): the whole
// print run of one print text as a strip, at four size modes, with the
// resolutions of the two-row print head, a dot or grid raster, coordinates
// under the mouse with a cross-hair, the parameter and date legend, and the
// simulated print run (play, pause, stop at three speeds). Opened modally
// from the group view (with the print-text number selector) or from the
// edit frame (without it); it changes nothing in the print text.
#include "widgets/basedialog.h"
#include "preview/previewstrip.h"
#include "preview/previewview.h"
#include "preview/printsimulation.h"

#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;

namespace tamrix {

class PrintFrame;

namespace preview {
class StripImage;
}

class PreviewWindow : public BaseDialog {
    Q_OBJECT
public:
    static constexpr int kTickLow = 640; // ms per column
    static constexpr int kTickMedium = 80;
    static constexpr int kTickHigh = 1;
    // Position of the strip panel in the scroll box.
    static constexpr int kStripPanelLeft = 36;
    static constexpr int kStripPanelTop = 8;

    explicit PreviewWindow(QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // Builds the strip from a print frame: its number caption, the picture
    // of its objects, its parameter and date captions.
    void buildStrip(const PrintFrame &frame);
    // The number selector (1 ... 8, wrapping): shown with the print frame
    // chooser when opened from the group view, hidden from the edit frame.
    // `choose` makes print frame n the current one and answers it.
    void setNumberSelector(bool visible, int number = 1, std::function<const PrintFrame *(int)> choose = {});

    // --- state, for the window's users and tests ------------------------------
    preview::SizeMode sizeMode() const { return m_mode; }
    preview::ShownSize shownSize() const;
    int resolution() const;
    preview::RasterKind raster() const { return m_raster; }
    int rasterStep() const { return m_rasterStep; }
    bool maskShown() const { return m_maskShown; }
    preview::CoordinateUnit coordinateUnit() const { return m_unit; }
    const preview::PreviewStrip &strip() const { return m_strip; }
    const preview::PrintSimulation &simulation() const { return m_simulation; }
    int tickInterval() const;
    preview::StripImage *stripImage() const { return m_image; }
    QScrollArea *scrollBox() const { return m_scroll; }
    // The strip image as painted, at its shown size.
    QImage shownPicture() const;

    // --- what the controls do ---------------------------------------------------
    void applySizeMode(preview::SizeMode mode);
    void chooseResolution(int entry);
    void rasterClicked(preview::RasterKind kind);
    void chooseRasterStep(int step);
    void coordinatesClicked();
    void chooseUnit(preview::CoordinateUnit unit);
    void stripMouseMoved(QPoint position);
    void hideCoordinates();
    void playClicked();
    void pauseClicked();
    void stopClicked();
    void simulationTick();
    void chooseSpeed(int intervalMs);
    void numberChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTexts();
    void buildControls();
    QToolButton *toolButton(const char *name, const QString &glyph, bool checkable);
    QAction *radioItem(QMenu *menu, QActionGroup *group, const char *name, const char *caption);
    QSize clientFor(QSize content) const;
    void computeSize(preview::SizeMode mode);
    void placePanels(preview::ShownSize shown);
    void updateLayers();
    void fillParameterPanel(const PrintFrame &frame);
    void setRasterButtons(preview::RasterKind kind);
    void drawRaster(preview::RasterKind kind);
    void refreshNumberSelector();
    bool handleKey(QKeyEvent *event);

    preview::PreviewStrip m_strip;
    preview::PrintSimulation m_simulation;
    preview::SizeMode m_mode = preview::SizeMode::FitWidth;
    preview::RasterKind m_raster = preview::RasterKind::None;
    int m_rasterStep = preview::kDefaultRasterStep;
    bool m_maskShown = true;
    preview::CoordinateUnit m_unit = preview::CoordinateUnit::Mm;
    std::function<const PrintFrame *(int)> m_choose;
    int m_numberPosition = 1;
    bool m_settingNumber = false;

    QFrame *m_toolbar = nullptr;
    QToolButton *m_fitWidth = nullptr;
    QToolButton *m_fitHeight = nullptr;
    QToolButton *m_size100 = nullptr;
    QToolButton *m_size11 = nullptr;
    QButtonGroup *m_sizeGroup = nullptr;
    QComboBox *m_dpi = nullptr;
    QToolButton *m_rasterDots = nullptr;
    QToolButton *m_rasterGrid = nullptr;
    QMenu *m_rasterMenu = nullptr;
    std::array<QAction *, 5> m_stepItems{};
    QToolButton *m_coordinates = nullptr;
    QMenu *m_unitMenu = nullptr;
    std::array<QAction *, 3> m_unitItems{};
    QToolButton *m_showParameter = nullptr;
    QToolButton *m_showDate = nullptr;
    QToolButton *m_play = nullptr;
    QToolButton *m_pause = nullptr;
    QToolButton *m_stop = nullptr;
    QMenu *m_speedMenu = nullptr;
    std::array<QAction *, 3> m_speedItems{};
    QWidget *m_selector = nullptr;
    QLineEdit *m_number = nullptr;
    QToolButton *m_printScreen = nullptr;
    QFrame *m_parameterPanel = nullptr;
    QFrame *m_datePanel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QFrame *m_backdrop = nullptr;
    QLabel *m_numberPanel = nullptr;
    QFrame *m_stripPanel = nullptr;
    preview::StripImage *m_image = nullptr;
    QFrame *m_crossV = nullptr;
    QFrame *m_crossH = nullptr;
    QLabel *m_coordinateLabel = nullptr;
    QTimer *m_coordinateTimer = nullptr;
    QTimer *m_printTimer = nullptr;
};

} // namespace tamrix
