#pragma once

#include <QByteArray>

#include <functional>

// How the windows are drawn. The windows are flat pictures, text and small
// animations: Qt Quick's software renderer draws them on the CPU, and on Linux
// the process then loads no GL at all. Starting GL (and, without a GPU, having
// Mesa compile its shaders) cost more start-up time and memory than drawing
// ever needs. Whatever the user sets in the environment wins.
namespace Drawing {

struct TChoice
{
    bool softwareRenderer = false; // Qt Quick draws on the CPU
    bool noWindowSystemGL = false; // the X11 platform loads no GL integration
};

// The choice for an environment, read through lookup (empty: not set).
TChoice Choose(const std::function<QByteArray(const char *name)> &lookup);

// Applies the choice for the process's own environment. Call before the
// application object exists.
TChoice UseSoftwareDrawing();

} // namespace Drawing
