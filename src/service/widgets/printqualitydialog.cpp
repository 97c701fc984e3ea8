/*
 * Shows the print quality last read. DropMatrixView paints a 4 x 4 grid of drops, each filled grey
 * or white from a DropMatrix indexed by column, then drop; PrintQualityDialog places it with two
 * read-only fields for the nozzle rows and the ink use. The owner calls markNotRead before opening
 * and showQuality with each readout while the dialog is visible; showQuality picks the table row
 * for the quality code, sets the caption and the fields, and derives the new matrix with
 * dropMatrix. Each showing starts from an all-white matrix.
 */
#include "service/widgets/printqualitydialog.h"

#include "model/colors.h"
#include "service/servicetexts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace tamrix {

DropMatrixView::DropMatrixView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Shape_Matrix"));
    setFixedSize(sizeHint());
}

void DropMatrixView::setMatrix(const service::DropMatrix &matrix)
{
    // Equal matrices skip the repaint, so the same matrix may be passed with every readout.
    if (matrix == m_matrix)
        return;
    m_matrix = matrix;
    update();
}

void DropMatrixView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The 1.5-pixel inset keeps the 1-pixel pen inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
    // Ten pixels of margin on each side, the rest split into four cells: at the fixed 150 pixels a
    // cell is 32.5, the first centre sits at 26.25 and each drop has a radius of about 11.4.
    const qreal cell = (width() - 20) / 4.0;
    for (int column = 0; column < 4; ++column) {
        for (int drop = 0; drop < 4; ++drop) {
            // The first index is the column, so the drops of one column run top to bottom.
            const bool filled = m_matrix[static_cast<std::size_t>(column)][static_cast<std::size_t>(drop)];
            p.setBrush(filled ? colors::grey : QColor(Qt::white));
            const QPointF centre(10 + cell * (column + 0.5), 10 + cell * (drop + 0.5));
            p.drawEllipse(centre, cell * 0.35, cell * 0.35);
        }
    }
}

PrintQualityDialog::PrintQualityDialog(QWidget *parent)
    : ServiceDialog(QStringLiteral("FormServiceDruckqualitaetInfo"), false, parent)
{
    auto *horizontal = new QLabel(group());
    horizontal->setObjectName(QStringLiteral("Label_Horizontal"));
    bind(horizontal, "text", QStringLiteral("Label_Horizontal->Caption"));
    horizontal->setAlignment(Qt::AlignCenter);
    auto *vertical = new QLabel(group());
    vertical->setObjectName(QStringLiteral("Label_Vertikal"));
    bind(vertical, "text", QStringLiteral("Label_Vertikal->Caption"));
    m_matrix = new DropMatrixView(group());
    auto *rowsLabel = new QLabel(group());
    rowsLabel->setObjectName(QStringLiteral("Label_DruckqualitaetReihen"));
    bind(rowsLabel, "text", QStringLiteral("Label_DruckqualitaetReihen->Caption"));
    auto *inkLabel = new QLabel(group());
    inkLabel->setObjectName(QStringLiteral("Label_DruckqualitaetProzent"));
    bind(inkLabel, "text", QStringLiteral("Label_DruckqualitaetProzent->Caption"));
    m_rows = new QLineEdit(group());
    m_rows->setObjectName(QStringLiteral("Edit_DruckqualitaetReihen"));
    m_ink = new QLineEdit(group());
    m_ink->setObjectName(QStringLiteral("Edit_DruckqualitaetProzent"));
    for (QLineEdit *e : {m_rows, m_ink}) {
        e->setReadOnly(true);
        e->setFixedWidth(90);
    }
    grid()->addWidget(horizontal, 0, 1);
    grid()->addWidget(vertical, 1, 0);
    grid()->addWidget(m_matrix, 1, 1, Qt::AlignCenter);
    grid()->addWidget(rowsLabel, 2, 0, 1, 1);
    grid()->addWidget(m_rows, 2, 1, Qt::AlignLeft);
    grid()->addWidget(inkLabel, 3, 0, 1, 1);
    grid()->addWidget(m_ink, 3, 1, Qt::AlignLeft);
    // Both fields start as unread.
    markNotRead();
}

void PrintQualityDialog::markNotRead()
{
    for (QLineEdit *e : {m_rows, m_ink}) {
        e->setText(QStringLiteral("?"));
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, colors::yellow);
        e->setPalette(pal);
    }
}

void PrintQualityDialog::showQuality(const service::ServiceReadout &r, bool linkReady)
{
    auto set = [](QLineEdit *e, const QString &text, const QColor &base) {
        e->setText(text);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, base);
        e->setPalette(pal);
    };
    // With no link, or a quality state of NoLink, both fields show a dash on silver and every drop
    // is white.
    if (!linkReady || r.qualityState == service::FieldState::NoLink) {
        set(m_rows, QStringLiteral("-"), colors::silver);
        set(m_ink, QStringLiteral("-"), colors::silver);
        m_matrix->setMatrix({});
        return;
    }
    // NotRead leaves the fields as they are, which after markNotRead is "?" on yellow.
    if (r.qualityState != service::FieldState::Read)
        return;
    const service::QualityRow &row = service::qualityRow(r.qualityCode);
    // The caption follows the quality read instead of the bound window caption.
    setWindowTitle(service::qualityHeading() + QString::fromUtf8(row.headingSuffix));
    set(m_rows, QLatin1String(row.nozzleRows), colors::silver);
    set(m_ink, QLatin1String(row.inkUse), colors::silver);
    // dropMatrix gets the horizontal and nozzle-row texts together with the matrix now shown;
    // setMatrix repaints only if the result differs.
    m_matrix->setMatrix(service::dropMatrix(QLatin1String(row.horizontal), QLatin1String(row.nozzleRows),
                                            m_matrix->matrix()));
}

void PrintQualityDialog::showEvent(QShowEvent *event)
{
    m_matrix->setMatrix({}); // every drop white on show
    ServiceDialog::showEvent(event);
    // No Cancel exists, so focus goes to OK.
    okButton()->setFocus();
}

void PrintQualityDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape, which a QDialog would treat as reject, accepts here just as Return and Enter do.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    ServiceDialog::keyPressEvent(event);
}

} // namespace tamrix
