#pragma once

#include "blockview.h"
#include "devimage.h"
#include "fakeclock.h"
#include "livewrite.h"
#include "tdev.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <array>
#include <initializer_list>

// Header only: an editor's surroundings without the main window. A worker on a virtual controller in
// simulated time, a configuration image and the working copy the editors edit.
class EditorRig
{
public:
    explicit EditorRig(quint16 model = TDev::ModelLT) : device(clock, options(model)), thread(&device, &clock)
    {
        image = DevImage::create(model, QDate(2024, 5, 17));
        BlockView::copyToWorking(image, working.data());
    }

    ~EditorRig()
    {
        thread.stopDev();
        thread.wait();
    }

    // The editors' test runs under the locale named by LC_ALL (ru_RU for the second run), as a user's would.
    static void useEnvironmentLocale()
    {
        if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("ru")))
            QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void connectLink()
    {
        QSignalSpy conn(&thread, &TThread::conn);
        thread.checkDev();
        settle();
        QVERIFY(conn.count() == 1 && conn.at(0).at(0).toBool());
    }

    void unplug()
    {
        device.unplug();
        thread.checkDev();
        settle();
    }

    // Lets the worker serve its queue and delivers its signals.
    void settle()
    {
        QCoreApplication::processEvents();
        thread.wait();
        QCoreApplication::processEvents();
    }

    const quint8 *model() const { return image.bytes + TDev::IdentityOffset; }
    quint8 *block(BlockView::Kind kind, int index = 0) { return BlockView::block(kind, index, working.data()); }
    quint8 *block(int imageOffset) { return working.data() + BlockView::workingOffset(imageOffset); }
    quint16 word(int imageOffset) const
    {
        return qFromLittleEndian<quint16>(working.data() + BlockView::workingOffset(imageOffset));
    }
    void setWord(int imageOffset, quint16 value)
    {
        qToLittleEndian(value, working.data() + BlockView::workingOffset(imageOffset));
    }
    void setWords(int imageOffset, std::initializer_list<quint16> values)
    {
        for (quint16 v : values) {
            setWord(imageOffset, v);
            imageOffset += 2;
        }
    }
    QList<quint16> words(int imageOffset, int count) const
    {
        QList<quint16> out;
        for (int i = 0; i < count; ++i)
            out.append(word(imageOffset + 2 * i));
        return out;
    }

    QList<LiveWrite> liveWrites() const { return device.liveWrites(); }

    // Big-endian bytes of words, as a live write carries them.
    static QByteArray wire(std::initializer_list<quint16> words)
    {
        QByteArray bytes;
        for (quint16 w : words) {
            bytes.append(char(w >> 8));
            bytes.append(char(w));
        }
        return bytes;
    }

    static QTimer *testTimer(QWidget *window) { return window->findChild<QTimer *>("testTimer"); }

    // The debounce has run out: what the timer's expiry does, without waiting for it.
    static void expire(QWidget *window)
    {
        QTimer *timer = testTimer(window);
        QVERIFY(timer && timer->isActive());
        QMetaObject::invokeMethod(timer, "timeout");
    }

    // Types a number into a spin box; Enter makes it count, as it does for the user.
    static void type(QAbstractSpinBox *box, const QString &text, bool enter = true)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
        if (enter)
            QTest::keyClick(box, Qt::Key_Return);
    }

    static QAbstractButton *button(QWidget *window, const char *name)
    {
        return window->findChild<QAbstractButton *>(name);
    }

    FakeClock clock;
    VirtualController device;
    TThread thread;
    TDev image;
    std::array<quint8, TDev::RecordSize> working{};

private:
    static VirtualOptions options(quint16 model)
    {
        VirtualOptions o;
        o.model = model;
        return o;
    }
};
