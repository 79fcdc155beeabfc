#pragma once

#include "blockview.h"
#include "devimage.h"
#include "tdev.h"

#include <QObject>
#include <QString>
#include <array>
#include <map>
#include <memory>

class Prompts;
class QWidget;

// The open configuration, without any window: the image, its working copy, the current file and
// whether a read is still filling the image. It reads and writes configuration files and asks its
// questions (warnings, file names, closing the device) through the prompts of the main window.
class Configuration : public QObject
{
    Q_OBJECT

public:
    // dialogs is the parent of the questions and gives them their title.
    Configuration(QWidget *dialogs, Prompts *prompts);

    void setPrompts(Prompts *prompts) { ask = prompts; }

    TDev *image() const { return dev.get(); }
    bool isLoaded() const { return dev != nullptr; }
    // A loaded image that may be edited, saved or written: not one that a read is still filling.
    bool isReady() const { return dev && !reading; }
    quint8 *working() { return workingCopy.data(); }
    const quint8 *working() const { return workingCopy.data(); }
    // The file that "Сохранить" writes to; empty when it asks for a name.
    QString currentFile() const { return curFile; }

    // A new image of a model, without a file; blockDefaults fills the editor blocks.
    void create(quint16 model, const DevImage::BlockDefaults &blockDefaults);
    // Asks for a configuration file and reads it; true when a new image was loaded.
    bool open();
    // Reads a configuration file; true when a new image was loaded. The file becomes the current one
    // once it was read whole, even when it turns out damaged.
    bool openFile(const QString &path);
    // True when the image went into a file.
    bool save();
    bool saveAs();
    void forgetFile() { curFile.clear(); }

    // Asks whether to drop the loaded configuration and closes it on yes; a changed one is offered
    // to be saved first. True when the command that asked may go on.
    bool confirmClose();
    // Whether the image changed since it was created, opened, read, saved or written to a controller.
    bool isModified() const { return modified; }
    // Over a changed configuration asks whether to save it first: true when the command that asked may
    // go on (saved, or the changes given up), false when it is to leave everything as it is.
    bool keepChanges();
    // The image as it is now is kept somewhere (a file, a controller).
    void markKept();
    // A write to the controller takes these image bytes as they are now (the flash record, or the
    // identifiers block); once verified, they are kept there, whatever was changed meanwhile.
    void beginWrite(int offset, int size);
    void endWrite(int offset, bool verified);
    // Compares the image with what was last kept: a window may have changed it.
    void noteChanges();
    // Drops the image: emits closing() first, while the windows on it may still be closed.
    void close();
    // Drops an image that cannot be shown, without closing anything.
    void discard()
    {
        dev.reset();
        setModified(false);
    }

    // A new, empty image for a read; nothing may save or write it until the read ends with keep.
    TDev *beginRead();
    // The read's window has closed: keep the image it filled, or drop it.
    void endRead(bool keep);

    // Refreshes the whole working copy from the image.
    void copyToWorking();
    void openView(BlockView::Kind kind, int index);
    void storeView(BlockView::Kind kind, int index);
    void restoreView(BlockView::Kind kind, int index);

Q_SIGNALS:
    void mes(QString text);
    // Short confirmations for the status bar.
    void status(QString text);
    // A file was read or written: it is the current file now.
    void fileUsed(QString path);
    void closing();
    void modifiedChanged(bool modified);

private:
    bool writeFile();
    void setModified(bool on);
    void warn(const QString &text);

    QWidget *const dialogs;
    Prompts *ask;
    std::unique_ptr<TDev> dev;
    std::array<quint8, TDev::RecordSize> workingCopy{};
    QString curFile;
    bool reading = false;
    // Bytes 2..1023 as last kept: the file check word follows from them.
    static constexpr int KeptFrom = TDev::DeviceCheckOffset;
    std::array<quint8, TDev::Size - KeptFrom> keptBytes{};
    // The bytes each running write took, by image offset.
    std::map<int, QByteArray> writing;
    bool modified = false;
};
