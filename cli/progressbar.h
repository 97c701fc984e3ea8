#pragma once
// Progress of a verb on stderr: a bar redrawn in place on a terminal,
// otherwise lines.
#include <QString>

namespace tamrixctl {

class ProgressBar {
public:
    // The lines written when stderr is no terminal: "LABEL P%" whenever the
    // label changes, or "LABEL: P%" whenever another tenth is reached.
    enum class Lines {
        PerLabel,
        PerTenth
    };

    // `labelWidth` pads the label of the bar to that many characters.
    explicit ProgressBar(Lines lines, int labelWidth = 0);
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    void update(const QString &label, int value, int maximum);
    // Ends the bar's line; the next update starts afresh.
    void finish();

private:
    Lines m_lines;
    int m_labelWidth;
    bool m_tty;
    bool m_open = false;
    QString m_label;
    int m_percent = -1;
};

} // namespace tamrixctl
