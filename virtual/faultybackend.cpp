/*
 * Wraps another UsbBackend and adds faults to bulk transfers only; every other call, and the
 * devicesChanged signal, passes straight through to the wrapped backend. Each bulkWrite and
 * bulkRead first asks nextPlan for a plan, which numbers the transfer, makes its random draws and
 * picks a scheduled failure, a scheduled cut or a kind drawn from the rates. The transfer then
 * carries out the plan, waiting on the shared Clock for time-outs and slow transfers, and passes
 * its result through recorded into the fault log. The mutex guards the counter, schedules, rates
 * and log, and is not held while the wrapped backend is called.
 */
#include "faultybackend.h"

#include "clock.h"

#include <algorithm>
#include <cerrno>

namespace {
constexpr int KindCount = 5;
// Slow enough to show, well inside every time-out of the link.
constexpr int EvenSlowMs = 200;
} // namespace

FaultyBackend::FaultyBackend(UsbBackend &inner, Clock &clock, quint32 seed, QObject *parent)
    : UsbBackend(parent), inner(inner), clock(clock), random(seed)
{
    connect(&inner, &UsbBackend::devicesChanged, this, &UsbBackend::devicesChanged);
}

// The reference to the wrapped backend is bound before ownership moves into owned, so it stays
// valid for as long as owned keeps the object alive.
FaultyBackend::FaultyBackend(std::unique_ptr<UsbBackend> inner, Clock &clock, quint32 seed, QObject *parent)
    : FaultyBackend(*inner, clock, seed, parent)
{
    owned = std::move(inner);
}

FaultyBackend::~FaultyBackend() = default;

// Rate 0.1, for example, gives each of the five kinds 0.02, slow transfers waiting 200 ms;
// failResult keeps its default.
FaultyBackend::Rates FaultyBackend::evenRates(double rate)
{
    const double share = rate / KindCount;
    Rates rates;
    rates.fail = share;
    rates.shortRead = share;
    rates.emptyRead = share;
    rates.timeOut = share;
    rates.slow = share;
    rates.slowMs = EvenSlowMs;
    return rates;
}

int FaultyBackend::scan()
{
    return inner.scan();
}

QString FaultyBackend::portPath(int n)
{
    return inner.portPath(n);
}

bool FaultyBackend::heldElsewhere(int n)
{
    return inner.heldElsewhere(n);
}

int FaultyBackend::open(int n)
{
    return inner.open(n);
}

int FaultyBackend::productString(char *buf, int size)
{
    return inner.productString(buf, size);
}

int FaultyBackend::setConfiguration(int configuration)
{
    return inner.setConfiguration(configuration);
}

int FaultyBackend::claimInterface(int interface)
{
    return inner.claimInterface(interface);
}

int FaultyBackend::releaseInterface(int interface)
{
    return inner.releaseInterface(interface);
}

int FaultyBackend::checkEndpoint(int endpoint)
{
    return inner.checkEndpoint(endpoint);
}

int FaultyBackend::bulkWrite(int endpoint, const char *data, int size, int timeoutMs)
{
    const Plan plan = nextPlan(false);
    // A planned fault on a write that only applies to reads comes back with faulty false, so the
    // write goes through here untouched.
    if (!plan.faulty)
        return inner.bulkWrite(endpoint, data, size, timeoutMs);
    switch (plan.kind) {
    // A failed write returns without calling the wrapped backend, so its data never reaches the
    // device.
    case Kind::Fail:
        return recorded(plan, endpoint, plan.failResult);
    case Kind::TimeOut:
        // The full time-out passes on the clock and the write is not made.
        clock.sleepUs(qint64(timeoutMs) * 1000);
        return recorded(plan, endpoint, -ETIMEDOUT);
    case Kind::Slow:
        clock.sleepUs(qint64(plan.slowMs) * 1000);
        return recorded(plan, endpoint, inner.bulkWrite(endpoint, data, size, timeoutMs));
    case Kind::ShortRead:
    case Kind::EmptyRead:
        break;
    }
    return inner.bulkWrite(endpoint, data, size, timeoutMs);
}

int FaultyBackend::bulkRead(int endpoint, char *data, int size, int timeoutMs)
{
    const Plan plan = nextPlan(true);
    if (!plan.faulty)
        return inner.bulkRead(endpoint, data, size, timeoutMs);
    // A time-out returns before reading, so any reply stays with the device for a later read.
    if (plan.kind == Kind::TimeOut) {
        clock.sleepUs(qint64(timeoutMs) * 1000);
        return recorded(plan, endpoint, -ETIMEDOUT);
    }
    if (plan.kind == Kind::Slow)
        clock.sleepUs(qint64(plan.slowMs) * 1000);
    // For every other planned fault the real read happens first, so a failure or a cut throws away
    // data the device really sent.
    const int result = inner.bulkRead(endpoint, data, size, timeoutMs);
    switch (plan.kind) {
    case Kind::Fail:
        return recorded(plan, endpoint, plan.failResult);
    case Kind::ShortRead:
        // A planned cut keeps at most cutTo bytes; shorter results and negative error codes pass
        // unchanged.
        if (plan.cutTo >= 0)
            return recorded(plan, endpoint, result > plan.cutTo ? plan.cutTo : result);
        // A random cut keeps between 1 and result - 1 bytes: 10 bytes read with cut 23 give 1 + 23
        // % 9 = 6. Reads of 0 or 1 byte pass unchanged.
        return recorded(plan, endpoint, result > 1 ? int(1 + plan.cut % quint32(result - 1)) : result);
    case Kind::EmptyRead:
        // Errors pass through as they are; any positive count becomes 0.
        return recorded(plan, endpoint, result > 0 ? 0 : result);
    case Kind::Slow:
    case Kind::TimeOut:
        break;
    }
    return recorded(plan, endpoint, result);
}

void FaultyBackend::close()
{
    inner.close();
}

void FaultyBackend::startWatching()
{
    inner.startWatching();
}

void FaultyBackend::failTransfer(int n, int result)
{
    QMutexLocker locker(&lock);
    // A second call for the same transfer replaces the earlier result; the entry is used once, on
    // a read or a write.
    scheduled.insert(n, result);
}

void FaultyBackend::cutTransfer(int n, int bytes)
{
    QMutexLocker locker(&lock);
    // A negative count is stored as 0, which makes the cut an empty read. If transfer n turns out
    // to be a write, the cut is used up and the write goes through.
    cuts.insert(n, std::max(bytes, 0));
}

void FaultyBackend::setRates(const Rates &newRates)
{
    QMutexLocker locker(&lock);
    rates = newRates;
}

QList<FaultyBackend::Fault> FaultyBackend::faults() const
{
    QMutexLocker locker(&lock);
    return applied;
}

int FaultyBackend::transferCount() const
{
    QMutexLocker locker(&lock);
    return transfers;
}

FaultyBackend::Plan FaultyBackend::nextPlan(bool read)
{
    QMutexLocker locker(&lock);
    Plan plan;
    // The counter is raised under the lock, so transfers are numbered from 1 without gaps even
    // when made from several threads.
    plan.transfer = ++transfers;
    // Both draws happen for every transfer, so one fault never shifts the ones after it.
    const double draw = random.generateDouble();
    plan.cut = random.generate();
    plan.slowMs = rates.slowMs;
    plan.failResult = rates.failResult;

    // A scheduled failure takes precedence over a scheduled cut, and either over the random draw;
    // take removes the entry so it fires once.
    if (scheduled.contains(plan.transfer)) {
        plan.faulty = true;
        plan.kind = Kind::Fail;
        plan.failResult = scheduled.take(plan.transfer);
        return plan;
    }
    if (cuts.contains(plan.transfer)) {
        plan.faulty = read;
        plan.kind = Kind::ShortRead;
        plan.cutTo = cuts.take(plan.transfer);
        return plan;
    }
    const struct
    {
        Kind kind;
        double chance;
        bool readsOnly;
    } table[] = {{Kind::Fail, rates.fail, false},
                 {Kind::ShortRead, rates.shortRead, true},
                 {Kind::EmptyRead, rates.emptyRead, true},
                 {Kind::TimeOut, rates.timeOut, false},
                 {Kind::Slow, rates.slow, false}};
    // The rates are stacked into cumulative thresholds: with fail 0.1 and shortRead 0.2, a draw of
    // 0.05 gives Fail, 0.25 ShortRead and 0.35 nothing. A reads-only kind drawn on a write stops
    // the search, leaving the write untouched.
    double threshold = 0;
    for (const auto &row : table) {
        threshold += row.chance;
        if (draw < threshold) {
            plan.faulty = !row.readsOnly || read;
            plan.kind = row.kind;
            break;
        }
    }
    return plan;
}

int FaultyBackend::recorded(const Plan &plan, int endpoint, int result)
{
    QMutexLocker locker(&lock);
    // Logs the transfer number, the endpoint, the kind and the result the caller actually
    // receives.
    applied.append({plan.transfer, endpoint, plan.kind, result});
    return result;
}
