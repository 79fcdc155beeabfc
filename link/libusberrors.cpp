/*
 * Maps each known libusb error code onto one negative errno, success onto 0 and any other code
 * onto -ERANGE; for example LIBUSB_ERROR_NO_DEVICE becomes -ENXIO and LIBUSB_ERROR_NOT_SUPPORTED
 * becomes -ENOSYS.
 */
#include "libusberrors.h"

#include <cerrno>
#include <libusb.h>

int LibusbErrors::toErrno(int libusbError)
{
    switch (libusbError) {
    case LIBUSB_SUCCESS:
        return 0;
    case LIBUSB_ERROR_IO:
        return -EIO;
    case LIBUSB_ERROR_INVALID_PARAM:
        return -EINVAL;
    case LIBUSB_ERROR_ACCESS:
        return -EACCES;
    case LIBUSB_ERROR_NO_DEVICE:
        return -ENXIO;
    case LIBUSB_ERROR_NOT_FOUND:
        return -ENOENT;
    case LIBUSB_ERROR_BUSY:
        return -EBUSY;
    case LIBUSB_ERROR_TIMEOUT:
        return -ETIMEDOUT;
    case LIBUSB_ERROR_OVERFLOW:
        return -EOVERFLOW;
    case LIBUSB_ERROR_PIPE:
        return -EPIPE;
    case LIBUSB_ERROR_INTERRUPTED:
        return -EINTR;
    case LIBUSB_ERROR_NO_MEM:
        return -ENOMEM;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return -ENOSYS;
    default:
        return -ERANGE;
    }
}
