#pragma once
// The report dialog "Rapport drucken": what the group report holds. The
// print texts are always printed; the parameters, the date settings and the
// information page can be left out.
#include "widgets/basedialog.h"
#include "report/groupreport.h"

class QCheckBox;
class QPushButton;

namespace tamrix {

class ReportDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit ReportDialog(QWidget *parent = nullptr);

    // The switches as ticked.
    report::GroupReportOptions options() const;

    QCheckBox *printTextsBox() const { return m_texts; }
    QCheckBox *parametersBox() const { return m_parameters; }
    QCheckBox *dateBox() const { return m_date; }
    QCheckBox *infoBox() const { return m_info; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCheckBox *m_texts;
    QCheckBox *m_parameters;
    QCheckBox *m_date;
    QCheckBox *m_info;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace tamrix
