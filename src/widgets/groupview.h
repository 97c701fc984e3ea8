#pragma once
// The group view: the page control PageControl with the eight print frames
// of the group on its first page. Only the first page's tab ("   1..8  ") is
// shown and every page change is refused, so the group always has exactly
// eight print texts.
#include "model/group.h"

#include <QTabBar>
#include <QTabWidget>
#include <array>

namespace tamrix {

class PrintFrame;

// The tab bar on the right of the page control, its captions drawn bold and
// horizontally in the owner's font at 10 pt.
class PageTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit PageTabBar(QWidget *parent);
    void setCaptionFont(const QFont &font)
    {
        m_font = font;
        update();
    }

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont m_font;
};

// The group view's page control (object name `DTPageControl`) and its tab
// bar (`DTPageControlTabs`).
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent);
    PageTabBar *captionBar() const { return m_bar; }

private:
    PageTabBar *m_bar;
};

class GroupView : public QWidget {
    Q_OBJECT
public:
    explicit GroupView(Group &group, QWidget *parent);

    Group &group() { return m_group; }
    // Print frame 1 ... 8.
    PrintFrame *printFrame(int number) const { return m_frames.at(static_cast<size_t>(number - 1)); }
    PageControl *pageControl() const { return m_pages; }

private:
    Group &m_group;
    PageControl *m_pages;
    std::array<PrintFrame *, Group::kSize> m_frames{};
};

} // namespace tamrix
