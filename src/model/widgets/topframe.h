#pragma once
// The group view: the page control DTPageControl with the eight print frames
// of the group on its first page. Only the first page's tab ("   1..8  ") is
// shown and every page change is refused, so the group always has exactly
// eight print texts.
#include "model/group.h"

#include <QTabBar>
#include <QTabWidget>
#include <array>

namespace tamrix {

class TPrintFrame;

// The tab bar on the right of the page control, its captions drawn bold and
// horizontally in the owner's font at 10 pt.
class DTTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit DTTabBar(QWidget *parent);
    void setCaptionFont(const QFont &font) { m_font = font; update(); }

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont m_font;
};

class DTPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit DTPageControl(QWidget *parent);
    DTTabBar *captionBar() const { return m_bar; }

private:
    DTTabBar *m_bar;
};

class TTopFrame : public QWidget {
    Q_OBJECT
public:
    explicit TTopFrame(Group &group, QWidget *parent);

    Group &group() { return m_group; }
    // Print frame 1 ... 8.
    TPrintFrame *printFrame(int number) const { return m_frames.at(static_cast<size_t>(number - 1)); }
    DTPageControl *pageControl() const { return m_pages; }

private:
    Group &m_group;
    DTPageControl *m_pages;
    std::array<TPrintFrame *, Group::kSize> m_frames{};
};

} // namespace tamrix
