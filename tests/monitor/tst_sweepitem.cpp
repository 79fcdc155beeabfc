// The sweep draws many samples to a pixel column as few points; the pixels must stay those of the line
// through every sample.

#include "sweepitem.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStyleOptionGraphicsItem>
#include <QTest>

class TestSweepItem : public QObject
{
    Q_OBJECT

    // A noisy signal with spikes, in the item's units (0 .. 2 from top to bottom).
    static void fill(SweepItem &sweep, int n, quint32 seed)
    {
        QRandomGenerator random(seed);
        sweep.setSampleCount(n);
        double y = 1.0;
        for (int i = 0; i < n; ++i) {
            y = std::clamp(y + (random.bounded(2.0) - 1.0) * 0.05, 0.0, 2.0);
            const bool spike = random.bounded(200) == 0;
            sweep.add(spike ? random.bounded(2.0) : y, n);
        }
    }

    static QImage blank(const QSize &size)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }

    static QTransform sceneToImage(const QRectF &scene, const QSize &size)
    {
        return QTransform::fromScale(size.width() / scene.width(), size.height() / scene.height());
    }

    // The line through every sample, as a plain painter draws it.
    static QImage everySample(const SweepItem &sweep, const QSize &size)
    {
        QImage image = blank(size);
        QPainter painter(&image);
        painter.setTransform(sceneToImage(sweep.boundingRect(), size));
        QPen pen(Qt::red, 0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        QVector<QPointF> line;
        for (int j = 1; j < sweep.segmentCount(); ++j)
            line << sweep.segment(j).p1();
        line << sweep.segment(sweep.segmentCount() - 1).p2();
        painter.drawPolyline(line.constData(), int(line.size()));
        return image;
    }

    static bool lit(const QImage &image, int x, int y)
    {
        return image.rect().contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255);
    }

    // How far, in pixels (chessboard distance, 3 for farther), a lit pixel of either picture lies from the
    // nearest lit pixel of the other.
    static int farthestApart(const QImage &a, const QImage &b)
    {
        int farthest = 0;
        for (const auto &[one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            for (int y = 0; y < one->height(); ++y) {
                for (int x = 0; x < one->width(); ++x) {
                    if (!lit(*one, x, y))
                        continue;
                    int distance = 3;
                    for (int d = 0; d < 3 && distance == 3; ++d) {
                        for (int dy = -d; dy <= d; ++dy)
                            for (int dx = -d; dx <= d; ++dx)
                                if (lit(*other, x + dx, y + dy))
                                    distance = std::min(distance, d);
                    }
                    farthest = std::max(farthest, distance);
                }
            }
        }
        return farthest;
    }

    static QImage drawn(QGraphicsScene &scene, const QSize &size, const QRectF &part)
    {
        QImage image = blank(size);
        QPainter painter(&image);
        painter.setTransform(sceneToImage(scene.sceneRect(), size));
        painter.setClipRect(part);
        QStyleOptionGraphicsItem option;
        option.exposedRect = part;
        auto *sweep = static_cast<SweepItem *>(scene.items().constFirst());
        sweep->paint(&painter, &option, nullptr);
        return image;
    }

private Q_SLOTS:
    void manySamplesToAColumnDrawTheSamePixels_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("width");
        QTest::newRow("32768 in 229 px") << 32768 << 229;
        QTest::newRow("32768 in 1600 px") << 32768 << 1600;
        QTest::newRow("8000 in 333 px") << 8000 << 333;
        QTest::newRow("1000 in 1600 px, no column shared") << 1000 << 1600;
    }
    void manySamplesToAColumnDrawTheSamePixels()
    {
        QFETCH(int, samples);
        QFETCH(int, width);
        auto *sweep = new SweepItem;
        fill(*sweep, samples, 530);
        QGraphicsScene scene;
        scene.addItem(sweep);
        scene.setSceneRect(sweep->boundingRect());
        const QSize size(width, 404);
        const QImage whole = drawn(scene, size, scene.sceneRect());
        // Fewer vertices in a column may move a pixel of the line across the column's edge: the line is the
        // same to within the width of a column, every spike and every column's extent kept.
        QVERIFY(farthestApart(whole, everySample(*sweep, size)) <= 2);
        // A strip repainted alone shows what the whole picture shows there.
        const QRectF strip(samples * 0.37, 0, samples * 0.05, sweep->boundingRect().height());
        // The pixels wholly inside the strip, as a view repaints them.
        const QRectF mapped = sceneToImage(scene.sceneRect(), size).mapRect(strip);
        const QRect stripPixels(QPoint(int(std::ceil(mapped.left())), 0),
                                QPoint(int(std::floor(mapped.right())) - 1, size.height() - 1));
        QCOMPARE(drawn(scene, size, strip).copy(stripPixels), whole.copy(stripPixels));
    }
};

QTEST_MAIN(TestSweepItem)
#include "tst_sweepitem.moc"
