/*
 * Builds the group page. A fixed 685 by 513 frame holds a PageControl, and its first page carries
 * one PrintFrame per group text, placed at the tops in kFrameTops. The PageTabBar draws its tabs
 * on the east side with a hand-drawn bold caption. The page control hides every tab but the first
 * and sends any page change back to page 0.
 */
#include "widgets/groupview.h"

#include "widgets/printframe.h"

#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace tamrix {

namespace {
// The tops are 63 apart, the tab height: the top of frame n is 1 + 63·(n−1), so frame 3 stands at
// 127.
const int kFrameTops[Group::kSize] = {1, 64, 127, 190, 253, 316, 379, 442};
} // namespace

PageTabBar::PageTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setObjectName(QStringLiteral("DTPageControlTabs"));
    setFocusPolicy(Qt::NoFocus);
    setDrawBase(false);
}

QSize PageTabBar::tabSizeHint(int index) const
{
    // Tabs on the right: 82 across, 63 along the edge.
    return isTabVisible(index) ? QSize(82, 63) : QSize(0, 0);
}

void PageTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        // The text is cleared so the style draws only the tab shape; the caption is drawn below in
        // a bold 10-point font.
        opt.text.clear();
        p.drawControl(QStyle::CE_TabBarTabShape, opt);
        QFont f = m_font;
        f.setPointSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        const QRect r = tabRect(i);
        // The caption stands at (607, 25) of the page control: 6 dots into
        // the tab, 25 dots down.
        p.drawText(QRect(r.left() + 6, r.top() + 25 - 2, r.width() - 6, QFontMetrics(f).height()),
                   Qt::AlignLeft | Qt::AlignTop, tabText(i));
    }
}

PageControl::PageControl(QWidget *parent)
    : QTabWidget(parent)
    , m_bar(new PageTabBar(this))
{
    setObjectName(QStringLiteral("DTPageControl"));
    setTabBar(m_bar);
    setTabPosition(QTabWidget::East);
    setFocusPolicy(Qt::StrongFocus);
    const char *captions[5] = {"   1..8  ", "   9..16  ", "  17..24  ", "  25..32  ", "  33..40  "};
    for (int i = 0; i < 5; ++i) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        addTab(page, QString::fromLatin1(captions[i]));
        if (i > 0)
            m_bar->setTabVisible(i, false);
    }
    // Every page change is refused.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 0)
            setCurrentIndex(0);
    });
}

GroupView::GroupView(Group &group, QWidget *parent)
    : QWidget(parent)
    , m_group(group)
{
    setObjectName(QStringLiteral("TopFrame"));
    setFixedSize(685, 513);
    m_pages = new PageControl(this);
    m_pages->setGeometry(1, 1, 683, 511);
    QWidget *first = m_pages->widget(0);
    for (int n = 1; n <= Group::kSize; ++n) {
        // The frame is numbered from 1, as Group::text is, and is a child of the first page.
        auto *frame = new PrintFrame(n, first, &group.text(n));
        frame->move(9, kFrameTops[n - 1]);
        m_frames[static_cast<size_t>(n - 1)] = frame;
    }
}

} // namespace tamrix
