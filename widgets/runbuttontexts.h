#pragma once

#include <QString>

// The texts of a streaming window's start/stop button while it runs and while it stands.
class RunButtonTexts
{
public:
    // Both begin with the Latin capital C, unlike the forms' Cyrillic "Старт": keep them as they are.
    static QString stop();
    static QString start();
};
