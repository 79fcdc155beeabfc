#pragma once

#include <QByteArray>
#include <QString>

// A raw pseudo-terminal whose slave end a serial-port program opens like a
// real port. The slave is kept open here as well, so the master never sees
// a hang-up while clients come and go.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Returns an empty string on success, else what failed.
    QString open();
    QString slavePath() const { return path; }
    int masterFd() const { return master; }

    // What arrived from the client; empty when nothing was waiting.
    QByteArray readAvailable();
    // Sends bytes to the client; what its full input queue cannot take is lost, as on a serial line.
    void send(const QByteArray &bytes);

private:
    int master = -1;
    int slave = -1;
    QString path;
};
