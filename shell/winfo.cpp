/*
 * Shows a controller's identity and edits its identifiers block in place. The model, version and
 * processor id come from the read-only identity words; the MAC, serial, date and description are
 * read from the block and written back to it. At the Defaults level the block only gets its
 * defaults with today's date, and the window closes at once. With WriteIdentifiers access the
 * serial, date and MAC editors are usable, and Quit writes the fields and asks to close, keeping
 * the block.
 */
#include "winfo.h"

#include "accesslevel.h"
#include "controllermodel.h"
#include "identifiers.h"
#include "tdev.h"
#include "ui_winfo.h"

#include <QtEndian>

namespace {
// The description box holds at most this many characters: 198 and 199 bytes fit the block.
constexpr int DescriptionLimit = 200;
constexpr int DescriptionKept = 198;

QString hex(quint16 value)
{
    return QString::number(value, 16).toUpper();
}

// 0..15 for a hexadecimal digit, 0 for anything else.
int hexDigit(QChar c)
{
    return QString(c).toInt(nullptr, 16);
}
} // namespace

WInfo::WInfo(const quint8 *identity, quint8 *block, quint8 level, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::InfoClass>()), identity(identity), block(block)
{
    // The attribute is set first so that the Defaults branch's close() also disposes of the
    // widget; that branch returns before setupUi, so ui's widgets are never built there.
    setAttribute(Qt::WA_DeleteOnClose);
    if (level == AccessLevel::Defaults) {
        Identifiers::setDefaults(block, QDate::currentDate());
        close();
        return;
    }
    ui->setupUi(this);
    // Connected before the values are loaded at the end, so setting them fills the sNumber and
    // sDate labels.
    connect(ui->dateEdit, &QDateEdit::dateChanged, this, &WInfo::setDate);
    connect(ui->spinNum, &QSpinBox::valueChanged, this, &WInfo::setNumber);
    ui->dateEdit->hide();
    ui->spinNum->hide();
    ui->eMac->setEnabled(false);

    if (AccessLevel::may(level, AccessLevel::WriteIdentifiers)) {
        ui->eMac->setEnabled(true);
        ui->dateEdit->show();
        ui->dateEdit->setEnabled(true);
        ui->spinNum->show();
        ui->spinNum->setEnabled(true);
        // The editors show the serial number and the date: their labels would show them a second time.
        ui->sNumber->hide();
        ui->sDate->hide();
        ui->bClose->setText(tr("Сохранить"));
    }

    const quint16 model = identityWord(0);
    // An unknown model counts as LT, which is also the model setNumber derives the MAC for.
    nt = ControllerModel::isKnown(model) && ControllerModel::isNT(model);
    ui->sModel->setText(!ControllerModel::isKnown(model) ? tr("xxxxxxx") : nt ? tr("T-530NT") : tr("T-530LT"));

    const Identifiers::Mac mac = Identifiers::mac(block);
    setMac(mac.data());

    const quint16 version = identityWord(1);
    // High byte is the major number, low byte the minor: 0x0203 shows as "2.3".
    ui->sVersion->setText(QString::number(version >> 8) + "." + QString::number(version & 0xFF));
    ui->sProcId->setText("0x" + hex(identityWord(6)));
    // Words are not zero-padded, so a word 0x00AB adds "AB", not "00AB".
    ui->sProcSn->setText("0x" + hex(identityWord(2)) + hex(identityWord(3)) + hex(identityWord(4)) +
                         hex(identityWord(5)));

    ui->spinNum->setValue(Identifiers::serial(block));
    ui->dateEdit->setDate(QDate(Identifiers::year(block), Identifiers::month(block), Identifiers::day(block)));
    // Kept so that Quit rewrites the date, and likewise the description, only when it changed.
    shownDate = ui->dateEdit->date();
    ui->eInfo->setPlainText(Identifiers::description(block));
    shownDescription = ui->eInfo->toPlainText();

    ui->boxInfo->setChecked(false);
    connect(ui->bClose, &QPushButton::clicked, this, &WInfo::Quit);
    connect(ui->eInfo, &QPlainTextEdit::textChanged, this, &WInfo::textChanged);
}

WInfo::~WInfo() = default;

quint16 WInfo::identityWord(int n) const
{
    // Word n is little-endian at byte 2n: word 1 is bytes 2 and 3.
    return qFromLittleEndian<quint16>(identity + 2 * n);
}

void WInfo::setMac(const quint8 *mac)
{
    QString text;
    for (int i = 0; i < 6; ++i) {
        // Two uppercase hex digits per byte with no separator, twelve characters in all.
        text += QString::number(mac[i], 16).toUpper().rightJustified(2, '0');
    }
    ui->eMac->setText(text);
}

void WInfo::setNumber(int n)
{
    ui->sNumber->setText(QString::number(n).rightJustified(4, '0'));
    const Identifiers::Mac mac = Identifiers::derivedMac(quint16(n), nt ? TDev::ModelNT : TDev::ModelLT);
    setMac(mac.data());
}

void WInfo::setDate(QDate d)
{
    ui->sDate->setText(
        QString("%1.%2.%3").arg(d.day(), 2, 10, QChar('0')).arg(d.month(), 2, 10, QChar('0')).arg(d.year()));
}

void WInfo::textChanged()
{
    const QString text = ui->eInfo->toPlainText();
    // Trimming to 198 fires textChanged again, but 198 < 200 returns at once, so it does not
    // recurse.
    if (text.size() < DescriptionLimit) {
        return;
    }
    QTextCursor cursor = ui->eInfo->textCursor();
    const int position = qMin(cursor.position(), DescriptionKept);
    ui->eInfo->setPlainText(text.left(DescriptionKept));
    cursor = ui->eInfo->textCursor();
    cursor.setPosition(position);
    ui->eInfo->setTextCursor(cursor);
}

void WInfo::Quit()
{
    disconnect(ui->bClose, nullptr, this, nullptr);
    disconnect(ui->eInfo, nullptr, this, nullptr);
    disconnect(ui->spinNum, nullptr, this, nullptr);
    disconnect(ui->dateEdit, nullptr, this, nullptr);

    // Colons are dropped and twelve digits pair into six bytes; missing or non-hex digits count as
    // 0, so "A1" alone gives 0xA1 in the first byte and zeros after it.
    QString digits = ui->eMac->text().remove(':');
    Identifiers::Mac mac{};
    for (int i = 0; i < 12; ++i) {
        const int value = i < digits.size() ? hexDigit(digits[i]) : 0;
        mac[i / 2] = quint8(mac[i / 2] << 4 | value);
    }
    Identifiers::setMac(block, mac);
    if (ui->eInfo->toPlainText() != shownDescription) {
        Identifiers::setDescription(block, ui->eInfo->toPlainText());
    }
    // The serial is always written, unlike the date and description.
    Identifiers::setSerial(block, quint16(ui->spinNum->value()));
    if (ui->dateEdit->date() != shownDate) {
        Identifiers::setDate(block, ui->dateEdit->date());
    }
    // The host's close handler gets the title with keep set, so the block is kept.
    emit reqClose(windowTitle(), true);
}
