#pragma once
// The print frame: shows one print text and holds (or refers to) its data.
// Controls: the number panel InfoPanel, the border panel OuterPanel with the
// print area InnerPanel, the grey shape beyond the print length, and the two
// overlays (parameters, date values) laid over the print area.
#include "model/printtext.h"

#include <QWidget>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QMenu;

namespace tamrix {

class PrintElement;

// The print area: white, holds the object widgets, reports mouse-down and
// double-click (the group view selects by them).
class PrintAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit PrintAreaWidget(QWidget *parent);
signals:
    void mouseDown(Qt::MouseButton button);
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class PrintFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 552;
    static constexpr int kHeight = 58;

    // With `external`, the frame shows that print text (the group's); else
    // it owns one of its own (the working copies of the edit and printer
    // frames).
    PrintFrame(int number, QWidget *parent, PrintText *external = nullptr);
    ~PrintFrame() override;

    PrintText &text() { return *m_text; }
    const PrintText &text() const { return *m_text; }
    int number() const { return m_number; }
    // The number panel's caption ("1" ... "8").
    QString numberCaption() const;

    // --- print frame operations -------------------------------------------
    void clear();
    // 1 loaded, 0 not loaded (missing file, or a newer version refused with
    // its message; the frame then stays empty). Errors 2, 6 and malformed
    // files are thrown as PrintTextFileError and leave the frame as it was.
    int loadFromFile(const QString &path);
    // 1; throws PrintTextFileError (error 5) when the file cannot be written.
    int saveToFile(const QString &path);
    void setMode(int mode);
    int mode() const { return m_text->mode(); }
    PrintParameters parameters() const { return m_text->parameters(); }
    void setParameters(const PrintParameters &p);
    QString filePath() const { return m_text->filePath(); }
    void setFilePath(const QString &path);
    std::uint16_t checksum() const { return m_text->checksum(); }
    void setViewMode(int mode);
    int viewMode() const;

    // Shows the print text's current data: objects, shape, captions. Ends
    // the question marks and the date values read below.
    void syncFromText();
    void refreshParameterCaptions();
    void refreshDateCaptions();
    // Every overlay value "?" (while a print text comes from the printer),
    // kept through view switches and language changes until the print text
    // is shown again (syncFromText, clear, load).
    void setQuestionMarkCaptions();
    // A print text read back from the printer is one picture; its date
    // values come from the printer instead of a date object. The date
    // overlay shows these (format code 0: no date) until the print text is
    // shown again.
    void showDateValuesRead(int format, int changeMode, int dayOffset);

    // The pop-up menu of the border panel (right button).
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }

    PrintAreaWidget *printArea() const { return m_inner; }
    QFrame *shape() const { return m_shape; }
    QLabel *infoPanel() const { return m_info; }
    QFrame *outerPanel() const { return m_outer; }
    QWidget *parameterOverlay() const { return m_paramPanel; }
    QWidget *dateOverlay() const { return m_datePanel; }
    const std::vector<PrintElement *> &elements() const { return m_elements; }
    QString overlayValue(const QString &labelName) const;

signals:
    void printAreaMouseDown(Qt::MouseButton button);
    void printAreaDoubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildOverlays();
    void refreshOverlayLabels();
    void moveShape();
    QLabel *overlayLabel(QWidget *panel, const QString &name, int x, int y, int w, bool value);

    std::unique_ptr<PrintText> m_own;
    PrintText *m_text;
    int m_number;
    QLabel *m_info;
    QFrame *m_outer;
    PrintAreaWidget *m_inner;
    QFrame *m_shape;
    QWidget *m_paramPanel = nullptr;
    QWidget *m_datePanel = nullptr;
    QLabel *m_paramTitle = nullptr;
    QLabel *m_dateTitle = nullptr;
    QMenu *m_contextMenu = nullptr;
    std::vector<PrintElement *> m_elements;
    bool m_valuesUnknown = false;
    // The date values read from the printer, as a print text with one date
    // object (none for a slot without date).
    std::unique_ptr<PrintText> m_dateRead;
};

} // namespace tamrix
