#pragma once
// The controller dialog "Drava++": the eight digital inputs X2 ... X9 with
// a comment each, and the supply voltages. The service frame's reading
// cycle writes the values while the dialog is open. From access level 10 a
// double click on a row label opens that row's comment for editing; a
// click on any row label, or closing the dialog, saves the comments.
#include "service/servicemachine.h"
#include "service/widgets/servicedialog.h"

#include <array>
#include <functional>

class QLabel;
class QLineEdit;

namespace tamrix {

class ControllerDialog : public ServiceDialog {
    Q_OBJECT
public:
    static constexpr int kRows = service::kInputRows;

    explicit ControllerDialog(QWidget *parent = nullptr);

    void setAccessLevel(int level) { m_level = level; }
    void setComments(const std::array<QString, kRows> &comments);
    std::array<QString, kRows> comments() const;
    // Called to save the comments (the settings file).
    std::function<void()> onCommentsChanged;

    // Shows the inputs and voltages read; `linkReady` false shows "-".
    void showValues(const service::ServiceReadout &readout, bool linkReady);

    QLineEdit *stateField(int row) const { return m_states[static_cast<std::size_t>(row)]; }
    QLineEdit *commentField(int row) const { return m_comments[static_cast<std::size_t>(row)]; }
    QLabel *rowLabel(int row) const { return m_labels[static_cast<std::size_t>(row)]; }
    QLineEdit *headPower() const { return m_headPower; }
    QLineEdit *logicPower() const { return m_logicPower; }

    // The row label clicks (also used by tests).
    void rowLabelClicked();
    void rowLabelDoubleClicked(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCommentEditable(int row, bool editable);
    bool anyCommentEditable() const;

    int m_level = 0;
    std::array<QLabel *, kRows> m_labels{};
    std::array<QLineEdit *, kRows> m_states{};
    std::array<QLineEdit *, kRows> m_comments{};
    QLineEdit *m_headPower;
    QLineEdit *m_logicPower;
};

} // namespace tamrix
