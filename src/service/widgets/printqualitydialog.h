#pragma once
// The print quality dialog: the nozzle drops as a 4 x 4 matrix in a rounded
// frame ("Horizontal" above, "Vertikal" beside), the nozzle rows and the ink
// use. Its caption is the frame's print-quality heading with the suffix of
// the quality read. Enter and Escape close it.
#include "service/servicemachine.h"
#include "service/servicetables.h"
#include "service/widgets/servicedialog.h"

class QLineEdit;

namespace tamrix {

class DropMatrixView : public QWidget {
    Q_OBJECT
public:
    explicit DropMatrixView(QWidget *parent = nullptr);
    void setMatrix(const service::DropMatrix &matrix);
    const service::DropMatrix &matrix() const { return m_matrix; }
    QSize sizeHint() const override { return {150, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    service::DropMatrix m_matrix{};
};

class PrintQualityDialog : public ServiceDialog {
    Q_OBJECT
public:
    explicit PrintQualityDialog(QWidget *parent = nullptr);

    // Both fields "?" on yellow (before opening).
    void markNotRead();
    // Shows the quality read; `linkReady` false shows "-".
    void showQuality(const service::ServiceReadout &readout, bool linkReady);

    QLineEdit *nozzleRows() const { return m_rows; }
    QLineEdit *inkUse() const { return m_ink; }
    DropMatrixView *matrixView() const { return m_matrix; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    DropMatrixView *m_matrix;
    QLineEdit *m_rows;
    QLineEdit *m_ink;
};

} // namespace tamrix
