#pragma once

// Translates libusb-1.0 results into the negative errno values that the
// libusb 0.1 interface returned, exactly as libusb-compat-0.1 does, so the
// numbers in the log keep their old meaning (-5 is still an I/O error).
class LibusbErrors
{
public:
    // 0 for success, otherwise a negative errno; codes libusb-compat does not know become -ERANGE.
    static int toErrno(int libusbError);
};
