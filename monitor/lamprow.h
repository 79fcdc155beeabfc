#pragma once

#include <QGraphicsScene>
#include <array>

class QGraphicsEllipseItem;
class QGraphicsView;

// Eight numbered lamps in a row, drawn on a scene the size of its view; lamp n + 1 is lit
// by bit n. The scene belongs to the view.
class LampRow : public QGraphicsScene
{
    Q_OBJECT

public:
    static constexpr int Lamps = 8;

    explicit LampRow(QGraphicsView *view);

    void setBits(quint8 bits);
    quint8 bits() const { return lit; }

private:
    std::array<QGraphicsEllipseItem *, Lamps> lamps{};
    quint8 lit = 0;
};
