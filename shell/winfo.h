#pragma once

#include <QDate>
#include <QWidget>
#include <memory>

namespace Ui {
class InfoClass;
}

// Shows the identity record and the identifiers block of the configuration image and edits the
// block in the image itself: the description always, serial number, date and MAC address at the
// levels that may change them. At level 0 it only writes the block's defaults and closes.
class WInfo : public QWidget
{
    Q_OBJECT

public:
    // identity points to the image's seven identity words, block to its identifiers block.
    WInfo(const quint8 *identity, quint8 *block, quint8 level, QWidget *parent = nullptr);
    ~WInfo() override;

Q_SIGNALS:
    void reqClose(QString name, bool keep);

public Q_SLOTS:
    void Quit();
    void textChanged();
    void setNumber(int n);
    void setDate(QDate d);
    void setMac(const quint8 *mac);

private:
    quint16 identityWord(int n) const;

    std::unique_ptr<Ui::InfoClass> ui;
    const quint8 *const identity;
    quint8 *const block;
    bool nt = false;
    // What the description and date boxes showed at opening. Unless the user changed them, the block
    // keeps its own bytes: the text box cannot hold every description (a no-break space comes back as a
    // space, a CR as a line feed), nor the date box a date that is not one.
    QString shownDescription;
    QDate shownDate;
};
