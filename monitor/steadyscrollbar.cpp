/*
 * Skips a slider change's repaint when the slider rectangle and end flags match those last
 * painted; each paint records them, and style, state or size changes clear the record.
 */
#include "steadyscrollbar.h"

#include <QStyle>
#include <QStyleOptionSlider>

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    // A matching look skips the base handling, and with it the repaint; no record yet always falls
    // through.
    if (painted && *painted == look())
        return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    painted = look();
}

void SteadyScrollBar::changeEvent(QEvent *event)
{
    // A new style, palette or state may show the same slider differently.
    forget();
    QScrollBar::changeEvent(event);
}

void SteadyScrollBar::resizeEvent(QResizeEvent *event)
{
    forget();
    QScrollBar::resizeEvent(event);
}
