/*
 * Turns the signals of one memory record into console progress and one ending for the session: Stt
 * starts the write phase, Chk switches to verify, Cnt prints progress, and Stp or Err finishes the
 * session.
 */
#include "memoryjob.h"

#include "console.h"
#include "devicesession.h"
#include "tmem.h"

MemoryJob::MemoryJob(DeviceSession &session, Console &console, TMem &mem, quint32 total, const Texts &texts)
    : session(session), console(console), total(total), texts(texts)
{
    connect(&mem, &TMem::Stt, this, [this] {
        started = true;
        phase = QStringLiteral("write");
    });
    connect(&mem, &TMem::Chk, this, [this] { phase = QStringLiteral("verify"); });
    connect(&mem, &TMem::Cnt, this, [this](quint32 count) {
        if (started)
            this->console.progress(phase, count, this->total);
    });
    connect(&mem, &TMem::Stp, this, [this] { this->session.finish(Outcome::success(this->texts.done)); });
    connect(&mem, &TMem::Err, this, [this] {
        // Err before any Stt gives notStarted as a no-controller outcome when that text is set,
        // else failed with failedStatus.
        if (!started && !this->texts.notStarted.isEmpty())
            this->session.finish(Outcome::noController(this->texts.notStarted));
        else
            this->session.finish({this->texts.failedStatus, this->texts.failed});
    });
}

Outcome MemoryJob::wait()
{
    const Outcome outcome = session.wait();
    console.endProgress();
    return outcome;
}
