/*
 * Declares the About window, which takes its version numbers from ProgramVersion and closes by
 * emitting reqClose with its title as the window name.
 */
#pragma once

#include "programversion.h"
#include "ui_wabout.h"

#include <QWidget>

// The About window.
class WAbout : public QWidget
{
    Q_OBJECT

public:
    static constexpr int VersionMajor = ProgramVersion::Major;
    static constexpr int VersionMinor = ProgramVersion::Minor;

    explicit WAbout(QWidget *parent = nullptr);

Q_SIGNALS:
    void reqClose(QString name, bool keep);

public Q_SLOTS:
    void Quit();

private:
    Ui::AboutClass ui;
};
