#pragma once

#include <QRect>
#include <QScrollBar>
#include <optional>

// A scroll bar that repaints only when what it shows changes. A range that grows many times a second
// under a slider that is already at its smallest and at one end leaves the bar as it was; a plain
// scroll bar would repaint itself, and the frames around it, each time.
class SteadyScrollBar : public QScrollBar
{
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What a paint shows: where the slider is, and whether the bar is at an end (the arrows show it).
    struct Look
    {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look look() const;
    void forget() { painted.reset(); }

    std::optional<Look> painted;
};
