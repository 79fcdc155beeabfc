// Before any Qt header: GLib names a structure member "signals", which Qt defines as a keyword.
// clang-format off
#include <umockdev.h>
// clang-format on

#include "emulatedusbbus.h"

#include <QtGlobal>

EmulatedUsbBus::EmulatedUsbBus() : bed(umockdev_testbed_new()) {}

EmulatedUsbBus::~EmulatedUsbBus()
{
    g_object_unref(bed);
}

bool EmulatedUsbBus::inMockEnvironment()
{
    return qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("libumockdev-preload"));
}

QString EmulatedUsbBus::rootDir() const
{
    gchar *root = umockdev_testbed_get_root_dir(bed);
    const QString path = QString::fromUtf8(root);
    g_free(root);
    return path;
}
